// FtpClient speaking SFTP to OpenSSH's sshd, started by the tests on a port of their own with
// host keys made at run time: every operation the program uses, host keys judged and asked
// about as a user meets them, and connections the server closed logged in again.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ftp/ftp_client.h"
#include "ftp/tls_questions.h"
#include "support/files.h"
#include "support/ssh_test_setup.h"
#include "support/sshd_process.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using ftp_session::FtpErrorKind;
using ftp_session::Protocol;

// Uses the name of the real user id's passwd entry, falling back to "root" when getpwuid finds
// none. The key made in SetUp is authorized on the server, so the login must be this user.
std::string loginName() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : "root";
}

// The user's answers to the connect's questions, and what they were asked.
class Answers : public TlsQuestions {
public:
    // Every host-key question this object receives gets the same fixed answer.
    explicit Answers(HostKeyAnswer answer) : m_answer(answer) {}
    // Any certificate question is refused and clear connections are never allowed, so only the
    // host-key answer can let a connect through.
    CertificateAnswer askCertificate(const ftp_session::ServerCertificate&,
                                     const std::optional<std::string>&) override {
        return CertificateAnswer::Refuse;
    }
    // Each key asked about is recorded before answering, so tests can count the questions and
    // check the fingerprint and port shown.
    HostKeyAnswer askHostKey(const ftp_session::ServerHostKey& key) override {
        asked.push_back(key);
        return m_answer;
    }
    bool allowClear(const std::string&, std::uint16_t) override { return false; }

    // Keys in the order they were asked; a test that expects one question checks that the size
    // stays 1.
    std::vector<ftp_session::ServerHostKey> asked;

private:
    HostKeyAnswer m_answer;
};

class SftpClientTest : public testing::Test {
protected:
    // The order matters: the sshd must run before its host key or served folder can be read. The
    // key pair goes into the test home's ssh folder, and its public half is authorized with this
    // server. A fatal ASSERT here keeps the test body from running.
    void SetUp() override {
        std::string error;
        m_sshd = test::SshdProcess::start(m_work.makeSubdir("sshd"), {}, error);
        ASSERT_TRUE(m_sshd) << error;
        const std::string key = m_home.sshFolder() + "/id_ed25519";
        ASSERT_TRUE(test::makeSshKey(key, error)) << error;
        ASSERT_TRUE(m_sshd->authorize(test::publicKeyOf(key + ".pub")));
        m_served = m_sshd->servedFolder();
    }

    // Writes the server's known_hosts line into the test home, so the connect meets a known key.
    // Tests that skip this meet an unknown key.
    void knowTheServer() { ASSERT_TRUE(m_home.addKnownHost(m_sshd->knownHostsLine())); }
    // The password is empty, so the login rests on the key made in SetUp.
    bool connect() {
        return m_client.connect("127.0.0.1", loginName(), "", port(), Protocol::Sftp);
    }
    int port() const { return m_sshd->port(); }
    std::string hostInKnownHosts() const { return "[127.0.0.1]:" + std::to_string(port()); }

    // Members are built in declaration order. m_environment reads m_home.path(), so m_home must
    // come before it.
    test::TempDir m_work{"lumaro-sftp-client"};
    test::SshTestHome m_home;
    test::ScopedSshEnvironment m_environment{m_home.path(), ""};
    std::unique_ptr<test::SshdProcess> m_sshd;
    std::string m_served;
    // Declared last, so it is destroyed first, while the sshd and the ssh environment are still
    // up.
    FtpClient m_client;
};

