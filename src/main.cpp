// Lumaro: builds the process state and the main window, runs the event loop, and ends the
// process as soon as the main window is gone, without waiting for worker threads.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/frame/main_window_wiring.h"
#include "app/frame/process_state.h"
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
    auto* state = new lumaro::frame::ProcessState(*windows, *workers, lumaro::frame::programOptions());

    // Every handler subscribes before the window is loaded and its created event fires.
    lumaro::frame::wireMainWindow(*state);

    lumaro::ui::qt::runMainWindow(*windows);

    // Workers still running are not waited for: end the process at once, so that none of them
    // runs against state being torn down.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
