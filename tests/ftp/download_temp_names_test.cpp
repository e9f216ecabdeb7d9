// The clean-up at start removes only the temporary files this program names, never a file of
// the user's that merely holds ".lumaro-part-" in its name.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ftp/download_temp_file.h"
#include "ftp/download_temp_path.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct NameCase {
    const char* name;
    bool ours;
};

const NameCase kNames[] = {
    {"a.bin.lumaro-part-4711-1-9f3a0c12", true},
    {"a.bin.lumaro-part-r0123456789abcdef", true},
    {"\xe4\xb8\xad\xe6\x96\x87.txt.lumaro-part-12-3-deadbeef", true},
    {".bashrc.lumaro-part-12-3-deadbeef", true},
    {"x.lumaro-part-1-2-abcdefab.lumaro-part-r0123456789abcdef", true},
    {"backup.lumaro-part-final.tar", false},
    {"a.bin.lumaro-part-4711-1-9f3a0c12.tar", false},
    {"a.bin.lumaro-part-r0123456789abcdef.bak", false},
    {"a.bin.lumaro-part-4711-1-9f3a0c1", false},      // seven hex digits
    {"a.bin.lumaro-part-4711-1-9f3a0c123", false},    // nine
    {"a.bin.lumaro-part-4711-1-9F3A0C12", false},     // upper case: never ours
    {"a.bin.lumaro-part-r0123456789abcde", false},    // fifteen
    {"a.bin.lumaro-part-r0123456789abcdef0", false},  // seventeen
    {"a.bin.lumaro-part-r0123456789abcdeg", false},
    {"a.bin.lumaro-part-4711--9f3a0c12", false},
    {"a.bin.lumaro-part-x4711-1-9f3a0c12", false},
    {"a.bin.lumaro-part-0471-1-9f3a0c12", false},
    {"a.bin.lumaro-part-4711-1", false},
    {"a.bin.lumaro-part-", false},
    {"a.bin.lumaro-part", false},
    {".lumaro-part-4711-1-9f3a0c12", false},  // no name before the marker
    {"lumaro-part-4711-1-9f3a0c12", false},
};

TEST(DownloadTempNames, OnlyTheProgramsOwnGrammarIsOurs) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(isDownloadTempName(c.name), c.ours) << c.name;
    }
}

// The names the program really makes, a cut long name among them, are all its own.
TEST(DownloadTempNames, EveryNameTheProgramMakesIsOurs) {
    test::TempDir dir;
    const std::string longName(300, 'n');
    for (const std::string& final : {std::string("a.bin"), longName}) {
        const std::string finalPath = (dir.path() / final).string();
        DownloadTempFile oneOff(finalPath);
        DownloadTempFile resumable(finalPath, "0123456789abcdef");
        ASSERT_TRUE(oneOff.isOpen() && resumable.isOpen() && resumable.resumable());
        for (const std::string& path : {oneOff.path(), resumable.path()}) {
            EXPECT_TRUE(isDownloadTempName(fs::path(path).filename().string())) << path;
        }
    }
}

// Old files of every name of the table: the clean-up takes exactly the program's own.
TEST(DownloadTempNames, TheCleanUpLeavesTheUsersFiles) {
    test::TempDir dir;
    std::vector<std::string> kept;
    int ours = 0;
    for (const NameCase& c : kNames) {
        ASSERT_TRUE(test::writeFile(dir.path() / c.name, "bytes"));
        if (c.ours) {
            ++ours;
        } else {
            kept.push_back(c.name);
        }
    }
    const auto muchLater = std::chrono::system_clock::now() + 24h * 30;
    EXPECT_EQ(removeAbandonedDownloads(dir.str(), muchLater, kAbandonedDownloadAge), ours);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(test::everyNameIn(dir.path()), kept);
}

}  // namespace
}  // namespace lumaro::ftp
