#pragma once
// One FTP connection (RFC 959, 2389, 2428, 3659, 2640) over TCP.
//
// Names and paths given to and returned by the session are the system's GB18030 texts; on
// the wire each name travels in the bytes the server listed it in, a new one in the encoding
// the server's names are in (wire_names.h). Every operation returns true on success; on failure
// lastError() says why. No wait lasts longer than the FtpTimeouts allow; each restarts whenever
// bytes move.
//
// Threads: one thread at a time drives a session. abort() and bytesTransferred() may be
// called from any thread. After abort() the session is closed and every later operation
// fails with FtpErrorKind::Aborted.
//
// The members are defined in these files: ftp_session.cpp (connecting, logging in, short
// commands), ftp_session_replies.cpp (the control connection's lines and replies),
// data_connection.cpp (opening and waiting on data connections), ftp_transfers.cpp
// (listings, retrieve, store), list_hidden.cpp (LIST showing names that start with "."),
// list_from_inside.cpp, ftp_session_tls.cpp (FTP over TLS), ftp_file_stamp.cpp,
// ftp_stamped_retrieve.cpp (a file with its stamp) and ftp_session_batch.cpp (pipelined
// short commands).
//
// Round trips: commands that do not depend on each other's answers leave in one write and
// their replies are read strictly in order (the login's FEAT, OPTS, TYPE and PWD; CWD with
// PWD; SIZE with MDTM; PORT, REST and the transfer command once the server has taken a port
// command; batches of DELE and RMD), and PWD's answer is kept until the next CWD.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp_session/abort_signal.h"
#include "platform/ftp_session/command_batch.h"
#include "platform/ftp_session/file_stamp.h"
#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/ftp_limits.h"
#include "platform/ftp_session/ftp_reply.h"
#include "platform/ftp_session/list_parser.h"
#include "platform/ftp_session/listed_name_book.h"
#include "platform/ftp_session/name_lookup.h"
#include "platform/ftp_session/remote_session.h"
#include "platform/ftp_session/socket_io.h"
#include "platform/ftp_session/stream_end.h"
#include "platform/ftp_session/tls_types.h"
#include "platform/ftp_session/wire_names.h"

namespace lumaro::ftp_session {

class FtpSession final : public RemoteSession {
public:
    explicit FtpSession(FtpTimeouts timeouts = {});
    ~FtpSession() override;
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Looks the host up and connects (port 0 means 21) within the connect timeout, secures
    // the connection as setTls() says (AUTH TLS, or implicit TLS; the certificate judged
    // before the password goes out), logs in, protects the data connections (PBSZ 0, PROT P)
    // when encrypted, reads FEAT, asks for UTF-8 names (OPTS UTF8 ON) and sets binary type.
    // Closes an open connection first. abort() ends it at any step, the name lookup and the
    // handshake included.
    bool connect(const std::string& host, std::uint16_t port, const std::string& user,
                 const std::string& password) override;
    // Sends QUIT and returns at once; the connection closes when the server has answered,
    // kQuitReplyWait later at most. Safe when not connected; keeps lastError() as it was.
    void close() override;
    // A server that answered 421 closes the connection next: it counts as closed already.
    bool isOpen() const override { return m_control.valid() && !m_conn.serverClosing; }
    Protocol protocol() const override { return Protocol::Ftp; }

    // Shares what listings taught about the server's names (wire_names.h) with the other
    // connections of one client; by default each session keeps its own.
    void setNameBook(std::shared_ptr<ListedNameBook> book) override {
        m_nameBook = std::move(book);
        m_conn.names.setNameBook(m_nameBook);
    }
    // The resolver connect() asks for the host's addresses; the system's by default.
    void setNameLookup(NameLookup lookup) { m_lookup = std::move(lookup); }

