#pragma once
// Removing local entries as the system's deletes do: never through a symbolic link (a link is
// removed as a link; what it points at stays), and never a file the user may not write (the
// read-only attribute of attributes.h protects a file from deletion, as it does on the
// platform the system comes from). Paths are GB18030 texts. Thread-safe.

#include <string_view>

namespace lumaro::filesystem {

// Deletes a file, or a symbolic link itself. False when it fails: a directory, a regular file
// the user may not write, a missing entry, a folder that forbids it.
bool deleteFileUnlessReadOnly(std::string_view path);

// True when the entry at `path` itself is a symbolic link (dangling or not).
bool isSymbolicLink(std::string_view path);

// True when `path` names the root directory, however it is spelt ("/", "//", "/tmp/..").
bool isRootDirectory(std::string_view path);

// Empties the directory at `path`, depth first:
// - an entry whose name starts with "." is left alone (and so the directory holding it stays);
// - a subdirectory is emptied the same way and then removed;
// - a symbolic link is removed as a link;
// - a regular file the user may not write is left;
// - anything else is deleted.
// Failures are skipped. The walk goes through directory descriptors opened without following
// links, so no link leads it out of the tree, not even one put in place while it runs; it
// holds one descriptor per level, so a tree deeper than the process may open descriptors is
// emptied only down to that depth. Nothing about `path` itself is removed. False when `path`
// is not a directory that could be opened (a link to one included).
bool emptyDirectoryTree(std::string_view path);

}  // namespace lumaro::filesystem
