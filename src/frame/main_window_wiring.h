#pragma once
// The one table that subscribes the system's handlers to the events of MainWindow.

#include "frame/process.h"

namespace lumaro::frame {

// Call once, before the window is opened and its created event fires.
void wireMainWindow(Process& state);

}  // namespace lumaro::frame