    // How the next connects are secured (tls_types.h); by default TLS when offered, and
    // certificates that do not verify are refused.
    void setTls(TlsSettings settings) override { m_tls = std::move(settings); }
    // How the last connect secured the connection.
    TlsOutcome tlsOutcome() const override { return m_conn.tlsOutcome; }
    // The certificate the last connect refused (CertificateUntrusted), for the caller to show.
    std::optional<ServerCertificate> refusedCertificate() const override {
        return m_conn.refusedCertificate;
    }

    // Asks PWD together with the login's last commands, so that printDirectory() right after
    // connect() costs no round trip. Off by default: a session that never asks where it is
    // sends no PWD.
    void setAskDirectoryAtLogin(bool ask) override { m_askDirectoryAtLogin = ask; }
    // Skips active mode and opens data connections passively from the start.
    void setPassiveOnly(bool passive) override { m_passiveOnly = passive; }
    // Bounds of one listing; the defaults suit every real directory.
    void setListingLimits(ListingLimits limits) { m_listingLimits = limits; }

    // Lists `directory` ("" = the current directory) with MLSD when offered, else LIST (with
    // LIST always when `command` says so), "LIST -a" where the server shows names starting
    // with "." only for that; appends the entries to `entries`, leaving it as it
    // was on failure. A listing over the ListingLimits fails with ListingTooLarge; encrypted
    // listing data that ends without TLS close_notify fails with EncryptedDataCut.
    bool list(std::string_view directory, std::vector<RemoteEntry>& entries,
              ListCommand command = ListCommand::Best) override;
    // The first line of the last listing that no listing format could read, as the system's
    // text (control bytes shown as "?"); nullopt when every line was read.
    const std::optional<std::string>& unreadableListLine() const override {
        return m_conn.unreadableListLine;
    }
    // Streams the remote file into the open descriptor `fd`. Fewer bytes than the file's
    // size fail with TransferIncomplete, even when the server answers 226. The size is the
    // one the server's 150 reply announces; else `knownSize`, when the caller knows it (from
    // a listing); else the answer to SIZE, when the server offers that command. When no
    // size can be learned, the server's 226 decides. Encrypted data that ends without TLS
    // close_notify fails with EncryptedDataCut unless its bytes are exactly that size. `received`,
    // when given, follows the bytes written so far (set to 0 first), for readers on other threads.
    bool retrieve(std::string_view remotePath, int fd,
                  std::optional<std::uint64_t> knownSize = std::nullopt,
                  std::atomic<std::uint64_t>* received = nullptr) override;
    // The same, continuing a file of which `fd` holds the first `offset` bytes and is placed
    // at their end: the server is asked to start there (REST, right before RETR). A server
    // that refuses sends the whole file, for which `fd` is emptied first; `offset` then reads
    // 0. Sizes are the whole file's; `received` counts from `offset`. A continued transfer
    // that ends longer than the file (its size as known, else as the 150 reply announced it:
    // the server sent from another byte than asked) fails with TransferTooLong; `fd` is then
    // emptied and the file fetched once more from its start, whose result is the result.
    bool retrieveFrom(std::string_view remotePath, int fd, std::uint64_t& offset,
                      std::optional<std::uint64_t> knownSize = std::nullopt,
                      std::atomic<std::uint64_t>* received = nullptr) override;
    // The remote file's stamp (as fileStamp) and then the file, into the descriptor that
    // `openFile` gives for that stamp; in one round trip where the connection allows it (active
    // mode, once the server has taken a port command on it), else in two (passive mode: the
    // stamp comes with EPSV). False with the error set
    // when the stamp, the file or the local descriptor (LocalFile) failed.
    bool retrieveWithStamp(std::string_view remotePath, const StampedFileOpener& openFile,
                           std::atomic<std::uint64_t>* received = nullptr) override;
    // The file's size (SIZE) and modification time (MDTM, else MLST) as far as the server
    // offers those commands, asked in one round trip. A refused command leaves its part
    // empty; false only when the conversation failed.
    bool fileStamp(std::string_view remotePath, FileStamp& stamp) override;
    // True when the server closed this idle connection or spoke unasked on it (a "421
    // Timeout" before it hangs up): the connection is closed then, and needs a new login.
    // Looks without waiting.
    bool closedWhileIdle() override;
    // Streams the open descriptor `fd`, from its current offset to its end, into the remote file.
    bool store(int fd, std::string_view remotePath) override;

