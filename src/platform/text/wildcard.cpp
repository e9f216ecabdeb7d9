#include "platform/text/wildcard.h"

namespace lumaro::text {
namespace {

bool isLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}
bool isDigitByte(unsigned char b) {
    return b >= '0' && b <= '9';
}

// Length in bytes (1, 2 or 4) of the character starting at `pos`; pos < s.size().
std::size_t charLength(std::string_view s, std::size_t pos) {
    const auto byte = [s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (!isLead(byte(pos)) || pos + 1 >= s.size()) {
        return 1;
    }
    if (isDigitByte(byte(pos + 1)) && pos + 3 < s.size() && isLead(byte(pos + 2)) &&
        isDigitByte(byte(pos + 3))) {
        return 4;
    }
    return isTrail(byte(pos + 1)) ? 2 : 1;
}

// A text read character by character.
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    std::string_view current() const { return text.substr(pos, charLength(text, pos)); }
    bool isWildcard(char wildcard) const { return !atEnd() && text[pos] == wildcard; }
    void advance() { pos += charLength(text, pos); }
};

// Iterative matcher with one backtrack point for the latest "*": never exponential. Retrying
// only the latest "*" one character further is enough, because it can absorb whatever an
// earlier "*" would have. "*" and "?" are bytes below 0x80, so they are always characters of
// their own.
bool match(std::string_view pattern, std::string_view name) {
    Cursor p{pattern}, n{name};
    bool haveStar = false;
    Cursor afterStar{pattern}, starName{name};
    while (!n.atEnd()) {
        if (p.isWildcard('*')) {
            p.advance();
            haveStar = true;
            afterStar = p;
            starName = n;
        } else if (!p.atEnd() && (p.isWildcard('?') || p.current() == n.current())) {
            p.advance();
            n.advance();
        } else if (haveStar) {
            starName.advance();
            n = starName;
            p = afterStar;
        } else {
            return false;
        }
    }
    while (p.isWildcard('*')) {
        p.advance();
    }
    return p.atEnd();
}

}  // namespace

bool hasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (match(pattern, name)) {
        return true;
    }
    // "." and "*" are never trail bytes, so these two bytes are the pattern's last two characters.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           match(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace lumaro::text
