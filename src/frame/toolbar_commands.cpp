/*
 * Maps toolbar button numbers to main-window menu items, and runs a button by firing its item's
 * triggered signal, so a button and its menu item share one handler.
 */
#include "frame/toolbar_commands.h"

namespace lumaro::frame {

ui::MenuItem* toolbarMenuItem(ui::MainWindow& w, int number) {
    switch (number) {
        case 0:
            return &w.菜单项_连接;
        case 1:
            return &w.菜单项_断开;
        case 3:
            return &w.菜单项_上传;
        case 4:
            return &w.菜单项_下载;  // the menu's download, not the handler of 下载钮
        default:
            return nullptr;
    }
}

void runToolbarButton(ui::MainWindow& w, int number) {
    if (ui::MenuItem* item = toolbarMenuItem(w, number)) {
        item->triggered.fire();
    }
}

}  // namespace lumaro::frame
