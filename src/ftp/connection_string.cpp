#include "ftp/connection_string.h"

#include <vector>

#include "platform/text/gb_text.h"

namespace lumaro::ftp {

int portFromPiece(std::string_view piece) {
    int port = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') {
            break;
        }
        port = port * 10 + (c - '0');
        if (port > 65535) {
            return kInvalidPort;
        }
    }
    return port;
}

namespace {

std::string_view leadingDigits(std::string_view piece) {
    std::size_t n = 0;
    while (n < piece.size() && piece[n] >= '0' && piece[n] <= '9') {
        ++n;
    }
    return piece.substr(0, n);
}

}  // namespace

ftp_session::Protocol protocolFromPiece(std::string_view piece) {
    return text::equalsIgnoreCase(piece.substr(leadingDigits(piece).size()), kSftpPortMark)
               ? ftp_session::Protocol::Sftp
               : ftp_session::Protocol::Ftp;
}

namespace {

// The pieces between "|" separators, at most `count`: the last one is the rest of the text,
// separators and all. An empty last piece counts ("a|" gives "a" and "").
std::vector<std::string> pieces(std::string_view value, std::size_t count) {
    std::vector<std::string> result;
    if (value.empty()) {
        return result;
    }
    while (result.size() + 1 < count) {
        const int bar = text::findFirstChar(value, '|');
        if (bar < 0) {
            break;
        }
        result.emplace_back(value.substr(0, static_cast<std::size_t>(bar - 1)));
        value.remove_prefix(static_cast<std::size_t>(bar));
    }
    result.emplace_back(value);
    return result;
}

}  // namespace

std::optional<ConnectionString> parseConnectionString(std::string_view value) {
    // The password comes last, so it may hold "|" itself: it is everything after the fourth
    // separator. The other pieces cannot (the server manager refuses them).
    const std::vector<std::string> pieces = ftp::pieces(value, 5);
    if (pieces.size() <= 4) {
        return std::nullopt;
    }
    return ConnectionString{pieces[0], pieces[1], portFromPiece(pieces[2]),
                            pieces[3], pieces[4], protocolFromPiece(pieces[2])};
}

std::string formatConnectionString(const ConnectionFields& c) {
    const std::string port = c.protocol == ftp_session::Protocol::Sftp
                                 ? std::string(leadingDigits(c.port)) + std::string(kSftpPortMark)
                                 : c.port;
    return c.name + "|" + c.host + "|" + port + "|" + c.user + "|" + c.password;
}

bool fitsConnectionString(const ConnectionFields& c) {
    for (const std::string* piece : {&c.name, &c.host, &c.port, &c.user}) {
        if (text::findFirstChar(*piece, '|') >= 0) {
            return false;
        }
    }
    return true;
}

}  // namespace lumaro::ftp
