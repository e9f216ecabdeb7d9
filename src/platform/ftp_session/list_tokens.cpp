/*
 * Cuts a listing line into tokens that keep their offsets, and reads the numbers listings hold:
 * plain decimals, decimals with thousands separators, and sizes with a 1024-step unit. Tokens are
 * views into the line, so a LineTokens and every text it returns live only as long as the caller's
 * line. The number parsers build on leadingDigits and allDigits, and each returns nullopt rather
 * than a partial or wrapped value.
 */
#include "platform/ftp_session/list_tokens.h"

#include <charconv>
#include <limits>

namespace lumaro::ftp_session::list_format {

LineTokens::LineTokens(std::string_view line) : m_line(line) {
    std::size_t pos = 0;
    // Scanning stops after kMaxTokens tokens; the rest of the line is reached only through
    // afterOneBlank or afterBlanks.
    while (m_count < kMaxTokens) {
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        if (pos >= line.size()) {
            break;
        }
        const std::size_t begin = pos;
        while (pos < line.size() && !isBlank(line[pos])) {
            ++pos;
        }
        // The offsets let a name be cut from the line itself, with its inner blanks kept.
        m_tokens[m_count++] = {line.substr(begin, pos - begin), begin, pos};
    }
}

std::string_view LineTokens::afterOneBlank(std::size_t i) const {
    // Skips exactly one byte past token i (needs i < size()): for "12:00  x" it gives " x", so a
    // name that begins with a blank keeps it; a token that ends the line gives an empty text.
    const std::size_t start = m_tokens[i].end + 1;
    return start < m_line.size() ? m_line.substr(start) : std::string_view();
}

// Blanks up to the end of the line give an empty text.
std::string_view LineTokens::afterBlanks(std::size_t i) const {
    std::size_t start = m_tokens[i].end;
    while (start < m_line.size() && isBlank(m_line[start])) {
        ++start;
    }
    return m_line.substr(start);
}

bool allDigits(std::string_view s) {
    // An empty text is not a number.
    return !s.empty() && leadingDigits(s) == s.size();
}

std::size_t leadingDigits(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) {
        ++n;
    }
    return n;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::uint64_t> parseDecimal(std::string_view s) {
    std::uint64_t value = 0;
    // Checked first so that a sign, a blank or an empty text fails outright.
    if (!allDigits(s)) {
        return std::nullopt;
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A value beyond 64 bits makes from_chars report result_out_of_range.
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> parseGroupedDecimal(std::string_view s) {
    const std::size_t first = leadingDigits(s);
    // No separator at all: plain digits, or an empty text, which parseDecimal refuses.
    if (first == s.size()) {
        return parseDecimal(s);
    }
    const char separator = s[first];
    // The first group holds 1 to 3 digits: "1234,567" and ",123" fail.
    if (first == 0 || first > 3 || (separator != ',' && separator != '.')) {
        return std::nullopt;
    }
    // Every later group has exactly three digits after the same separator.
    std::uint64_t value = *parseDecimal(s.substr(0, first));
    std::size_t pos = first;
    while (pos < s.size()) {
        std::string_view group = s.substr(pos + 1, 3);
        // A short last group ("1.234.56") or a mixed separator ("1,234.567") fails.
        if (s[pos] != separator || group.size() != 3 || !allDigits(group)) {
            return std::nullopt;
        }
        const std::uint64_t digits = *parseDecimal(group);
        // Refuses before value * 1000 + digits could wrap.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digits) / 1000) {
            return std::nullopt;
        }
        value = value * 1000 + digits;
        pos += 4;
    }
    return value;
}

namespace {

// Power of 1024 of a unit letter; 0 when the letter is no unit.
int unitPower(char c) {
    switch (asciiLower(c)) {
        case 'k':
            return 1;
        case 'm':
            return 2;
        case 'g':
            return 3;
        case 't':
            return 4;
        case 'p':
            return 5;
        default:
            return 0;
    }
}

}  // namespace

std::optional<std::uint64_t> parseUnitSize(std::string_view s) {
    const std::size_t whole = leadingDigits(s);
    // Needs digits and something after them; bare digits are no unit size.
    if (whole == 0 || whole == s.size()) {
        return std::nullopt;
    }
    std::string_view fraction;
    std::size_t pos = whole;
    if (s[pos] == '.') {
        const std::size_t digits = leadingDigits(s.substr(pos + 1));
        fraction = s.substr(pos + 1, digits);
        pos += 1 + digits;
        // A fraction holds 1 to 6 digits, so "1." fails and the 10^6 bound of the later comment
        // holds.
        if (digits == 0 || digits > 6) {
            return std::nullopt;
        }
    }
    std::string_view unit = s.substr(pos);
    int power = 0;
    if (!unit.empty() && unitPower(unit[0]) > 0) {
        power = unitPower(unit[0]);
        unit.remove_prefix(1);
    } else if (!fraction.empty()) {
        return std::nullopt;  // "1.5B" is no size
    }
    // After the unit letter only "b" or "B" may follow, and a "B" alone is a plain byte count:
    // "512B" passes with power 0, while "5x" or "2kx" fail.
    if (!(unit.empty() || equalsIgnoringCase(unit, "b")) || (power == 0 && unit.empty())) {
        return std::nullopt;
    }
    // 1024 to the power: "k" gives 1024, "G" gives 2^30.
    std::uint64_t scale = std::uint64_t{1} << (10 * power);
    std::optional<std::uint64_t> value = parseDecimal(s.substr(0, whole));
    if (!value || *value > std::numeric_limits<std::uint64_t>::max() / scale) {
        return std::nullopt;
    }
    std::uint64_t bytes = *value * scale;
    if (!fraction.empty()) {
        // Trace "33.5k": bytes 33 * 1024 = 33792, tenths 5, denominator 10, part 512, so 34304;
        // "1.5G" adds 5 * 2^30 / 10 = 536870912.
        std::uint64_t tenths = *parseDecimal(fraction);
        std::uint64_t denominator = 1;
        for (std::size_t i = 0; i < fraction.size(); ++i) {
            denominator *= 10;
        }
        // scale ≤ 2^50 and tenths < 10^6 < 2^20: the product stays within 64 bits.
        const std::uint64_t part = tenths * scale / denominator;
        if (bytes > std::numeric_limits<std::uint64_t>::max() - part) {
            return std::nullopt;
        }
        bytes += part;
    }
    return bytes;
}

}  // namespace lumaro::ftp_session::list_format
