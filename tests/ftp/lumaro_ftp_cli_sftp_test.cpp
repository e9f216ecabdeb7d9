// build/lumaro-ftp over SFTP against OpenSSH's sshd started by the test: the host key settled
// without a question box (an unknown key fails naming its fingerprint; --trust accepts it for
// the run), a key given with -i, and files that go up and come back whole.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ftp/cli_run.h"
#include "support/files.h"
#include "support/ssh_test_setup.h"
#include "support/sshd_process.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;

std::string loginName() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : "root";
}

class LumaroFtpCliSftp : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_sshd = test::SshdProcess::start(m_work.makeSubdir("sshd"), {}, error);
        ASSERT_TRUE(m_sshd) << error;
        // The key lives outside the home's .ssh: only -i offers it.
        m_key = m_work.makeSubdir("keys") + "/mine";
        ASSERT_TRUE(test::makeSshKey(m_key, error)) << error;
        ASSERT_TRUE(m_sshd->authorize(test::publicKeyOf(m_key + ".pub")));
    }

    // Runs lumaro-ftp over SFTP with its own home and no agent; `args` already quoted.
    RunResult run(const std::string& args) {
        return runLumaroFtp(m_work, "env -u SSH_AUTH_SOCK HOME=" + quote(m_home.path()) + " ",
                            "--protocol sftp -H 127.0.0.1 -P " + std::to_string(m_sshd->port()) +
                                " -u " + quote(loginName()) + " -i " + quote(m_key) + " " + args);
    }
    std::string hostInKnownHosts() const { return "[127.0.0.1]:" + std::to_string(m_sshd->port()); }

    test::TempDir m_work{"lumaro-cli-sftp"};
    test::SshTestHome m_home;
    std::unique_ptr<test::SshdProcess> m_sshd;
    std::string m_key;
};

TEST_F(LumaroFtpCliSftp, AnUnknownHostKeyFailsNamingItsFingerprintUnlessTrustedForTheRun) {
    test::makeFile(fs::path(m_sshd->servedFolder()) / "a.txt", 3);
    const RunResult refused = run("ls .");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(m_sshd->hostKeyFingerprint()), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(refused.out, "");

    const RunResult trusted = run("--trust " + quote(m_sshd->hostKeyFingerprint()) + " ls .");
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_EQ(trusted.out, "f\t3\ta.txt\n");
    // Trusted for the run only: nothing was written to the known hosts.
    EXPECT_FALSE(m_home.knowsHost(hostInKnownHosts()));

    // Another key's fingerprint does not let this server in.
    const std::string otherKey = m_work.makeSubdir("other") + "/key";
    std::string error;
    ASSERT_TRUE(test::makeSshKey(otherKey, error)) << error;
    const RunResult wrong =
        run("--trust " + quote(test::sshKeyFingerprint(otherKey + ".pub")) + " ls .");
    EXPECT_EQ(wrong.status, 1);
}

TEST_F(LumaroFtpCliSftp, FilesGoUpAndComeBackWholeWithAKeyGivenByI) {
    ASSERT_TRUE(m_home.addKnownHost(m_sshd->knownHostsLine()));
    const fs::path local = m_work.path() / "local.bin";
    test::makeFile(local, 5 * 1024 * 1024 + 3);
    const std::string remote = m_sshd->servedFolder() + "/up.bin";
    const RunResult put = run("put " + quote(local.string()) + " " + quote(remote));
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_TRUE(test::sameBytes(local, remote));
    const fs::path back = m_work.path() / "back.bin";
    const RunResult get = run("get " + quote(remote) + " " + quote(back.string()));
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_TRUE(test::sameBytes(local, back));
}

}  // namespace
}  // namespace lumaro::ftp
