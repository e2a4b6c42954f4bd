// Small images and archives made at test time by the real tools users make
// them with (mtools, dosfstools, sfdisk, genisoimage, bsdtar, 7zz, jlha),
// holding the samples, and the walker's findings gathered for checking.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pfshost/containers.h"

namespace pfstest {

// Runs a program (no shell) in folder, its output discarded and its input
// the file input ("" for none); throws with the command when it fails.
void RunTool(const std::filesystem::path& folder, const std::vector<std::string>& command, const std::string& input = "");

// A sample document's path and its bytes.
std::filesystem::path Sample(const std::string& name);
std::string FileBytes(const std::filesystem::path& path);

// The file's SHA-256, hex.
std::string Sha256File(const std::filesystem::path& path);

// Sets the start cluster of the FAT12 directory entry of name (11 bytes,
// space padded, as the entry holds it) to cluster, in place.
void SetStartCluster(const std::filesystem::path& image, const std::string& name, std::uint16_t cluster);
// The start cluster of that entry.
std::uint16_t StartCluster(const std::filesystem::path& image, const std::string& name);

struct Found {
    std::string tree;       // TreeOf joined with '/'
    pfshost::SourceOrigin origin;
    std::string bytes;      // all the content's bytes, read in pieces
};

// Records every entry, reading its content whole, and every problem.
class Recorder final : public pfshost::ContainerVisitor {
public:
    bool Entry(const pfshost::SourceOrigin& origin, pfshost::Input& content) override;
    void Problem(const pfshost::ContainerProblem& problem) override;
    std::vector<Found> entries;
    std::vector<pfshost::ContainerProblem> problems;
};

}  // namespace pfstest
