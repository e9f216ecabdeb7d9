// The engine over TLS against real servers on loopback (vsftpd with require_ssl_reuse, so data
// connections must resume the control connection's session; pyftpdlib's TLS handler), servers
// without TLS, and the scripted server breaking the handshake. Certificates are made here.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/ftp_session/ftp_session.h"
#include "platform/text/encoding.h"
#include "support/files.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace lumaro::ftp_session {
namespace {

using namespace std::chrono_literals;
using test::FtpServerProcess;
using test::HostileFault;
using test::ServerOptions;
using test::TempDir;

// The two server programs that Served can start.
enum class Kind { Vsftpd, Pyftpdlib };

// Gives the label used in SCOPED_TRACE; any value other than Vsftpd reads as pyftpdlib.
const char* kindName(Kind kind) {
    return kind == Kind::Vsftpd ? "vsftpd" : "pyftpdlib";
}

// Accepts exactly the certificate with `fingerprint`.
TlsSettings trusting(const std::string& fingerprint, TlsMode mode = TlsMode::Auto) {
    TlsSettings settings;
    settings.mode = mode;
    // The comparison is an exact string match, so the fingerprint passed in must be spelled the
    // way ServerCertificate::fingerprint spells it, as the certificate's own fingerprint field is.
    settings.judge = [fingerprint](const ServerCertificate& c) {
        return c.fingerprint == fingerprint ? CertificateVerdict::Accept
                                            : CertificateVerdict::Refuse;
    };
    return settings;
}

// A server of `kind` serving a fresh folder, with TLS when `certificate` names one.
struct Served {
    // Members are built in declaration order, so dir exists before root and work are made inside
    // it; moving dir below them would call makeSubdir on an object not yet built.
    TempDir dir{"lumaro-tls"};
    std::string root = dir.makeSubdir("root");
    std::string work = dir.makeSubdir("work");
    // Left empty when start runs without TLS.
    test::TestCertificate certificate;
    // Declared last, so it is destroyed first, before the certificate and the folder it serves.
    std::unique_ptr<FtpServerProcess> server;

