// The flat control look: boxes and lists drawn with a one-pixel frame of one colour instead of
// the platform's sunken 3-D frame.
#include <QApplication>
#include <QString>

#include "ui/qt/window_system.h"

namespace lumaro::ui::qt {

void WindowSystem::useFlatLook(Color frameColour) {
    m_ui.call([frameColour] {
        const QString colour = QStringLiteral("rgb(%1,%2,%3)")
                                   .arg(frameColour.red)
                                   .arg(frameColour.green)
                                   .arg(frameColour.blue);
        qApp->setStyleSheet(
            QStringLiteral("QLineEdit, QComboBox, QAbstractItemView, QPlainTextEdit,"
                           " QTextEdit { border: 1px solid %1; }")
                .arg(colour));
    });
}

}  // namespace lumaro::ui::qt
