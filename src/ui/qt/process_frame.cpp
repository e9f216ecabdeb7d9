#include "ui/qt/process_frame.h"

#include <QCoreApplication>

namespace lumaro::ui::qt {

void runUntilClosed(WindowSystem& windows) {
    QCoreApplication::instance()->setProperty("quitOnLastWindowClosed", false);
    windows.mainWindow().window.aboutToBeDestroyed.subscribe([] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    windows.shutdown();
}

}  // namespace lumaro::ui::qt
