// MLSD lines (RFC 3659): facts "name=value;", one blank, then the name, which is every
// byte after that blank, leading and trailing blanks included. Fact names and the type's
// value are compared without regard to case; unknown facts are skipped. Some servers send
// these lines in reply to LIST too.
//   type=file;size=5368709120;modify=20241211091500;perm=awr;unique=803g2; big.iso
//   Type=dir;Modify=20080426135501;UNIX.mode=0755; sub dir
//   type=OS.unix=slink:/target;size=7; link          (a link: listed as a file)
//   type=cdir;modify=20241211091500; .                (the listed directory: read, no entry)
//   type=file name                                    (drafts before mlst-07: no ";")
//   type=file;size=1024;modify=20230915083000;<TAB>report.pdf   (a tab after the facts)
//   type=file;size=12;modify=20231001120000;  leading.txt       (the name " leading.txt")

#include "platform/ftp_session/list_formats.h"

namespace lumaro::ftp_session::list_format {

namespace {

// "OS.unix=slink:/target" (RFC 3659's example) or "OS.unix=symlink" (ProFTPD).
bool isLinkType(std::string_view type) {
    const std::string_view os = type.substr(0, type.find(':'));
    return equalsIgnoringCase(os, "OS.unix=slink") || equalsIgnoringCase(os, "OS.unix=symlink");
}

// The position of the ";" that ends the facts: the first one followed by a blank or a tab.
std::size_t endOfFacts(std::string_view line) {
    for (std::size_t at = line.find(';'); at != std::string_view::npos && at + 1 < line.size();
         at = line.find(';', at + 1)) {
        if (line[at + 1] == ' ' || line[at + 1] == '\t') {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool looksLikeFacts(std::string_view line) {
    std::string_view first = line.substr(0, line.find(' '));
    return !first.empty() && isAsciiLetter(first[0]) && first.find('=') != std::string_view::npos;
}

std::optional<ParsedLine> parseFactsLine(std::string_view line) {
    // Facts hold no blank, so the first "; " ends them even when the name holds "; ". Some
    // servers put a tab there instead (";\t"). The name is every byte after that one blank or
    // tab, blanks at its start and end included.
    std::string_view facts, name;
    const std::size_t end = endOfFacts(line);
    if (end != std::string_view::npos) {
        facts = line.substr(0, end + 1);
        name = line.substr(end + 2);
    } else {
        const std::size_t blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) {
            return std::nullopt;
        }
        facts = line.substr(0, blank);
        name = line.substr(blank + 1);
    }
    ParsedLine parsed{name, 0, false};
    bool haveType = false;
    while (!facts.empty()) {
        const std::size_t semicolon = facts.find(';');
        std::string_view fact = facts.substr(0, semicolon);
        facts =
            semicolon == std::string_view::npos ? std::string_view() : facts.substr(semicolon + 1);
        const std::size_t equals = fact.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = fact.substr(0, equals), value = fact.substr(equals + 1);
        if (equalsIgnoringCase(key, "type")) {
            if (equalsIgnoringCase(value, "cdir") || equalsIgnoringCase(value, "pdir")) {
                return ParsedLine{};  // read, and no entry: the name is empty
            }
            haveType = true;
            parsed.isDirectory = equalsIgnoringCase(value, "dir");
            parsed.isLink = isLinkType(value);
        } else if (equalsIgnoringCase(key, "size") || equalsIgnoringCase(key, "sizd")) {
            if (std::optional<std::uint64_t> size = parseDecimal(value)) {
                parsed.size = *size;
            }
        }
    }
    if (!haveType) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace lumaro::ftp_session::list_format
