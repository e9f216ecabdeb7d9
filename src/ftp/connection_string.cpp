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

// Every piece between "|" separators, an empty last piece included ("a|" gives "a" and ""), so
// that a connection string with an empty password still has its five pieces.
std::vector<std::string> pieces(std::string_view value) {
    std::vector<std::string> result;
    if (value.empty()) {
        return result;
    }
    for (;;) {
        const int bar = text::findFirstChar(value, '|');
        if (bar < 0) {
            result.emplace_back(value);
            return result;
        }
        result.emplace_back(value.substr(0, static_cast<std::size_t>(bar - 1)));
        value.remove_prefix(static_cast<std::size_t>(bar));
    }
}

}  // namespace

std::optional<ConnectionString> parseConnectionString(std::string_view value) {
    const std::vector<std::string> pieces = ftp::pieces(value);
    if (pieces.size() <= 4) {
        return std::nullopt;
    }
    return ConnectionString{pieces[0], pieces[1], portFromPiece(pieces[2]), pieces[3], pieces[4]};
}

std::string formatConnectionString(const ConnectionFields& c) {
    return c.name + "|" + c.host + "|" + c.port + "|" + c.user + "|" + c.password;
}

}  // namespace lumaro::ftp
