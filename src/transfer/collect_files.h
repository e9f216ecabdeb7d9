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
// A folder that cannot be read (no right to list it) yields no files; its path is handed back
// so that the run reports it as a failure instead of skipping it in silence.
//
// Threads: any; reads the file system at the moment of the call.

#include <string>
#include <string_view>
#include <vector>

namespace lumaro::transfer {

// `folder` is a full local path (GB18030, "/"-separated on Linux); the results are full paths
// formed as withTrailingSeparator(directory) + name.
// The folders that could not be listed go to `unreadable` when given (with a trailing
// separator, the top folder included when it is unreadable itself).
std::vector<std::string> collectFiles(std::string_view folder, char separator,
                                      std::vector<std::string>* unreadable = nullptr);

}  // namespace lumaro::transfer
