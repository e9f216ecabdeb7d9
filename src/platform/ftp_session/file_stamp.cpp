/*
 * Extracts a file's modification time from MDTM and MLST replies, accepting only the RFC 3659 time
 * form and returning it as the text the server sent.
 */
#include "platform/ftp_session/file_stamp.h"

#include <algorithm>
#include <cctype>

namespace lumaro::ftp_session {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "YYYYMMDDHHMMSS" with an optional ".fraction": the time form of RFC 3659.
bool isTimeValue(const std::string& text) {
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    // Without a dot, the fraction is set to a digit so the check passes; a value ending in a dot
    // has an empty fraction and is rejected.
    const std::string fraction = dot == std::string::npos ? "1" : text.substr(dot + 1);
    return whole.size() == 14 && std::all_of(whole.begin(), whole.end(), isDigit) &&
           !fraction.empty() && std::all_of(fraction.begin(), fraction.end(), isDigit);
}

std::string lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::optional<std::string> parseMdtmReply(const FtpReply& reply) {
    if (reply.code != 213 || reply.lines.size() != 1) {
        return std::nullopt;
    }
    std::string text = reply.lastText();
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (!isTimeValue(text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> parseMlstModify(const FtpReply& reply) {
    // At least three lines are required: the opening line, one or more fact lines, and the closing
    // line. The loop skips the first and the last.
    if (reply.code != 250 || reply.lines.size() < 3) {
        return std::nullopt;
    }
    // The facts line starts with a space; the facts end at the first "; " before the name.
    for (std::size_t i = 1; i + 1 < reply.lines.size(); ++i) {
        const std::string& line = reply.lines[i];
        const std::size_t factsEnd = line.find(' ', 1);
        // Facts run from after the leading space up to the next space. " Size=10;Modify=T; name"
        // gives "Size=10;Modify=T;", and a line with no further space gives no facts.
        const std::string facts = line.substr(1, factsEnd == std::string::npos ? 0 : factsEnd - 1);
        std::size_t start = 0;
        while (start < facts.size()) {
            // find returns npos for the last fact, which min clamps to the end of the facts.
            const std::size_t end = std::min(facts.find(';', start), facts.size());
            const std::string fact = facts.substr(start, end - start);
            const std::size_t equals = fact.find('=');
            // The fact name is matched case-insensitively, but its value must still pass the time
            // check; otherwise the search moves on to the next fact.
            if (equals != std::string::npos && lowered(fact.substr(0, equals)) == "modify" &&
                isTimeValue(fact.substr(equals + 1))) {
                return fact.substr(equals + 1);
            }
            start = end + 1;
        }
    }
    return std::nullopt;
}

}  // namespace lumaro::ftp_session
