// Certificate checks against trusted roots: this program trusts a test authority (made at
// start, named by SSL_CERT_FILE as the system's roots would be) and its servers show
// certificates it signed: valid, expired, or for another host.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ftp_session/ftp_session.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace lumaro::ftp_session {
namespace {

using test::TempDir;

// The authority, trusted before the first TLS connection of this program reads the roots.
struct TrustedAuthority {
    // The authority's files stay in this directory for the whole program, because each test case
    // signs its leaf certificate from them.
    TempDir dir{"lumaro-authority"};
    std::string certificate = test::makeTestAuthority(dir.str());
    // The third argument 1 replaces any SSL_CERT_FILE already set. This must run before the first
    // TLS connection, since that connection is what reads the roots.
    TrustedAuthority() { ::setenv("SSL_CERT_FILE", certificate.c_str(), 1); }
};

// A function-local static is built on first call only. The test calls it before any connect, so
// the variable is set in time, and every case shares this single authority.
TrustedAuthority& authority() {
    static TrustedAuthority instance;
    return instance;
}

TEST(TlsVerify, OnlyAValidCertificateForTheHostConnectsWithoutAJudge) {
    ASSERT_FALSE(authority().certificate.empty());
    struct Case {
        const char* name;
        const char* certifiedHost;
        const char* connectTo;
        // These are the start and end of the certificate's validity in days from now. For example,
        // -10 to -1 ended yesterday, and 2 to 10 begins in two days.
        int fromDays, toDays;
        const char* whyNot;  // null: verifies
    };
    const Case cases[] = {
        {"valid for the address", "127.0.0.1", "127.0.0.1", -1, 10, nullptr},
        {"valid for the name", "localhost", "localhost", -1, 10, nullptr},
        {"another host", "other.example", "127.0.0.1", -1, 10, "mismatch"},
        {"expired", "127.0.0.1", "127.0.0.1", -10, -1, "expired"},
        {"not yet valid", "127.0.0.1", "127.0.0.1", 2, 10, "not yet valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string root = dir.makeSubdir("root");
        const std::string work = dir.makeSubdir("work");
        const test::TestCertificate leaf = test::makeSignedCertificate(
            authority().dir.str(), "leaf", c.certifiedHost, c.fromDays, c.toDays);
        ASSERT_FALSE(leaf.fingerprint.empty());
        test::ServerOptions options;
        options.tlsCertificate = leaf.certificate;
        options.tlsKey = leaf.key;
        std::string error;
        auto server = test::FtpServerProcess::startPyftpdlib(root, work, options, error);
        ASSERT_TRUE(server) << error;
        FtpSession session;
        const bool connected =
            session.connect(c.connectTo, server->port(), server->user(), server->password());
        if (c.whyNot == nullptr) {
            EXPECT_TRUE(connected) << session.lastError().message;
            EXPECT_EQ(session.tlsOutcome().state, TlsOutcome::State::Encrypted);
            continue;
        }
        EXPECT_FALSE(connected);
        EXPECT_EQ(session.lastError().kind, FtpErrorKind::CertificateUntrusted);
        ASSERT_TRUE(session.refusedCertificate());
        // whyNot only needs to appear somewhere inside verifyError; the whole message is printed
        // when it is missing.
        EXPECT_NE(session.refusedCertificate()->verifyError.find(c.whyNot), std::string::npos)
            << session.refusedCertificate()->verifyError;
        // The refused certificate still names the trusted authority as its issuer, so the refusal
        // in these cases comes from the host or the dates.
        EXPECT_EQ(session.refusedCertificate()->issuer, "CN = Lumaro Test Authority");
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