TEST_F(SftpClientTest, EveryOperationOfTheProgramWorksOverSftp) {
    knowTheServer();
    ASSERT_TRUE(connect()) << m_client.lastError().message;
    ASSERT_TRUE(m_client.hostKey());
    EXPECT_EQ(m_client.hostKey()->fingerprint, m_sshd->hostKeyFingerprint());
    EXPECT_EQ(m_client.hostKey()->type, "ssh-ed25519");
    EXPECT_EQ(fs::path(m_client.getCurrentDirectory()), fs::path(m_served));

    ASSERT_TRUE(m_client.createDirectory("sub"));
    ASSERT_TRUE(m_client.setCurrentDirectory("sub"));
    // 3 MiB plus 17 bytes, that is 3145745 bytes, so the file does not end on a power-of-two
    // boundary.
    const std::uint64_t size = 3 * 1024 * 1024 + 17;
    const fs::path local = m_work.path() / "up.bin";
    test::makeFile(local, size);
    ASSERT_TRUE(m_client.uploadFile(local.string(), "a.bin"));
    EXPECT_TRUE(test::sameBytes(local, fs::path(m_served) / "sub" / "a.bin"));

    std::vector<std::string> names;
    std::vector<std::uint64_t> sizes;
    std::vector<bool> directories;
    // The folder is made directly on disk, not through the client, so the listing must reflect
    // what the server holds.
    fs::create_directory(fs::path(m_served) / "sub" / "folder");
    // The pattern "*.*" must still yield the dotless "folder"; exactly the two entries are
    // expected.
    ASSERT_EQ(m_client.listDirectory("*.*", names, &sizes, &directories), 2);
    // A name that is missing gives names.size(), which is 2, so the ASSERT_LT checks below stop
    // the test before sizes or directories are indexed out of range.
    const auto file = std::find(names.begin(), names.end(), "a.bin") - names.begin();
    const auto folder = std::find(names.begin(), names.end(), "folder") - names.begin();
    ASSERT_LT(file, 2);
    ASSERT_LT(folder, 2);
    EXPECT_EQ(sizes[file], size);
    EXPECT_FALSE(directories[file]);
    EXPECT_TRUE(directories[folder]);

    const fs::path down = m_work.path() / "down.bin";
    ASSERT_TRUE(m_client.downloadFile("a.bin", down.string()));
    EXPECT_TRUE(test::sameBytes(local, down));
    ASSERT_TRUE(m_client.renameFile("a.bin", "b.bin"));
    EXPECT_TRUE(fs::exists(fs::path(m_served) / "sub" / "b.bin"));
    // Deleting a name that no longer exists reports failure.
    EXPECT_FALSE(m_client.deleteFile("a.bin"));  // gone by the rename
    ASSERT_TRUE(m_client.deleteFile("b.bin"));
    ASSERT_TRUE(m_client.removeDirectory("folder"));
    EXPECT_TRUE(fs::is_empty(fs::path(m_served) / "sub"));
}

TEST_F(SftpClientTest, AWorkerThreadTransfersOnAConnectionOfItsOwn) {
    knowTheServer();
    ASSERT_TRUE(connect());
    const fs::path local = m_work.path() / "w.bin";
    test::makeFile(local, 200000);
    bool uploaded = false;
    // The lambda captures by reference; `uploaded` is read only after join.
    std::thread worker([&] { uploaded = m_client.uploadFile(local.string(), "w.bin"); });
    worker.join();
    EXPECT_TRUE(uploaded) << m_client.lastError().message;
    EXPECT_TRUE(test::sameBytes(local, fs::path(m_served) / "w.bin"));
    // The primary still browses.
    std::vector<std::string> names;
    // Only w.bin is in the served root, so the primary's listing counts 1.
    EXPECT_EQ(m_client.listDirectory("*", names), 1);
}

// name becomes the test's parameter name. connects is the expected connect result. remembered says
// whether known_hosts holds the host afterwards.
struct UnknownKeyCase {
    const char* name;
    HostKeyAnswer answer;
    bool connects;
    bool remembered;
};

// These tests never call knowTheServer, so the server's key is always unknown to the client.
class SftpUnknownKeyTest : public SftpClientTest,
                           public testing::WithParamInterface<UnknownKeyCase> {};

TEST_P(SftpUnknownKeyTest, TheUserIsAskedWithTheFingerprintAndTheAnswerHolds) {
    Answers answers(GetParam().answer);
    m_client.setTlsQuestions(&answers);
    EXPECT_EQ(connect(), GetParam().connects);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].fingerprint, m_sshd->hostKeyFingerprint());
    EXPECT_EQ(answers.asked[0].port, port());
    EXPECT_EQ(m_home.knowsHost(hostInKnownHosts()), GetParam().remembered);
    // A refused key leaves the client disconnected with HostKeyUnknown, and nothing more can be
    // tried.
    if (!GetParam().connects) {
        EXPECT_EQ(m_client.lastError().kind, FtpErrorKind::HostKeyUnknown);
        EXPECT_FALSE(m_client.isConnected());
        return;
    }
    // A second connection of the session (a worker's) takes the user's answer without
    // asking again.
    bool listed = false;
    // An upload from another thread; the flag is named `listed` but holds the upload's result.
    std::thread worker([&] {
        const fs::path local = m_work.path() / "x";
        test::makeFile(local, 1);
        listed = m_client.uploadFile(local.string(), "x");
    });
    worker.join();
    EXPECT_TRUE(listed) << m_client.lastError().message;
    // Still a single question: the first answer covered the worker's connection.
    EXPECT_EQ(answers.asked.size(), 1u);
}

