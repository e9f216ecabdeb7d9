// FtpClient's eleven operations over the connections of ftp_client.cpp: which connection
// each one takes, and whether it may run again after losing its connection halfway.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ftp/ftp_client.h"
#include "ftp/ftp_client_state.h"
#include "ftp/resumed_download.h"
#include "platform/filesystem/native_path.h"
#include "platform/ftp_session/list_pattern.h"
#include "platform/text/encoding.h"
#include "platform/text/wildcard.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {

using ftp_session::FtpErrorKind;
using ftp_session::RemoteEntry;
using ftp_session::RemoteSession;
using platform::MarkedLock;

namespace {

// Remote path joined onto a directory: "/pub" + "a.txt" → "/pub/a.txt".
std::string joinRemote(const std::string& directory, const std::string& path) {
    if (path.empty()) {
        return directory;
    }
    if (path[0] == '/' || directory.empty()) {
        return path;
    }
    return directory.back() == '/' ? directory + path : directory + "/" + path;
}

bool isAbsolute(const std::string& remotePath) {
    return !remotePath.empty() && remotePath[0] == '/';
}

// Local paths are the system's GB18030 texts; the file system takes their native form (UTF-8,
// or the GBK bytes of a name an older system wrote).
std::string localFsPath(const std::string& path) {
    return filesystem::toNativePath(path);
}

}  // namespace

std::string FtpClient::absolutePath(const std::string& path) const {
    MarkedLock lock(m_shared->mutex);
    return joinRemote(m_shared->currentDirectory, path);
}

// A transfer on this thread's own connection when it is a worker that has one, else on the
// primary. `op(session, path)` gets the path to use on that connection. Never repeated: the
// local file has moved on by then.
bool FtpClient::transfer(const std::string& remotePath, const PathOp& op) {
    if (routeToOwnConnection(Work::Transfer, nullptr)) {
        const std::string path = absolutePath(remotePath);
        if (isAbsolute(path)) {
            const int own = onWorker([&](RemoteSession& s) { return op(s, path); }, Retry::No);
            if (own >= 0) {
                return own == 1;
            }
        }
    }
    return onPrimary([&](RemoteSession& s) { return op(s, remotePath); }, Retry::No);
}

bool FtpClient::listEntries(const std::string& pattern, std::vector<RemoteEntry>& entries,
                            ftp_session::ListCommand command) {
    CallGuard call(*this);
    entries.clear();
    if (!isConnected()) {
        return recordFailure(FtpErrorKind::NotConnected, "not connected");
    }
    // "/dir/*.*" loses its last two characters and becomes "/dir/*": every name.
    std::string effective = pattern;
    if (effective.size() >= 3 && effective.compare(effective.size() - 3, 3, "*.*") == 0) {
        effective.resize(effective.size() - 2);
    }
    const ftp_session::ListPattern parts = ftp_session::splitListPattern(effective);
    std::vector<RemoteEntry> all;
    std::optional<std::string> unreadable;
    auto listIn = [&all, &unreadable, command](std::string directory) -> SessionOp {
        return
            [&all, &unreadable, command, directory = std::move(directory)](RemoteSession& session) {
                all.clear();  // a repeat after a lost connection starts afresh
                const bool listed = session.list(directory, all, command);
                unreadable = session.unreadableListLine();
                return listed;
            };
    };
    int own = -1;
    MarkedLock primaryLock(m_primaryMutex, std::defer_lock);
    if (routeToOwnConnection(Work::Listing, &primaryLock)) {
        const std::string directory = absolutePath(parts.directory);
        if (isAbsolute(directory)) {
            own = onWorker(listIn(directory), Retry::AfterLostConnection);
        }
    }
    if (own < 0 && !primaryLock.owns_lock()) {
        primaryLock.lock();
    }
    const bool ok =
        own >= 0 ? own == 1
                 : runOnPrimary(primaryLock, listIn(parts.directory), Retry::AfterLostConnection);
    if (!ok) {
        return false;
    }
    if (primaryLock.owns_lock()) {
        primaryLock.unlock();
    }
    if (unreadable) {
        tellOfUnreadableLine(*unreadable);
    }
    for (RemoteEntry& entry : all) {
        if (parts.namePattern.empty() || text::matchesWildcard(parts.namePattern, entry.name)) {
            entries.push_back(std::move(entry));
        }
    }
    return true;
}

int FtpClient::listDirectory(const std::string& pattern, std::vector<std::string>& names,
                             std::vector<std::uint64_t>* sizes, std::vector<bool>* directories) {
    CallGuard call(*this);
    names.clear();
    if (sizes) {
        sizes->clear();
    }
    if (directories) {
        directories->clear();
    }
    std::vector<RemoteEntry> entries;
    if (!listEntries(pattern, entries)) {
        return 0;
    }
    for (RemoteEntry& entry : entries) {
        names.push_back(std::move(entry.name));
        if (sizes) {
            sizes->push_back(entry.size);
        }
        if (directories) {
            directories->push_back(entry.isDirectory);
        }
    }
    return static_cast<int>(names.size());
}