    // options is taken by value so the certificate and key can be added without touching the
    // caller's copy; a failed certificate, seen as an empty fingerprint, returns false before any
    // server starts.
    bool start(Kind kind, ServerOptions options = {}, bool tls = true) {
        if (tls) {
            certificate = test::makeSelfSignedCertificate(work, "server");
            if (certificate.fingerprint.empty()) {
                return false;
            }
            options.tlsCertificate = certificate.certificate;
            options.tlsKey = certificate.key;
        }
        std::string error;
        // error receives the reason a start failed; it is shown through EXPECT_TRUE, and the bool
        // goes back to the caller's ASSERT_TRUE.
        server = kind == Kind::Vsftpd
                     ? FtpServerProcess::startVsftpd(root, work, options, error)
                     : FtpServerProcess::startPyftpdlib(root, work, options, error);
        EXPECT_TRUE(server) << error;
        return server != nullptr;
    }
    // Needs a successful start first: server is dereferenced without a check.
    bool connect(FtpSession& session) const {
        return session.connect("127.0.0.1", server->port(), server->user(), server->password());
    }
    // The cases write a file through local() and find it on the server under remote(), the
    // server-side path built from remoteArea.
    std::string remote(const std::string& name) const { return server->remoteArea() + "/" + name; }
    std::filesystem::path local(const std::string& name) const {
        return std::filesystem::path(server->writableArea()) / name;
    }
};

// A download of `remotePath` into a fresh local file: whether it succeeded, and how many
// bytes the local file holds after it.
struct Downloaded {
    // Whether retrieve returned true.
    bool ok;
    // Size of the local file after the attempt; 0 means nothing of the transfer reached it.
    std::uintmax_t bytesWritten;
};
Downloaded download(FtpSession& session, const std::string& remotePath) {
    TempDir local;
    const std::string got = local.child("got.bin");
    // O_TRUNC starts the file empty, so bytesWritten counts only what this retrieve wrote.
    const int out = ::open(got.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = session.retrieve(remotePath, out);
    ::close(out);
    // file_size runs inside the return expression, before local's destructor at the closing brace,
    // so the file still exists when measured.
    return {ok, std::filesystem::file_size(got)};
}

// Each server kind runs in active and passive mode, each pairing with a fresh server and session;
// the file is 3 × 1024 × 1024 + 17 = 3145745 bytes.
TEST(TlsSession, FilesAndChineseNamesTravelEncryptedBothWays) {
    for (const Kind kind : {Kind::Vsftpd, Kind::Pyftpdlib}) {
        for (const bool passive : {false, true}) {
            SCOPED_TRACE(std::string(kindName(kind)) + (passive ? " passive" : " active"));
            Served s;
            ASSERT_TRUE(s.start(kind));
            const std::string content = test::patternBytes(3 * 1024 * 1024 + 17, 5);
            // The on-disk name passes through text::toUtf8, while the listed name is compared with
            // the literal UTF-8 text.
            ASSERT_TRUE(test::writeFile(s.local(text::toUtf8("中文名.bin")), content));
            FtpSession session;
            session.setPassiveOnly(passive);
            session.setTls(trusting(s.certificate.fingerprint));
            ASSERT_TRUE(s.connect(session)) << session.lastError().message;
            // rfind with position 0 can only match at the start, so this checks that the protocol
            // name begins with "TLSv1.".
            EXPECT_EQ(session.tlsOutcome().state, TlsOutcome::State::Encrypted);
            EXPECT_EQ(session.tlsOutcome().protocol.rfind("TLSv1.", 0), 0u)
                << session.tlsOutcome().protocol;

            std::vector<RemoteEntry> entries;
            ASSERT_TRUE(session.list(s.server->remoteArea(), entries))
                << session.lastError().message;
            // The server's area holds only the one file written above.
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].name, "中文名.bin");
            EXPECT_EQ(entries[0].size, content.size());

            TempDir local;
            const std::string got = local.child("got.bin");
            const int out = ::open(got.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_TRUE(session.retrieve(s.remote("中文名.bin"), out))
                << session.lastError().message;
            ::close(out);
            // The downloaded copy must match the server's file byte for byte; it is then sent back
            // under a new name and compared again.
            EXPECT_TRUE(test::sameBytes(got, s.local(text::toUtf8("中文名.bin"))));

            const int in = ::open(got.c_str(), O_RDONLY);
            ASSERT_TRUE(session.store(in, s.remote("上传.bin"))) << session.lastError().message;
            ::close(in);
            EXPECT_TRUE(test::sameBytes(got, s.local(text::toUtf8("上传.bin"))));
            session.close();
        }
    }
}

// Both the server options and the session settings ask for implicit TLS; the session still trusts
// only the server's own fingerprint.
TEST(TlsSession, ImplicitTlsHandshakesBeforeTheGreeting) {
    Served s;
    ServerOptions options;
    options.implicitTls = true;
    ASSERT_TRUE(s.start(Kind::Vsftpd, options));
    ASSERT_TRUE(test::writeFile(s.local("a.txt"), "implicit"));
    FtpSession session;
    TlsSettings settings = trusting(s.certificate.fingerprint);
    settings.implicit = true;
    session.setTls(settings);
    ASSERT_TRUE(s.connect(session)) << session.lastError().message;
    EXPECT_EQ(session.tlsOutcome().state, TlsOutcome::State::Encrypted);
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(session.list(s.server->remoteArea(), entries)) << session.lastError().message;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.txt");
}

TEST(TlsSession, AnUntrustedCertificateEndsTheConnectAndIsShown) {
    Served s;
    ASSERT_TRUE(s.start(Kind::Pyftpdlib));
    FtpSession session;  // no judge: a certificate that does not verify is refused
    // Without a judge the connect fails, and the refused certificate stays readable through
    // refusedCertificate.
    EXPECT_FALSE(s.connect(session));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::CertificateUntrusted);
    // A refused certificate leaves no open session behind.
    EXPECT_FALSE(session.isOpen());
    const std::optional<ServerCertificate> refused = session.refusedCertificate();
    ASSERT_TRUE(refused);
    const ServerCertificate& c = *refused;
    EXPECT_EQ(c.fingerprint, s.certificate.fingerprint);
    // host and port record where the certificate was shown, here the loopback address and the
    // server's port.
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, s.server->port());
    EXPECT_NE(c.subject.find("CN = localhost"), std::string::npos) << c.subject;
    EXPECT_EQ(c.issuer, c.subject);  // self-signed
    EXPECT_FALSE(c.notBefore.empty());
    EXPECT_NE(c.notAfter.find("UTC"), std::string::npos) << c.notAfter;
    EXPECT_FALSE(c.verified);
    EXPECT_NE(c.verifyError.find("self"), std::string::npos) << c.verifyError;
    // The error message includes the refused certificate's fingerprint.
    EXPECT_NE(session.lastError().message.find(c.fingerprint), std::string::npos);
}

