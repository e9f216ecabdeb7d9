#include "frame/process_options.h"

#include "app/executable_directory.h"
#include "platform/filesystem/file_operations.h"
#include "platform/shell/open_with_shell.h"

namespace lumaro::frame {

ProcessOptions programOptions() {
    ProcessOptions options;
    options.settingsDirectory = app::executableDirectory();
    options.temporaryDirectory = filesystem::temporaryDirectory();
    options.openWithShell = [](const std::string& path) { shell::openWithShell(path); };
    options.startProgram = [](const std::string& program, const std::string& path) {
        shell::startProgram(program, path);
    };
    return options;
}

ProcessOptions folderOptions(const std::string& settingsDirectory,
                             const std::string& temporaryDirectory) {
    ProcessOptions options;
    options.settingsDirectory = settingsDirectory;
    options.temporaryDirectory = temporaryDirectory;
    options.openWithShell = [](const std::string&) {};
    options.startProgram = [](const std::string&, const std::string&) {};
    return options;
}

}  // namespace lumaro::frame
