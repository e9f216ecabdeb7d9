/*
 * Fills ProcessOptions in two ways. programOptions takes the settings folder from the app's
 * location rules, the system temporary folder, and the shell's real open and start actions.
 * folderOptions takes both folders from its caller and uses actions that do nothing. Neither sets
 * timeouts or link, which keep their defaults.
 */
#include "frame/process_options.h"

#include "app/settings_location.h"
#include "platform/filesystem/file_operations.h"
#include "platform/filesystem/native_path.h"
#include "platform/shell/open_with_shell.h"
#include "profiles/profile_store.h"

namespace lumaro::frame {

static_assert(app::kProfileFileName == profiles::ProfileStore::kFileName,
              "the settings location looks for the profile store's file");

ProcessOptions programOptions() {
    ProcessOptions options;
    // The settings directory comes back as a native name, and fromNativeName turns it into the
    // program's own encoding, which the field expects.
    options.settingsDirectory =
        filesystem::fromNativeName(app::settingsDirectory(app::settingsSurroundings()));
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
    // Empty lambdas rather than empty std::function objects, so callers can invoke either action
    // without a check and never get bad_function_call.
    options.openWithShell = [](const std::string&) {};
    options.startProgram = [](const std::string&, const std::string&) {};
    return options;
}

}  // namespace lumaro::frame
