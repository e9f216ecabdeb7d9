#pragma once
// The user's mouse and keyboard on the real (offscreen) Qt window: every event goes in through
// the window system, as a person's would, so it reaches whatever widget holds the focus or lies
// under the pointer, and the widgets' own reactions (focus changes, Qt's signals) all happen.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "ui/qt/qt_fixture.h"

namespace lumaro::ui::qt {

inline QWindow* windowOf(QWidget* w) {
    return w->window()->windowHandle();
}

// A click with `button` at `local` in `w` (its centre by default).
inline void clickOn(QWidget* w, QPoint local = QPoint(-1, -1),
                    Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    if (local == QPoint(-1, -1)) {
        local = w->rect().center();
    }
    QTest::mouseClick(windowOf(w), button, mods, w->mapTo(w->window(), local));
    pump();
}

inline void doubleClickOn(QWidget* w, QPoint local) {
    QTest::mouseDClick(windowOf(w), Qt::LeftButton, {}, w->mapTo(w->window(), local));
    pump();
}

// A right-click: press and release of the right button, which also asks for the context menu.
inline void rightClickOn(QWidget* w, QPoint local) {
    const QPoint at = w->mapTo(w->window(), local);
    QTest::mousePress(windowOf(w), Qt::RightButton, {}, at);
    QTest::mouseRelease(windowOf(w), Qt::RightButton, {}, at);
    pump();
}

// A key pressed and released in the window of `w`: it goes to the widget holding the focus.
inline void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(windowOf(w), key, mods);
    pump();
}

// Types `text` into the focused widget of the window of `w`, one key per character, each
// carrying its character as an input method delivers Chinese text.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, windowOf(w), Qt::Key_unknown, QString(c), {});
    }
    pump();
}

// Pastes `text` into the focused widget (the clipboard, then Ctrl+V).
inline void pasteText(QWidget* w, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    pressKey(w, Qt::Key_V, Qt::ControlModifier);
}

// Makes the window of `w` the active one, as a click on its title bar would.
inline void activate(QWidget* w) {
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    pumpUntil([w] { return QApplication::activeWindow() == w->window(); }, 5);
}

}  // namespace lumaro::ui::qt
