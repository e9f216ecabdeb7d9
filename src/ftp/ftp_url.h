#pragma once
// FtpUrl: an ftp:// or sftp:// link, as a desktop hands it to the program (the handler of
// x-scheme-handler/ftp and /sftp) or a user types it:
//   ftp://[user[:password]@]host[:port][/path]
//   sftp://[user[:password]@]host[:port][/path]
// An sftp:// link without a user names none: the SSH login then uses the local user's name, as
// ssh does.
// The host may be an IPv6 address in brackets ("[::1]"). User, password and path may hold
// %XX escapes; the bytes they stand for are UTF-8 (as desktops write links) or, failing that,
// GBK, and become the system's GB18030 texts. Pure and thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "ftp/connection_string.h"

namespace lumaro::ftp {

// The account a link without a user logs in with, as the anonymous FTP convention asks.
inline constexpr std::string_view kAnonymousUser = "anonymous";
inline constexpr std::string_view kAnonymousPassword = "lumaro@";
inline constexpr int kDefaultFtpPort = 21;

struct FtpUrl {
    std::string user;            // ftp://: kAnonymousUser when the link names none; sftp://: ""
    std::string password;        // kAnonymousPassword for anonymous, "" when only a user is named
    std::string host;            // a name or an address, IPv6 without its brackets
    int port = kDefaultFtpPort;  // the protocol's default when the link names none
    // The directory to enter, absolute, without a trailing "/"; "" when the link names none
    // ("ftp://host" and "ftp://host/"): the directory the server puts the user in.
    std::string path;
    ftp_session::Protocol protocol = ftp_session::Protocol::Ftp;
    bool operator==(const FtpUrl&) const = default;
};

enum class FtpUrlError {
    None,
    NotFtp,            // another scheme than ftp:// and sftp://, or no scheme at all
    NoHost,            // nothing between "//" and the port or path
    BadHost,           // characters no host name or address holds
    BadPort,           // not 1 to 65535 in digits
    BadEscape,         // "%" not followed by two hexadecimal digits
    ControlCharacter,  // a control character (CR and LF would end an FTP command early)
    NotText,           // decoded bytes that are neither UTF-8 nor GBK
};

struct FtpUrlParse {
    std::optional<FtpUrl> url;
    FtpUrlError error = FtpUrlError::None;
};

// Reads a link. The scheme is matched without regard to case; a query ("?...") and a fragment
// ("#...") are left out, and so is a ";type=" suffix of the path.
FtpUrlParse parseFtpUrl(std::string_view link);

// What is wrong with a link, in one Chinese sentence for the user.
std::string_view ftpUrlErrorText(FtpUrlError error);

// The server of a link as the connection manager connects to it; the name shown in the
// caption is the host.
ConnectionString connectionStringFor(const FtpUrl& url);

}  // namespace lumaro::ftp
