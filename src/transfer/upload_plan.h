#pragma once
// The upload plan: where each file of a selected folder goes on the server and which remote
// directories must exist before it is sent. Pure functions over GB18030 texts; every search
// for a separator follows the double-byte rule, so a trail byte 0x5C never counts as "\".

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumaro::transfer {

// What uploadOneFile is given.
struct UploadItem {
    std::string localPath;      // full local path of the file
    std::string remotePath;     // full remote path, "/"-separated
    bool insideFolder = false;  // false: selected directly in the local pane (a top-level file)
};

// The path of `file` relative to the folder it was found in, taken from the known folder path
// (never by searching for the folder's name): "/home/u/photos/", "/home/u/photos/2019/b.jpg" →
// "2019/b.jpg". `folderWithSeparator` ends with its separator. Empty when `file` does not lie
// below the folder.
std::string relativeToFolder(std::string_view folderWithSeparator, std::string_view file);

// A local relative path with its separators turned into "/", the remote separator.
std::string remoteRelative(std::string_view localRelative, char localSeparator);

// The remote directories the file `remoteRelative` below `remoteFolder` (which ends with "/")
// lies in, outermost first: "/pub/photos/", "2019/x/b.jpg" → "/pub/photos/2019",
// "/pub/photos/2019/x". None for a file directly in the folder.
std::vector<std::string> directoriesAbove(std::string_view remoteFolder,
                                          std::string_view remoteRelative);

// The remote directories below its selected folders that one run has found or created, so
// each is probed (and created) once. Paths compare byte for byte: on a server that ignores case,
// two local folders differing only in case cost one extra probe; on one that does not, each gets
// its own directory.
class KnownDirectories {
public:
    bool contains(const std::string& path) const { return m_paths.count(path) != 0; }
    void add(const std::string& path) { m_paths.insert(path); }

private:
    std::set<std::string> m_paths;
};

}  // namespace lumaro::transfer
