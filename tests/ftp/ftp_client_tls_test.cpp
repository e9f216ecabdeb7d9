// FtpClient over TLS: the certificate question (through the real box text on the headless
// window), the trust file, the decision the workers follow without asking, a changed
// certificate, and a server that spoke TLS before and no longer offers it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ftp/ftp_client.h"
#include "ftp/tls_question_boxes.h"
#include "ftp/tls_trust.h"
#include "support/files.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "ui/headless/scripted_dialogs.h"

namespace lumaro::ftp {
namespace {

using ftp_session::FtpErrorKind;
using ftp_session::TlsOutcome;
using test::TempDir;
using ui::headless::DialogKind;
using ui::headless::ScriptedDialogs;
namespace fs = std::filesystem;

constexpr int kAlways = 0, kOnce = 1, kRefuse = 2;

// A pyftpdlib TLS server with a self-signed certificate, and a client that keeps its trust
// file in a folder of the test and asks through scripted boxes.
struct Scene {
    TempDir dir{"lumaro-client-tls"};
    std::string root = dir.makeSubdir("root");
    std::string work = dir.makeSubdir("work");
    std::string trustFile = dir.child(std::string(kTrustFileName));
    test::TestCertificate certificate;
    std::unique_ptr<test::FtpServerProcess> server;
    ScriptedDialogs dialogs;
    TlsQuestionBoxes questions{dialogs};

    bool start(const std::string& certificateName = "server", std::uint16_t port = 0) {
        server.reset();
        certificate = test::makeSelfSignedCertificate(work, certificateName);
        test::ServerOptions options;
        options.tlsCertificate = certificate.certificate;
        options.tlsKey = certificate.key;
        options.port = port;
        std::string error;
        server = test::FtpServerProcess::startPyftpdlib(root, work, options, error);
        EXPECT_TRUE(server) << error;
        return server && !certificate.fingerprint.empty();
    }
    void prepare(FtpClient& client) {
        client.tlsTrust().setTrustFile(trustFile);
        client.setTlsQuestions(&questions);
    }
    bool connect(FtpClient& client) {
        return client.connect("127.0.0.1", "lumaro", "secret", server->port());
    }
    std::string record(const std::string& fingerprint) const {
        return "127.0.0.1 " + std::to_string(server->port()) + " " + fingerprint + "\n";
    }
    std::vector<ui::headless::ShownDialog> choices() const {
        std::vector<ui::headless::ShownDialog> out;
        for (const auto& d : dialogs.shown()) {
            if (d.kind == DialogKind::Choice) {
                out.push_back(d);
            }
        }
        return out;
    }
};

TEST(FtpClientTls, TheCertificateBoxShowsWhatTheUserDecidesOn) {
    Scene s;
    ASSERT_TRUE(s.start());
    FtpClient client;
    s.prepare(client);
    s.dialogs.queueChoice(kOnce);
    ASSERT_TRUE(s.connect(client)) << client.lastError().message;
    const auto shown = s.choices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "安全警告：");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"总是信任", "仅本次信任", "不信任"}));
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Question);
    const std::string& text = shown[0].text;
    for (const std::string& part :
         {"127.0.0.1:" + std::to_string(s.server->port()), std::string("证书是自签名的"),
          std::string("主题：CN = localhost, O = Lumaro Test"),
          std::string("颁发者：CN = localhost, O = Lumaro Test"), std::string("有效期："),
          "SHA-256 指纹：" + s.certificate.fingerprint}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
    EXPECT_EQ(client.tlsOutcome().state, TlsOutcome::State::Encrypted);
}

