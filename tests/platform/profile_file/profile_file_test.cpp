/*
 * Exercises readProfileString and writeProfileString on an ini file in a fresh temporary directory
 * for each test. Reads fall back to the default only for an absent key, match section and key
 * names regardless of ASCII case after trimming blanks, and cut values to 10239 bytes. Writes keep
 * every other line and its line ending, and replace the file only when its text changes. They also
 * preserve the mode, leave no temporary file behind, and fail without crashing on paths they
 * cannot write. The fixture's raw helpers bypass the parser, so tests can plant exact bytes and
 * check exact output.
 */
#include "platform/profile_file/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "support/temp_dir.h"

namespace lumaro::platform {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test {
protected:
    // Binary mode keeps "\r\n" and arbitrary bytes as given. The temporary stream closes at the
    // end of the statement, so the file is complete before the next read.
    void writeRaw(const std::string& content) {
        std::ofstream(m_path, std::ios::binary) << content;
    }
    std::string readRaw() const {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string read(std::string_view key, std::string_view def = {}) const {
        return readProfileString(m_path, "shuji", key, def);
    }

    // Declaration order matters here, because m_dir and m_path are initialised from m_temp.
    const test::TempDir m_temp{"lumaro-profile"};
    const fs::path m_dir = m_temp.path();
    const std::string m_path = m_temp.child("wangluo.ini");
};

TEST_F(ProfileFileTest, AbsentKeyGivesDefaultButEmptyKeyGivesEmpty) {
    // The key is present with an empty value, so it gives "" and not "/def".
    writeRaw("[shuji]\r\n服务器目录=\r\n自动连接=真\r\n");
    EXPECT_EQ(read("服务器目录", "/def"), "");
    EXPECT_EQ(read("当前IP", "-1"), "-1");
    EXPECT_EQ(read("当前IP"), "");
    EXPECT_EQ(read("自动连接"), "真");
    EXPECT_EQ(readProfileString(m_path, "other", "自动连接", "x"), "x");
}

TEST_F(ProfileFileTest, MissingFileGivesDefault) {
    EXPECT_EQ(read("本地目录", "/home"), "/home");
}

TEST_F(ProfileFileTest, NamesMatchIgnoringAsciiCaseAndBlanksAreTrimmed) {
    // The key under [other] is ignored, and " SHUJI " matches shuji. The first matching key wins
    // over "second", and the inner double space survives trimming.
    writeRaw("[other]\nkey=wrong\n[ SHUJI ]\n  Key  =  value with  spaces  \nkey=second\n");
    EXPECT_EQ(read("KEY"), "value with  spaces");
}

TEST_F(ProfileFileTest, LongValueIsCutTo10239Bytes) {
    const std::string longValue(20000, 'x');
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "本地目录", longValue));
    EXPECT_EQ(read("本地目录"), std::string(10239, 'x'));
    // The same 10239-byte cut applies to a default that is returned.
    EXPECT_EQ(read("absent", longValue).size(), 10239u);
}

TEST_F(ProfileFileTest, WriteCreatesFileAndSection) {
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "服务器目录", "/pub/中文"));
    // A newly created file uses CRLF line endings.
    EXPECT_EQ(readRaw(), "[shuji]\r\n服务器目录=/pub/中文\r\n");
    EXPECT_EQ(read("服务器目录"), "/pub/中文");
}

TEST_F(ProfileFileTest, WriteKeepsEveryOtherLine) {
    const std::string before =
        "; comment\n[first]\na=1\n\n[shuji]\r\nkeep=1\r\nIP信息=old\r\nnoequals\r\n\r\n[last]\nz=9";
    writeRaw(before);
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "IP信息", "new|host"));
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "added", "v"));
    ASSERT_TRUE(writeProfileString(m_path, "last", "y", "8"));
    // The replaced key stays in place. The new key goes after the section's last non-blank line,
    // before its blank line. The unterminated "z=9" gains "\r\n" before "y=8" is added.
    EXPECT_EQ(readRaw(),
              "; comment\n[first]\na=1\n\n[shuji]\r\nkeep=1\r\nIP信息=new|host\r\nnoequals\r\n"
              "added=v\r\n\r\n[last]\nz=9\r\ny=8\r\n");
}

// The file is replaced only when its text changes: writing the value it already holds keeps
// the very same file (same inode), while a new value puts a new file in its place.
TEST_F(ProfileFileTest, WritingTheSameValueLeavesTheFileAlone) {
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "IP信息", "a|127.0.0.1|21|u|p"));
    const auto inode = [this] {
        struct stat info {};
        ::stat(m_path.c_str(), &info);
        return info.st_ino;
    };
    const auto first = inode();
    // "SHUJI" names the same section and the value is unchanged, so the inode must stay the same.
    ASSERT_TRUE(writeProfileString(m_path, "SHUJI", "IP信息", "a|127.0.0.1|21|u|p"));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "IP信息", "b|127.0.0.1|21|u|p"));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(read("IP信息"), "b|127.0.0.1|21|u|p");
}

