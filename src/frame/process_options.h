#pragma once
// What a process is built from besides its window binding and its workers: where its files
// live, how long the FTP engine waits, and how local files are opened.

#include <functional>
#include <optional>
#include <string>

#include "ftp/ftp_url.h"
#include "platform/ftp_session/ftp_limits.h"

namespace lumaro::frame {

struct ProcessOptions {
    std::string settingsDirectory;   // where wangluo.ini and ipsjk.edb live, GB18030
    std::string temporaryDirectory;  // where icon lookups write their temporary files
    ftp_session::FtpTimeouts timeouts;
    // The shell's "open" for a local path.
    std::function<void(const std::string& path)> openWithShell;
    // Starts a program with a local path as its one argument (the text editor, see
    // shell::startProgram).
    std::function<void(const std::string& program, const std::string& path)> startProgram;
    // The ftp:// link the program was started with: its server is connected to at start and
    // used for this run, its password never stored.
    std::optional<ftp::FtpUrl> link;
};

// The options of the program: the settings where app::settingsDirectory puts them (beside a
// portable executable, else in the user's configuration folder), the system's temporary
// directory, the engine's default timeouts, the desktop's open action.
ProcessOptions programOptions();

// The options of a process kept in folders of its own (tests, benchmarks): the settings in
// `settingsDirectory`, temporary files in `temporaryDirectory` (both GB18030), the engine's
// default timeouts, and a shell that opens and starts nothing.
ProcessOptions folderOptions(const std::string& settingsDirectory,
                             const std::string& temporaryDirectory);

}  // namespace lumaro::frame
