#pragma once
// A message box shown before the main window exists (a bad command line), with Qt's own
// buttons in Chinese.
#include <string>

namespace lumaro::ui::qt {

// Shows `text` under `caption` (GB18030 texts) with a warning icon and an OK button, and
// returns when the user closes it or a termination signal arrives (termination_signals.h).
// User-interface thread, with the QApplication made.
void showStartupMessage(const std::string& caption, const std::string& text);

}  // namespace lumaro::ui::qt
