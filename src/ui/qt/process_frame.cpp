/*
 * Runs the program's main event loop, which ends only through the quit in the main window's
 * about-to-be-destroyed handler, then shuts the window layer down. It also closes that window on
 * request once no modal box or nested loop remains, checking again every 10 ms until then.
 */
#include "ui/qt/process_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

namespace lumaro::ui::qt {

void runUntilClosed(WindowSystem& windows) {
    // This way the loop ends only through the quit below, not when the last window closes.
    QCoreApplication::instance()->setProperty("quitOnLastWindowClosed", false);
    windows.mainWindow().window.aboutToBeDestroyed.subscribe([] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    windows.shutdown();
}

void closeMainWindowWhenFree(WindowSystem& windows, int outerLoopLevel) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }
    // The timer holds `windows` by reference, so it must outlive every retry.
    if (QApplication::activeModalWidget() != nullptr ||
        QThread::currentThread()->loopLevel() > outerLoopLevel) {
        // Again once the box's loop has returned to the program's own.
        QTimer::singleShot(10, QCoreApplication::instance(), [&windows, outerLoopLevel] {
            closeMainWindowWhenFree(windows, outerLoopLevel);
        });
        return;
    }
    windows.mainWindow().window.close();
}

}  // namespace lumaro::ui::qt
