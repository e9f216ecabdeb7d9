// Once a session's connection was encrypted, none of its later connections goes in clear: a
// man in the middle that cuts the connection, or takes a further one, and answers AUTH TLS
// with 500 never gets the login. No trust file, so only what the run saw decides. Through
// FtpClient, and through lumaro-ftp as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ftp/ftp_client.h"
#include "ftp/tls_trust.h"
#include "support/cutting_relay.h"
#include "support/ftp_server_process.h"
#include "support/loopback_ports.h"
#include "support/running_program.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace lumaro::ftp {
namespace {

using ftp_session::FtpErrorKind;
using ftp_session::TlsOutcome;

// The relay's first connection goes to a real TLS server; every later one to an impostor
// that refuses AUTH TLS and would take any login in clear.
struct Scene {
    test::TempDir dir;
    std::string root = dir.makeSubdir("root");
    std::string work = dir.makeSubdir("work");
    test::TestCertificate certificate;
    std::unique_ptr<test::FtpServerProcess> tlsServer;
    std::unique_ptr<test::ScriptedFtpServer> impostor;
    std::unique_ptr<test::CuttingRelay> relay;

    bool start(test::DataHandshakeFault dataFault = test::DataHandshakeFault::None) {
        certificate = test::makeSelfSignedCertificate(work, "server");
        test::ServerOptions options;
        options.tlsCertificate = certificate.certificate;
        options.tlsKey = certificate.key;
        options.dataHandshakeFault = dataFault;
        std::string error;
        tlsServer = test::FtpServerProcess::startPyftpdlib(root, work, options, error);
        EXPECT_TRUE(tlsServer) << error;
        if (!tlsServer || certificate.fingerprint.empty()) {
            return false;
        }
        test::ScriptedServerConfig config;
        config.replies = {{"AUTH", "500 AUTH not understood."}};
        impostor = std::make_unique<test::ScriptedFtpServer>(config);
        relay = std::make_unique<test::CuttingRelay>(
            std::vector<std::uint16_t>{tlsServer->port(), impostor->port()});
        return relay->port() != 0;
    }
    bool connect(FtpClient& client) {
        client.tlsTrust().trustEverywhere(certificate.fingerprint);
        return client.connect("127.0.0.1", "lumaro", "secret", relay->port());
    }
    // What the impostor heard: AUTH at most, never the account.
    void expectNoLoginInClear() const {
        const std::vector<std::string> verbs = impostor->verbs();
        EXPECT_GE(std::count(verbs.begin(), verbs.end(), "AUTH"), 1) << "asked for TLS";
        for (const char* verb : {"USER", "PASS"}) {
            EXPECT_EQ(std::count(verbs.begin(), verbs.end(), verb), 0) << verb;
        }
    }
};

TEST(TlsDowngrade, TheLoginAfterALossNeverGoesInClear) {
    Scene s;
    ASSERT_TRUE(s.start());
    FtpClient client;
    ASSERT_TRUE(s.connect(client)) << client.lastError().message;
    ASSERT_EQ(client.tlsOutcome().state, TlsOutcome::State::Encrypted);
    s.relay->cutAll();
    std::vector<ftp_session::RemoteEntry> entries;
    EXPECT_FALSE(client.listEntries("/*", entries));
    EXPECT_EQ(client.lastError().kind, FtpErrorKind::EncryptionUnavailable);
    EXPECT_NE(client.lastError().message.find("spoke TLS before"), std::string::npos)
        << client.lastError().message;
    s.expectNoLoginInClear();
}

// A transfer's own connection (a worker thread's) meets the impostor: the transfer goes on the
// primary's encrypted connection instead.
TEST(TlsDowngrade, ATransfersOwnConnectionNeverGoesInClear) {
    Scene s;
    ASSERT_TRUE(s.start());
    const std::string content = test::patternBytes(50000, 7);
    ASSERT_TRUE(test::writeFile(s.root + "/f.bin", content));
    FtpClient client;
    ASSERT_TRUE(s.connect(client)) << client.lastError().message;
    const std::string local = s.dir.child("f.bin");
    bool downloaded = false;
    std::thread worker([&] {
        downloaded = client.downloadFile("/f.bin", local);
        downloaded = client.downloadFile("/f.bin", local) && downloaded;
    });
    worker.join();
    EXPECT_TRUE(downloaded) << client.lastError().message;
    EXPECT_TRUE(test::readFile(local) == content);
    s.expectNoLoginInClear();
    EXPECT_EQ(s.relay->accepted(), 2) << "the worker asked the impostor once, not again";
}

// lumaro-ftp in the middle of a listing whose data connection never completes its handshake:
// the man in the middle cuts the control connection, and the login again meets the impostor.
TEST(TlsDowngrade, TheCommandLineToolFailsRatherThanLogInInClear) {
    Scene s;
    ASSERT_TRUE(s.start(test::DataHandshakeFault::Stalled));
    test::RunningProgram cli({std::string(LUMARO_BINARY_DIR) + "/lumaro-ftp", "-H", "127.0.0.1",
                              "-P", std::to_string(s.relay->port()), "-u", "lumaro", "-p", "secret",
                              "--passive", "--trust", s.certificate.fingerprint, "ls", "/"},
                             test::basicEnvironment(), s.dir.str());
    ASSERT_TRUE(cli.started());
    // Logged in, encrypted, and its data connection open: the control connection and the data
    // connection.
    ASSERT_TRUE(cli.waitWhileRunning([&] {
        return test::establishedConnectionsOf(cli.pid()) >= 2;
    })) << cli.standardError();
    s.relay->cutAll();
    EXPECT_EQ(cli.waitForExit(), 1);
    EXPECT_NE(cli.standardError().find("spoke TLS before"), std::string::npos)
        << cli.standardError();
    EXPECT_EQ(cli.standardOutput(), "");
    s.expectNoLoginInClear();
}

}  // namespace
}  // namespace lumaro::ftp
