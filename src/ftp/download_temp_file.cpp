#include "ftp/download_temp_file.h"

#include <fcntl.h>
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

}  // namespace

void removeUnfinishedDownloads() {
    UnfinishedDownloads& downloads = unfinished();
    platform::MarkedLock hold(downloads.lock);
    for (const std::string& path : downloads.paths) {
        ::unlink(path.c_str());
    }
    downloads.paths.clear();
}

DownloadTempFile::DownloadTempFile(std::string finalPath) : m_finalPath(std::move(finalPath)) {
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
    downloads.paths.insert(m_path);
}

DownloadTempFile::~DownloadTempFile() {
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

}  // namespace lumaro::ftp
