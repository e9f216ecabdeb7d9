#pragma once
// The one table that subscribes the system's handlers to the events of MainWindow.

#include "app/frame/process_state.h"

namespace lumaro::frame {

// Call once, before the window is opened and its created event fires.
void wireMainWindow(ProcessState& state);

}  // namespace lumaro::frame
