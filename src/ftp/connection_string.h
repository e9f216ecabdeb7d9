#pragma once
// ConnectionString: the server to connect to, stored under "IP信息" as
// name|host|port|user|password, nothing escaped. Only the password, the last piece, may hold "|".
// Pure and thread-safe.

#include <optional>
#include <string>
#include <string_view>

namespace lumaro::ftp {

// A port piece whose leading digits do not make a port (65536 or more): the connect must fail
// rather than wrap around to some other port.
inline constexpr int kInvalidPort = -1;

struct ConnectionString {
    std::string name;  // shown in the caption
    std::string host;
    int port = 0;  // 0 means 21; kInvalidPort when the piece names no valid port
    std::string user;
    std::string password;
};

// Splits at the first four "|" that are not the second byte of a double-byte character; an
// empty piece between two adjacent "|" counts, and so does an empty last piece. The fifth
// piece, the password, is the rest of the text, so a password holding "|" is read whole. Four
// pieces or fewer give nullopt.
std::optional<ConnectionString> parseConnectionString(std::string_view value);

// The port of a port piece: its leading decimal digits (none gives 0), kInvalidPort when they
// make 65536 or more.
int portFromPiece(std::string_view piece);

// The five pieces as they are stored, the port as the text it was typed as.
struct ConnectionFields {
    std::string name;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
};

// The stored form of the five pieces: joined by "|", nothing escaped.
std::string formatConnectionString(const ConnectionFields& c);

// True when the stored form of `c` reads back as the same five pieces: none but the password
// holds a "|" (found by the double-byte rule).
bool fitsConnectionString(const ConnectionFields& c);

}  // namespace lumaro::ftp
