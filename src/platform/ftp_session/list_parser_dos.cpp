// Windows and OS/2 servers: the date, time and size or "<DIR>" columns come first and the
// name is the rest of the line after the padding.
//   01-15-21  03:04PM       <DIR>          My Folder          (IIS, MS-DOS style)
//   2021-01-15  15:04              1,234,567 report.txt       (IIS, 4-digit year)
//   15.01.2021  15:04              1.234.567 report.txt       (European separators)
//   01/15/2021  03:04 PM           1234 report.txt
//     345      A    12-02-98  10:36  name                     (OS/2)
//       0 DIR       02-11-103  16:15  dirname                 (OS/2, years past 1999 as 1xx)

#include "platform/ftp_session/list_dates.h"
#include "platform/ftp_session/list_formats.h"

namespace lumaro::ftp_session::list_format {
namespace {

// Three digit groups with one separator: "01-15-21", "01-15-2021", "2021-01-15",
// "15.01.2021", "01/15/2021"; with `longYears`, OS/2's three-digit years ("02-11-103").
bool isDigitsDate(std::string_view s, std::string_view separators, bool longYears) {
    const std::size_t a = leadingDigits(s);
    if (a == 0 || a >= s.size() || separators.find(s[a]) == std::string_view::npos) {
        return false;
    }
    const char separator = s[a];
    const std::size_t b = leadingDigits(s.substr(a + 1));
    const std::size_t secondEnd = a + 1 + b;
    if (b == 0 || b > 2 || secondEnd >= s.size() || s[secondEnd] != separator) {
        return false;
    }
    const std::size_t c = leadingDigits(s.substr(secondEnd + 1));
    if (secondEnd + 1 + c != s.size()) {
        return false;
    }
    if (a == 4) {
        return c >= 1 && c <= 2;
    }
    return a <= 2 && (c == 2 || c == 4 || (longYears && c == 3));
}

bool isAmPm(std::string_view s) {
    return equalsIgnoringCase(s, "AM") || equalsIgnoringCase(s, "PM");
}

// "03:04PM", "15:04", "15:04:05"
bool isDosTime(std::string_view s) {
    if (s.size() > 2 && isAmPm(s.substr(s.size() - 2))) {
        s.remove_suffix(2);
    }
    return isClock(s);
}

}  // namespace

std::optional<ParsedLine> parseDosLine(const LineTokens& tokens) {
    if (tokens.size() < 4 || !isDigitsDate(tokens.text(0), "-/.", false) ||
        !isDosTime(tokens.text(1))) {
        return std::nullopt;
    }
    std::size_t sizeAt = isAmPm(tokens.text(2)) ? 3 : 2;
    if (sizeAt + 1 >= tokens.size()) {
        return std::nullopt;
    }
    std::string_view name = tokens.afterBlanks(sizeAt);
    if (equalsIgnoringCase(tokens.text(sizeAt), "<DIR>")) {
        return ParsedLine{name, 0, true};
    }
    std::optional<std::uint64_t> size = parseGroupedDecimal(tokens.text(sizeAt));
    if (!size) {
        return std::nullopt;
    }
    return ParsedLine{name, *size, false};
}

std::optional<ParsedLine> parseOs2Line(const LineTokens& tokens) {
    std::optional<std::uint64_t> size = parseDecimal(tokens.text(0));
    if (!size) {
        return std::nullopt;
    }
    // Attribute columns ("A", "R", "H", "S", "DIR") stand between the size and the date.
    bool isDirectory = false;
    std::size_t at = 1;
    while (at < 4 && at < tokens.size()) {
        std::string_view attribute = tokens.text(at);
        bool letters = true;
        for (char c : attribute) {
            letters = letters && c >= 'A' && c <= 'Z';
        }
        if (!letters) {
            break;
        }
        isDirectory = isDirectory || attribute == "DIR";
        ++at;
    }
    if (at + 2 >= tokens.size() || !isDigitsDate(tokens.text(at), "-", true) ||
        clockKind(tokens.text(at + 1)) != ClockKind::Minutes) {
        return std::nullopt;
    }
    return ParsedLine{tokens.afterBlanks(at + 1), *size, isDirectory};
}

}  // namespace lumaro::ftp_session::list_format
