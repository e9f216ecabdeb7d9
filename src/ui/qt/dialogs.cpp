/*
 * Each box is built, run with exec() and destroyed inside one m_ui.call lambda, so all Qt work
 * happens on the user-interface thread while the calling thread waits for the lambda's result;
 * that wait is what lets the lambdas capture the arguments by reference. Every box is parented to
 * the active window and made application-modal. Texts cross between std::string and QString
 * through toQString and fromQString.
 */
#include "ui/qt/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {

namespace {

// MessageIcon::None, and any value outside the listed cases, falls through to NoIcon.
QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void Dialogs::messageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
    m_ui.call([&] {
        QMessageBox box(qtIcon(icon), toQString(caption), toQString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    });
}

Answer Dialogs::confirm(const std::string& caption, const std::string& text, Answer defaultAnswer) {
    const bool yes = m_ui.call([&] {
        QMessageBox box(QMessageBox::Question, toQString(caption), toQString(text),
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        // Only Answer::No makes No the default. Every other answer makes Yes the default, so Enter
        // accepts it.
        box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        // No is also the escape button, so Escape gives No. Any result other than No counts as
        // Yes.
        return box.exec() != QMessageBox::No;
    });
    return yes ? Answer::Yes : Answer::No;
}

std::optional<std::string> Dialogs::inputBox(const std::string& caption, const std::string& prompt,
                                             const std::string& initial) {
    return m_ui.call([&]() -> std::optional<std::string> {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(toQString(caption));
        dialog.setLabelText(toQString(prompt));
        dialog.setTextValue(toQString(initial));
        // The & before O and C makes Alt+O and Alt+C press these buttons.
        dialog.setOkButtonText(QStringLiteral("确认输入(&O)"));
        dialog.setCancelButtonText(QStringLiteral("取消(&C)"));
        dialog.setWindowModality(Qt::ApplicationModal);
        // Cancel and Escape both give nullopt. An accepted empty text is still returned, as an
        // empty string.
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return fromQString(dialog.textValue());
    });
}

int Dialogs::choose(const std::string& caption, const std::string& text, MessageIcon icon,
                    const std::vector<std::string>& buttons, int defaultButton, int escapeButton) {
    const std::optional<int> pressed = m_ui.call([&]() -> std::optional<int> {
        QMessageBox box(qtIcon(icon), toQString(caption), toQString(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        std::vector<QPushButton*> made;
        for (const std::string& label : buttons) {
            made.push_back(box.addButton(toQString(label), QMessageBox::ActionRole));
        }
        // defaultButton and escapeButton must both index `buttons`. at() throws std::out_of_range
        // otherwise, so an empty `buttons` always throws here.
        box.setDefaultButton(made.at(static_cast<std::size_t>(defaultButton)));
        box.setEscapeButton(made.at(static_cast<std::size_t>(escapeButton)));
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        // The answer is the clicked button's position in `buttons`. With buttons {Keep, Replace,
        // Skip}, clicking Replace returns 1. A clicked button that is not among them answers
        // escapeButton.
        const auto it = std::find(made.begin(), made.end(), box.clickedButton());
        return it == made.end() ? escapeButton : static_cast<int>(it - made.begin());
    });
    // An empty result from call, as when the box is not shown, answers escapeButton.
    return pressed.value_or(escapeButton);
}

std::optional<std::string> Dialogs::chooseFolder(const std::string& title,
                                                 const std::string& startFolder) {
    return m_ui.call([&]() -> std::optional<std::string> {
        // Qt's own dialog has a field for typing a path, on every platform.
        const QString path = QFileDialog::getExistingDirectory(
            QApplication::activeWindow(), toQString(title), toQString(startFolder),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        // A cancelled dialog gives an empty path, which becomes nullopt.
        if (path.isEmpty()) {
            return std::nullopt;
        }
        return fromQString(path);
    });
}

}  // namespace lumaro::ui::qt
