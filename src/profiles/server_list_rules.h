#pragma once
// The pure decisions of the server-management window. GB18030 texts; thread-safe.
#include <string>
#include <string_view>
#include <vector>

#include "ftp/connection_string.h"

namespace lumaro::profiles {

// The server names of the legacy "|"-separated list: pieces 1, 4, 7, ... (every third, from
// the first). "|" as the second byte of a double-byte character separates nothing; an empty
// piece between two separators counts; a separator at the very end adds no piece.
std::vector<std::string> legacyServerNames(std::string_view legacyList);

// The list position to select from the remembered text of "当前IP" and the number of items:
// its leading integer (0 when it has none), clamped to -1 ... count - 1 (-1: nothing).
int rememberedSelection(std::string_view remembered, int itemCount);

// The protocol a profile's stored "协议" text names: SFTP for "SFTP" (letters in either case),
// FTP for anything else, the empty text of a file written before the field existed included.
ftp_session::Protocol protocolOfStoredText(std::string_view stored);
const char* storedTextOfProtocol(ftp_session::Protocol protocol);

// The port box's text after the protocol changed to `picked`: each protocol's default port
// becomes the other's, any other text stays.
std::string portAfterProtocolPick(const std::string& port, ftp_session::Protocol picked);

// Shown when a connection is refused because a piece other than the password holds "|".
inline constexpr const char* kSeparatorInConnectionText =
    "服务器名称、地址、端口和用户名中不能含有“|”!";
// Shown when a value holds a line break: the settings file keeps one line per key, so the
// connection string would be read back with a blank in its place.
inline constexpr const char* kLineBreakInConnectionText = "服务器信息中不能含有换行符!";

// Why the shown values cannot be stored as a connection string and read back whole (one of
// the two texts above), or nullptr when they can. Saving and connecting refuse alike, so that
// every saved server can be connected to.
const char* connectionRefusal(const ftp::ConnectionFields& fields);

}  // namespace lumaro::profiles
