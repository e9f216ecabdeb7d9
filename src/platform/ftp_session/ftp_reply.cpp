/*
 * Frames FTP control replies out of a byte stream and parses the values that reply texts carry.
 * ReplyFramer keeps one growing buffer and three indices into it. feed only appends; next searches
 * for line ends and passes each complete line to takeLine, which checks the length bounds and the
 * code rules and adds the line to the reply being built. When a reply is complete, next moves it
 * out and drops the bytes already returned. A stored failure is returned again by every later next
 * call. The free parsers hold no state and return nullopt, or an empty set, for any text that does
 * not fit their form.
 */
#include "platform/ftp_session/ftp_reply.h"

#include <charconv>

#include "platform/ftp_session/ftp_limits.h"

namespace lumaro::ftp_session {
namespace {

// CR LF, which the line bound leaves out.
constexpr std::size_t kLineEndBytes = 2;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ddd " or "ddd-" at the start of a line; returns the code or 0.
int lineCode(std::string_view line, char& separator) {
    // Code 0 means "not a code line"; inside a multi-line reply such a line is plain text.
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])) {
        return 0;
    }
    // A bare "226" is read as "226 ", so it ends a reply.
    separator = line.size() > 3 ? line[3] : ' ';
    // "226x" or "2261" gives 0, so such a line continues a multi-line reply instead of ending it.
    if (separator != ' ' && separator != '-') {
        return 0;
    }
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

std::string_view stripLineEnd(std::string_view line) {
    // Removes any run of trailing CRs, so "226 ok\r\r" becomes "226 ok". The LF itself was already
    // excluded by the caller.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// Reads a decimal number at `pos`; advances pos. nullopt when there is no digit or it is huge.
std::optional<unsigned> readNumber(std::string_view s, std::size_t& pos) {
    std::size_t start = pos;
    // At most six digits are read; leading zeros count, so "007" gives 7.
    while (pos < s.size() && isDigit(s[pos]) && pos - start < 6) {
        ++pos;
    }
    // A seventh digit rejects the number instead of splitting it. Six digits (at most 999999)
    // always fit in unsigned, so the range checks are left to the callers.
    if (pos == start || (pos < s.size() && isDigit(s[pos]))) {
        return std::nullopt;
    }
    unsigned value = 0;
    std::from_chars(s.data() + start, s.data() + pos, value);
    return value;
}

}  // namespace

std::string FtpReply::lastText() const {
    if (lines.empty()) {
        return {};
    }
    const std::string& last = lines.back();
    // Drops the "ddd " or "ddd-" prefix; a last line of four bytes or fewer gives an empty text.
    return last.size() > 4 ? last.substr(4) : std::string();
}

std::string FtpReply::joined() const {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) {
            out += '\n';
        }
        out += line;
    }
    return out;
}

void ReplyFramer::feed(std::string_view bytes) {
    // Nothing is framed here: callers feed bytes, then call next until it returns NeedMore.
    m_buffer.append(bytes);
}

ReplyFramer::Status ReplyFramer::fail(FtpErrorKind kind, std::string message, FtpError& error) {
    // Storing the error keeps the framer failed: next returns it again without looking at the
    // buffer.
    m_failure = FtpError{kind, std::move(message), 0};
    error = m_failure;
    return Status::Failed;
}