TEST(TlsSession, ServersThatWillNotEncryptProperlyAreRefused) {
    struct Case {
        const char* name;
        ServerOptions options;
        const char* inMessage;
    };
    // Each case breaks encryption a different way on pyftpdlib; the connect must fail with
    // TlsFailed and leave the session closed.
    ServerOptions oldOnly;
    oldOnly.tlsOldOnly = true;
    ServerOptions noProt;
    noProt.refuseProtP = true;
    // The first case's inMessage is empty, and find("") matches at position 0, so only the error
    // kind is checked there.
    const Case cases[] = {{"TLS below 1.2 only", oldOnly, ""},
                          {"PROT P refused", noProt, "PROT P"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Served s;
        ASSERT_TRUE(s.start(Kind::Pyftpdlib, c.options));
        FtpSession session;
        session.setTls(trusting(s.certificate.fingerprint));
        EXPECT_FALSE(s.connect(session));
        EXPECT_EQ(session.lastError().kind, FtpErrorKind::TlsFailed) << session.lastError().message;
        EXPECT_NE(session.lastError().message.find(c.inMessage), std::string::npos)
            << session.lastError().message;
        EXPECT_FALSE(session.isOpen());
    }
}

// A data connection that shows another certificate than the control connection's (it could
// not resume the session) is not used: nothing of it reaches the local file.
TEST(TlsSession, ADataConnectionWithAnotherCertificateIsRefused) {
    // Both modes are tried, each with its own server and session.
    for (const bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        Served s;
        // A second certificate made in the same work folder under another name, used only for the
        // data connections.
        const test::TestCertificate other = test::makeSelfSignedCertificate(s.work, "other");
        ServerOptions options;
        options.dataCertificate = other.certificate;
        options.dataKey = other.key;
        ASSERT_TRUE(s.start(Kind::Pyftpdlib, options));
        ASSERT_TRUE(test::writeFile(s.local("a.bin"), test::patternBytes(100000, 1)));
        FtpSession session;
        session.setPassiveOnly(passive);
        session.setTls(trusting(s.certificate.fingerprint));
        ASSERT_TRUE(s.connect(session)) << session.lastError().message;
        const Downloaded tried = download(session, s.remote("a.bin"));
        EXPECT_FALSE(tried.ok);
        EXPECT_NE(session.lastError().message.find("another certificate"), std::string::npos)
            << session.lastError().message;
        // Zero bytes: the local file, truncated on open, stays empty.
        EXPECT_EQ(tried.bytesWritten, 0u);
    }
}

// The server breaks every data connection's handshake: the download and the listing fail in
// both modes within the silence bound, and not one byte reaches the local file.
TEST(TlsSession, BrokenDataHandshakesFailTheTransferAndWriteNothing) {
    using test::DataHandshakeFault;
    struct Case {
        DataHandshakeFault fault;
        FtpErrorKind expected;
        const char* inMessage;
    };
    // Garbage and Closed end with a DataConnection error while a stalled handshake ends at a
    // timeout; the message fragments tell the three apart.
    const Case cases[] = {
        {DataHandshakeFault::Garbage, FtpErrorKind::DataConnection, "TLS handshake: error:"},
        {DataHandshakeFault::Closed, FtpErrorKind::DataConnection, "TLS handshake: the connection"},
        {DataHandshakeFault::Stalled, FtpErrorKind::Timeout, "the data connection's handshake"},
    };
    for (const Case& c : cases) {
        // One server per fault serves both modes; each mode gets its own session.
        Served s;
        ServerOptions options;
        options.dataHandshakeFault = c.fault;
        ASSERT_TRUE(s.start(Kind::Pyftpdlib, options));
        ASSERT_TRUE(test::writeFile(s.local("a.bin"), test::patternBytes(100000, 1)));
        for (const bool passive : {false, true}) {
            SCOPED_TRACE(std::string(c.inMessage) + (passive ? ", passive" : ", active"));
            FtpSession session(FtpTimeouts{5000ms, 3000ms, 2000ms, 2000ms});
            session.setPassiveOnly(passive);
            session.setTls(trusting(s.certificate.fingerprint));
            ASSERT_TRUE(s.connect(session)) << session.lastError().message;
            const Downloaded tried = download(session, s.remote("a.bin"));
            EXPECT_FALSE(tried.ok);
            const FtpError& error = session.lastError();
            // pyftpdlib does not always answer a command whose data connection it lost (in
            // passive mode, before the command came): then the reply's silence bound ends
            // the wait instead.
            if (error.message != "timed out waiting for a reply") {
                EXPECT_EQ(error.kind, c.expected) << error.message;
                EXPECT_NE(error.message.find(c.inMessage), std::string::npos) << error.message;
            }
            // The reason is the library's, in readable words.
            EXPECT_TRUE(std::all_of(error.message.begin(), error.message.end(), [](char ch) {
                return ch >= ' ' && ch <= '~';
            })) << error.message;
            // The local file stays empty even though it was opened and truncated.
            EXPECT_EQ(tried.bytesWritten, 0u);
            std::vector<RemoteEntry> entries;
            // A listing over the same broken data connections fails too and leaves entries empty.
            EXPECT_FALSE(session.list(s.server->remoteArea(), entries));
            EXPECT_TRUE(entries.empty());
        }
    }
}

// Encrypted data that ends with a bare close of its socket instead of TLS close_notify may
// have been cut by anyone on the path, after a 226 the server sent in good faith. A download
// whose known size its bytes match is whole all the same; a listing, or a download of no known
// size, fails and says why. Data that ends with close_notify is taken as it always was.
TEST(TlsSession, DataEndingWithoutCloseNotifyCountsOnlyWithTheSizeToConfirmIt) {
    struct Case {
        const char* what;
        bool bareEnd;
        bool noSize;
        bool listed;
        bool downloaded;
    };
    // With a bare end only the download, whose size SIZE gives, succeeds; without SIZE both the
    // listing and the download fail; with close_notify both succeed even without SIZE.
    const Case cases[] = {
        {"bare end, size known", true, false, false, true},
        {"bare end, no size", true, true, false, false},
        {"close_notify, no size", false, true, true, true},
    };
    const std::string content = test::patternBytes(300000, 3);
    for (const Case& c : cases) {
        Served s;
        ServerOptions options;
        // Every makes each data connection end with a bare close; None keeps close_notify.
        options.dataEndFault = c.bareEnd ? test::DataEndFault::Every : test::DataEndFault::None;
        // Without SIZE the client has no size to match the received bytes against.
        options.noSizeCommand = c.noSize;
        ASSERT_TRUE(s.start(Kind::Pyftpdlib, options));
        ASSERT_TRUE(test::writeFile(s.local("a.bin"), content));
        for (const bool passive : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (passive ? ", passive" : ", active"));
            FtpSession session;
            session.setPassiveOnly(passive);
            session.setTls(trusting(s.certificate.fingerprint));
            ASSERT_TRUE(s.connect(session)) << session.lastError().message;
            std::vector<RemoteEntry> entries;
            EXPECT_EQ(session.list(s.server->remoteArea(), entries), c.listed)
                << session.lastError().message;
            // A failed listing must leave no entries, a good one the single file.
            EXPECT_EQ(entries.size(), c.listed ? 1u : 0u);
            if (!c.listed) {
                EXPECT_EQ(session.lastError().kind, FtpErrorKind::EncryptedDataCut);
            }
            const Downloaded tried = download(session, s.remote("a.bin"));
            EXPECT_EQ(tried.ok, c.downloaded) << session.lastError().message;
            if (!c.downloaded) {
                EXPECT_EQ(session.lastError().kind, FtpErrorKind::EncryptedDataCut);
            }
            EXPECT_TRUE(session.isOpen());  // the conversation stays in step
        }
    }
}