// Each answer: whether the connect goes on, what the trust file keeps, and whether the next
// connect (a new session of the user) asks again.
TEST(FtpClientTls, EachAnswerIsKeptAsLongAsItSays) {
    struct Case {
        int answer;
        bool connects;
        bool kept;        // the fingerprint is in the trust file
        bool askedAgain;  // by the next connect
    };
    const Case cases[] = {
        {kAlways, true, true, false},
        {kOnce, true, false, true},
        {kRefuse, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Scene s;
        ASSERT_TRUE(s.start());
        FtpClient client;
        s.prepare(client);
        s.dialogs.queueChoice(c.answer);
        EXPECT_EQ(s.connect(client), c.connects);
        if (!c.connects) {
            EXPECT_EQ(client.lastError().kind, FtpErrorKind::CertificateUntrusted);
            const std::string local = s.dir.child("never.txt");
            EXPECT_FALSE(client.downloadFile("/anything", local));
            EXPECT_FALSE(fs::exists(local));
        }
        const std::string file = test::readFile(s.trustFile);
        if (c.kept) {
            EXPECT_EQ(file, s.record(s.certificate.fingerprint));
        } else if (c.connects) {
            EXPECT_EQ(file, s.record("-"));  // it spoke TLS: no silent downgrade later
        } else {
            EXPECT_EQ(file, "");
        }
        if (fs::exists(s.trustFile)) {
            struct stat st {};
            ASSERT_EQ(::stat(s.trustFile.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        FtpClient next;
        s.prepare(next);
        s.dialogs.queueChoice(kOnce);
        EXPECT_TRUE(s.connect(next));
        EXPECT_EQ(s.choices().size(), c.askedAgain ? 2u : 1u);
    }
}

// The user trusted the certificate this time only: the transfers' own connections (worker
// threads) and a second login after a loss follow that, without asking.
TEST(FtpClientTls, WorkersFollowThePrimarysDecisionWithoutAsking) {
    Scene s;
    ASSERT_TRUE(s.start());
    const std::string content = test::patternBytes(700000, 3);
    ASSERT_TRUE(test::writeFile(fs::path(s.root) / "w.bin", content));
    FtpClient client;
    s.prepare(client);
    s.dialogs.queueChoice(kOnce);
    ASSERT_TRUE(s.connect(client));
    TempDir local;
    bool downloaded = false, uploaded = false;
    std::thread worker([&] {
        downloaded = client.downloadFile("/w.bin", local.child("w.bin"));
        uploaded = client.uploadFile(local.child("w.bin"), "/back.bin");
    });
    worker.join();
    EXPECT_TRUE(downloaded);
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(test::readFile(local.child("w.bin")), content);
    EXPECT_EQ(test::readFile(fs::path(s.root) / "back.bin"), content);
    EXPECT_EQ(s.choices().size(), 1u);
}

TEST(FtpClientTls, AChangedCertificateIsAWarningThatRefusesByDefault) {
    Scene s;
    ASSERT_TRUE(s.start("first"));
    const std::uint16_t port = s.server->port();
    {
        FtpClient client;
        s.prepare(client);
        s.dialogs.queueChoice(kAlways);
        ASSERT_TRUE(s.connect(client));
    }
    const std::string first = s.certificate.fingerprint;
    ASSERT_TRUE(s.start("second", port));  // the same host and port, another certificate
    FtpClient client;
    s.prepare(client);
    EXPECT_FALSE(s.connect(client));  // no answer given: the box's default
    EXPECT_EQ(client.lastError().kind, FtpErrorKind::CertificateUntrusted);
    const auto shown = s.choices();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].icon, ui::MessageIcon::Warning);
    EXPECT_EQ(shown[1].defaultButton, kRefuse);
    EXPECT_NE(shown[1].text.find("不同"), std::string::npos);
    EXPECT_NE(shown[1].text.find(first), std::string::npos);
    EXPECT_NE(shown[1].text.find(s.certificate.fingerprint), std::string::npos);
    EXPECT_EQ(test::readFile(s.trustFile), s.record(first));
}

// The trust file says this host and port spoke TLS; now the server refuses AUTH TLS. Nothing
// of the login goes out unless the user agrees to go on in clear.
TEST(FtpClientTls, NoSilentDowngrade) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        Scene s;
        test::ScriptedFtpServer server({});
        ASSERT_TRUE(
            test::writeFile(s.trustFile, "127.0.0.1 " + std::to_string(server.port()) + " -\n"));
        FtpClient client;
        s.prepare(client);
        if (agree) {
            s.dialogs.queueChoice(0);
        }
        EXPECT_EQ(client.connect("127.0.0.1", "user", "secret", server.port()), agree);
        const auto shown = s.choices();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("以前使用加密连接"), std::string::npos);
        EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"不加密连接", "取消连接"}));
        EXPECT_EQ(shown[0].defaultButton, 1);
        if (!agree) {
            EXPECT_EQ(client.lastError().kind, FtpErrorKind::EncryptionUnavailable);
            EXPECT_EQ(server.verbs(), std::vector<std::string>{"AUTH"});
        } else {
            EXPECT_EQ(client.tlsOutcome().state, TlsOutcome::State::Refused);
        }
    }
}

