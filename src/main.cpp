// Lumaro: builds the process on the Qt window, opens it, runs the event loop, and ends the
// process as soon as the main window is gone, without waiting for worker threads.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "frame/process.h"
#include "platform/threads/workers.h"
#include "ui/qt/process_frame.h"
#include "ui/qt/window_system.h"

int main(int argc, char** argv) {
    // Configuration comes only from the settings file: the command line is not read.
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);

    // Never destroyed: workers may still use them while the process ends.
    auto* windows = new lumaro::ui::qt::WindowSystem;
    auto* workers = new lumaro::platform::DetachedWorkers;
    auto* process = new lumaro::frame::Process(*windows, *workers, lumaro::frame::programOptions());

    process->open();
    lumaro::ui::qt::runUntilClosed(*windows);

    // Workers still running are not waited for: end the process at once, so that none of them
    // runs against state being torn down.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
