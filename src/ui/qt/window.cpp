/*
 * Implements the Qt window wrapper: open either builds the widgets through the builder on the UI
 * thread or brings an already open window forward. The other accessors run on the UI thread
 * through call; when the widget is gone they do nothing or return an empty value, except that the
 * minimum client size is kept for the next open. Because m_top is a QPointer, it becomes null once
 * Qt deletes the closed widget.
 */
#include "ui/qt/window.h"

#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {

void Window::open() {
    m_ui.call([this] {
        if (m_open && m_top) {
            if (m_top->isMinimized()) {
                m_top->showNormal();
            }
            m_top->raise();
            m_top->activateWindow();
            return;
        }
        m_top = m_build();
        attachTo(m_top);
        if (m_client) {
            m_client->setMinimumSize(m_minimumClient);
        }
        m_open = true;
        m_top->show();
        // Placed again after show, when the window manager's frame size may be known, so the outer
        // size matches the design.
        placeOuter(m_top, m_designedOuter);
    });
}

void Window::close() {
    call([this] {
        if (m_top) {
            m_top->close();
        }
    });
}

void Window::notifyClosing() {
    if (!m_open) {
        return;
    }
    // Fires before m_open clears; the m_open check keeps a second close notice from firing again.
    aboutToBeDestroyed.fire();
    m_open = false;
}

bool Window::isOpen() const {
    return call([this] { return m_open && !m_top.isNull(); });
}

std::string Window::caption() const {
    return call([this] { return m_top ? fromQString(m_top->windowTitle()) : std::string(); });
}

void Window::setCaption(const std::string& caption) {
    call([this, &caption] {
        if (m_top) {
            m_top->setWindowTitle(toQString(caption));
        }
    });
}

Rect Window::geometry() const {
    return call([this] {
        if (!m_top) {
            return Rect{};
        }
        const QRect f = m_top->frameGeometry();
        return Rect{f.x(), f.y(), f.width(), f.height()};
    });
}

void Window::placeOuter(QWidget* top, const Rect& r) {
    // The frame's extra size is known only once the window manager has framed the window; before
    // that (and without a window manager) the outer size is the widget's size.
    const QRect frame = top->frameGeometry();
    const QRect inner = top->geometry();
    const int extraW = frame.width() - inner.width();
    const int extraH = frame.height() - inner.height();
    top->move(r.left, r.top);
    // Example: a designed outer 800×600 with an 8×30 frame gives a 792×570 widget; the 1 keeps the
    // size positive when the frame exceeds the design.
    top->resize(std::max(r.width - extraW, 1), std::max(r.height - extraH, 1));
}

void Window::setGeometry(const Rect& r) {
    call([this, r] {
        if (m_top) {
            placeOuter(m_top, r);
        }
    });
}

int Window::clientWidth() const {
    return call([this] { return m_client ? m_client->width() : 0; });
}

int Window::clientHeight() const {
    return call([this] { return m_client ? m_client->height() : 0; });
}

void Window::setMinimumClientSize(int width, int height) {
    m_ui.call([this, width, height] {
        m_minimumClient = QSize(std::max(width, 0), std::max(height, 0));
        // The frame's layout takes the client area's minimum as the window's own.
        if (m_client) {
            m_client->setMinimumSize(m_minimumClient);
        }
    });
}

}  // namespace lumaro::ui::qt
