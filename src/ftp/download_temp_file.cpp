#include "ftp/download_temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <unordered_set>

#include "ftp/download_temp_path.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {
namespace {

// Names taken before one is free: a clash means another process guessed our names.
constexpr int kNameAttempts = 8;

// "<pid>-<count>-<random>": the process and the counter keep downloads of this machine apart;
// the random part keeps the name from being guessed ahead.
std::string uniqueSuffix() {
    static std::atomic<unsigned long long> counter{0};
    char text[64];
    std::snprintf(text, sizeof text, "%ld-%llu-%08x", static_cast<long>(::getpid()), ++counter,
                  static_cast<unsigned>(std::random_device{}()));
    return text;
}

// The temporary files of the downloads under way. Creating, committing and removing one
// happen under the lock, so the end of the process and a download never cross halfway.
struct UnfinishedDownloads {
    std::mutex lock;
    std::unordered_set<std::string> paths;
};

UnfinishedDownloads& unfinished() {
    static auto* downloads = new UnfinishedDownloads;  // used until the very end of the process
    return *downloads;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `fd`, locked, is still the file at `path`: a download that removed or renamed
// the file between our open and our lock has left us holding a file nobody else sees.
bool stillAt(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           sameFile(opened, named);
}

// Removes the temporary download file `name` in the open directory `dir` when it was last
// written before `cutoff` and no download holds it.
bool removeIfAbandoned(int dir, const char* name, std::chrono::system_clock::time_point cutoff) {
    struct stat named {};
    if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
        return false;
    }
    const auto written = std::chrono::system_clock::from_time_t(named.st_mtim.tv_sec);
    if (written >= cutoff) {
        return false;
    }
    const int fd = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                         sameFile(opened, named) && ::unlinkat(dir, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

int removeAbandonedDownloads(const std::string& directory,
                             std::chrono::system_clock::time_point now, std::chrono::hours maxAge) {
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (isDownloadTempName(entry->d_name) &&
            removeIfAbandoned(::dirfd(listing), entry->d_name, now - maxAge)) {
            ++removed;
        }
    }
    ::closedir(listing);
    return removed;
}

void removeUnfinishedDownloads() {
    UnfinishedDownloads& downloads = unfinished();
    platform::MarkedLock hold(downloads.lock);
    for (const std::string& path : downloads.paths) {
        ::unlink(path.c_str());
    }
    downloads.paths.clear();
}

DownloadTempFile::DownloadTempFile(std::string finalPath) : m_finalPath(std::move(finalPath)) {
    createOneOff();
}

DownloadTempFile::DownloadTempFile(std::string finalPath, std::string_view resumeKey)
    : m_finalPath(std::move(finalPath)) {
    if (!openResumable(resumeKey)) {
        createOneOff();
    }
}

void DownloadTempFile::createOneOff() {
    UnfinishedDownloads& downloads = unfinished();
    platform::MarkedLock hold(downloads.lock);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_path = downloadTempPath(m_finalPath, uniqueSuffix());
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    m_created = m_fd >= 0;
    if (!m_created) {
        m_error = "cannot create " + m_path + ": " + std::strerror(errno);
        return;
    }
    // Held while it is written, so the clean-up of abandoned downloads never takes it.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    downloads.paths.insert(m_path);
}

// The resumable file, locked and placed at the end of its bytes. False, with nothing left
// open, when it is held by another download, is no plain file, or cannot be made.
bool DownloadTempFile::openResumable(std::string_view resumeKey) {
    const std::string path = downloadTempPath(m_finalPath, "r" + std::string(resumeKey));
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillAt(fd, path) || ::fstat(fd, &info) != 0 ||
        !S_ISREG(info.st_mode) || end < 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return false;
    }
    m_path = path;
    m_fd = fd;
    m_created = true;
    m_resumable = true;
    m_kept = static_cast<std::uint64_t>(end);
    if (m_kept == 0) {
        removeOtherVersions(resumeKey.size());
    }
    return true;
}

bool mayHoldPartialDownload(const std::string& finalPath) {
    // Every resumable name of the final file: this one with its key's 16 digits in place.
    constexpr std::size_t kKeyDigits = 16;
    const std::string any = downloadTempPath(finalPath, "r" + std::string(kKeyDigits, '0'));
    const auto separator = any.find_last_of('/');
    const std::string directory = separator == std::string::npos ? "." : any.substr(0, separator);
    const std::string name = any.substr(separator == std::string::npos ? 0 : separator + 1);
    const std::string_view prefix = std::string_view(name).substr(0, name.size() - kKeyDigits);
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return true;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view other(entry->d_name);
        found = found || (other.size() == name.size() && other.substr(0, prefix.size()) == prefix);
    }
    ::closedir(listing);
    return found;
}

// A new resumable file: the remote file changed since the partial files of this final file
// were written (their keys differ), so their bytes can never be continued. Those no
// download holds go.
void DownloadTempFile::removeOtherVersions(std::size_t keySize) const {
    const auto separator = m_path.find_last_of('/');
    const std::string directory =
        separator == std::string::npos ? "." : m_path.substr(0, separator);
    const std::string name = m_path.substr(separator == std::string::npos ? 0 : separator + 1);
    const std::string prefix = name.substr(0, name.size() - keySize);
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view other(entry->d_name);
        if (other.size() == name.size() && other != name &&
            other.substr(0, prefix.size()) == prefix) {
            removeIfAbandoned(::dirfd(listing), entry->d_name,
                              std::chrono::system_clock::time_point::max());
        }
    }
    ::closedir(listing);
}

bool DownloadTempFile::discardKept() {
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        m_error = "cannot empty " + m_path + ": " + std::strerror(errno);
        return false;
    }
    m_kept = 0;
    return true;
}

DownloadTempFile::~DownloadTempFile() {
    if (m_resumable) {
        struct stat info {};
        // Still locked: no other download can have taken the file meanwhile.
        if (!m_committed && m_fd >= 0 && ::fstat(m_fd, &info) == 0 && info.st_size == 0) {
            ::unlink(m_path.c_str());  // nothing to continue
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        return;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (m_created && !m_committed) {
        UnfinishedDownloads& downloads = unfinished();
        platform::MarkedLock hold(downloads.lock);
        // Gone from the set: removed already at the end of the process.
        if (downloads.paths.erase(m_path) > 0) {
            ::unlink(m_path.c_str());
        }
    }
}

bool DownloadTempFile::commit() {
    if (m_resumable) {
        return commitResumable();
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = std::string("close: ") + std::strerror(errno);
        return false;
    }
    UnfinishedDownloads& downloads = unfinished();
    platform::MarkedLock hold(downloads.lock);
    if (downloads.paths.count(m_path) == 0) {
        m_error = "the download was given up: the program is ending";
        return false;
    }
    if (::rename(m_path.c_str(), m_finalPath.c_str()) != 0) {
        m_error = "cannot rename onto " + m_finalPath + ": " + std::strerror(errno);
        return false;
    }
    downloads.paths.erase(m_path);
    m_committed = true;
    return true;
}

// Renamed while still locked: once the lock goes, another download may open the name, and
// it must find either our file in its final place or nothing.
bool DownloadTempFile::commitResumable() {
    if (::rename(m_path.c_str(), m_finalPath.c_str()) != 0) {
        m_error = "cannot rename onto " + m_finalPath + ": " + std::strerror(errno);
        return false;
    }
    m_committed = true;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = std::string("close: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace lumaro::ftp
