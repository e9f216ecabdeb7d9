// The pure rules of transfers: where each file of a folder goes, which remote directories it
// needs, which server names may become local names, the fixed texts; and collectFiles on real
// folders (order, hidden entries, links, pipes).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/filesystem/native_path.h"
#include "support/system/system_fixture.h"
#include "support/temp_dir.h"
#include "transfer/collect_files.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_texts.h"
#include "transfer/upload_plan.h"

namespace lumaro::transfer {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

TEST(UploadPlan, RelativePathComesFromTheFolderPathWhateverItsNameHolds) {
    struct Case {
        const char* folder;
        const char* file;
        const char* relative;
    };
    const Case cases[] = {
        {"/home/u/photos/", "/home/u/photos/a.jpg", "a.jpg"},
        {"/home/u/photos/", "/home/u/photos/2019/b.jpg", "2019/b.jpg"},
        // The folder's name occurs earlier in the path, and inside it again.
        {"/x/photos/photos/", "/x/photos/photos/photos/c.jpg", "photos/c.jpg"},
        // Characters that mean something in patterns.
        {"/x/a+b (1) [2].v/", "/x/a+b (1) [2].v/d.txt", "d.txt"},
        {"/x/中文 目录/", "/x/中文 目录/子/e.txt", "子/e.txt"},
        {"/x/a/", "/x/ab/f.txt", ""},  // not below the folder
        {"/x/a/", "/x/a/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativeToFolder(c.folder, c.file), c.relative) << c.file;
    }
}

TEST(UploadPlan, DirectoriesAboveAFileOutermostFirst) {
    EXPECT_EQ(directoriesAbove("/pub/photos/", "a.jpg"), Texts{});
    EXPECT_EQ(directoriesAbove("/pub/photos/", "2019/b.jpg"), Texts{"/pub/photos/2019"});
    EXPECT_EQ(directoriesAbove("/pub/photos/", "2019/x/b.jpg"),
              (Texts{"/pub/photos/2019", "/pub/photos/2019/x"}));
    // "表" is B1 ED and "\x81\x5c" ends in a 0x5C trail byte: neither splits anything.
    const std::string trail = "\x81\x5c";
    EXPECT_EQ(directoriesAbove("/p/", trail + "/c.txt"), Texts{"/p/" + trail});
}

TEST(UploadPlan, LocalSeparatorsBecomeSlashesButTrailBytesStay) {
    EXPECT_EQ(remoteRelative("a\\b\\c.txt", '\\'), "a/b/c.txt");
    EXPECT_EQ(remoteRelative("\x81\x5c\\c.txt", '\\'), "\x81\x5c/c.txt");
    EXPECT_EQ(remoteRelative("a/b.txt", '/'), "a/b.txt");
}

TEST(UploadPlan, CreatedDirectoriesAreRememberedByTheirExactPath) {
    KnownDirectories created;
    EXPECT_FALSE(created.contains("/pub/a"));
    created.add("/pub/a,b");  // a comma in a name cannot make another path look created
    EXPECT_FALSE(created.contains("/pub/a"));
    EXPECT_FALSE(created.contains("b"));
    EXPECT_TRUE(created.contains("/pub/a,b"));
    created.add("/pub/Docs");
    EXPECT_FALSE(created.contains("/pub/docs"));  // its own directory on a case-sensitive server
}

TEST(SafeLocalName, ServerNamesThatCouldLeaveTheTargetFolderAreRefused) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"a.txt", true},
        {"中文 名.txt", true},
        {"it's \"q\".txt", true},
        {"..a.txt", true},
        {"a..txt", true},
        {"\x81\x5c.txt", true},  // a 0x5C trail byte is no backslash
        {".", false},
        {"..", false},
        {"../evil.txt", false},
        {"a/../../evil.txt", false},
        {"/etc/passwd", false},
        {"dir\\evil.txt", false},
        {std::string("a\0b.txt", 7), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeLocalName(c.name), c.safe) << c.name;
    }
}

