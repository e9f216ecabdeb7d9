#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the way closing its window does: a desktop ends
// its programs with SIGTERM at logout, a terminal with SIGINT (Ctrl+C) or SIGHUP, and each
// time the settings are saved as on a normal close instead of being lost.
#include <functional>

namespace lumaro::ui::qt {

// Call first thing in main, before any thread starts: from then on the three signals no longer
// end the process; each one is noted, to be acted on by onTerminationSignal.
void catchTerminationSignals();

// On the user-interface thread, with the QApplication made: `act` runs on that thread once for
// every caught signal, those caught before this call included. A later call replaces `act`.
void onTerminationSignal(std::function<void()> act);

}  // namespace lumaro::ui::qt
