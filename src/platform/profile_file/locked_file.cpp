#include "platform/profile_file/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace lumaro::platform {
namespace {

// Names tried before giving up: a clash means a name was taken, by a crashed writer's
// leftover or by someone planting links.
constexpr int kNameAttempts = 16;

// "<path>.tmp<pid>-<count>-<random>": the process and the counter keep this machine's
// writers apart, the random part keeps the name from being guessed ahead.
std::string temporaryNameFor(const std::string& nativePath) {
    static std::atomic<unsigned long long> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld-%llu-%08x", static_cast<long>(::getpid()),
                  ++counter, static_cast<unsigned>(std::random_device{}()));
    return nativePath + suffix;
}

bool writeAll(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileLock::FileLock(const std::string& nativePath) {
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

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<std::string> readRest(int fd) {
    std::string content;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (n < 0) {
        return std::nullopt;
    }
    return content;
}

bool replaceFile(const std::string& nativePath, std::string_view content, mode_t mode) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temp = temporaryNameFor(nativePath);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    // Private from its creation, so no other user can open it while it is written; the final
    // mode exactly (the umask can neither widen nor narrow it) before it replaces the file.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), nativePath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace lumaro::platform
