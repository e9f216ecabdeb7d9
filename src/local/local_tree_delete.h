#pragma once
// Deleting one local entry of the local pane: a directory with everything in it, or a file.
// Paths are GB18030 texts with the local separator. Thread-safe.

#include <string_view>

namespace lumaro::local {

// Deletes the directory at `path` with everything in it and returns whether the directory
// itself is gone. Refused, with nothing touched: a path that is empty or all spaces, the root
// directory however spelt, and a path whose last part is "." or ".." (it would name another
// directory than its own). A symbolic link is removed as a link; what it points at stays.
// Otherwise the directory is emptied (see filesystem::emptyDirectoryTree: names starting with
// "." and read-only files stay, and then so does the directory) and removed.
bool deleteLocalTree(std::string_view path);

// One row's entry: a directory by the directory rule (which may consult the disk) goes with
// its tree, anything else is deleted as a file (a read-only file is kept). True when gone.
bool deleteLocalEntry(std::string_view path);

}  // namespace lumaro::local