// The name lambda gives the instances the names CancelConnect, ThisTime and Always.
INSTANTIATE_TEST_SUITE_P(
    Answers, SftpUnknownKeyTest,
    testing::Values(UnknownKeyCase{"CancelConnect", HostKeyAnswer::Refuse, false, false},
                    UnknownKeyCase{"ThisTime", HostKeyAnswer::TrustThisTime, true, false},
                    UnknownKeyCase{"Always", HostKeyAnswer::TrustAlways, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// known_hosts holds the old key and the server now presents a new one. Even an answer of
// TrustAlways is never consulted.
TEST_F(SftpClientTest, AChangedKeyIsRefusedWithoutAsking) {
    knowTheServer();
    std::string error;
    ASSERT_TRUE(m_sshd->newHostKey(error)) << error;
    Answers answers(HostKeyAnswer::TrustAlways);
    m_client.setTlsQuestions(&answers);
    EXPECT_FALSE(connect());
    EXPECT_EQ(m_client.lastError().kind, FtpErrorKind::HostKeyChanged);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_FALSE(m_client.isConnected());
}

// No questions object and no known_hosts entry: the connect cannot ask, so it fails, and its
// message must carry the fingerprint.
TEST_F(SftpClientTest, WithoutQuestionsAnUnknownKeyFailsNamingItsFingerprint) {
    EXPECT_FALSE(connect());
    EXPECT_EQ(m_client.lastError().kind, FtpErrorKind::HostKeyUnknown);
    EXPECT_NE(m_client.lastError().message.find(m_sshd->hostKeyFingerprint()), std::string::npos)
        << m_client.lastError().message;
}

// Trusting the fingerprint for the run lets the connect pass, but nothing is written to
// known_hosts.
TEST_F(SftpClientTest, ATrustedFingerprintOfTheRunConnectsToAnUnknownServer) {
    m_client.trustHostKeyThisRun(m_sshd->hostKeyFingerprint());
    EXPECT_TRUE(connect()) << m_client.lastError().message;
    EXPECT_FALSE(m_home.knowsHost(hostInKnownHosts()));
}

// The server went away while the session was idle and came back: the next operation finds
// the connection closed before it starts and runs whole on a new login, even an upload, which
// is never repeated once it started.
TEST_F(SftpClientTest, ASessionTheServerClosedIsLoggedInAgainByTheNextOperation) {
    knowTheServer();
    ASSERT_TRUE(connect());
    // Counts calls of the login-again notice; it is reset on each pass and must end at 1.
    int toldAgain = 0;
    m_client.setLoginAgainNotice([&] { ++toldAgain; });
    const fs::path local = m_work.path() / "after.txt";
    test::makeFile(local, 5);
    for (const char* operation : {"list", "upload"}) {
        SCOPED_TRACE(operation);
        toldAgain = 0;
        // A stop and start between operations closes the idle connection on the server's side.
        m_sshd->stop();
        std::string error;
        ASSERT_TRUE(m_sshd->startAgain(error)) << error;
        if (std::string(operation) == "list") {
            std::vector<std::string> names;
            // Zero entries, because the served folder is still empty on the list pass. The None
            // error kind that follows tells this apart from a failed listing.
            EXPECT_EQ(m_client.listDirectory("*", names), 0) << m_client.lastError().message;
            EXPECT_EQ(m_client.lastError().kind, FtpErrorKind::None);
        } else {
            EXPECT_TRUE(m_client.uploadFile(local.string(), "after.txt"))
                << m_client.lastError().message;
            EXPECT_TRUE(test::sameBytes(local, fs::path(m_served) / "after.txt"));
        }
        EXPECT_EQ(toldAgain, 1);
        EXPECT_TRUE(m_client.isConnected());
    }
}

// The server goes away in the middle of a download: the bytes that came stay, and the next
// download of the same, unchanged file continues after them and leaves it whole.
TEST_F(SftpClientTest, ADownloadCutByTheServerContinuesFromItsBytes) {
    knowTheServer();
    ASSERT_TRUE(connect());
    const fs::path remote = fs::path(m_served) / "big.bin";
    test::makeFile(remote, 256ull * 1024 * 1024, true);
    const fs::path local = m_work.path() / "big.bin";
    // Written by the download on the worker and polled here, hence atomic.
    std::atomic<std::uint64_t> received{0};
    bool firstOk = true;
    bool lost = false;
    ftp_session::FtpError why;
    std::thread worker([&] {
        firstOk = m_client.downloadFile("big.bin", local.string(), &received);
        lost = m_client.lastFailureLostConnection();
        why = m_client.lastError();
    });
    // Waits until 4 MiB have arrived, for at most 60 seconds, then stops the server in the middle
    // of the transfer.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.load() < 4 * 1024 * 1024 && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_sshd->stop();
    worker.join();
    // If the whole file arrived before the stop, the test has nothing to resume.
    ASSERT_FALSE(firstOk) << "the file was whole before the server went away";
    // A run waits for the server and tries again only after a failure it knows as a loss.
    EXPECT_TRUE(lost) << ftp_session::errorKindName(why.kind) << ": " << why.message;
    // Nothing appears under the final name while the download is incomplete.
    EXPECT_FALSE(fs::exists(local));
    std::string error;
    ASSERT_TRUE(m_sshd->startAgain(error)) << error;
    std::uint64_t continuedFrom = 0;
    ASSERT_TRUE(m_client.downloadFile("big.bin", local.string(), nullptr, &continuedFrom))
        << m_client.lastError().message;
    // A nonzero offset shows the second download continued rather than starting over.
    EXPECT_GT(continuedFrom, 0u);
    EXPECT_TRUE(test::sameBytes(remote, local));
}

}  // namespace
}  // namespace lumaro::ftp