TEST_F(ProfileFileTest, LineBreaksInValuesCannotInjectLines) {
    ASSERT_TRUE(writeProfileString(m_path, "shuji", "k", "a\r\n[evil]\nx=1"));
    // Each CR and LF becomes a space: "a\r\n" turns into "a" followed by two spaces. As a result,
    // "[evil]" stays inside the value and never becomes a section.
    EXPECT_EQ(read("k"), "a  [evil] x=1");
    EXPECT_EQ(readProfileString(m_path, "evil", "x", "none"), "none");
}

// Each thread writes its own key 200 times. Both final values of 199 must survive, so neither
// writer's read-modify-write may drop the other key.
TEST_F(ProfileFileTest, TwoThreadsWritingDifferentKeysLoseNeither) {
    auto writer = [this](const std::string& key) {
        for (int i = 0; i < 200; ++i) {
            writeProfileString(m_path, "shuji", key, std::to_string(i));
        }
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    EXPECT_EQ(read("a"), "199");
    EXPECT_EQ(read("b"), "199");
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        EXPECT_EQ(entry.path().filename(), "wangluo.ini") << "temporary file left behind";
    }
}

TEST_F(ProfileFileTest, DamagedFilesAreReadWithoutHarm) {
    std::string binary;
    // Since 131 is odd, every run of 256 consecutive i yields each byte value once; for example,
    // i=0 gives 7 and i=1 gives 138.
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 131 + 7) % 256);
    }
    const std::string enormous(3 * 1024 * 1024, 'q');
    const std::vector<std::string> contents = {
        binary,
        "[shuji\nk=unclosed header\n",
        "no equals here\n[shuji]\njust words\nk=ok\n",
        "[shuji]\n" + enormous + "\nk=after\n",
        "[shuji]\nk=" + enormous + "\n",
        std::string("[shuji]\nk=a\0b\n", 14),
        "\xFF\xFE[shuji]\nk=v\n",
    };
    // Expected values, case by case: the binary data gives the default. The unclosed "[shuji"
    // header still yields k. The 3 MiB line is skipped. The huge value is cut to 10239 bytes. The
    // NUL ends the value at "a". The leading 0xFF 0xFE bytes hide the header.
    const std::vector<std::string> expected = {
        "d", "unclosed header", "ok", "after", std::string(10239, 'q'), "a", "d"};
    for (std::size_t i = 0; i < contents.size(); ++i) {
        writeRaw(contents[i]);
        EXPECT_EQ(read("k", "d"), expected[i]) << "case " << i;
        EXPECT_TRUE(writeProfileString(m_path, "shuji", "k2", "v")) << "case " << i;
        EXPECT_EQ(read("k2"), "v") << "case " << i;
    }
}

// The file holds the stored connection's password: a new file is private whatever the umask,
// and a write keeps the mode the file already had.
TEST_F(ProfileFileTest, NewFileIsPrivateAndWritesKeepTheMode) {
    struct Case {
        mode_t umask;
        std::optional<mode_t> existing;  // nullopt: the write creates the file
        mode_t expected;
    };
    const Case cases[] = {
        {000, std::nullopt, 0600}, {022, std::nullopt, 0600}, {077, std::nullopt, 0600},
        {077, 0640, 0640},         {000, 0600, 0600},         {022, 0604, 0604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        fs::remove(m_path);
        if (c.existing) {
            writeRaw("[shuji]\r\nold=1\r\n");
            ASSERT_EQ(::chmod(m_path.c_str(), *c.existing), 0);
        }
        // The umask is process-wide, so it is restored right after the write.
        const mode_t saved = ::umask(c.umask);
        const bool written = writeProfileString(m_path, "shuji", "IP信息", "a|b|21|c|secret");
        ::umask(saved);
        ASSERT_TRUE(written);
        struct stat info {};
        ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
        // The 07777 mask keeps the permission and special bits and drops the file-type bits.
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(read("IP信息"), "a|b|21|c|secret");
        // No temporary file is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }
}

TEST_F(ProfileFileTest, WriteIntoMissingDirectoryFailsQuietly) {
    const std::string path = (m_dir / "missing" / "wangluo.ini").string();
    EXPECT_FALSE(writeProfileString(path, "shuji", "k", "new"));
    EXPECT_EQ(readProfileString(path, "shuji", "k", "d"), "d");
    // A write does not create missing parent directories.
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(ProfileFileTest, PathThatIsADirectoryFailsWithoutCrash) {
    EXPECT_FALSE(writeProfileString(m_dir.string(), "shuji", "k", "v"));
    EXPECT_EQ(readProfileString(m_dir.string(), "shuji", "k", "d"), "d");
}

}  // namespace
}  // namespace lumaro::platform
