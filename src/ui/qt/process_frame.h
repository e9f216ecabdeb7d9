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

// Closes the main window as the user's close box does (its about-to-be-destroyed handlers run),
// for a request from outside such as a termination signal. A modal box still waiting is
// cancelled first (a question is answered "no"), and the window closes only once every box's
// own event loop has returned: destroying the window under a running box would destroy the box
// while it is still in use. `outerLoopLevel` is the event-loop depth the program runs at: 1
// inside QApplication::exec, 0 where the loop is turned by hand (tests).
// User-interface thread.
void closeMainWindowWhenFree(WindowSystem& windows, int outerLoopLevel);

}  // namespace lumaro::ui::qt
