#include "platform/profile_file/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/profile_file/ini_document.h"
#include "platform/text/encoding.h"

namespace lumaro::platform {
namespace {

// Read-modify-write of a profile file must not interleave, or one writer's key is lost.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string> readFrom(int fd) {
    std::string content;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<std::size_t>(n));
    }
    if (n < 0) {
        return std::nullopt;  // a directory, or a read error
    }
    return content;
}

std::optional<std::string> readWholeFile(const std::string& nativePath) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    auto content = readFrom(fd);
    ::close(fd);
    return content;
}

// The file a path names once symbolic links are followed, so that the replacement goes to the
// link's target and the link stays a link. A link to a missing file names the file to create.
std::string followLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            const auto slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    return path;
}

// An exclusive lock on the file at `nativePath`, held while the file is read, changed and
// replaced, so that two processes writing keys at once never lose each other's. The lock sits
// on the file itself; a writer that waited on a file another writer has since replaced takes
// the lock again on the new one. A missing file is created empty and private.
class FileLock {
public:
    explicit FileLock(const std::string& nativePath) {
        // Each retry means another writer replaced the file meanwhile, so the loop ends.
        for (;;) {
            m_fd = ::open(nativePath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0) {
                return;
            }
            if (::flock(m_fd, LOCK_EX) != 0) {
                const bool interrupted = errno == EINTR;
                ::close(m_fd);
                m_fd = -1;
                if (interrupted) {
                    continue;
                }
                return;
            }
            struct stat locked {};
            struct stat current {};
            if (::fstat(m_fd, &locked) == 0 && ::stat(nativePath.c_str(), &current) == 0 &&
                locked.st_dev == current.st_dev && locked.st_ino == current.st_ino) {
                return;
            }
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The locked file, or -1 when it could be neither opened nor locked.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

std::string cutToBuffer(std::string_view value) {
    // The classic functions hand back C strings: a NUL byte ends the value.
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, kProfileBufferSize - 1));
}

std::string oneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

std::string withLineSet(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const auto lines = splitIniLines(text);
    const KeyLocation where = locateKey(lines, section, key);
    const std::string keyLine = oneLine(key) + "=" + oneLine(value);
    std::string out;
    out.reserve(text.size() + keyLine.size() + section.size() + 8);
    if (!where.sectionLine) {
        out.append(text);
        if (!out.empty() && out.back() != '\n') {
            out += "\r\n";
        }
        return out + "[" + oneLine(section) + "]\r\n" + keyLine + "\r\n";
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (where.keyLine && i == *where.keyLine) {
            out += keyLine;
            out += lines[i].ending.empty() ? std::string_view("\r\n") : lines[i].ending;
            continue;
        }
        out.append(lines[i].content).append(lines[i].ending);
        if (!where.keyLine && i == where.insertAfter) {
            if (lines[i].ending.empty()) {
                out += "\r\n";
            }
            out += keyLine + "\r\n";
        }
    }
    return out;
}

bool writeAtomically(const std::string& nativePath, const std::string& content, mode_t mode) {
    std::ostringstream tempName;
    tempName << nativePath << ".tmp" << ::getpid() << "-" << std::this_thread::get_id();
    const std::string temp = tempName.str();
    // The temporary file is private from its creation, so no other user can open it while it
    // is written, and gets the final mode exactly (the umask cannot widen or narrow it) before
    // it replaces the file.
    ::unlink(temp.c_str());  // a leftover of a crashed write would keep its own mode
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), nativePath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    const auto text = readWholeFile(text::toUtf8(path));
    if (!text) {
        return cutToBuffer(defaultValue);
    }
    const auto lines = splitIniLines(*text);
    const KeyLocation where = locateKey(lines, section, key);
    if (!where.keyLine) {
        return cutToBuffer(defaultValue);
    }
    return cutToBuffer(keyValueOf(lines[*where.keyLine].content)->value);
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, ProfileFileAccess access) {
    const std::string nativePath = followLinks(text::toUtf8(path));
    std::lock_guard threadLock(writeMutex());
    struct stat info {};
    const bool existed = ::stat(nativePath.c_str(), &info) == 0;
    const FileLock lock(nativePath);
    if (lock.fd() < 0 || ::fstat(lock.fd(), &info) != 0) {
        return false;
    }
    const auto old = readFrom(lock.fd());
    if (!old) {
        return false;  // never replace a file we could not read: its other keys would be lost
    }
    // The file may hold passwords: a new one is readable by its owner only, an existing one
    // keeps its mode unless the caller asks for it to be private.
    mode_t mode = existed ? (info.st_mode & 07777) : 0600;
    if (access == ProfileFileAccess::OwnerOnly) {
        mode &= 07700;
    }
    const std::string updated = withLineSet(*old, section, key, value);
    if (existed && *old == updated) {
        // Nothing changes: the file is left alone, which spares the flush to the disk (at
        // shutdown, after a large transfer, that flush waits for every pending write).
        return (info.st_mode & 07777) == mode || ::fchmod(lock.fd(), mode) == 0;
    }
    return writeAtomically(nativePath, updated, mode);
}

}  // namespace lumaro::platform
