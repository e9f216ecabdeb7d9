#pragma once
// One SFTP connection (version 3, draft-ietf-secsh-filexfer-02, with OpenSSH's extensions
// limits@openssh.com and posix-rename@openssh.com) over an SSH link. Seen from above it
// behaves as FtpSession does: the same results, the same error kinds, the same names.
//
// Every request carries an id and its reply is matched to it by that id (sftp_wire.h), so
// requests that do not depend on each other's answers go out together: REALPATH with STAT on
// changing directory, STAT with OPEN on a download, several READDIRs of one listing, the STATs
// of a listing's links, 64 READs or WRITEs of a transfer, the commands of a batch. A store
// sends its WRITEs and CLOSE in one write as soon as OPEN has given the handle, so a small
// file costs two round trips.
//
// The current directory is ours: REALPATH "." at connect, REALPATH and STAT on every change;
// relative paths are resolved against it before they go out. Names have no declared encoding
// in version 3: each is read as FtpSession reads a listed name (wire_names.h), new names
// written like their neighbours, UTF-8 where nothing tells.
//
// Status replies fail with CommandRefused, the server's message as the message and the
// status code as replyCode. Threads: FtpSession's.
//
// Members are defined in sftp_session.cpp (connecting, failures, paths, short commands),
// sftp_listing.cpp, sftp_retrieve.cpp, sftp_store.cpp and sftp_batch.cpp.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp_session/abort_signal.h"
#include "platform/ftp_session/ftp_limits.h"
#include "platform/ftp_session/remote_session.h"
#include "platform/ftp_session/wire_names.h"
#include "platform/sftp_session/sftp_packet.h"
#include "platform/sftp_session/sftp_wire.h"
#include "platform/sftp_session/ssh_link.h"

namespace lumaro::sftp_session {

// Opens the SSH link a connect runs over (openSshLink in the program).
using LinkOpener = std::function<SshLinkResult(const SshLinkRequest&, ftp_session::AbortSignal&)>;

// READs or WRITEs of one transfer in flight at once, and their length unless the server's
// limits@openssh.com says otherwise (OpenSSH's own client: 64 of 32 KiB).
inline constexpr std::size_t kRequestsInFlight = 64;
inline constexpr std::uint32_t kDefaultChunk = 32 * 1024;
// The longest READ or WRITE asked for even when the server would take more.
inline constexpr std::uint32_t kMaxChunk = 255 * 1024;
// Queued WRITEs go out once this many bytes wait, even before a reply is awaited.
inline constexpr std::size_t kSendAtOnce = 1024 * 1024;
// READDIRs of one listing in flight at once.
inline constexpr std::size_t kReaddirsInFlight = 4;

class SftpSession final : public ftp_session::RemoteSession {
public:
    SftpSession(ftp_session::FtpTimeouts timeouts, LinkOpener opener);
    ~SftpSession() override;
    SftpSession(const SftpSession&) = delete;
    SftpSession& operator=(const SftpSession&) = delete;

    ftp_session::Protocol protocol() const override { return ftp_session::Protocol::Sftp; }
    // Opens the link, then INIT / VERSION, the server's limits when offered and REALPATH ".".
    bool connect(const std::string& host, std::uint16_t port, const std::string& user,
                 const std::string& password) override;
    void close() override;
    bool isOpen() const override { return m_wire.isOpen(); }

    void setNameBook(std::shared_ptr<ftp_session::ListedNameBook> book) override {
        m_names.setNameBook(std::move(book));
    }
    // The directory is always known after connect, at no extra cost.
    void setAskDirectoryAtLogin(bool) override {}
    void setSsh(ftp_session::SshSettings settings) override { m_ssh = std::move(settings); }
    std::optional<ftp_session::ServerHostKey> hostKey() const override { return m_hostKey; }
    void setListingLimits(ftp_session::ListingLimits limits) { m_listingLimits = limits; }

    bool list(std::string_view directory, std::vector<ftp_session::RemoteEntry>& entries,
              ftp_session::ListCommand command = ftp_session::ListCommand::Best) override;
    // Listings are packets, not lines: nothing is ever unreadable.
    const std::optional<std::string>& unreadableListLine() const override {
        return m_unreadableListLine;
    }
    bool retrieve(std::string_view remotePath, int fd,
                  std::optional<std::uint64_t> knownSize = std::nullopt,
                  std::atomic<std::uint64_t>* received = nullptr) override;
    // SFTP reads from any offset; a local part longer than the file is emptied and the file
    // fetched from its start.
    bool retrieveFrom(std::string_view remotePath, int fd, std::uint64_t& offset,
                      std::optional<std::uint64_t> knownSize = std::nullopt,
                      std::atomic<std::uint64_t>* received = nullptr) override;
    bool retrieveWithStamp(std::string_view remotePath,
                           const ftp_session::StampedFileOpener& openFile,
                           std::atomic<std::uint64_t>* received = nullptr) override;
    // STAT: the size, and the modification time as "YYYYMMDDHHMMSS" (UTC). A refused STAT
    // leaves the stamp empty.
    bool fileStamp(std::string_view remotePath, ftp_session::FileStamp& stamp) override;
    bool closedWhileIdle() override;
    bool store(int fd, std::string_view remotePath) override;

