#pragma once
// The program's command line:
//   lumaro [-h | --help] [-V | --version] [--] [ftp://[user[:password]@]host[:port][/path]]
//   lumaro ... [sftp://[user[:password]@]host[:port][/path]]
// A link is what a desktop passes when the user opens an ftp:// or sftp:// address (the desktop
// entry's "%u"). Pure: reading it prints, shows and writes nothing.

#include <optional>
#include <string>
#include <vector>

#include "ftp/ftp_url.h"

namespace lumaro::frame {

struct CommandLine {
    enum class Action {
        Run,       // open the window, connected to `link` when there is one
        Help,      // print helpText() and end
        Version,   // print versionText() and end
        BadLink,   // show `message` in a message box and end, writing nothing
        BadUsage,  // print `message` on standard error and end
    };
    Action action = Action::Run;
    std::optional<ftp::FtpUrl> link;
    std::string message;  // GB18030
};

// Reads the arguments after the program's name (as the terminal or the desktop gives them,
// UTF-8). The first of --help and --version wins over what follows it.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// The usage text and the version line, GB18030, each ending in a line break.
std::string helpText();
std::string versionText();

// The exit status of a run that ended on a bad command line.
inline constexpr int kBadCommandLineStatus = 2;

}  // namespace lumaro::frame
