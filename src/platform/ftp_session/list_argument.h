#pragma once
// Which directory paths LIST cannot be given as its argument.
//
// Many servers read LIST's argument as a shell would: they expand wildcards in it, split it
// at blanks into several arguments, and take a leading "-" for options (pure-ftpd and
// proftpd among them). A directory whose path holds such characters would be listed wrongly,
// as some other directory or as several; it is listed from inside instead.

#include <string_view>

namespace lumaro::ftp_session {

// True when `wirePath` (as sent) holds a wildcard or escape character ("*", "?", "[", "]",
// "{", "}", "~", "\"), a blank, or starts with "-".
bool listArgumentIsUnsafe(std::string_view wirePath);

}  // namespace lumaro::ftp_session
