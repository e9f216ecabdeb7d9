#pragma once
// Files on the disk as the tests make and compare them. Names the system shows are GB18030
// texts; the disk holds them in UTF-8.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumaro::test {

namespace fs = std::filesystem;

// A path of the disk as the system shows it (GB18030), and back.
std::string gbText(const fs::path& path);
fs::path native(std::string_view gbText);

std::vector<std::string> sorted(std::vector<std::string> names);
// The names in a folder on the disk, as GB18030 texts, leaving out names that start with ".",
// sorted byte-wise: what a pane must show of it, in some order.
std::vector<std::string> namesOnDisk(const fs::path& folder);
// The files below `folder` as "/"-separated GB18030 paths relative to it (folders end with
// "/" and are listed too), sorted.
std::vector<std::string> treeOf(const fs::path& folder);

// Creates a file of `size` bytes of a fixed pattern (a sparse file when `sparse`).
void makeFile(const fs::path& path, std::uint64_t size, bool sparse = false);
// True when both files exist and hold the same bytes (read in pieces, so 4 GiB is fine).
bool sameBytes(const fs::path& a, const fs::path& b);
// Every name in a folder as the disk spells it, dot files too, sorted; none when it is missing.
std::vector<std::string> everyNameIn(const fs::path& folder);
// The permission bits of a file or folder (0600, 0700, ...); -1 when it does not exist.
int modeOf(const fs::path& path);
// Names of download temporary files anywhere below `folder`.
std::vector<std::string> temporaryFilesBelow(const fs::path& folder);

}  // namespace lumaro::test