ReplyFramer::LineResult ReplyFramer::takeLine(std::size_t end, FtpError& error) {
    const std::string_view line =
        stripLineEnd(std::string_view(m_buffer).substr(m_lineStart, end - m_lineStart));
    // The bound leaves out the line end; raw bytes beyond it are stray CRs.
    if (line.size() > kMaxReplyLine || end + 1 - m_lineStart > kMaxReplyLine + kLineEndBytes) {
        // The stripped text may hold at most 8192 bytes, and the raw bytes with the LF at most
        // 8194. So 8192 text bytes plus CR LF pass, while the same text followed by extra CRs
        // fails.
        fail(FtpErrorKind::ReplyTooLong, "reply line too long", error);
        return LineResult::Failed;
    }
    m_lineStart = end + 1;
    // The next search starts right after this LF; no byte past it has been searched yet.
    m_scanFrom = m_lineStart;
    // The reply's size counts from its first byte through this line, line ends included, so the
    // reply fails on the line that pushes it past kMaxReplyBytes.
    if (m_lineStart - m_replyStart > kMaxReplyBytes) {
        fail(FtpErrorKind::ReplyTooLong, "reply too long", error);
        return LineResult::Failed;
    }
    // A reply is "ddd text" alone, or "ddd-text" ... up to a line starting with the same "ddd ".
    char separator = ' ';
    const int code = lineCode(line, separator);
    if (m_partial.lines.empty()) {
        // A reply's first line must carry a code from 100 to 599; "099 x", "600 x" or text without
        // a code fails as malformed.
        if (code < 100 || code > 599) {
            fail(FtpErrorKind::ReplyMalformed,
                 "reply without a valid code: " + std::string(line.substr(0, 80)), error);
            return LineResult::Failed;
        }
        m_partial.code = code;
        m_partial.lines.emplace_back(line);
        // "ddd " opens and closes a one-line reply; "ddd-" opens a multi-line one.
        return separator == ' ' ? LineResult::ReplyDone : LineResult::MoreLines;
    }
    m_partial.lines.emplace_back(line);
    // Only a line with the first line's code and a space ends the reply. "226-a", "200 b", "226 c"
    // is one reply of three lines with code 226.
    return code == m_partial.code && separator == ' ' ? LineResult::ReplyDone
                                                      : LineResult::MoreLines;
}

void ReplyFramer::dropReturnedBytes() {
    // Erasing only when the returned bytes are at least half the buffer moves each byte a
    // bounded number of times, however many replies one piece holds.
    if (m_replyStart * 2 < m_buffer.size()) {
        return;
    }
    m_buffer.erase(0, m_replyStart);
    m_lineStart -= m_replyStart;
    m_scanFrom -= m_replyStart;
    m_replyStart = 0;
}

ReplyFramer::Status ReplyFramer::next(FtpReply& reply, FtpError& error) {
    if (m_failure) {
        error = m_failure;
        return Status::Failed;
    }
    while (true) {
        // Searching from m_scanFrom means bytes searched in an earlier call are never searched
        // again.
        const std::size_t end = m_buffer.find('\n', m_scanFrom);
        m_bytesScanned += (end == std::string::npos ? m_buffer.size() : end + 1) - m_scanFrom;
        if (end == std::string::npos) {
            m_scanFrom = m_buffer.size();
            // An unfinished line fails as soon as no line end can bring it within the bound,
            // so pieces fail exactly where the whole stream would. (The whole reply's bound is
            // checked as each line is taken.)
            if (m_buffer.size() - m_lineStart > kMaxReplyLine + kLineEndBytes - 1) {
                // An unfinished line of 8194 bytes would reach at least 8195 raw bytes once its LF
                // arrives, so it fails now. At 8193 bytes it still waits, since an LF next would
                // make exactly 8194.
                return fail(FtpErrorKind::ReplyTooLong, "reply line too long", error);
            }
            return Status::NeedMore;
        }
        const LineResult result = takeLine(end, error);
        if (result == LineResult::Failed) {
            return Status::Failed;
        }
        if (result == LineResult::ReplyDone) {
            break;
        }
    }
    // m_replyStart moves to the first unread byte, so a second reply in the same piece is framed
    // by the next call.
    reply = std::move(m_partial);
    m_partial = FtpReply();
    m_replyStart = m_lineStart;
    dropReturnedBytes();
    return Status::Ready;
}

