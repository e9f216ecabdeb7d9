// Lumaro: reads the command line, builds the process on the Qt window, opens it, runs the event
// loop, and ends the process as soon as the main window is gone, without waiting for worker
// threads.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/message_caption.h"
#include "frame/command_line.h"
#include "frame/process.h"
#include "platform/text/encoding.h"
#include "platform/threads/workers.h"
#include "ui/qt/process_frame.h"
#include "ui/qt/startup_message.h"
#include "ui/qt/termination_signals.h"
#include "ui/qt/window_system.h"

namespace {

// Prints a GB18030 text in the terminal's encoding.
void print(std::FILE* stream, const std::string& gbText) {
    std::fputs(lumaro::text::toUtf8(gbText).c_str(), stream);
}

}  // namespace

int main(int argc, char** argv) {
    using lumaro::frame::CommandLine;
    lumaro::ui::qt::catchTerminationSignals();
    const CommandLine line =
        lumaro::frame::readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case CommandLine::Action::Help:
            print(stdout, lumaro::frame::helpText());
            return EXIT_SUCCESS;
        case CommandLine::Action::Version:
            print(stdout, lumaro::frame::versionText());
            return EXIT_SUCCESS;
        case CommandLine::Action::BadUsage:
            print(stderr, "lumaro: " + line.message);
            return lumaro::frame::kBadCommandLineStatus;
        case CommandLine::Action::BadLink:
        case CommandLine::Action::Run:
            break;
    }

    // Qt's own options are not taken: only the program's name reaches it.
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    // Ties the windows to the desktop entry, so the desktop shows its name and icon for them.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lumaro.Lumaro"));

    if (line.action == CommandLine::Action::BadLink) {
        // Said before anything is read or written: a bad link leaves no trace.
        print(stderr, "lumaro: " + line.message + "\n");
        std::fflush(stderr);
        lumaro::ui::qt::showStartupMessage(std::string(lumaro::app::kMessageCaption), line.message);
        return lumaro::frame::kBadCommandLineStatus;
    }

    lumaro::frame::ProcessOptions options = lumaro::frame::programOptions();
    options.link = line.link;

    // Never destroyed: workers may still use them while the process ends.
    auto* windows = new lumaro::ui::qt::WindowSystem;
    auto* workers = new lumaro::platform::DetachedWorkers;
    auto* process = new lumaro::frame::Process(*windows, *workers, std::move(options));

    process->open();
    // A termination signal closes the window as the user does: shutdown saves the settings.
    lumaro::ui::qt::onTerminationSignal(
        [windows] { lumaro::ui::qt::closeMainWindowWhenFree(*windows, 1); });
    lumaro::ui::qt::runUntilClosed(*windows);

    // Workers still running are not waited for: end the process at once, so that none of them
    // runs against state being torn down.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
