#include "platform/ftp_session/list_parser.h"

#include "platform/ftp_session/list_formats.h"

namespace lumaro::ftp_session {
namespace {

using list_format::LineTokens;
using list_format::ParsedLine;

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// Formats with a telling first token (EPLF's "+", a Unix mode, NetWare's rights, MLSD
// facts, a VMS version) take the line for good, so a name refused later never sends it on
// to another format; the others are tried in turn until one reads the line.
std::optional<ParsedLine> parseAnyFormat(std::string_view line, const LineTokens& tokens) {
    using namespace list_format;
    if (tokens.size() == 0) {
        return std::nullopt;
    }
    if (line[0] == '+') {
        return parseEplfLine(line);
    }
    if (isUnixMode(tokens.text(0))) {
        return parseUnixLine(tokens);
    }
    if (isNetWareLine(tokens)) {
        return parseNetWareLine(tokens);
    }
    if (looksLikeFacts(line)) {
        return parseFactsLine(line);
    }
    if (isVmsName(tokens.text(0))) {
        return parseVmsLine(tokens);
    }
    if (isVmsFieldsLine(tokens)) {
        return std::nullopt;  // the fields of a VMS name that did not come before them
    }
    for (auto parse : {parseAs400Line, parseDosLine, parseOs2Line, parseSizeFirstLine}) {
        if (std::optional<ParsedLine> parsed = parse(tokens)) {
            return parsed;
        }
    }
    return std::nullopt;
}

std::optional<RemoteEntry> toEntry(const std::optional<ParsedLine>& parsed) {
    if (!parsed || !isSafeEntryName(parsed->name)) {
        return std::nullopt;
    }
    return RemoteEntry{std::string(parsed->name), parsed->size, parsed->isDirectory,
                       parsed->isLink};
}

// A line holding nothing but a VMS name: its fields follow on the next line. Some servers
// indent it.
bool isLoneVmsName(const LineTokens& tokens) {
    return tokens.size() == 1 && list_format::isVmsName(tokens.text(0));
}

bool hasAsciiDigit(std::string_view s) {
    return s.find_first_of("0123456789") != std::string_view::npos;
}

// Lines that are no entry by their nature, so not worth telling of:
//   (a blank line)
//   total 12              合计 12              (Unix, also localized)
//   Directory DISK$USER:[FTPUSER]                  (VMS header)
//   Total of 3 files, 25/31 blocks.                (VMS totals)
//   Grand total of 2 directories, 5 files, 300/600 blocks.
//                  (RWED,RWED,RE,)                 (the end of a VMS entry wrapped twice)
bool isNoEntryLine(const LineTokens& tokens) {
    using namespace list_format;
    if (tokens.size() == 0 || isVmsTrailingFields(tokens)) {
        return true;
    }
    const std::string_view first = tokens.text(0);
    if (tokens.size() == 2 && !hasAsciiDigit(first) &&
        (parseDecimal(tokens.text(1)) || parseUnitSize(tokens.text(1)))) {
        return true;
    }
    return equalsIgnoringCase(first, "Directory") ||
           (equalsIgnoringCase(first, "Total") && equalsIgnoringCase(tokens.text(1), "of")) ||
           (equalsIgnoringCase(first, "Grand") && equalsIgnoringCase(tokens.text(1), "total"));
}

}  // namespace

bool isCleanName(std::string_view name) {
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            return false;
        }
    }
    return true;
}

bool isSafeEntryName(std::string_view name) {
    // "/" is never a trail byte of GBK, GB18030 or UTF-8, so a byte search is exact.
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && isCleanName(name);
}

std::optional<RemoteEntry> parseListLine(std::string_view line) {
    line = withoutLineEnd(line);
    return toEntry(parseAnyFormat(line, LineTokens(line)));
}

std::optional<RemoteEntry> parseMlsdLine(std::string_view line) {
    return toEntry(list_format::parseFactsLine(withoutLineEnd(line)));
}

std::optional<RemoteEntry> ListingParser::addLine(std::string_view line) {
    line = withoutLineEnd(line);
    if (m_format == ListingFormat::Mlsd) {
        // The listed directory and its parent are read and give no entry.
        const std::optional<ParsedLine> parsed = list_format::parseFactsLine(line);
        if (!parsed && !isNoEntryLine(LineTokens(line))) {
            noteUnreadable(line);
        }
        return toEntry(parsed);
    }
    return addListLine(line);
}

std::optional<RemoteEntry> ListingParser::addListLine(std::string_view line) {
    const LineTokens tokens(line);
    if (tokens.size() == 0) {
        return std::nullopt;  // a blank line; a held VMS name still waits for its fields
    }
    std::optional<ParsedLine> parsed;
    if (!m_pendingVmsName.empty()) {
        // The fields of the held name; a line that starts a new entry is read on its own.
        if (!list_format::isVmsName(tokens.text(0))) {
            parsed = list_format::parseVmsFields(m_pendingVmsName, tokens, 0);
        }
        if (!parsed) {
            noteUnreadable(m_pendingVmsName);
            m_pendingVmsName.clear();
        }
    }
    if (!parsed) {
        if (isLoneVmsName(tokens)) {
            m_pendingVmsName.assign(tokens.text(0));
            return std::nullopt;
        }
        parsed = parseAnyFormat(line, tokens);
        if (!parsed && !isNoEntryLine(tokens)) {
            noteUnreadable(line);
        }
    }
    if (parsed && parsed->fromVms) {
        if (parsed->name == m_lastVmsName) {
            parsed.reset();  // an older version of the entry just given
        } else {
            m_lastVmsName.assign(parsed->name);
        }
    }
    // Built before the held name is let go: the parsed name may point into it.
    std::optional<RemoteEntry> entry = toEntry(parsed);
    m_pendingVmsName.clear();
    return entry;
}

void ListingParser::finish() {
    if (!m_pendingVmsName.empty()) {
        noteUnreadable(m_pendingVmsName);
        m_pendingVmsName.clear();
    }
}

void ListingParser::noteUnreadable(std::string_view line) {
    if (!m_unreadable) {
        m_unreadable.emplace(line);
    }
}

std::vector<RemoteEntry> parseListing(std::string_view text, ListingFormat format) {
    ListingParser parser(format);
    std::vector<RemoteEntry> entries;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (std::optional<RemoteEntry> entry = parser.addLine(text.substr(0, newline))) {
            entries.push_back(std::move(*entry));
        }
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    parser.finish();
    return entries;
}

}  // namespace lumaro::ftp_session
