/*
 * Shows a Chinese-buttoned warning box that a caught termination signal closes by rejecting it.
 */
#include "ui/qt/startup_message.h"

#include <QMessageBox>

#include "ui/qt/qt_translation.h"
#include "ui/qt/termination_signals.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {

void showStartupMessage(const std::string& caption, const std::string& text) {
    installQtChineseTranslation();
    QMessageBox box(QMessageBox::Warning, toQString(caption), toQString(text), QMessageBox::Ok);
    onTerminationSignal([&box] { box.reject(); });
    box.exec();
    // Clears the action before the box, which it captures by reference, goes out of scope.
    onTerminationSignal({});
}

}  // namespace lumaro::ui::qt
