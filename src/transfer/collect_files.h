#pragma once
// collectFiles: every file below a local folder, the folder's own files first, then those of
// each sub-folder in turn, depth first, each in the order the file system yields them.
//
// Hidden files are included; sub-folders whose name starts with "." are not entered. A
// symbolic link to a file counts as that file (its upload reads what it points to); a link
// to a folder is never entered, so a link back up the tree cannot loop and nothing outside
// the folder is taken. Pipes, sockets and devices are left out (reading them could block for
// ever). An entry whose kind cannot be read (a dangling link, an entry that vanished) is kept:
// its upload then fails and is reported like any missing file.
//
// Threads: any; reads the file system at the moment of the call.

#include <string>
#include <string_view>
#include <vector>

namespace lumaro::transfer {

// `folder` is a full local path (GB18030, "/"-separated on Linux); the results are full paths
// formed as withTrailingSeparator(directory) + name.
std::vector<std::string> collectFiles(std::string_view folder, char separator);

}  // namespace lumaro::transfer
