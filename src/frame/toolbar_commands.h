#pragma once
// The toolbar's buttons as the menu items they stand for.

#include "ui/main_window.h"

namespace lumaro::frame {

// The menu item whose command toolbar button `number` runs: 0 "连接(&L)", 1 "断开(&D)",
// 3 "上传(&C)", 4 "下载(&X)"; nullptr for the separator (2) and any other number.
ui::MenuItem* toolbarMenuItem(ui::MainWindow& w, int number);

// Runs the command of toolbar button `number` by choosing its menu item; nothing for the
// separator and unknown numbers. User-interface thread.
void runToolbarButton(ui::MainWindow& w, int number);

}  // namespace lumaro::frame
