/*
 * Builds the program's whole state. programOptions() fills the options of a real run: settings in
 * the executable's directory, the system temporary directory, and launching through the shell. The
 * ProcessState constructor then builds each part in its initializer list, handing it references to
 * the window, the FTP session, the workers and parts listed before it. Cross-part calls go through
 * lambdas that capture this and only run later, which is why connection's callback can name remote
 * even though remote is listed after it. Every server connect these lambdas start runs on a worker
 * through workers.start, not on the caller's thread.
 */
#include "app/frame/process_state.h"

#include <filesystem>

#include "app/executable_directory.h"
#include "ftp/download_temp_file.h"
#include "platform/filesystem/file_operations.h"
#include "platform/filesystem/native_path.h"
#include "platform/shell/open_with_shell.h"

namespace lumaro::frame {

namespace {

// The error_code overload of current_path returns an empty string on failure instead of throwing;
// on success the path goes through fromNativeName.
std::string currentDirectory() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string() : filesystem::fromNativeName(here.string());
}

}  // namespace

ProcessOptions programOptions() {
    ProcessOptions options;
    options.settingsDirectory = app::executableDirectory();
    options.temporaryDirectory = filesystem::temporaryDirectory();
    // The shell calls are stored as functions in the options, and the constructor hands them on to
    // local, localFiles and download.
    options.openWithShell = [](const std::string& path) { shell::openWithShell(path); };
    options.startProgram = [](const std::string& program, const std::string& path) {
        shell::startProgram(program, path);
    };
    return options;
}

// options.openWithShell is named in local and localFiles but moved only at its last use, in
// download; startProgram's one use, in localFiles, is where it is moved.
ProcessState::ProcessState(ui::WindowSystem& windows, platform::Workers& workers,
                           ProcessOptions options)
    : windows(windows),
      main(windows.mainWindow()),
      workers(workers),
      settings(options.settingsDirectory),
      ftp(options.timeouts),
      log(main.消息框),
      progress(main.进度条1, main.时钟1),
      icons(main.上传文件框, options.temporaryDirectory),
      connection({settings, ftp, windows, main, [this] { remote.listRemoteDirectory(); }}),
      remote({ftp, connection, windows, main, icons, workers}),
      remoteEdit({ftp, main, [this] { remote.listRemoteDirectory(); }}),
      remoteDelete({ftp, windows, main, log, workers}),
      local(
          {main.本地目录框, main.上传文件框, main.dialogs, settings, icons, options.openWithShell}),
      localFiles({main.本地目录框, main.上传文件框, main.dialogs, options.openWithShell,
                  std::move(options.startProgram)}),
      startup({settings, windows, main, log,
               [this](const std::string& history) { local.restoreHistory(history); },
               [this] { local.listLocalDirectory(); },
               [this] { this->workers.start([this] { connection.connectToServer(); }); },
               [this] {
                   ftp.disconnect();
                   // The process ends without waiting for downloads still under way.
                   ftp::removeUnfinishedDownloads();
               },
               currentDirectory}),
      serverManager({windows.serverManagerWindow(), main.window, settings, profileStore,
                     options.settingsDirectory,
                     [this] { this->workers.start([this] { connection.connectToServer(); }); }}),
      upload({ftp, connection, windows, main, log, icons, workers, transferFlag}),
      download({ftp, main, log, progress, workers, transferFlag,
                [this](const std::string& name, const std::string& path) {
                    // When the download part reports a name and a path, they are added to the
                    // local file list.
                    local.addLocalEntry(name, path);
                },
                std::move(options.openWithShell)}) {}

}  // namespace lumaro::frame
