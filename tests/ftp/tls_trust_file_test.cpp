// The TLS trust file shared by two running copies of the program: records written by both at
// once are all kept, and a link planted where a temporary file was once written is never
// written through.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ftp/tls_trust.h"
#include "profiles/child_process.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using profiles::test::ChildProcess;

constexpr int kHostsPerProcess = 120;
const std::string kFingerprint(
    "AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:"
    "88:99");

std::string hostName(const std::string& prefix, int i) {
    return prefix + std::to_string(i) + ".example";
}

// Each process remembers its own hosts one by one, half as trusted certificates and half as
// hosts that spoke TLS, as two copies of the program connecting at the same moment would.
TEST(TlsTrustFile, TwoProcessesWritingAtOnceLoseNoRecord) {
    test::TempDir dir;
    const std::string file = dir.child(std::string(kTrustFileName));
    auto writer = [file](const std::string& prefix) {
        return [file, prefix] {
            TlsTrust own;
            own.setTrustFile(file);
            for (int i = 0; i < kHostsPerProcess; ++i) {
                if (i % 2 == 0) {
                    own.trustAlways(hostName(prefix, i), 21, kFingerprint);
                } else {
                    own.rememberEncrypted(hostName(prefix, i), 21);
                }
            }
            return std::string("done");
        };
    };
    ChildProcess first(writer("first"));
    ChildProcess second(writer("second"));
    first.release();
    second.release();
    ASSERT_EQ(first.wait(), "done");
    ASSERT_EQ(second.wait(), "done");

    TlsTrust reader;
    reader.setTrustFile(file);
    std::vector<std::string> lost;
    for (const std::string prefix : {"first", "second"}) {
        for (int i = 0; i < kHostsPerProcess; ++i) {
            const std::string host = hostName(prefix, i);
            // A host in the file may not go in clear; a trusted one keeps its fingerprint.
            const bool kept = !reader.settingsFor(host, 21).clearAllowed &&
                              (i % 2 != 0 || reader.trustedFingerprint(host, 21) == kFingerprint);
            if (!kept) {
                lost.push_back(host);
            }
        }
    }
    EXPECT_EQ(lost, std::vector<std::string>{}) << test::readFile(file);
    // Only the trust file is left: no temporary file of either writer.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Someone planted links at the name the temporary file once had; the file of the link's
// target stays as it was and the record reaches the trust file.
TEST(TlsTrustFile, APlantedLinkIsNotWrittenThrough) {
    test::TempDir dir;
    const std::string file = dir.child(std::string(kTrustFileName));
    const fs::path victim = dir.path() / "victim.txt";
    ASSERT_TRUE(test::writeFile(victim, "not yours"));
    for (const std::string& name : {file + ".new", file + ".tmp"}) {
        fs::create_symlink(victim, name);
    }
    TlsTrust trust;
    trust.setTrustFile(file);
    trust.trustAlways("host.example", 21, kFingerprint);
    trust.rememberEncrypted("other.example", 990);
    EXPECT_EQ(test::readFile(victim), "not yours");
    EXPECT_TRUE(fs::is_symlink(file + ".new"));
    EXPECT_EQ(test::readFile(file), "host.example 21 " + kFingerprint + "\nother.example 990 -\n");
}

}  // namespace
}  // namespace lumaro::ftp
