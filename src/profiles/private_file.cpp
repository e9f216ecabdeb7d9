#include "profiles/private_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumaro::profiles {

bool pathExists(const std::string& nativePath) {
    struct stat info {};
    return ::lstat(nativePath.c_str(), &info) == 0;
}

bool createPrivateFile(const std::string& nativePath) {
    const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(nativePath.c_str());
        return false;
    }
    return true;
}

bool moveIntoPlaceWithoutReplacing(const std::string& from, const std::string& to) {
    // A hard link never replaces an existing name; file systems without hard links get the
    // same guarantee from a rename that refuses to replace.
    bool placed = ::link(from.c_str(), to.c_str()) == 0;
    if (!placed && errno != EEXIST) {
        placed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    }
    ::unlink(from.c_str());
    return placed;
}

}  // namespace lumaro::profiles
