#pragma once
// The event loop of the program around its main window.

#include "ui/qt/window_system.h"

namespace lumaro::ui::qt {

// On the thread that owns the QApplication, once the main window is open: runs the event loop
// until the window has been closed and its about-to-be-destroyed handlers have run (the
// handlers subscribed before this call run first). Then shuts the window layer down, so that
// workers still touching the window get empty answers at once instead of waiting for a loop
// that has ended, and returns. The caller ends the process right away (std::_Exit) without
// waiting for worker threads.
void runUntilClosed(WindowSystem& windows);

}  // namespace lumaro::ui::qt
