#include "platform/text/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lumaro::text {
namespace {

TEST(WildcardTest, MatchesAsTheDirectorySearchDoes) {
    struct Case {
        std::string pattern;
        std::string name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "a.txt", true},
        {"*.*", "readme", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.*", ".profile", true},
        {"*", "anything at all", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "a.TXT", false},
        {"*.txt", "a.txt.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a中c", true},  // "?" takes a whole double-byte character
        {"a?c",
         "a\x95\x32\x82\x36"
         "c",
         true},  // and a whole four-byte one
        {"a??c", "a中c", false},
        {"*文.txt", "中文.txt", true},
        {"report.*", "report", true},
        {"report.*", "report.doc", true},
        {"report.*", "reports", false},
        {"a.b.*", "a.b", true},
        {"readme", "readme", true},
        {"readme", "readme2", false},
        {"*a*b*c", "xxaxxbxxc", true},
        {"*a*b*c", "xxaxxcxxb", false},
        {"", "", true},
        {"", "a", false},
        // A lead byte with no valid trail byte is one character of its own and never swallows
        // the "*", "?" or "." after it.
        {"\xC6*", "\xC6.txt", true},
        {"\xC6*", "\xC6xyz", false},  // 0x78 "x" is a trail byte
        {"\xC6?", "\xC6,", true},
        {"\xC6?", "\xC6\x61", false},  // 0x61 "a" is a trail byte: one two-byte character
        {"\xC6?", "\xC6\xC6", false},  // the name holds one two-byte character
        {"?", "\xC6", true},           // a lead byte at the end
        {"?", "\x80", true},
        {"??", "\xFF\xC6", true},
        {"*\xC6*\xC6", "\xC6*\xC6\xC6", false},
        {"*\xC6", "\xC6\xC6", false},
        {"*\xC6", "a\xC6", true},
        {"a?", "a\x81\x30", false},  // a cut-off four-byte character: broken lead, then "0"
        {"a??", "a\x81\x30", true},
        {"a???", "a\x81\x30\x81", true},
        {"\xC6.*", "\xC6", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}

TEST(WildcardTest, LongHostileInputsEndQuickly) {
    const std::string name(10000, 'a');
    const std::string pattern = std::string(50, '*') + "b";
    EXPECT_FALSE(matchesWildcard(pattern, name));
    EXPECT_FALSE(matchesWildcard(std::string(5000, '?') + "*b", name));
    EXPECT_TRUE(hasWildcard("dir/*.*"));
    EXPECT_TRUE(hasWildcard("a?"));
    EXPECT_FALSE(hasWildcard("dir/a.txt"));
}

// The documented rule written out plainly: split both texts into characters, then the
// classic recursive match on characters.
std::vector<std::string> referenceCharacters(const std::string& s) {
    const auto lead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const auto digit = [](unsigned char b) { return b >= '0' && b <= '9'; };
    const auto trail = [](unsigned char b) { return (b >= 0x40 && b != 0x7F && b != 0xFF); };
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = [&](std::size_t k) {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
        };
        std::size_t length = 1;
        if (lead(b(0)) && i + 3 < s.size() && digit(b(1)) && lead(b(2)) && digit(b(3))) {
            length = 4;
        } else if (lead(b(0)) && i + 1 < s.size() && trail(b(1))) {
            length = 2;
        }
        out.push_back(s.substr(i, length));
        i += length;
    }
    return out;
}

bool referenceMatch(const std::vector<std::string>& p, std::size_t pi,
                    const std::vector<std::string>& n, std::size_t ni) {
    if (pi == p.size()) {
        return ni == n.size();
    }
    if (p[pi] == "*") {
        return referenceMatch(p, pi + 1, n, ni) ||
               (ni < n.size() && referenceMatch(p, pi, n, ni + 1));
    }
    return ni < n.size() && (p[pi] == "?" || p[pi] == n[ni]) &&
           referenceMatch(p, pi + 1, n, ni + 1);
}

bool referenceWildcard(const std::string& pattern, const std::string& name) {
    const auto nameChars = referenceCharacters(name);
    if (referenceMatch(referenceCharacters(pattern), 0, nameChars, 0)) {
        return true;
    }
    return pattern.size() >= 2 && pattern.ends_with(".*") &&
           referenceMatch(referenceCharacters(pattern.substr(0, pattern.size() - 2)), 0, nameChars,
                          0);
}

TEST(WildcardTest, AgreesWithTheCharacterRuleOnRandomBytes) {
    // Few distinct bytes, so that patterns and names often meet: wildcards, ASCII, digits,
    // lead bytes, trail bytes and bytes that are neither.
    const unsigned char alphabet[] = {'*',  '?',  '.',  'a',  '0',  '7',  0x81, 0xC6,
                                      0xFE, 0x40, 0x7F, 0x80, 0xFF, 0x5C, 0xA1};
    std::mt19937 random(20240611);
    const auto randomText = [&](std::size_t maxLength) {
        std::string s(random() % (maxLength + 1), '\0');
        for (char& c : s) {
            c = static_cast<char>(alphabet[random() % sizeof alphabet]);
        }
        return s;
    };
    int matches = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string pattern = randomText(6);
        std::string name = randomText(8);
        if (round % 4 == 0) {
            name = pattern;  // a pattern read as a name: wildcards meet themselves
            for (char& c : name) {
                if (c == '*' || c == '?') {
                    c = static_cast<char>(alphabet[random() % sizeof alphabet]);
                }
            }
        }
        const bool expected = referenceWildcard(pattern, name);
        matches += expected;
        ASSERT_EQ(matchesWildcard(pattern, name), expected)
            << ::testing::PrintToString(pattern) << " vs " << ::testing::PrintToString(name);
    }
    EXPECT_GT(matches, 10000) << "the random texts must match often enough to test anything";
}

}  // namespace
}  // namespace lumaro::text
