// Unix "ls -l" lines and their relatives. The columns between the mode and the date vary
// (link count, owner, group, an extra domain column; any of them missing; owner or group
// run into the size when a column overflows), and the date comes in many shapes and
// languages. So the parser finds the date structurally: the first place, a few tokens after
// the mode, where a date starts right after something that is a size. The name is whatever
// follows the date, so names that begin like a year or a time ("2000 report.txt", "12:00
// notes") stay whole.
//   drwxr-xr-x    2 0        0            4096 Mar 07 11:52 pub             (vsftpd)
//   -rw-r--r--   1 owner  5368709120 Jan  1  2024 big file.iso               (no group)
//   -r-xr-xr-x longowner longgroup123456 Feb 12 17:20 name                    (run together)
//   -rw-r--r--   1 root     other  33.5k Oct 5 21:22 name                     (size with unit)
//   -rw-r--r--   1 root     root     0  9月 26 12:00 name                     (zh_CN, ja_JP)
//   dr-xr-xr-x   2 root     other  2235 26. Juli, 20:10 name                  (de)
//   -rwxr-xr-x    1 user group        9 Oct 08, 2002 09:47 name               (VShell)
//   -rw-r--r-- 1 ftp ftp 77 2024-01-31 12:00 name                             (long-iso)
//   crw-rw-rw-    1 0        0          1,   3 Jan 01  2024 null              (device)
//   lrwxrwxrwx    1 0        0               7 Jan 01 12:00 bin -> usr/bin   (name "bin")
//   drwxr-xr-x 3 slopri devlab 512 name                                       (no date)

#include "platform/ftp_session/list_dates.h"
#include "platform/ftp_session/list_formats.h"

namespace lumaro::ftp_session::list_format {
namespace {

// The token where the date may start, in the order tried. In the usual layout (mode, links,
// owner, group, size) it is token 5; one to three columns may be missing or one more there.
constexpr std::size_t kDateStarts[] = {3, 4, 5, 6, 7, 2};

// An owner or group name with the size run onto its end ("longgroup123456").
std::optional<std::uint64_t> sizeAfterName(std::string_view token) {
    std::size_t digits = 0;
    while (digits < token.size() && isDigit(token[token.size() - 1 - digits])) {
        ++digits;
    }
    if (digits == 0 || digits == token.size()) {
        return std::nullopt;
    }
    const char first = token[0];
    if (!isAsciiLetter(first) && !isHighByte(first) && first != '_') {
        return std::nullopt;
    }
    return parseDecimal(token.substr(token.size() - digits));
}

// The size column for a date starting at `dateStart`, or nullopt when the token there is
// no size. Devices show "major, minor" there and get size 0.
std::optional<std::uint64_t> sizeBefore(const LineTokens& tokens, std::size_t dateStart,
                                        char type) {
    std::string_view token = tokens.text(dateStart - 1);
    if (type == 'c' || type == 'b') {
        if (isDigit(token.back())) {
            return 0;
        }
        return std::nullopt;
    }
    if (std::optional<std::uint64_t> n = parseDecimal(token)) {
        return n;
    }
    if (std::optional<std::uint64_t> n = parseUnitSize(token)) {
        return n;
    }
    // A size run into the name before it only happens when a column is missing in front;
    // with the full layout the size column stands alone and must be a number.
    return dateStart <= 4 ? sizeAfterName(token) : std::nullopt;
}

// Size and name of a line without any date: "... owner group 512 name".
std::optional<ParsedLine> parseWithoutDate(const LineTokens& tokens) {
    for (std::size_t sizeAt : {std::size_t{4}, std::size_t{3}}) {
        if (sizeAt + 1 >= tokens.size()) {
            continue;
        }
        if (std::optional<std::uint64_t> size = parseDecimal(tokens.text(sizeAt))) {
            return ParsedLine{tokens.afterOneBlank(sizeAt), *size, false};
        }
    }
    return std::nullopt;
}

std::optional<ParsedLine> parseAfterMode(const LineTokens& tokens, char type) {
    for (std::size_t start : kDateStarts) {
        if (start >= tokens.size()) {
            continue;
        }
        const std::size_t dateTokens = matchDate(tokens, start);
        if (dateTokens == 0) {
            continue;
        }
        std::optional<std::uint64_t> size = sizeBefore(tokens, start, type);
        if (!size) {
            continue;
        }
        const std::size_t last = start + dateTokens - 1;
        if (last >= tokens.size()) {
            continue;
        }
        // "ls" puts one blank before the name; a lone date token ("2000-09-26", the iso
        // style of old files) is followed by a padded column.
        std::string_view name =
            dateTokens == 1 ? tokens.afterBlanks(last) : tokens.afterOneBlank(last);
        return ParsedLine{name, *size, false};
    }
    return parseWithoutDate(tokens);
}

}  // namespace

bool isUnixMode(std::string_view token) {
    // Type, nine permission letters, and an ACL ("+"), extended-attribute ("@") or
    // SELinux (".") mark.
    if (token.size() < 10 || token.size() > 11 ||
        std::string_view("-dlcbpsDn").find(token[0]) == std::string_view::npos) {
        return false;
    }
    for (std::size_t i = 1; i < 10; ++i) {
        if (std::string_view("rwxsStTlL-").find(token[i]) == std::string_view::npos) {
            return false;
        }
    }
    return token.size() == 10 || std::string_view("+@.").find(token[10]) != std::string_view::npos;
}

std::optional<ParsedLine> parseUnixLine(const LineTokens& tokens) {
    if (tokens.size() < 3 || !isUnixMode(tokens.text(0))) {
        return std::nullopt;
    }
    const char type = tokens.text(0)[0];
    std::optional<ParsedLine> parsed = parseAfterMode(tokens, type);
    if (!parsed) {
        return std::nullopt;
    }
    parsed->isDirectory = type == 'd';
    parsed->isLink = type == 'l';
    if (type == 'l') {
        const std::size_t arrow = parsed->name.find(" -> ");
        if (arrow != std::string_view::npos) {
            parsed->name = parsed->name.substr(0, arrow);
        }
    }
    return parsed;
}

bool isNetWareLine(const LineTokens& tokens) {
    std::string_view type = tokens.text(0), rights = tokens.text(1);
    return (type == "d" || type == "-") && rights.size() >= 2 && rights.front() == '[' &&
           rights.back() == ']';
}

std::optional<ParsedLine> parseNetWareLine(const LineTokens& tokens) {
    if (!isNetWareLine(tokens)) {
        return std::nullopt;
    }
    // "d [RWCEAFMS] owner 512 Jan 01 12:00 name"; the owner column may be empty.
    for (std::size_t start : {std::size_t{4}, std::size_t{3}}) {
        const std::size_t dateTokens = matchDate(tokens, start);
        std::optional<std::uint64_t> size = parseDecimal(tokens.text(start - 1));
        if (dateTokens == 0 || !size || start + dateTokens > tokens.size()) {
            continue;
        }
        return ParsedLine{tokens.afterBlanks(start + dateTokens - 1), *size, tokens.text(0) == "d"};
    }
    return std::nullopt;
}

}  // namespace lumaro::ftp_session::list_format