std::optional<std::uint16_t> parsePasvPort(std::string_view text) {
    // Servers differ in what surrounds the numbers: "(h1,h2,h3,h4,p1,p2)", "=h1,...", or bare.
    for (std::size_t start = 0; start < text.size(); ++start) {
        // Only the start of a digit run is tried, so in "1227,..." the number is never read from
        // the middle of the run.
        if (!isDigit(text[start]) || (start > 0 && isDigit(text[start - 1]))) {
            continue;
        }
        std::size_t pos = start;
        unsigned numbers[6];
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i) {
            std::optional<unsigned> n = readNumber(text, pos);
            if (!n || *n > 255) {
                ok = false;
                break;
            }
            numbers[i] = *n;
            // Five commas must separate the six numbers; text after the sixth is not checked, so
            // ",80)" and ",80." both parse.
            if (i < 5) {
                if (pos >= text.size() || text[pos] != ',') {
                    ok = false;
                    break;
                }
                ++pos;
            }
        }
        if (!ok) {
            continue;
        }
        // For "(127,0,0,1,195,80)": "227" fails at the space after it; the run at "127" gives
        // 195*256+80 = 50000.
        unsigned port = numbers[4] * 256 + numbers[5];
        // A port of 0 ends the search; no later position is tried.
        if (port == 0) {
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(port);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> parseEpsvPort(std::string_view text) {
    // "(|||port|)": the delimiter is any printable byte, the same four times.
    std::size_t open = text.find('(');
    // Only the first '(' is examined. At least "(|||" and one byte more must follow it.
    if (open == std::string_view::npos || open + 5 >= text.size()) {
        return std::nullopt;
    }
    char d = text[open + 1];
    // The delimiter must be printable ASCII other than space and digits, repeated at the three
    // positions after '('.
    if (d < 33 || d > 126 || isDigit(d) || text[open + 2] != d || text[open + 3] != d) {
        return std::nullopt;
    }
    std::size_t pos = open + 4;
    std::optional<unsigned> port = readNumber(text, pos);
    // Six-digit values from 65536 up are read by readNumber, then rejected by the range check.
    if (!port || *port == 0 || *port > 65535 || pos + 1 >= text.size() || text[pos] != d ||
        text[pos + 1] != ')') {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*port);
}

std::optional<std::string> parsePwdPath(std::string_view text) {
    std::size_t open = text.find('"');
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    std::string path;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        char c = text[i];
        // Any control byte rejects the whole reply, so a returned path never holds CR, LF or NUL.
        // The unsigned cast lets bytes from 0x80 up, such as UTF-8, pass.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::nullopt;
        }
        if (c == '"') {
            // A doubled quote stands for one quote; the first lone quote ends the path, and any
            // text after it is ignored.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                path += '"';
                ++i;
                continue;
            }
            return path;
        }
        path += c;
    }
    return std::nullopt;  // unclosed quote
}

std::set<std::string> parseFeatures(const FtpReply& reply) {
    std::set<std::string> features;
    if (reply.code != 211) {
        return features;
    }
    // The first and last lines carry the code and are skipped. Each line between contributes its
    // first space-separated word.
    for (std::size_t i = 1; i + 1 < reply.lines.size(); ++i) {
        std::string_view line = reply.lines[i];
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            continue;
        }
        std::size_t end = line.find(' ', start);
        std::string name(line.substr(start, end == std::string_view::npos ? end : end - start));
        // Only ASCII letters are raised to upper case, so lookups such as "UTF8" match whatever
        // case the server used.
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        features.insert(name);
    }
    return features;
}

std::string formatPortCommand(const std::uint8_t address[4], std::uint16_t port) {
    std::string out = "PORT ";
    for (int i = 0; i < 4; ++i) {
        out += std::to_string(address[i]) + ",";
    }
    // The port is split into its high and low bytes: 50000 gives 195,80. No line end is added.
    out += std::to_string(port >> 8) + "," + std::to_string(port & 0xff);
    return out;
}

std::string formatEprtCommand(int protocol, std::string_view address, std::uint16_t port) {
    // Protocol and address are put in as given, with no line end.
    return "EPRT |" + std::to_string(protocol) + "|" + std::string(address) + "|" +
           std::to_string(port) + "|";
}

std::optional<std::uint64_t> parseAnnouncedSize(std::string_view text) {
    // "(1234 bytes)" near the end of a 150 reply (vsftpd, proftpd, IIS say it this way).
    std::size_t bytes = text.rfind(" bytes)");
    if (bytes == std::string_view::npos) {
        return std::nullopt;
    }
    // Finds the last '(' before " bytes)". "()" with nothing inside is rejected at once.
    std::size_t open = text.rfind('(', bytes);
    if (open == std::string_view::npos || open + 1 == bytes) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + open + 1, text.data() + bytes, value);
    // Anything other than digits in range between the brackets, such as "( 1234" or "12a", rejects
    // the size; overflow does too.
    if (ec != std::errc() || ptr != text.data() + bytes) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> parseSizeReply(const FtpReply& reply) {
    if (reply.code != 213 || reply.lines.size() != 1) {
        return std::nullopt;
    }
    std::string text = reply.lastText();
    // Only trailing spaces are removed, so "213  1234" with a leading extra space fails the digit
    // check.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The first-digit test rejects empty text and signs. ptr != end rejects trailing text such as
    // "1234 bytes".
    if (text.empty() || !isDigit(text[0]) || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace lumaro::ftp_session