TEST(TransferTexts, StatusAndLogTextsWithTrueSizes) {
    const std::int64_t fourGiB = std::int64_t{1} << 32;
    const std::pair<std::string, std::string> cases[] = {
        {uploadingText("a.txt", 1536), "正在上传：a.txt    大小：1.5Kb"},
        {uploadingText("a.txt", 1024), "正在上传：a.txt    大小：1Kb"},
        {uploadingText("a.txt", 1), "正在上传：a.txt    大小：0.001Kb"},
        {uploadingText("gone.txt", -1), "正在上传：gone.txt    大小：-0.001Kb"},
        {uploadingText("empty.txt", 0), "正在上传：empty.txt    大小：0Kb"},
        {uploadingText("big.iso", fourGiB + 3), "正在上传：big.iso    大小：4194304.003Kb"},
        {uploadedCountText(3), "已上传文件：3个"},
        {uploadSummaryText(3, 1), "上传数：3  失败数：1"},
        {uploadSucceededLine("a.txt"), "a.txt”    上传成功"},
        {uploadFailedLine("a.txt"), "a.txt    上传失败"},
        {createDirectoryFailedLine("/pub/a"), "创建目录“/pub/a”失败"},
        {downloadingText("a.txt", "1.5"), "正在下载：a.txt  大小：1.5KB"},
        {downloadSucceededLine("a.txt"), "a.txt    下载成功"},
        {downloadFailedLine("a.txt"), "a.txt    下载失败"},
        {openFailedLine("a.txt"), "a.txt   下载失败！"},
        {selectionCountText(2), "已下载：2个"},
        {selectionSummaryText(2, 1), "下载个数：2   失败个数：1"},
        {downloadAllCountText(2), "已下个数：2"},
        {downloadAllSummaryText(3, 2), "下载个数:3失败个数:2"},
    };
    for (const auto& [got, expected] : cases) {
        EXPECT_EQ(got, expected);
    }
}

// --- collectFiles on real folders

class CollectFiles : public ::testing::Test {
protected:
    std::string gb(const fs::path& path) { return filesystem::fromNativeName(path.string()); }
    // The collected paths relative to the folder, in the order collected.
    Texts collect(const fs::path& folder) {
        Texts relative;
        const std::string prefix = gb(folder) + "/";
        for (const std::string& path : collectFiles(gb(folder), '/')) {
            EXPECT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
            relative.push_back(path.substr(prefix.size()));
        }
        return relative;
    }
    test::TempDir dir{"lumaro-collect"};
    fs::path root = dir.path() / "photos";
};

TEST_F(CollectFiles, OwnFilesFirstThenEachSubFolderDepthFirst) {
    fs::create_directories(root / "2019" / "deep");
    fs::create_directories(root / "empty");
    fs::create_directories(root / ".cache");
    test::makeFile(root / "a.jpg", 1);
    test::makeFile(root / ".hidden", 1);
    test::makeFile(root / "2019" / "b.jpg", 1);
    test::makeFile(root / "2019" / "deep" / "c.jpg", 1);
    test::makeFile(root / ".cache" / "skipped.bin", 1);
    test::makeFile(root / test::native("中文.txt"), 1);

    const Texts got = collect(root);
    ASSERT_EQ(got.size(), 5u);
    // The folder's own files come first (in the file system's order), and every file of a
    // sub-folder comes right after the files of the sub-folders before it.
    EXPECT_EQ(test::sorted(Texts(got.begin(), got.begin() + 3)),
              test::sorted({"a.jpg", ".hidden", "中文.txt"}));
    EXPECT_EQ(Texts(got.begin() + 3, got.end()), (Texts{"2019/b.jpg", "2019/deep/c.jpg"}));
}

TEST_F(CollectFiles, LinksToFoldersAreNeverEnteredLinksToFilesAreFiles) {
    fs::create_directories(root / "sub");
    fs::create_directories(dir.path() / "outside");
    test::makeFile(dir.path() / "outside" / "secret.txt", 1);
    test::makeFile(root / "sub" / "x.txt", 1);
    fs::create_directory_symlink("..", root / "sub" / "up");              // a loop
    fs::create_directory_symlink(dir.path() / "outside", root / "away");  // out of the tree
    fs::create_symlink(dir.path() / "outside" / "secret.txt", root / "link.txt");  // a file
    fs::create_symlink(dir.path() / "nowhere", root / "dangling.txt");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);

    EXPECT_EQ(test::sorted(collect(root)), test::sorted({"dangling.txt", "link.txt", "sub/x.txt"}));
}

TEST_F(CollectFiles, MissingFolderOrFileGivesNothing) {
    EXPECT_EQ(collect(root), Texts{});
    test::makeFile(dir.path() / "plain", 1);
    EXPECT_EQ(collectFiles(gb(dir.path() / "plain"), '/'), Texts{});
}

}  // namespace
}  // namespace lumaro::transfer