    bool deleteFile(std::string_view remotePath) override;
    bool removeDirectory(std::string_view remotePath) override;
    bool makeDirectory(std::string_view remotePath) override;
    bool rename(std::string_view from, std::string_view to) override;
    bool changeDirectory(std::string_view remotePath) override;
    // CWD and PWD sent together: true when the server entered the directory; `now` then holds
    // where it says the session is (nullopt when it did not say).
    bool changeDirectoryAndTell(std::string_view remotePath,
                                std::optional<std::string>& now) override;
    // The current directory. The session remembers what PWD answered until its next CWD, so
    // asking again costs no round trip.
    std::optional<std::string> printDirectory() override;
    // Sends `commands` together (command_batch.h) and reads their replies in order into
    // `results`, one for each. False when a reply never came (the connection failed); the
    // commands left without one say so.
    bool runPathCommands(const std::vector<PathCommand>& commands,
                         std::vector<PathCommandResult>& results) override;

    // Any thread: makes the running operation fail at once and closes the session. Its
    // sockets are shut down at once, so the server sees them go.
    void abort() override { m_abort.trigger(); }
    // Any thread: true once abort() was called; the session is of no more use then.
    bool aborted() const override { return m_abort.triggered(); }
    // Any thread: bytes moved by the current or last transfer.
    std::uint64_t bytesTransferred() const override {
        return m_bytes.load(std::memory_order_relaxed);
    }

    const FtpError& lastError() const override { return m_conn.error; }
    bool utf8Names() const { return m_conn.names.utf8(); }
    bool usesMlsd() const { return m_conn.features.count("MLSD") || m_conn.features.count("MLST"); }
    // The control connection's peer address ("127.0.0.1"), empty when closed.
    std::string peerHost() const;

private:
    struct DataChannel {
        TrackedSocket socket;
        std::unique_ptr<TlsStream> tls;              // when data connections are protected (PROT P)
        std::optional<std::uint64_t> announcedSize;  // from the server's 150 reply
        std::optional<std::uint64_t> expectedSize;   // from the caller or from SIZE
        bool finalSeen = false;        // the final reply came early and waits in m_conn.pushedBack
        bool preliminarySeen = false;  // a 1xx reply was taken while the connection opened
        std::uint64_t restartAt = 0;   // REST before the command; 0 when the server refused
        // The server's data ended without TLS close_notify: only a known size can tell that
        // every byte came.
        bool endUnannounced = false;

        StreamEnd end() const { return {socket.get(), tls.get()}; }
        void close() {
            tls.reset();
            socket.reset();
        }
    };
    enum class OpenResult { Ok, Failed, TryPassive };
    enum class Arrival { Bytes, Nothing, Failed };

    // ftp_session.cpp
    bool fail(FtpErrorKind kind, std::string message, int code = 0);
    bool fatal(FtpErrorKind kind, std::string message);
    bool failFromWait(WaitResult result, const std::string& what);
    bool ready();
    std::optional<std::string> toWire(std::string_view text);
    // A path's bytes for a command; none (with the error set) when the path cannot be sent,
    // an empty one included.
    std::optional<std::string> pathOnWire(std::string_view path);
    void resetConversation();
    void dropControl();
    bool openControl(const std::string& host, std::uint16_t port);
    bool login(const std::string& user, const std::string& password);
    bool negotiate();
    bool simpleCommand(std::string_view verb, std::string_view path, int okClass);

