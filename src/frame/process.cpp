#include "frame/process.h"

#include "frame/main_window_wiring.h"
#include "ftp/tls_trust.h"
#include "ftp/unreadable_listing_line.h"
#include "platform/filesystem/native_path.h"

namespace lumaro::frame {

Process::Process(ui::WindowSystem& windows, platform::Workers& workers, ProcessOptions options)
    : windows(windows),
      main(windows.mainWindow()),
      workers(workers),
      settings(options.settingsDirectory),
      ftp(options.timeouts),
      log(main.消息框),
      tlsQuestions(main.dialogs),
      progress(main.进度条1, main.时钟1),
      icons(main.上传文件框, options.temporaryDirectory),
      listed(main.FTP目录框, main.dialogs),
      // The one cycle of the parts: a connect ends with a listing, a listing connects first.
      connection({settings, ftp, windows, main, log,
                  [this](std::uint64_t verdictsBefore) {
                      remote.listRemoteDirectorySince(verdictsBefore);
                  },
                  listed, verdicts,
                  [this] { return upload.runUnderWay() || download.runUnderWay(); }}),
      remote({ftp, connection, windows, main, icons, workers, listed, verdicts, hiddenNames, log}),
      local({main.本地目录框, main.上传文件框, main.dialogs, settings, icons, options.openWithShell,
             hiddenNames}),
      localFiles({local, main.上传文件框, main.dialogs, options.openWithShell,
                  std::move(options.startProgram)}),
      remoteEdit({ftp, main, remote, listed}),
      remoteDelete({ftp, windows, main, log, workers, listed}),
      startup({settings, windows, main, log, local, connection, workers, ftp}),
      hiddenNamesItem({settings, main.菜单项_显示隐藏文件, hiddenNames, local, remote}),
      serverManager({windows.serverManagerWindow(), main.window, settings, profileStore,
                     options.settingsDirectory, connection, workers}),
      upload({ftp, connection, windows, main, log, icons, workers, transferFlag, local, listed,
              verdicts}),
      download({ftp, windows, main, log, progress, workers, transferFlag, local,
                std::move(options.openWithShell), listed, verdicts}) {
    if (options.link) {
        connection.useServerForThisRun(
            {ftp::connectionStringFor(*options.link), options.link->path});
    }
    // Trusted certificates, and the servers that spoke TLS, beside the settings file.
    const std::string& settingsPath = settings.path();
    ftp.tlsTrust().setTrustFile(filesystem::toNativePath(
        settingsPath.substr(0, settingsPath.rfind('/') + 1) + std::string(ftp::kTrustFileName)));
    ftp.setTlsQuestions(&tlsQuestions);
    wireMainWindow(*this);
    // A server that closed the session is met with a new login by the next operation; the
    // user learns of it from the log alone.
    ftp.setLoginAgainNotice([this] { log.appendLine(ftp::kLoggedInAgainLine); });
    // A listing line in a form no listing format reads is told once per listing, so that an
    // entry is never missing from a list without a word.
    ftp.setUnreadableListingNotice(
        [this](const std::string& line) { log.appendLine(ftp::unreadableListLineText(line)); });
}

void Process::open() {
    main.window.open();
    main.上传文件框.copyImagesFrom(main.远程文件框);
    main.拖放对象1.registerArea(main.上传文件框);
    main.window.created.fire();
}

}  // namespace lumaro::frame
