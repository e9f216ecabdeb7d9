// Names without a declared encoding: each read as UTF-8 or GBK by its bytes and its
// neighbours, every command on a listed name sending its listed bytes, new names written like
// their neighbours.

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include "platform/text/encoding.h"
#include "sftp_fixture.h"
#include "support/files.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using ftp_session::RemoteEntry;

// Texts of this file are GB18030 (the build's literal encoding), so they are the GBK bytes.
std::string utf8(const std::string& gb) {
    return text::toUtf8(gb);
}

std::vector<std::string> namesOf(const std::vector<RemoteEntry>& entries) {
    std::vector<std::string> names;
    for (const RemoteEntry& entry : entries) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SftpNamesTest : public SftpFixture {};

// One folder per case, its files made on the disk from raw bytes; each listed name is then
// used for a download, a rename and a delete, which must touch the very bytes on the disk.
TEST_F(SftpNamesTest, ListedNamesReadRightAndLeadBackToTheirBytes) {
    struct Case {
        const char* folder;
        std::vector<std::string> diskNames;  // raw bytes
        std::vector<std::string> shown;      // the system's texts
    };
    const std::vector<Case> cases{
        {"utf8", {utf8("中文.txt"), utf8("报告.doc")}, {"中文.txt", "报告.doc"}},
        {"gbk", {"中文.txt", "报告.doc"}, {"中文.txt", "报告.doc"}},
        // "一" in UTF-8 can only be UTF-8; "二" in GBK only GBK.
        {"mixed", {utf8("一月.txt"), "二月.txt"}, {"一月.txt", "二月.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directory(disk(c.folder));
        for (const std::string& name : c.diskNames) {
            ASSERT_TRUE(writeFile(disk(c.folder) / name, name));
        }
        auto session = connectSession();
        std::vector<RemoteEntry> entries;
        ASSERT_TRUE(session->list(c.folder, entries)) << session->lastError().message;
        std::vector<std::string> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(namesOf(entries), expected);
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const std::string path = std::string(c.folder) + "/" + c.shown[i];
            TempDir local;
            const int fd = ::open(local.child("got").c_str(), O_CREAT | O_RDWR, 0600);
            ASSERT_TRUE(session->retrieve(path, fd)) << session->lastError().message;
            ::close(fd);
            EXPECT_EQ(readFile(local.child("got")), c.diskNames[i]);
        }
        // Renamed within the folder: the new name is written as its neighbours are.
        const std::string renamed = std::string(c.folder) + "/改.txt";
        ASSERT_TRUE(session->rename(std::string(c.folder) + "/" + c.shown[0], renamed));
        ASSERT_TRUE(session->deleteFile(std::string(c.folder) + "/" + c.shown[1]));
        const std::string newBytes = c.folder == std::string("gbk") ? "改.txt" : utf8("改.txt");
        EXPECT_EQ(everyNameIn(disk(c.folder)), std::vector<std::string>{newBytes});
        EXPECT_EQ(readFile(disk(c.folder) / newBytes), c.diskNames[0]);
    }
}

TEST_F(SftpNamesTest, NewNamesAreUtf8InAnEmptyFolderAndGbkInAGbkFolder) {
    fs::create_directory(disk("empty"));
    fs::create_directory(disk("gbk"));
    ASSERT_TRUE(writeFile(disk("gbk") / "旧文件.txt", ""));
    struct Case {
        const char* folder;
        std::string diskName;
    };
    for (const Case& c : {Case{"empty", utf8("新目录")}, Case{"gbk", "新目录"}}) {
        SCOPED_TRACE(c.folder);
        auto session = connectSession();
        std::vector<RemoteEntry> entries;
        ASSERT_TRUE(session->list(c.folder, entries));
        ASSERT_TRUE(session->makeDirectory(std::string(c.folder) + "/新目录"));
        EXPECT_TRUE(fs::is_directory(disk(c.folder) / c.diskName));
        // Entered by its text, the session tells it back as that text.
        std::optional<std::string> now;
        ASSERT_TRUE(session->changeDirectoryAndTell(std::string(c.folder) + "/新目录", now));
        EXPECT_EQ(now, rootPath() + "/" + c.folder + "/新目录");
    }
}

}  // namespace
}  // namespace lumaro::test
