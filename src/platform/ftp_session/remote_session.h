#pragma once
// One connection to a file server, whatever protocol it speaks: FtpSession (FTP, FTP over
// TLS) and SftpSession (SFTP over SSH) both are one. FtpClient holds its connections through
// this and never asks which kind it has; the protocol is chosen when a connection is made.
//
// Names and paths given and returned are the system's GB18030 texts; on the wire each name
// travels in the bytes the server listed it in (wire_names.h). Every operation returns true
// on success; on failure lastError() says why. The threading rules are FtpSession's: one
// thread at a time drives a session; abort() and bytesTransferred() may be called from any
// thread, and after abort() every later operation fails with FtpErrorKind::Aborted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp_session/command_batch.h"
#include "platform/ftp_session/file_stamp.h"
#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/list_parser.h"
#include "platform/ftp_session/listed_name_book.h"
#include "platform/ftp_session/ssh_types.h"
#include "platform/ftp_session/tls_types.h"

namespace lumaro::ftp_session {

enum class Protocol { Ftp, Sftp };

// The port a protocol's servers listen on unless told otherwise.
constexpr std::uint16_t defaultPort(Protocol protocol) {
    return protocol == Protocol::Sftp ? 22 : 21;
}

// Opens the local file a download writes into once the remote file's stamp is known: the
// descriptor, empty and at its start, or -1 when it cannot be had.
using StampedFileOpener = std::function<int(const FileStamp&)>;

class RemoteSession {
public:
    virtual ~RemoteSession() = default;

    virtual Protocol protocol() const = 0;

    // Connects and logs in (port 0 means the protocol's default port); closes an open
    // connection first. abort() ends it at any step.
    virtual bool connect(const std::string& host, std::uint16_t port, const std::string& user,
                         const std::string& password) = 0;
    // Ends the connection politely and returns at once. Keeps lastError() as it was.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Shares what listings taught about the server's names with the other connections of
    // one client.
    virtual void setNameBook(std::shared_ptr<ListedNameBook> book) = 0;
    // Asks where the session is at login, so that printDirectory() right after costs nothing.
    virtual void setAskDirectoryAtLogin(bool ask) = 0;

    // FTP: how the next connects are secured, and how the last one was. Other protocols keep
    // the defaults.
    virtual void setTls(TlsSettings) {}
    virtual TlsOutcome tlsOutcome() const { return {}; }
    virtual std::optional<ServerCertificate> refusedCertificate() const { return std::nullopt; }
    // FTP: data connections passively from the start.
    virtual void setPassiveOnly(bool) {}
    // SSH: how the server's host key is judged and which keys are offered; the key the last
    // connect was shown (judged, accepted or refused).
    virtual void setSsh(SshSettings) {}
    virtual std::optional<ServerHostKey> hostKey() const { return std::nullopt; }

    // Lists `directory` ("" = the current directory), appending to `entries`; on failure
    // `entries` is as it was.
    virtual bool list(std::string_view directory, std::vector<RemoteEntry>& entries,
                      ListCommand command = ListCommand::Best) = 0;
    // The first entry of the last listing that could not be read, as the system's text.
    virtual const std::optional<std::string>& unreadableListLine() const = 0;

    // Streams the remote file into the open descriptor `fd`; fewer bytes than the file's size
    // fail with TransferIncomplete. `received`, when given, follows the bytes written so far.
    virtual bool retrieve(std::string_view remotePath, int fd,
                          std::optional<std::uint64_t> knownSize = std::nullopt,
                          std::atomic<std::uint64_t>* received = nullptr) = 0;
    // The same, continuing after the first `offset` bytes that `fd` holds (placed at their
    // end). A server that cannot continue sends the whole file, `fd` emptied first and
    // `offset` set to 0; more bytes than the file holds fail with TransferTooLong (FtpSession
    // then fetches the file once more from its start).
    virtual bool retrieveFrom(std::string_view remotePath, int fd, std::uint64_t& offset,
                              std::optional<std::uint64_t> knownSize = std::nullopt,
                              std::atomic<std::uint64_t>* received = nullptr) = 0;
    // The file's stamp and then the file, into the descriptor `openFile` gives for that stamp.
    virtual bool retrieveWithStamp(std::string_view remotePath, const StampedFileOpener& openFile,
                                   std::atomic<std::uint64_t>* received = nullptr) = 0;
    // Size and modification time as far as the server tells them; false only when the
    // conversation failed.
    virtual bool fileStamp(std::string_view remotePath, FileStamp& stamp) = 0;
    // True when the server closed this idle connection (it needs a new login). No wait.
    virtual bool closedWhileIdle() = 0;
    // Streams `fd`, from its current offset to its end, into the remote file.
    virtual bool store(int fd, std::string_view remotePath) = 0;

    virtual bool deleteFile(std::string_view remotePath) = 0;
    virtual bool removeDirectory(std::string_view remotePath) = 0;
    virtual bool makeDirectory(std::string_view remotePath) = 0;
    virtual bool rename(std::string_view from, std::string_view to) = 0;
    virtual bool changeDirectory(std::string_view remotePath) = 0;
    // Enters the directory and says where the session is now (`now`, nullopt when untold).
    virtual bool changeDirectoryAndTell(std::string_view remotePath,
                                        std::optional<std::string>& now) = 0;
    virtual std::optional<std::string> printDirectory() = 0;
    // Short commands with a path each ("DELE", "RMD"), sent together, one result each in
    // order. False when a reply never came; the commands left without one say so.
    virtual bool runPathCommands(const std::vector<PathCommand>& commands,
                                 std::vector<PathCommandResult>& results) = 0;

    virtual void abort() = 0;
    virtual bool aborted() const = 0;
    virtual std::uint64_t bytesTransferred() const = 0;
    virtual const FtpError& lastError() const = 0;
};

}  // namespace lumaro::ftp_session
