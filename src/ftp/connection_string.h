#pragma once
// ConnectionString: the server to connect to, stored under "IP信息" as
// name|host|port|user|password, nothing escaped. Only the password, the last piece, may hold "|".
// An SFTP server carries "/sftp" after its port ("22/sftp"): a version that knows only FTP
// reads the leading digits as the port and still finds five pieces. An FTP server's pieces are
// stored exactly as they always were. Pure and thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ftp_session/remote_session.h"

namespace lumaro::ftp {

// A port piece whose leading digits do not make a port (65536 or more): the connect must fail
// rather than wrap around to some other port.
inline constexpr int kInvalidPort = -1;

struct ConnectionString {
    std::string name;  // shown in the caption
    std::string host;
    int port = 0;  // 0 means the protocol's default; kInvalidPort when the piece names none
    std::string user;
    std::string password;
    ftp_session::Protocol protocol = ftp_session::Protocol::Ftp;
};

// What follows the port of an SFTP server in the port piece.
inline constexpr std::string_view kSftpPortMark = "/sftp";

// Splits at the first four "|" that are not the second byte of a double-byte character; an
// empty piece between two adjacent "|" counts, and so does an empty last piece. The fifth
// piece, the password, is the rest of the text, so a password holding "|" is read whole. Four
// pieces or fewer give nullopt.
std::optional<ConnectionString> parseConnectionString(std::string_view value);

// The port of a port piece: its leading decimal digits (none gives 0), kInvalidPort when they
// make 65536 or more.
int portFromPiece(std::string_view piece);

// The protocol of a port piece: SFTP when what follows its leading digits is kSftpPortMark
// (letters in either case), else FTP.
ftp_session::Protocol protocolFromPiece(std::string_view piece);

// The five pieces as they are stored, the port as the text it was typed as.
struct ConnectionFields {
    std::string name;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    ftp_session::Protocol protocol = ftp_session::Protocol::Ftp;
};

// The stored form of the five pieces: joined by "|", nothing escaped. An SFTP server's port
// piece is the port's leading digits followed by kSftpPortMark.
std::string formatConnectionString(const ConnectionFields& c);

// True when the stored form of `c` reads back as the same five pieces: none but the password
// holds a "|" (found by the double-byte rule).
bool fitsConnectionString(const ConnectionFields& c);

}  // namespace lumaro::ftp
