// LineSplitter: a listing's bytes, in pieces of any size, become the same lines.

#include "platform/ftp_session/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumaro::ftp_session {
namespace {

// One table row: the pieces are fed in order, and no line longer than maxLine may come out; lines
// and skipped are what must result.
struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::size_t maxLine;
    std::vector<std::string> lines;
    std::uint64_t skipped;
};

// Drains every complete line after each feed and then lets finish() give the last unended line;
// each view becomes its own std::string at once, so no line depends on what the splitter holds
// later.
std::vector<std::string> split(const Case& c, std::uint64_t& skipped) {
    LineSplitter splitter(c.maxLine);
    std::vector<std::string> out;
    std::string_view line;
    for (const std::string& piece : c.pieces) {
        splitter.feed(piece);
        while (splitter.next(line)) {
            out.emplace_back(line);
        }
    }
    // For "a\nb" only "a" comes from next(); "b" has no line end and comes from here.
    if (splitter.finish(line)) {
        out.emplace_back(line);
    }
    // Counts the over-long lines that were dropped whole rather than cut.
    skipped = splitter.skippedLines();
    return out;
}

// Every piece of `text` one byte long.
std::vector<std::string> bytes(const std::string& text) {
    std::vector<std::string> out;
    // For "xy" this gives {"x", "y"}, so every CR LF and every line is split across pieces.
    for (char c : text) {
        out.emplace_back(1, c);
    }
    return out;
}

TEST(LineSplitter, PiecesBecomeLines) {
    const Case cases[] = {
        {"LF ends", {"a\nb\n"}, 10, {"a", "b"}, 0},
        {"CR LF ends", {"a\r\nb\r\n"}, 10, {"a", "b"}, 0},
        {"last line without an end", {"a\nb"}, 10, {"a", "b"}, 0},
        {"a line cut by pieces", {"ab", "c\nd", "e\n"}, 10, {"abc", "de"}, 0},
        {"CR LF cut in two", {"a\r", "\nb\r\n"}, 10, {"a", "b"}, 0},
        {"one byte per piece", bytes("xy\r\nz\n"), 10, {"xy", "z"}, 0},
        {"empty lines stay", {"\n\r\n"}, 10, {"", ""}, 0},
        {"a CR inside a line stays", {"a\rb\n"}, 10, {"a\rb"}, 0},
        {"nothing at all", {}, 10, {}, 0},
        {"empty pieces", {"", "a", "", "\n", ""}, 10, {"a"}, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t skipped = 0;
        EXPECT_EQ(split(c, skipped), c.lines) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
}

// With maxLine 4, "abcd" fits and "abcde" is dropped, so skipped is 1; the CR of a CR LF does not
// count toward the bound, even when it arrives in another piece.
TEST(LineSplitter, OverLongLinesAreSkippedWhole) {
    const Case cases[] = {
        {"in one piece", {"abcd\nabcde\nxy\n"}, 4, {"abcd", "xy"}, 1},
        {"spread over pieces", {"ab", "cdefg", "hij\nok\n"}, 4, {"ok"}, 1},
        {"gathered from two pieces", {"abc", "de\nok\n"}, 4, {"ok"}, 1},
        {"byte by byte", bytes("abcdefgh\nok\n"), 4, {"ok"}, 1},
        {"the last line, without an end", {"ok\nlonger"}, 3, {"ok"}, 1},
        {"exactly the bound, CR LF cut in two", {"abcd\r", "\n"}, 4, {"abcd"}, 0},
        {"exactly the bound, byte by byte", bytes("abcd\r\n"), 4, {"abcd"}, 0},
        {"two in a row", {"aaaaaa\nbbbbbb\nc\n"}, 4, {"c"}, 2},
    };
    for (const Case& c : cases) {
        std::uint64_t skipped = 0;
        EXPECT_EQ(split(c, skipped), c.lines) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
}

// A line inside one piece is a view into that piece: no copy for the common case.
TEST(LineSplitter, LinesInsideAPieceAreNotCopied) {
    const std::string piece = "first\nsecond\n";
    LineSplitter splitter(100);
    splitter.feed(piece);
    std::string_view line;
    ASSERT_TRUE(splitter.next(line));
    EXPECT_EQ(line.data(), piece.data());
    ASSERT_TRUE(splitter.next(line));
    // "first\n" is 6 bytes, so the second line starts 6 bytes into the same piece.
    EXPECT_EQ(line.data(), piece.data() + 6);
    // The final LF ends "second" and nothing follows it, so no empty third line comes out.
    EXPECT_FALSE(splitter.next(line));
}

}  // namespace
}  // namespace lumaro::ftp_session