    // ftp_session_tls.cpp
    bool startTls();
    bool secureControl();
    bool handshakeControl();
    bool judgeCertificate();
    bool protectData();
    bool secureData(DataChannel& channel);
    bool dataHandshakeFailed(DataChannel& channel, std::string why);
    bool closeDataTls(DataChannel& channel);
    void drainData(DataChannel& channel);

    // ftp_session_replies.cpp
    StreamEnd controlEnd() const { return {m_control.get(), m_controlTls.get()}; }
    bool sendLine(std::string_view line);
    bool sendLines(std::string_view linesWithEnds);
    Arrival receiveControl();
    bool takeReply(FtpReply& reply, bool& got);
    bool readReply(FtpReply& reply, std::chrono::milliseconds timeout);
    bool readReply(FtpReply& reply) { return readReply(reply, m_timeouts.reply); }
    // Skips 1xx replies; takes the size a skipped one announces when none is known yet.
    bool readFinalReply(FtpReply& reply, std::optional<std::uint64_t>* announcedSize = nullptr);
    bool command(std::string_view line, FtpReply& reply);

    // data_connection.cpp
    static std::string portCommandFor(const SocketAddress& bound);
    bool openData(const std::string& commandLine, DataChannel& channel);
    std::string transferLines(const std::string& commandLine, const DataChannel& channel) const;
    bool readRestartReply(DataChannel& channel);
    bool retryPassively();
    OpenResult openActive(const std::string& commandLine, DataChannel& channel);
    OpenResult refusedPort(DataChannel& channel);
    Fd listenBesideControl() const;
    OpenResult awaitServerConnection(Fd& listener, DataChannel& channel);
    OpenResult refusedActive(const FtpReply& refusal);
    bool failedWait(int pollResult);
    OpenResult serverNeverConnected(Fd& listener, const DataChannel& channel);
    void acceptFromServer(const Fd& listener, DataChannel& channel);
    bool openPassive(const std::string& commandLine, DataChannel& channel);
    bool openPassiveTo(std::uint16_t port, const std::string& commandLine, DataChannel& channel);
    bool passivePort(std::optional<std::uint16_t>& port);
    bool takeEarlyReplies(DataChannel& channel, std::optional<FtpReply>& refusal);
    bool waitOnData(DataChannel& channel, short events, const char* what);
    bool refusedTransfer(DataChannel& channel, const FtpReply& refusal);
    bool finishTransfer(DataChannel& channel, std::uint64_t moved, bool checkSize);
    bool checkReceivedSize(const DataChannel& channel, std::uint64_t moved, bool checkSize);

    // ftp_transfers.cpp
    bool listWith(const std::string& commandLine, bool mlsd, std::vector<RemoteEntry>& entries);
    bool listOnce(const std::string& commandLine, bool mlsd, std::vector<RemoteEntry>& entries);

    // list_hidden.cpp
    bool listShowingHidden(const std::string& wireArgument, std::vector<RemoteEntry>& entries);
    bool namesCurrentDirectory(const std::string& wirePath);
    bool retrieveOnce(const std::string& wirePath, int fd, std::optional<std::uint64_t> size,
                      std::uint64_t& offset, std::atomic<std::uint64_t>* receivedSoFar,
                      std::uint64_t& received);
    bool startOver(int fd, std::uint64_t& offset);
    bool storeOnce(int fd, const std::string& wirePath);
    bool prepareTransfer(std::string_view remotePath, std::optional<std::string>& wire);
    bool askSize(const std::string& wirePath, std::optional<std::uint64_t>& size);
    ssize_t receiveData(DataChannel& channel, char* buffer, std::size_t size, const char* what);
    bool dataBroke(DataChannel& channel, int error);
    static void noteDataEnd(DataChannel& channel);
    bool receiveListing(DataChannel& channel, bool mlsd, std::vector<RemoteEntry>& entries);
    void addListEntry(ListingParser& parser, std::string_view line,
                      std::vector<RemoteEntry>& entries);
    const char* listingBoundPassed(std::size_t entryCount) const;
    bool stopListing(DataChannel& channel, const std::string& why);
    std::size_t gatherMore(DataChannel& channel, char* buffer, std::size_t filled, ssize_t& ended,
                           int& error);
    bool receiveFile(DataChannel& channel, int fd, std::uint64_t offset, std::uint64_t& received,
                     std::atomic<std::uint64_t>* receivedSoFar);
    bool sendFileData(DataChannel& channel, int fd, std::uint64_t& sent);

