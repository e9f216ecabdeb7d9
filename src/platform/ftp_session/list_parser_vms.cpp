// OpenVMS listings. A name carries its version ("FILE.TXT;3"), which is dropped: commands
// without a version reach the newest one. Directories are files named "NAME.DIR;1" and are
// listed as "NAME". Sizes are blocks of 512 bytes, "used/allocated" or just "used"; some
// servers print bytes with a unit ("2KB"). Servers order the fields differently, so the
// size and the date are looked for among the fields; owner "[GROUP,OWNER]", protection
// "(RWED,RWED,RE,)" and time are passed over.
//   Directory DISK$USER:[FTPUSER]                                       (skipped)
//   FILE.TXT;3          12/14     26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)
//   SUB.DIR;1            1/3      26-SEP-2000 12:00:00.00  [GROUP,OWNER]  (RWED,RWED,RE,)
//   NOTES.TXT;1   [SUMMARY]    1/3     2-AUG-2006 13:05  (RWE,RWE,RE,)
//   A_NAME_TOO_LONG_FOR_THE_NAME_COLUMN.TXT;1
//                        170774/170775  24-APR-2003 08:16:15  [FTP,SCOT]  (RWED,RWED,RE,)
//     INDENTED_AND_LONG.TXT;1                                       (some indent the name;)
//                                                                   (a blank line between)
//      [GROUP,OWNER]  12  1-JAN-2020 12:00  (RWED,RWED,,)           (owner first)
//   WRAPPED_TWICE.TXT;1
//                   12  1-JAN-2020 12:00  [GROUP,OWNER]
//                   (RWED,RWED,,)                                   (no entry by itself)
//   SPLIT.TXT;1   18/  20   4-FEB-2005 08:00  [USER]  (RWED,RWED,RE,)  (used and allocated apart)
//   Total of 3 files, 170787/170792 blocks.                             (skipped)

#include "platform/ftp_session/list_formats.h"

#include <limits>

namespace lumaro::ftp_session::list_format {
namespace {

constexpr std::uint64_t kBlockSize = 512;

// "12", "12/14" → 12 blocks; "12/" (the allocated blocks apart, in the next field) → 12
// blocks; "2KB" → 2048 bytes.
std::optional<std::uint64_t> vmsSize(std::string_view s) {
    const std::size_t used = leadingDigits(s);
    if (used > 0 && (used == s.size() ||
                     (s[used] == '/' && (used + 1 == s.size() || allDigits(s.substr(used + 1)))))) {
        std::optional<std::uint64_t> blocks = parseDecimal(s.substr(0, used));
        if (!blocks || *blocks > std::numeric_limits<std::uint64_t>::max() / kBlockSize) {
            return std::nullopt;
        }
        return *blocks * kBlockSize;
    }
    return parseUnitSize(s);
}

// "26-SEP-2000", "2-JUL-2003", "15-JUI-2002" (localized month)
bool isVmsDate(std::string_view s) {
    const std::size_t day = leadingDigits(s);
    if (day < 1 || day > 2 || s.size() < day + 1 || s[day] != '-') {
        return false;
    }
    std::size_t pos = day + 1;
    const std::size_t monthStart = pos;
    while (pos < s.size() && isAsciiLetter(s[pos])) {
        ++pos;
    }
    if (pos - monthStart != 3 || pos >= s.size() || s[pos] != '-') {
        return false;
    }
    const std::size_t year = s.size() - pos - 1;
    return (year == 2 || year == 4) && allDigits(s.substr(pos + 1));
}

// "[GROUP,OWNER]", "[SYSTEM]", "[300,12]"
bool isVmsOwner(std::string_view s) {
    return s.size() > 2 && s.front() == '[' && s.back() == ']';
}

// "(RWED,RWED,RE,)", "(,,,)": four groups of the letters R, W, E, D.
bool isVmsProtection(std::string_view s) {
    if (s.size() < 5 || s.front() != '(' || s.back() != ')') {
        return false;
    }
    int commas = 0;
    for (char c : s.substr(1, s.size() - 2)) {
        if (c == ',') {
            ++commas;
        } else if (c != 'R' && c != 'W' && c != 'E' && c != 'D') {
            return false;
        }
    }
    return commas == 3;
}

}  // namespace

bool isVmsFieldsLine(const LineTokens& tokens) {
    bool date = false, ownerOrProtection = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view field = tokens.text(i);
        date = date || isVmsDate(field);
        ownerOrProtection = ownerOrProtection || isVmsOwner(field) || isVmsProtection(field);
    }
    return date && ownerOrProtection;
}

bool isVmsTrailingFields(const LineTokens& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!isVmsOwner(tokens.text(i)) && !isVmsProtection(tokens.text(i))) {
            return false;
        }
    }
    return tokens.size() > 0;
}

bool isVmsName(std::string_view token) {
    const std::size_t semicolon = token.rfind(';');
    return semicolon != std::string_view::npos && semicolon > 0 &&
           allDigits(token.substr(semicolon + 1));
}

std::optional<ParsedLine> parseVmsFields(std::string_view nameToken, const LineTokens& tokens,
                                         std::size_t firstField) {
    std::optional<std::uint64_t> size;
    bool haveDate = false;
    for (std::size_t i = firstField; i < tokens.size(); ++i) {
        std::string_view field = tokens.text(i);
        if (!size) {
            size = vmsSize(field);
            if (size) {
                continue;
            }
        }
        haveDate = haveDate || isVmsDate(field);
    }
    if (!size || !haveDate) {
        return std::nullopt;  // a header, a total, or "%RMS-E-PRV, insufficient privilege"
    }
    ParsedLine parsed{nameToken.substr(0, nameToken.rfind(';')), *size, false, true};
    if (endsWithIgnoringCase(parsed.name, ".DIR")) {
        parsed.name.remove_suffix(4);
        parsed.isDirectory = true;
    }
    return parsed;
}

std::optional<ParsedLine> parseVmsLine(const LineTokens& tokens) {
    if (tokens.size() < 2 || !isVmsName(tokens.text(0))) {
        return std::nullopt;
    }
    return parseVmsFields(tokens.text(0), tokens, 1);
}

}  // namespace lumaro::ftp_session::list_format
