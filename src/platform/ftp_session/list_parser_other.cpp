// Formats of less common servers: EPLF, IBM AS/400 (OS/400, IBM i), and the size-first
// lines of VxWorks and old VShell servers.

#include "platform/ftp_session/list_dates.h"
#include "platform/ftp_session/list_formats.h"

namespace lumaro::ftp_session::list_format {
namespace {

// An OS/400 object type: "*DIR", "*FILE", "*MEM", "*STMF", "*LIB", "*FLR", "*USRSPC", ...
bool isAs400Type(std::string_view s) {
    if (s.size() < 3 || s[0] != '*') {
        return false;
    }
    for (char c : s.substr(1)) {
        if (!(c >= 'A' && c <= 'Z') && !isDigit(c)) {
            return false;
        }
    }
    return true;
}

// "15:09:55" or, with the job's time separator, "15.09.55".
bool isAs400Time(std::string_view s) {
    if (s.size() != 8) {
        return false;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool separator = i == 2 || i == 5;
        if (separator ? (s[i] != ':' && s[i] != '.') : !isDigit(s[i])) {
            return false;
        }
    }
    return true;
}

std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

// EPLF (D. J. Bernstein): "+" facts separated by ",", a tab, the name. "/" marks a
// directory, "r" a file that can be retrieved, "s<bytes>" the size; other facts are skipped.
//   +i8388621.29609,m824255902,/,\tdev
//   +i8388621.44468,m839956783,r,s10376,\tRFCEPLF
std::optional<ParsedLine> parseEplfLine(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (line.empty() || line[0] != '+' || tab == std::string_view::npos) {
        return std::nullopt;
    }
    ParsedLine parsed{line.substr(tab + 1), 0, false};
    std::string_view facts = line.substr(1, tab - 1);
    while (!facts.empty()) {
        const std::size_t comma = facts.find(',');
        std::string_view fact = facts.substr(0, comma);
        facts = comma == std::string_view::npos ? std::string_view() : facts.substr(comma + 1);
        if (fact == "/") {
            parsed.isDirectory = true;
        } else if (fact.size() > 1 && fact[0] == 's') {
            std::optional<std::uint64_t> size = parseDecimal(fact.substr(1));
            if (!size) {
                return std::nullopt;
            }
            parsed.size = *size;
        }
    }
    return parsed;
}

// AS/400 columns: owner, size, date, time, object type, name. The owner is blank for
// anonymous sessions; size, date and time are blank for objects without them (members).
// A trailing "/" marks a directory. Members are named "FILE.FILE/MEMBER.MBR": the name
// within the listed file is the last part.
//   QSYS            77824 02/23/00 15:09:55 *DIR       QOpenSys/
//   QPGMR           36864 18.09.06 14:21:26 *FILE      QCLSRC.FILE
//   QPGMR                                   *MEM       QCLSRC.FILE/HELLO.MBR
std::optional<ParsedLine> parseAs400Line(const LineTokens& tokens) {
    std::size_t typeAt = 0;
    while (typeAt < 5 && typeAt < tokens.size() && !isAs400Type(tokens.text(typeAt))) {
        ++typeAt;
    }
    if (typeAt >= 5 || typeAt + 1 >= tokens.size() || typeAt == 2) {
        return std::nullopt;
    }
    ParsedLine parsed;
    if (typeAt >= 3) {
        std::optional<std::uint64_t> size = parseDecimal(tokens.text(typeAt - 3));
        if (!size || !isNumericDate(tokens.text(typeAt - 2)) ||
            !isAs400Time(tokens.text(typeAt - 1))) {
            return std::nullopt;
        }
        parsed.size = *size;
    }
    std::string_view type = tokens.text(typeAt);
    std::string_view name = withoutTrailingBlanks(tokens.afterBlanks(typeAt));
    parsed.isDirectory = type == "*DIR" || type == "*LIB" || type == "*FLR";
    if (!name.empty() && name.back() == '/') {
        parsed.isDirectory = true;
        name.remove_suffix(1);
    }
    const std::size_t slash = name.rfind('/');
    parsed.name = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return parsed;
}

// VxWorks and old VShell: size, date, name. VxWorks pads the name and marks directories
// with a trailing "<DIR>"; VShell ends directory names with "/".
//     512   Aug 18 2004 12:00:00   name   <DIR>
//    2048    Feb-28-1998  05:23:30   name <DIR>
//   206876  Apr 04, 2000 21:06 name
//   0  Dec 12, 2002 02:13 dirname/
std::optional<ParsedLine> parseSizeFirstLine(const LineTokens& tokens) {
    std::optional<std::uint64_t> size = parseDecimal(tokens.text(0));
    const std::size_t dateTokens = size ? matchDate(tokens, 1) : 0;
    if (dateTokens == 0 || dateTokens + 1 >= tokens.size()) {
        return std::nullopt;
    }
    ParsedLine parsed{withoutTrailingBlanks(tokens.afterBlanks(dateTokens)), *size, false};
    if (endsWithIgnoringCase(parsed.name, "<DIR>")) {
        parsed.isDirectory = true;
        parsed.name = withoutTrailingBlanks(parsed.name.substr(0, parsed.name.size() - 5));
    } else if (!parsed.name.empty() && parsed.name.back() == '/') {
        parsed.isDirectory = true;
        parsed.name.remove_suffix(1);
    }
    return parsed;
}

}  // namespace lumaro::ftp_session::list_format