// Servers without TLS refuse AUTH TLS each in its way (vsftpd 530, pyftpdlib 500).
TEST(TlsSession, AServerWithoutTlsIsUsedInClearOnlyWhereAllowed) {
    struct Case {
        TlsMode mode;
        bool clearAllowed;
        bool connects;
        TlsOutcome::State state;
    };
    // Auto with clear allowed falls back and reports Refused; Off never asks and reports None;
    // Require, and Auto without clear, both fail to connect.
    const Case cases[] = {
        {TlsMode::Auto, true, true, TlsOutcome::State::Refused},
        {TlsMode::Off, true, true, TlsOutcome::State::None},
        {TlsMode::Require, true, false, TlsOutcome::State::None},
        {TlsMode::Auto, false, false, TlsOutcome::State::None},
    };
    for (const Kind kind : {Kind::Vsftpd, Kind::Pyftpdlib}) {
        Served s;
        // The third argument false starts the server with no certificate and no TLS.
        ASSERT_TRUE(s.start(kind, {}, false));
        for (const Case& c : cases) {
            // The mode is printed as its integer value.
            SCOPED_TRACE(std::string(kindName(kind)) + " mode " +
                         std::to_string(static_cast<int>(c.mode)) + " clear " +
                         std::to_string(c.clearAllowed));
            FtpSession session;
            TlsSettings settings;
            settings.mode = c.mode;
            settings.clearAllowed = c.clearAllowed;
            session.setTls(settings);
            EXPECT_EQ(s.connect(session), c.connects) << session.lastError().message;
            EXPECT_EQ(session.tlsOutcome().state, c.state);
            // A refused connect must report EncryptionUnavailable; no listing is tried on it.
            if (!c.connects) {
                EXPECT_EQ(session.lastError().kind, FtpErrorKind::EncryptionUnavailable);
                continue;
            }
            std::vector<RemoteEntry> entries;
            EXPECT_TRUE(session.list(s.server->remoteArea(), entries))
                << session.lastError().message;
        }
    }
}

