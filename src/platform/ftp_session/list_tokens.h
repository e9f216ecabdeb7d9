#pragma once
// Building blocks of the listing parsers: a line split into blank-separated tokens that
// remember where they stand in the line, and the numbers and sizes that listings hold.
// Nothing here allocates, so a listing of 100 000 lines costs only the names it keeps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumaro::ftp_session::list_format {

struct Token {
    std::string_view text;
    std::size_t begin = 0;  // offset of the token's first byte in the line
    std::size_t end = 0;    // offset just past its last byte
};

// The first kMaxTokens tokens of a line, split at runs of spaces and tabs. Names are cut
// from the line by offset, so the blanks inside a name survive. Every field a parser looks
// at lies within the first kMaxTokens tokens; only names run further.
class LineTokens {
public:
    static constexpr std::size_t kMaxTokens = 16;

    explicit LineTokens(std::string_view line);

    std::size_t size() const { return m_count; }
    const Token& operator[](std::size_t i) const { return m_tokens[i]; }
    // Token i's text, or an empty text past the last token.
    std::string_view text(std::size_t i) const { return i < m_count ? m_tokens[i].text : ""; }
    std::string_view line() const { return m_line; }

    // The rest of the line after token i and the single blank that follows it: where
    // "ls -l" starts a name, which may itself begin with blanks.
    std::string_view afterOneBlank(std::size_t i) const;
    // The rest of the line after token i and all blanks that follow it.
    std::string_view afterBlanks(std::size_t i) const;

private:
    std::string_view m_line;
    std::array<Token, kMaxTokens> m_tokens{};
    std::size_t m_count = 0;
};

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// A byte of a multi-byte character in any of the encodings servers use (UTF-8, GBK,
// Shift-JIS, EUC-KR, ...); their trail bytes may be ASCII, their lead bytes never are.
inline bool isHighByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}
inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool allDigits(std::string_view s);
// Number of leading ASCII digits.
std::size_t leadingDigits(std::string_view s);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

// "5368709120" → 5368709120; nullopt for anything else or a value beyond 64 bits.
std::optional<std::uint64_t> parseDecimal(std::string_view s);
// Digits with thousands separators, as Windows servers print them: "1,234,567" or
// "1.234.567" (plain digits too).
std::optional<std::uint64_t> parseGroupedDecimal(std::string_view s);
// A size with a unit, as "ls -lh" and some VMS servers print it: "33.5k", "2M", "1.5G",
// "2KB", "512B". Units step by 1024; a fraction is rounded down to whole bytes.
std::optional<std::uint64_t> parseUnitSize(std::string_view s);

}  // namespace lumaro::ftp_session::list_format
