#pragma once
// Before a command on a remote path, lumaro-ftp lists the directories above each of the path's
// non-ASCII parts. A name typed in the terminal is only text: the listing tells in which bytes
// the server holds it (UTF-8 or GBK, possibly both in one folder) and how a new name is
// written there, just as browsing to it would in the window. Where two names read alike, the
// listing shows one of them with its bytes written out (as `ls` prints it), and that text
// reaches that entry alone.

#include <string>

namespace lumaro::ftp {
class FtpClient;
}

namespace lumaro::cli {

// `path` is a GB18030 text, absolute or relative to the current directory. A directory that
// cannot be listed ends the learning; the command then goes with what is known.
void learnNamesAlong(ftp::FtpClient& client, const std::string& path);

}  // namespace lumaro::cli
