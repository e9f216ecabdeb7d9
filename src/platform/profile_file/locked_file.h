#pragma once
// Whole files that several threads and processes read, change and write back at once, without
// losing each other's changes and without a reader ever seeing one half-written: the profile
// file, and every other small file of records the program keeps beside it.
//
// A writer takes FileLock on the file, reads it, and puts the changed text in place with
// replaceFile, all while it holds the lock.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace lumaro::platform {

// An exclusive lock (flock) on the file at `nativePath`, held while the file is read, changed
// and replaced, so that two writers never lose each other's changes. The lock sits on the
// file itself; a writer that waited on a file another writer has since replaced takes the
// lock again on the new one. A missing file is created empty and private (0600).
class FileLock {
public:
    explicit FileLock(const std::string& nativePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The locked file, open for reading, or -1 when it could be neither opened nor locked.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Everything left to read from `fd`; nullopt on a read error (a directory, say).
std::optional<std::string> readRest(int fd);

// Replaces the file at `nativePath` with `content` in one step: the text goes to a new file
// beside it, under a name no one else uses (created with O_CREAT | O_EXCL | O_NOFOLLOW, so a
// link planted at a temporary name is never written through), private from its creation and
// given `mode` exactly whatever the umask, flushed to the disk, and renamed over the file.
// False when any step fails; the file then stays as it was and no temporary file is left.
bool replaceFile(const std::string& nativePath, std::string_view content, mode_t mode);

}  // namespace lumaro::platform