// Port 990 is implicit TLS: the handshake comes first, with no AUTH TLS. The port is a
// privileged one: only a test run by root can start the server there.
TEST(FtpClientTls, PortNineHundredNinetySpeaksTlsFromTheStart) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "port 990 needs root";
    }
    TempDir dir;
    const test::TestCertificate certificate =
        test::makeSelfSignedCertificate(dir.makeSubdir("certificate"), "server");
    test::ServerOptions options;
    options.tlsCertificate = certificate.certificate;
    options.tlsKey = certificate.key;
    options.implicitTls = true;
    options.port = 990;
    std::string error;
    auto server = test::FtpServerProcess::startVsftpd(dir.makeSubdir("root"),
                                                      dir.makeSubdir("work"), options, error);
    if (!server) {
        GTEST_SKIP() << "port 990 is taken: " << error;
    }
    ASSERT_TRUE(test::writeFile(fs::path(server->writableArea()) / "a.txt", "implicit"));
    FtpClient client;
    ASSERT_TRUE(client.tlsTrust().trustEverywhere(certificate.fingerprint));
    ASSERT_TRUE(client.connect("127.0.0.1", server->user(), server->password(), 990))
        << client.lastError().message;
    EXPECT_EQ(client.tlsOutcome().state, TlsOutcome::State::Encrypted);
    TempDir local;
    ASSERT_TRUE(client.downloadFile(server->remoteArea() + "/a.txt", local.child("a.txt")));
    EXPECT_EQ(test::readFile(local.child("a.txt")), "implicit");
}

// Each make of real server that requires TLS for the login and every data connection (and
// wants data connections to resume the control connection's session): a connect, an upload
// and a download, all encrypted, the bytes intact.
class TlsServerMakes : public testing::TestWithParam<test::ServerMake> {};

TEST_P(TlsServerMakes, ConnectUploadAndDownloadAreEncrypted) {
    if (const std::string why = test::serverMakeUnavailable(GetParam()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempDir dir;
    const test::TestCertificate certificate =
        test::makeSelfSignedCertificate(dir.makeSubdir("certificate"), "server");
    test::ServerOptions options;
    options.tlsCertificate = certificate.certificate;
    options.tlsKey = certificate.key;
    std::string error;
    auto server = test::FtpServerProcess::start(GetParam(), dir.makeSubdir("root"),
                                                dir.makeSubdir("work"), options, error);
    ASSERT_TRUE(server) << error;
    const fs::path area = server->writableArea();
    const std::string content = test::patternBytes(300 * 1000 + 7, 3);
    ASSERT_TRUE(test::writeFile(area / "down.bin", content));
    FtpClient client;
    client.tlsTrust().setTrustFile(dir.child(std::string(kTrustFileName)));
    ASSERT_TRUE(client.tlsTrust().trustEverywhere(certificate.fingerprint));
    ASSERT_TRUE(client.connect("127.0.0.1", server->user(), server->password(), server->port()))
        << client.lastError().message;
    EXPECT_EQ(client.tlsOutcome().state, TlsOutcome::State::Encrypted);
    TempDir local;
    ASSERT_TRUE(client.downloadFile(server->remoteArea() + "/down.bin", local.child("down.bin")))
        << client.lastError().message;
    EXPECT_TRUE(test::readFile(local.child("down.bin")) == content) << "not byte for byte";
    ASSERT_TRUE(client.uploadFile(local.child("down.bin"), server->remoteArea() + "/up.bin"))
        << client.lastError().message;
    EXPECT_TRUE(test::readFile(area / "up.bin") == content) << "not byte for byte";
    std::vector<std::string> names;
    EXPECT_EQ(client.listDirectory(server->remoteArea() + "/*.bin", names), 2)
        << client.lastError().message;
}

INSTANTIATE_TEST_SUITE_P(Servers, TlsServerMakes,
                         testing::Values(test::ServerMake::Vsftpd, test::ServerMake::PureFtpd,
                                         test::ServerMake::Proftpd),
                         [](const auto& info) { return test::serverMakeName(info.param); });

TEST(FtpClientTls, TheTrustFileKeepsOneLinePerHostAndPort) {
    TempDir dir;
    const std::string file = dir.child("trust.txt");
    ASSERT_TRUE(test::writeFile(file, "garbage line\n10.0.0.1 21 -\nbad port zz\n"));
    TlsTrust trust;
    trust.setTrustFile(file);
    std::string fingerprint;
    for (int i = 0; i < 32; ++i) {
        fingerprint += (i ? ":" : "") + std::string("0F");
    }
    trust.trustAlways("::1", 2121,
                      "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f");
    trust.rememberEncrypted("::1", 2121);  // already listed: unchanged
    trust.rememberEncrypted("example.org", 990);
    EXPECT_EQ(test::readFile(file),
              "10.0.0.1 21 -\n::1 2121 " + fingerprint + "\nexample.org 990 -\n");
    EXPECT_EQ(trust.trustedFingerprint("::1", 2121), fingerprint);
    EXPECT_EQ(trust.trustedFingerprint("10.0.0.1", 21), std::nullopt);
    EXPECT_TRUE(trust.settingsFor("example.org", 990).implicit);
    EXPECT_FALSE(trust.settingsFor("example.org", 21).implicit);
    EXPECT_FALSE(trust.settingsFor("10.0.0.1", 21).clearAllowed);
    EXPECT_TRUE(trust.settingsFor("10.0.0.2", 21).clearAllowed);
}

}  // namespace
}  // namespace lumaro::ftp