    // ftp_file_stamp.cpp, ftp_stamped_retrieve.cpp
    std::string stampLines(const std::string& wirePath);
    bool readStamp(FileStamp& stamp);
    bool receiveStamped(std::string_view remotePath, Fd& listener, int fd, const FileStamp& stamp,
                        std::atomic<std::uint64_t>* receivedSoFar);
    bool stampThenRetrieve(std::string_view remotePath, const StampedFileOpener& openFile,
                           std::atomic<std::uint64_t>* receivedSoFar);
    bool retrievePassivelyWithStamp(std::string_view remotePath, const std::string& wirePath,
                                    const StampedFileOpener& openFile,
                                    std::atomic<std::uint64_t>* receivedSoFar);
    bool receiveWithStamp(DataChannel& channel, int fd, std::atomic<std::uint64_t>* receivedSoFar);

    // list_from_inside.cpp
    bool listFromInside(const std::string& wireDirectory, std::vector<RemoteEntry>& entries);
    std::optional<std::string> workingDirectoryOnWire();
    std::optional<std::string> directoryOfPwdReply(const FtpReply& reply);
    bool changeDirectoryOnWire(const std::string& wirePath);

    // Whether the server's LIST takes "-a" to show names starting with "." (list_hidden.cpp).
    enum class ListAll { Unknown, Yes, No };

    // What one connection learns and holds, from its connect to the next: replaced whole at
    // each connect, so that nothing of an earlier connection (its features, name encoding,
    // TLS outcome, data connection habits, last error) carries over into the next.
    struct Conversation {
        std::string host;  // as given to connect, for certificate checks
        std::uint16_t port = 0;
        TlsOutcome tlsOutcome;
        std::optional<ServerCertificate> refusedCertificate;
        bool protectData = false;  // PROT P was accepted: data connections use TLS
        SocketAddress peer;
        SocketAddress local;
        ReplyFramer framer;
        std::optional<FtpReply> pushedBack;  // a final reply read early, returned next
        // The current directory as the server's last PWD spelled it, until the next CWD.
        std::optional<std::string> wireDirectory;
        // The path the last fileStamp asked SIZE of (its answer is known, whatever it was).
        std::optional<std::string> sizeAskedOf;
        std::set<std::string> features;
        WireNames names;                                // UTF8 or not; the book is a setting
        std::optional<std::string> unreadableListLine;  // of the last listing received
        bool activeFailed = false;
        bool portTaken = false;       // the server took a port command on this connection
        bool lastDataActive = false;  // the last data connection was opened in active mode
        ListAll listAll = ListAll::Unknown;
        bool epsvFailed = false;
        bool serverClosing = false;  // a 421 reply came: the server hangs up next
        FtpError error;
    };

    // Settings, kept from one connection to the next.
    FtpTimeouts m_timeouts;
    NameLookup m_lookup = systemLookup;
    TlsSettings m_tls;
    ListingLimits m_listingLimits;
    bool m_passiveOnly = false;
    bool m_askDirectoryAtLogin = false;
    std::shared_ptr<ListedNameBook> m_nameBook = std::make_shared<ListedNameBook>();

    AbortSignal m_abort;
    TrackedSocket m_control;
    std::unique_ptr<TlsStream> m_controlTls;  // while the control connection is encrypted
    Conversation m_conn;
    std::atomic<std::uint64_t> m_bytes{0};
};

}  // namespace lumaro::ftp_session