// After 234 the scripted server breaks the handshake: each is a failed connect, and nothing of
// the login (USER, PASS) is ever sent, in clear or otherwise.
TEST(TlsSession, BrokenHandshakesFailTheConnectWithoutTheLogin) {
    struct Case {
        HostileFault fault;
        FtpErrorKind expected;
    };
    // A stalled handshake ends at a timeout, the other three with TlsFailed.
    const Case cases[] = {
        {HostileFault::TlsGarbage, FtpErrorKind::TlsFailed},
        {HostileFault::TlsClosed, FtpErrorKind::TlsFailed},
        {HostileFault::TlsStalled, FtpErrorKind::Timeout},
        {HostileFault::TlsClearText, FtpErrorKind::TlsFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        test::ScriptedServerConfig config;
        config.faults = {c.fault};
        test::ScriptedFtpServer server(config);
        // Bounds of one to two seconds keep the stalled case short.
        FtpSession session(FtpTimeouts{2000ms, 1000ms, 1000ms, 2000ms});
        EXPECT_FALSE(session.connect("127.0.0.1", server.port(), "user", "secret"));
        EXPECT_EQ(session.lastError().kind, c.expected) << session.lastError().message;
        EXPECT_FALSE(session.isOpen());
        // The only verb the server ever received is AUTH, so USER and PASS were never sent.
        EXPECT_EQ(server.verbs(), std::vector<std::string>{"AUTH"});
    }
}

TEST(TlsSession, AStalledHandshakeEndsAtOnceOnAbort) {
    test::ScriptedServerConfig config;
    config.faults = {HostileFault::TlsStalled};
    test::ScriptedFtpServer server(config);
    FtpSession session;  // the default 20-second silence bound
    std::thread aborter([&] {
        // The abort waits, up to 10 seconds, until the server reports one stalled handshake, so it
        // lands during the handshake and not before connect begins.
        server.waitForStalls(1, 10s);
        session.abort();
    });
    EXPECT_FALSE(session.connect("127.0.0.1", server.port(), "user", "secret"));
    // Joined before checking lastError, so the abort has finished.
    aborter.join();
    // Aborted, not Timeout: the wait ended well before the 20-second bound.
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::Aborted);
}

