/*
 * Runs outside programs to build test images, reads and patches the resulting files, and gathers
 * what a walk reports. A failed program throws, so a test stops at the step that broke and not at
 * a later comparison. The two start cluster functions share one search for the folder entry and
 * work on a copy of the whole image in memory; setting a cluster then writes the whole file back.
 */
#include "image_tools.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pfshost/digest.h"

extern char** environ;

namespace pfstest {

namespace fs = std::filesystem;

void RunTool(const fs::path& folder, const std::vector<std::string>& command, const std::string& input) {
    std::vector<char*> argv;
    // The pointers borrow the strings in command, which outlives the spawn; the list must end in a
    // null pointer.
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child performs these actions in the order added, so a relative input path is opened from
    // folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid and status mean something only once the spawn and then the wait have
    // succeeded. Death by a signal counts as failure, as does a nonzero exit code.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& word : command) line += " " + word;
        throw std::runtime_error("the test's image tool failed:" + line + " (in " + folder.string() + ")");
    }
}

fs::path Sample(const std::string& name) { return fs::path(PFS_SAMPLES_DIR) / name; }

std::string FileBytes(const fs::path& path) {
    // A file that cannot be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Sha256File(const fs::path& path) {
    pfshost::Sha256 digest;
    digest.Update(FileBytes(path));
    return digest.Hex();
}

namespace {

std::size_t EntryOffset(const std::string& image, const std::string& name) {
    // FAT12 1.44 MB: root folder from sector 19, data from sector 33; a
    // folder entry (attribute 0x10) of that name, anywhere.
    for (std::size_t at = 19 * 512; at + 32 <= image.size(); at += 32) {
        // The comparison is of 11 bytes with the whole of name, so a shorter or unpadded name
        // never matches. The first match wins.
        if (image.compare(at, 11, name) == 0 && (static_cast<unsigned char>(image[at + 11]) & 0x10) != 0) return at;
    }
    throw std::runtime_error("no folder entry " + name + " in the test's image");
}

}  // namespace

void SetStartCluster(const fs::path& image, const std::string& name, std::uint16_t cluster) {
    std::string bytes = FileBytes(image);
    const std::size_t at = EntryOffset(bytes, name);
    // The entry holds the cluster low byte first: 0x0123 is stored as 0x23, 0x01.
    bytes[at + 26] = static_cast<char>(cluster & 0xFF);
    bytes[at + 27] = static_cast<char>(cluster >> 8);
    std::ofstream(image, std::ios::binary | std::ios::trunc) << bytes;
}

std::uint16_t StartCluster(const fs::path& image, const std::string& name) {
    const std::string bytes = FileBytes(image);
    const std::size_t at = EntryOffset(bytes, name);
    // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the other
    // half.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at + 26]) |
                                      (static_cast<unsigned char>(bytes[at + 27]) << 8));
}

bool Recorder::Entry(const pfshost::SourceOrigin& origin, pfshost::Input& content) {
    Found found{"", origin, ""};
    for (const std::string& part : pfshost::TreeOf(origin)) found.tree += (found.tree.empty() ? "" : "/") + part;
    char block[700];  // an odd size, so that reads end inside clusters
    for (std::uint64_t offset = 0;;) {
        const std::int64_t got = content.ReadAt(offset, block, sizeof block);
        // A read error ends the content just as its end does, so a failed read shows up as missing
        // bytes when a test compares them.
        if (got <= 0) break;
        found.bytes.append(block, static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    entries.push_back(std::move(found));
    return true;
}

void Recorder::Problem(const pfshost::ContainerProblem& problem) { problems.push_back(problem); }

}  // namespace pfstest