bool FtpClient::downloadFile(const std::string& remotePath, const std::string& localPath,
                             std::atomic<std::uint64_t>* received, std::uint64_t* continuedFrom) {
    CallGuard call(*this);
    if (continuedFrom != nullptr) {
        *continuedFrom = 0;
    }
    if (!isConnected()) {
        return recordFailure(FtpErrorKind::NotConnected, "not connected");
    }
    DownloadRequest request;
    request.remoteKey = absolutePath(remotePath);
    request.localPath = localFsPath(localPath);
    request.received = received;
    {
        MarkedLock lock(m_shared->mutex);
        request.origin =
            m_shared->host + ":" + std::to_string(m_shared->port) + " " + m_shared->user;
    }
    DownloadOutcome outcome;
    const bool ok = transfer(remotePath, [&](RemoteSession& s, const std::string& path) {
        request.remotePath = path;
        return downloadResuming(s, request, outcome);
    });
    if (continuedFrom != nullptr) {
        *continuedFrom = outcome.continuedFrom;
    }
    if (!ok && !outcome.localError.empty()) {
        return recordFailure(FtpErrorKind::LocalFile, outcome.localError);
    }
    return ok;
}

bool FtpClient::uploadFile(const std::string& localPath, const std::string& remotePath) {
    CallGuard call(*this);
    if (!isConnected()) {
        return recordFailure(FtpErrorKind::NotConnected, "not connected");
    }
    const std::string path = localFsPath(localPath);
    // O_NONBLOCK: a pipe put where a file was must not hang the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return recordFailure(FtpErrorKind::LocalFile,
                             "cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return recordFailure(FtpErrorKind::LocalFile, path + " is not a regular file");
    }
    const bool ok = transfer(
        remotePath, [&](RemoteSession& s, const std::string& p) { return s.store(fd, p); });
    ::close(fd);
    return ok;
}

// Changes on the server are not repeated after a lost connection: the server may have done
// them before the connection went.
bool FtpClient::deleteFile(const std::string& remotePath) {
    CallGuard call(*this);
    return onPrimary([&](RemoteSession& s) { return s.deleteFile(remotePath); }, Retry::No);
}

bool FtpClient::removeDirectory(const std::string& remotePath) {
    CallGuard call(*this);
    return onPrimary([&](RemoteSession& s) { return s.removeDirectory(remotePath); }, Retry::No);
}

bool FtpClient::renameFile(const std::string& oldPath, const std::string& newPath) {
    CallGuard call(*this);
    return onPrimary([&](RemoteSession& s) { return s.rename(oldPath, newPath); }, Retry::No);
}

bool FtpClient::createDirectory(const std::string& remotePath) {
    CallGuard call(*this);
    return onPrimary([&](RemoteSession& s) { return s.makeDirectory(remotePath); }, Retry::No);
}

// A primary already in the directory is not sent there again (a connection found closed is
// still logged in again first); otherwise CWD and PWD go together, one round trip, and PWD's
// answer is remembered as where the primary is.
bool FtpClient::setCurrentDirectory(const std::string& remotePath) {
    CallGuard call(*this);
    return onPrimary(
        [&](RemoteSession& s) {
            if (!remotePath.empty() && knownCurrentDirectory() == remotePath) {
                return true;
            }
            std::optional<std::string> directory;
            if (!s.changeDirectoryAndTell(remotePath, directory)) {
                return false;
            }
            if (!directory && !s.isOpen()) {
                return false;  // lost on the way: the whole change is repeated
            }
            // Remember where the primary is, so worker connections resolve relative paths
            // alike and a second login returns there.
            MarkedLock lock(m_shared->mutex);
            m_shared->currentDirectory = directory.value_or("");  // empty: unknown
            return true;
        },
        Retry::AfterLostConnection);
}

// The session answers from its last PWD when no CWD came since, without asking again.
std::string FtpClient::getCurrentDirectory() {
    CallGuard call(*this);
    std::string directory;
    onPrimary(
        [&](RemoteSession& s) {
            std::optional<std::string> pwd = s.printDirectory();
            directory = pwd.value_or("");
            return pwd.has_value();
        },
        Retry::AfterLostConnection);
    return directory;
}

// Where the primary is as its last PWD told it; empty when not connected or not known.
std::string FtpClient::knownCurrentDirectory() const {
    MarkedLock lock(m_shared->mutex);
    return m_shared->connected ? m_shared->currentDirectory : std::string();
}

std::vector<ftp_session::PathCommandResult> FtpClient::runPathCommands(
    const std::vector<ftp_session::PathCommand>& commands) {
    CallGuard call(*this);
    std::vector<ftp_session::PathCommandResult> results(commands.size());
    const bool whole = onPrimary(
        [&](RemoteSession& s) { return s.runPathCommands(commands, results); }, Retry::No);
    if (!whole) {
        // Not connected, or the connection failed before the first reply came: every command
        // without an answer says why.
        const ftp_session::FtpError error = lastError();
        for (ftp_session::PathCommandResult& result : results) {
            if (!result.answered && result.error.kind == FtpErrorKind::None) {
                result.error = error;
            }
        }
    }
    return results;
}

}  // namespace lumaro::ftp