TEST(TlsSession, TheScriptedServerRefusingAuthIsUsedInClear) {
    // Apart from one file the config is default, and the scripted server answers AUTH TLS with a
    // refusal, so the session goes on in clear.
    test::ScriptedServerConfig config;
    config.files = {{"a.txt", "clear"}};
    test::ScriptedFtpServer server(config);
    FtpSession session;
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"));
    EXPECT_EQ(session.tlsOutcome().state, TlsOutcome::State::Refused);
    const std::vector<std::string> verbs = server.verbs();
    // At least three verbs are needed before the first three can be compared.
    ASSERT_GE(verbs.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(verbs.begin(), verbs.begin() + 3),
              (std::vector<std::string>{"AUTH", "USER", "PASS"}));
    // verbs() holds only the verb, while commands() holds the whole line with its argument.
    EXPECT_EQ(server.commands()[0], "AUTH TLS");
}

// One session object connected to three servers in turn: what it learned of each (features,
// name encoding, TLS, the last listing's unreadable line) is gone at the next connect.
TEST(TlsSession, NothingOfAnEarlierConnectionCarriesOverIntoTheNext) {
    // The first server offers UTF-8 names and MLSD, and its listing holds one readable and one
    // unreadable line.
    test::ScriptedServerConfig rich;
    rich.utf8 = true;
    rich.mlsd = true;
    rich.listingLines = {"-rw-r--r-- 1 u g 5 Jan 01 2024 a.txt", "not a listing line"};
    test::ScriptedFtpServer first(rich);
    Served second;
    ASSERT_TRUE(second.start(Kind::Pyftpdlib));
    // A default config, so the third server offers none of these.
    test::ScriptedFtpServer third(test::ScriptedServerConfig{});

    FtpSession session;
    // Trust is set once, for the TLS server; the scripted servers here run in clear.
    session.setTls(trusting(second.certificate.fingerprint));
    ASSERT_TRUE(session.connect("127.0.0.1", first.port(), "user", "secret"));
    std::vector<RemoteEntry> entries;
    // ListCommand::List forces LIST although the server offers MLSD, so the Unix-style line gives
    // the entry and the other line is kept as the unreadable one.
    ASSERT_TRUE(session.list("/", entries, ListCommand::List)) << session.lastError().message;
    ASSERT_TRUE(session.utf8Names());
    ASSERT_TRUE(session.usesMlsd());
    ASSERT_EQ(session.unreadableListLine(), std::optional<std::string>("not a listing line"));

    ASSERT_TRUE(second.connect(session)) << session.lastError().message;
    EXPECT_EQ(session.tlsOutcome().state, TlsOutcome::State::Encrypted);
    // The unreadable line from the first server is cleared even though no listing ran on this
    // connection.
    EXPECT_EQ(session.unreadableListLine(), std::nullopt);

    ASSERT_TRUE(session.connect("127.0.0.1", third.port(), "user", "secret"));
    EXPECT_FALSE(session.utf8Names());
    EXPECT_FALSE(session.usesMlsd());
    EXPECT_EQ(session.tlsOutcome().state, TlsOutcome::State::Refused);
    EXPECT_EQ(session.tlsOutcome().protocol, "");
    EXPECT_EQ(session.unreadableListLine(), std::nullopt);
    // A successful connect leaves no error from the earlier ones.
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::None);
}

TEST(TlsSession, FingerprintsReadInAnySpelling) {
    // The normal form is uppercase hexadecimal pairs separated by colons.
    const std::string normal =
        "B9:67:71:DD:F4:91:88:E7:5B:7B:F5:24:6E:AD:3F:AD:6D:A7:E0:E6:13:82:33:26:9C:21:E0:DB:C1:61:"
        "4B:75";
    struct Case {
        std::string text;
        std::string expected;
    };
    // Bare lowercase hex and mixed case with colons all give the normal form; one pair short, a
    // non-hex digit, or empty text give an empty string.
    const Case cases[] = {
        {normal, normal},
        {"b96771ddf49188e75b7bf5246ead3fad6da7e0e6138233269c21e0dbc1614b75", normal},
        {"b9:67:71:DD:f4:91:88:e7:5b:7b:f5:24:6e:ad:3f:ad:6d:a7:e0:e6:13:82:33:26:9c:21:e0:db:c1:"
         "61:"
         "4b:75",
         normal},
        {"b96771ddf49188e75b7bf5246ead3fad6da7e0e6138233269c21e0dbc1614b", ""},    // too short
        {"g96771ddf49188e75b7bf5246ead3fad6da7e0e6138233269c21e0dbc1614b75", ""},  // not hex
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalFingerprint(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
