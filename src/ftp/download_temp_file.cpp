#include "ftp/download_temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "ftp/download_temp_path.h"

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

}  // namespace

DownloadTempFile::DownloadTempFile(std::string finalPath) : m_finalPath(std::move(finalPath)) {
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
    }
}

DownloadTempFile::~DownloadTempFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (m_created && !m_committed) {
        ::unlink(m_path.c_str());
    }
}

bool DownloadTempFile::commit() {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = std::string("close: ") + std::strerror(errno);
        return false;
    }
    if (::rename(m_path.c_str(), m_finalPath.c_str()) != 0) {
        m_error = "cannot rename onto " + m_finalPath + ": " + std::strerror(errno);
        return false;
    }
    m_committed = true;
    return true;
}

}  // namespace lumaro::ftp
