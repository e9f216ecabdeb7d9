// Names written by older Chinese systems: the disk holds their GBK bytes, not UTF-8. They must
// list as the Chinese text they are and be found again through that text by every operation.
// String literals here are GB18030: "中文.txt" is the bytes D6 D0 CE C4 2E 74 78 74.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/filesystem/attributes.h"
#include "platform/filesystem/directory_search.h"
#include "platform/filesystem/file_operations.h"
#include "platform/filesystem/native_path.h"
#include "platform/text/encoding.h"
#include "support/temp_dir.h"

namespace lumaro::filesystem {
namespace {

std::string utf8(const std::string& gb) {
    return *text::gbToUtf8(gb);
}

struct NameCase {
    const char* native;
    std::string gb;
};

TEST(NativeNames, EachComponentIsUtf8OrItsOwnGbkBytes) {
    const NameCase cases[] = {
        {"plain.txt", "plain.txt"},
        {"\xe4\xb8\xad\xe6\x96\x87.txt", "中文.txt"},        // UTF-8
        {"\xd6\xd0\xce\xc4.txt", "中文.txt"},                // GBK bytes
        {"/a/\xe4\xb8\xad/\xd6\xd0\xce\xc4", "/a/中/中文"},  // one of each in a path
        {"bad\xff\xfe.txt", "bad??.txt"},                    // neither: replaced
        {"", ""},
        {"//x/", "//x/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromNativeName(c.native), c.gb) << c.native;
    }
    // Some GBK names are valid UTF-8 as well (目录 is C4 BF C2 BC, "Ŀ¼" in UTF-8); the bytes
    // cannot tell, and UTF-8 is what the disk is meant to hold.
    EXPECT_EQ(fromNativeName("\xc4\xbf\xc2\xbc"), *text::utf8ToGb("\xc4\xbf\xc2\xbc"));
}

TEST(NativeNames, PathsThatDoNotExistTakeTheUtf8Form) {
    const std::string missing = "/nonexistent-lumaro-dir/中文/目录.txt";
    EXPECT_EQ(toNativePath(missing), utf8(missing));
    EXPECT_EQ(toNativePath("/plain/ascii"), "/plain/ascii");
}

class GbkNames : public ::testing::Test {
protected:
    // Creates a file whose name on the disk is exactly `nativeName`, holding `bytes` bytes.
    void makeFile(const std::string& nativeName, std::size_t bytes) {
        ASSERT_TRUE(test::writeFile(m_dir.path() / nativeName, std::string(bytes, 'x')));
    }
    bool onDisk(const std::string& nativeName) const {
        struct stat st {};
        return ::lstat((m_dir.str() + "/" + nativeName).c_str(), &st) == 0;
    }
    std::string gbPath(const std::string& gbName) const { return m_dir.str() + "/" + gbName; }

    test::TempDir m_dir{"lumaro-gbk"};
};

TEST_F(GbkNames, ListSizeAttributesAndDeleteThroughTheGbText) {
    makeFile("\xd6\xd0\xce\xc4.txt", 3000);

    const auto entries = listDirectory(gbPath("*.txt"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "中文.txt");
    EXPECT_EQ(entries[0].size, 3000);
    EXPECT_EQ(entries[0].attributes, kArchive);

    const std::string path = gbPath("中文.txt");
    EXPECT_EQ(toNativePath(path), m_dir.str() + "/\xd6\xd0\xce\xc4.txt");
    EXPECT_EQ(fileSize(path), 3000);
    EXPECT_EQ(readAttributes(path), kArchive);
    EXPECT_TRUE(entryExists(path));
    EXPECT_EQ(listDirectory(gbPath("中*.txt")).size(), 1u);

    EXPECT_TRUE(deleteFile(path));
    EXPECT_FALSE(onDisk("\xd6\xd0\xce\xc4.txt"));
    EXPECT_EQ(fileSize(path), -1);
}

TEST_F(GbkNames, GbkDirectoryHoldingAUtf8Name) {
    // 资料 in GBK bytes, holding 文件.txt in UTF-8.
    const std::string gbkDir = "\xd7\xca\xc1\xcf";
    ASSERT_EQ(::mkdir((m_dir.str() + "/" + gbkDir).c_str(), 0755), 0);
    makeFile(gbkDir + "/" + utf8("文件.txt"), 5);

    EXPECT_EQ(readAttributes(gbPath("资料")), kDirectory);
    EXPECT_TRUE(isPlainDirectory(gbPath("资料")));
    EXPECT_EQ(fileSize(gbPath("资料/文件.txt")), 5);
    const auto inside = listDirectory(gbPath("资料/*.*"));
    EXPECT_NE(std::find_if(inside.begin(), inside.end(),
                           [](const DirectoryEntry& e) { return e.name == "文件.txt"; }),
              inside.end());
    EXPECT_TRUE(deleteFile(gbPath("资料/文件.txt")));
    EXPECT_TRUE(removeEmptyDirectory(gbPath("资料")));
    EXPECT_FALSE(onDisk(gbkDir));
}

TEST_F(GbkNames, TheUtf8EntryWinsWhenBothExist) {
    makeFile("\xd6\xd0\xce\xc4.txt", 1);  // GBK bytes
    makeFile(utf8("中文.txt"), 2);        // UTF-8

    std::vector<std::string> names;
    for (const auto& entry : listDirectory(gbPath("*.*"))) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "中文.txt"), 2);

    EXPECT_EQ(fileSize(gbPath("中文.txt")), 2);
    EXPECT_TRUE(deleteFile(gbPath("中文.txt")));
    EXPECT_FALSE(onDisk(utf8("中文.txt")));
    // With the UTF-8 one gone, the same text reaches the GBK one.
    EXPECT_EQ(fileSize(gbPath("中文.txt")), 1);
    EXPECT_TRUE(deleteFile(gbPath("中文.txt")));
    EXPECT_FALSE(onDisk("\xd6\xd0\xce\xc4.txt"));
}

TEST_F(GbkNames, BytesValidInNeitherEncodingStayUnreachable) {
    makeFile("bad\xff\xfe.txt", 4);
    const auto entries = listDirectory(gbPath("*.txt"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "bad??.txt");
    EXPECT_EQ(fileSize(gbPath(entries[0].name)), -1);
    EXPECT_TRUE(onDisk("bad\xff\xfe.txt"));
}

}  // namespace
}  // namespace lumaro::filesystem
