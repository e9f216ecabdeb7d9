#pragma once
// Files that hold passwords: created readable and writable by their owner only, and put in
// place without ever replacing a file that is already there. Paths are native (UTF-8).
#include <string>

namespace lumaro::profiles {

// True when anything (file, directory, link) exists at the path.
bool pathExists(const std::string& nativePath);

// Creates an empty file with mode 0600 whatever the umask; false when the path exists or the
// file cannot be created.
bool createPrivateFile(const std::string& nativePath);

// Gives the file at `from` the name `to` in the same directory, only when nothing is at `to`;
// `from` is gone afterwards in either case. True when the file now sits at `to`.
bool moveIntoPlaceWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace lumaro::profiles
