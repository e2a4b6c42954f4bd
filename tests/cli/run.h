// Running pfsconv as a child process, with standard input from bytes and
// standard output and error captured.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

struct Outcome {
    int status = -1;      // exit status; 128 + n when killed by signal n
    std::string out, err;
};

// env: variables to set (value) or remove (nullopt) for the child.
// terminal: standard input is a terminal (a pseudo-terminal nobody types
// on) instead of input.  limits: shell commands run before pfsconv in the
// same process ("ulimit -f 100").  stdinPath: standard input from this
// file (a FIFO) instead of input.
Outcome Run(const std::vector<std::string>& args, const std::string& input = {},
            const std::map<std::string, std::optional<std::string>>& env = {}, bool terminal = false,
            const std::string& limits = {}, const std::string& stdinPath = {});

// Starts pfsconv without waiting (standard streams on /dev/null); answers
// its process id, or -1.
int Start(const std::vector<std::string>& args);
// Waits for a started pfsconv; answers its status as Outcome::status does.
int Wait(int pid);

// A fresh folder for one test's files.
std::string ScratchDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in a folder, sorted.
std::vector<std::string> List(const std::string& dir);

}  // namespace clitest
