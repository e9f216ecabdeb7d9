/*
 * Checks parseShortcutTarget against fixture shortcuts, one for each place a target may be stored,
 * and checks that foreign, truncated or randomly damaged bytes give an empty target or at least no
 * crash. shortcutTarget is then run on a real file and on paths that cannot be read as one.
 */
#include "platform/shell/shortcut_target.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/shell/icon_fixtures.h"
#include "platform/text/encoding.h"
#include "support/temp_dir.h"

namespace lumaro::shell {
namespace {

using namespace lumaro::fixtures;

TEST(ShortcutTarget, ReadsEveryPlaceATargetMayBeStored) {
    const struct {
        std::string bytes;
        std::string target;
    } cases[] = {
        {shortcutWithLocalPath("C:\\notes\\memo.TXT", ""), "C:\\notes\\memo.TXT"},
        {shortcutWithLocalPath("C:\\notes\\", "memo.txt"), "C:\\notes\\memo.txt"},
        {shortcutWithLocalPath("D:\\中文\\说明.txt", ""), "D:\\中文\\说明.txt"},
        {shortcutWithUnicodePath(u"C:\\文档\\a.txt"), "C:\\文档\\a.txt"},
        {shortcutWithNetworkPath("\\\\server\\share", "docs\\b.txt"),
         "\\\\server\\share\\docs\\b.txt"},
        {shortcutWithItemList("C:\\", {"NOTES", "MEMO~1.TXT"}), "C:\\NOTES\\MEMO~1.TXT"},
        {shortcutWithRelativePath("..\\notes\\c.txt"), "..\\notes\\c.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseShortcutTarget(c.bytes), c.target);
    }
}

TEST(ShortcutTarget, ForeignAndDamagedFilesGiveNothing) {
    EXPECT_EQ(parseShortcutTarget(""), "");
    EXPECT_EQ(parseShortcutTarget("plain text, not a shortcut"), "");
    std::string wrongClass = shortcutWithLocalPath("C:\\a.txt", "");
    // Byte 4 lies inside the 16-byte class identifier that follows the size field, so the header
    // no longer matches.
    wrongClass[4] = 'X';
    EXPECT_EQ(parseShortcutTarget(wrongClass), "");

    // Every truncation of every kind of shortcut: never a crash, never a read past the end.
    const std::string samples[] = {
        shortcutWithLocalPath("C:\\notes\\memo.TXT", "x"),
        shortcutWithUnicodePath(u"C:\\a.txt"),
        shortcutWithNetworkPath("\\\\s\\x", "y"),
        shortcutWithItemList("C:\\", {"A", "B.TXT"}),
        shortcutWithRelativePath("r.txt"),
    };
    // Every prefix shorter than the whole file is parsed; only the absence of a crash is checked.
    for (const std::string& sample : samples) {
        for (std::size_t length = 0; length < sample.size(); ++length) {
            (void)parseShortcutTarget(sample.substr(0, length));
        }
    }
    // Bytes flipped at random (fixed seed), and huge sizes in every field.
    std::mt19937 random(1234);
    for (const std::string& sample : samples) {
        for (int round = 0; round < 300; ++round) {
            std::string damaged = sample;
            for (int flips = 0; flips < 4; ++flips) {
                // Flips stay past the 0x4C-byte fixed header so that parsing reaches the variable
                // parts; every sample is longer than that, so the modulus is never zero.
                damaged[0x4C + random() % (damaged.size() - 0x4C)] =
                    static_cast<char>(random() & 0xFF);
            }
            (void)parseShortcutTarget(damaged);
        }
        for (std::size_t at = 0x4C; at + 4 <= sample.size(); ++at) {
            std::string damaged = sample;
            // Writes 0x7FFFFFFF little-endian at each position, so every size or offset field
            // becomes huge in turn.
            damaged.replace(at, 4, "\xFF\xFF\xFF\x7F");
            (void)parseShortcutTarget(damaged);
        }
    }
    // The damage loops assert nothing; reaching this line is the check.
    SUCCEED();
}

TEST(ShortcutTarget, ReadsShortcutFiles) {
    const test::TempDir temp("lumaro_lnk");
    const std::string dir = temp.str();
    const std::string path = dir + "/memo.lnk";
    {
        std::ofstream out(path, std::ios::binary);
        out << shortcutWithLocalPath("C:\\memo.TXT", "");
    }
    EXPECT_EQ(shortcutTarget(path), "C:\\memo.TXT");
    EXPECT_EQ(shortcutTarget(dir + "/missing.lnk"), "");
    EXPECT_EQ(shortcutTarget(dir), "");  // a directory is not a shortcut
    EXPECT_EQ(shortcutTarget(""), "");
    // A 10000-character name cannot be opened, and the target is still empty.
    EXPECT_EQ(shortcutTarget("/" + std::string(10000, 'a') + ".lnk"), "");
}

}  // namespace
}  // namespace lumaro::shell