    bool deleteFile(std::string_view remotePath) override;
    bool removeDirectory(std::string_view remotePath) override;
    bool makeDirectory(std::string_view remotePath) override;
    // posix-rename@openssh.com when offered (it replaces an existing target), else RENAME.
    bool rename(std::string_view from, std::string_view to) override;
    bool changeDirectory(std::string_view remotePath) override;
    bool changeDirectoryAndTell(std::string_view remotePath,
                                std::optional<std::string>& now) override;
    std::optional<std::string> printDirectory() override;
    // "DELE" (REMOVE), "RMD" (RMDIR) and "MKD" (MKDIR), sent together.
    bool runPathCommands(const std::vector<ftp_session::PathCommand>& commands,
                         std::vector<ftp_session::PathCommandResult>& results) override;

    void abort() override { m_abort.trigger(); }
    bool aborted() const override { return m_abort.triggered(); }
    std::uint64_t bytesTransferred() const override {
        return m_bytes.load(std::memory_order_relaxed);
    }
    const ftp_session::FtpError& lastError() const override { return m_error; }

private:
    struct ReadPlan;

    // sftp_session.cpp
    bool fail(ftp_session::FtpErrorKind kind, std::string message, int code = 0);
    bool wireFailed();
    bool refused(const SftpReply& reply);
    ftp_session::FtpError statusError(const SftpReply& reply) const;
    bool ready();
    bool handshake();
    bool readVersion();
    std::optional<std::string> pathOnWire(std::string_view path);
    std::uint32_t request(std::uint8_t type, std::string_view path);
    bool await(std::uint32_t id, SftpReply& reply);
    bool expectStatusOk(std::uint32_t id);
    bool pathCommand(std::uint8_t type, std::string_view path);
    bool enterDirectory(std::string_view remotePath);
    std::optional<std::string> handleOf(const SftpReply& reply);
    void closeHandle(const std::string& handle);

    // sftp_listing.cpp
    bool listOnce(const std::string& wireDirectory, std::vector<ftp_session::RemoteEntry>& entries);
    bool readNames(const SftpReply& reply, std::vector<ftp_session::RemoteEntry>& entries,
                   std::size_t before, std::vector<std::size_t>& links);
    bool followLinks(const std::string& wireDirectory,
                     std::vector<ftp_session::RemoteEntry>& entries,
                     const std::vector<std::size_t>& links);

    // sftp_retrieve.cpp
    bool openForReading(std::string_view remotePath, ftp_session::FileStamp& stamp,
                        std::string& handle, bool stampRequired);
    bool readInto(const std::string& handle, int fd, std::uint64_t offset,
                  std::optional<std::uint64_t> size, std::atomic<std::uint64_t>* received);
    bool readFile(const std::string& handle, int fd, std::uint64_t offset,
                  std::optional<std::uint64_t> size, std::atomic<std::uint64_t>* received);

    // sftp_store.cpp
    bool writeFile(const std::string& handle, int fd);

    ftp_session::FtpTimeouts m_timeouts;
    LinkOpener m_opener;
    ftp_session::AbortSignal m_abort;
    SftpWire m_wire{m_abort};
    ftp_session::SshSettings m_ssh;
    std::optional<ftp_session::ServerHostKey> m_hostKey;
    ftp_session::WireNames m_names;
    ftp_session::ListingLimits m_listingLimits;
    std::optional<std::string> m_unreadableListLine;
    // What one connection learned; a connect replaces it whole.
    struct ConnectionState {
        std::string directory;  // the current directory, absolute, as the server spells it
        bool posixRename = false;
        bool limitsOffered = false;
        std::uint32_t readChunk = kDefaultChunk;
        std::uint32_t writeChunk = kDefaultChunk;
    };
    ConnectionState m_state;
    std::atomic<std::uint64_t> m_bytes{0};
    ftp_session::FtpError m_error;
};

}  // namespace lumaro::sftp_session
