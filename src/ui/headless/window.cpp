/*
 * A window keeps a designed state and a current state. open() copies the designed caption,
 * geometry and client size into the current state under the mutex, runs the control reset, and
 * only then marks the window alive. While the window is closed, the getters return empty or zero
 * values and the setters do nothing. close() raises aboutToBeDestroyed and the after-close hook
 * while the alive flag is still true, then clears it.
 */
#include "ui/headless/window.h"

#include <algorithm>

namespace lumaro::ui::headless {

Window::Window(std::string designedCaption, Rect designedOuter, int clientWidth, int clientHeight,
               std::function<void()> resetControls)
    : m_designedCaption(std::move(designedCaption)),
      m_designedOuter(designedOuter),
      m_designedClientWidth(clientWidth),
      m_designedClientHeight(clientHeight),
      m_resetControls(std::move(resetControls)) {}

void Window::open() {
    {
        std::lock_guard lock(m_mutex);
        // Opening a window that is already open does not reset anything: it only counts a raise.
        if (m_alive.load()) {
            ++m_raises;
            return;
        }
        m_caption = m_designedCaption;
        m_outer = m_designedOuter;
        m_clientWidth = m_designedClientWidth;
        m_clientHeight = m_designedClientHeight;
        m_raises = 0;
    }
    // The reset runs after the lock is released and before m_alive becomes true, so the controls
    // are rebuilt while the window still counts as closed.
    m_resetControls();
    m_alive.store(true);
}

void Window::close() {
    // Closing a window that is already closed raises no event.
    if (!m_alive.load()) {
        return;
    }
    // The alive flag is still true here, so the handlers and the after-close hook still work with
    // the controls that share it.
    aboutToBeDestroyed.fire();
    if (m_afterClose) {
        m_afterClose();
    }
    m_alive.store(false);
}

bool Window::isOpen() const {
    return m_alive.load();
}

std::string Window::caption() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() ? m_caption : std::string();
}

void Window::setCaption(const std::string& caption) {
    std::lock_guard lock(m_mutex);
    if (m_alive.load()) {
        m_caption = caption;
    }
}

Rect Window::geometry() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() ? m_outer : Rect{};
}

void Window::setGeometry(const Rect& r) {
    std::lock_guard lock(m_mutex);
    if (!m_alive.load()) {
        return;
    }
    // The borders keep their size: the client area follows the outer size.
    const int borderWidth = m_outer.width - m_clientWidth;
    const int borderHeight = m_outer.height - m_clientHeight;
    m_clientWidth = std::max(r.width - borderWidth, m_minimumClientWidth);
    m_clientHeight = std::max(r.height - borderHeight, m_minimumClientHeight);
    m_outer = {r.left, r.top, m_clientWidth + borderWidth, m_clientHeight + borderHeight};
}

void Window::setMinimumClientSize(int width, int height) {
    std::lock_guard lock(m_mutex);
    // Negative minimums are stored as 0.
    m_minimumClientWidth = std::max(width, 0);
    m_minimumClientHeight = std::max(height, 0);
}

int Window::clientWidth() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() ? m_clientWidth : 0;
}

int Window::clientHeight() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() ? m_clientHeight : 0;
}

int Window::raiseCount() const {
    std::lock_guard lock(m_mutex);
    return m_raises;
}

void Window::userResizeClient(int width, int height) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_alive.load()) {
            return;
        }
        width = std::max(width, m_minimumClientWidth);
        height = std::max(height, m_minimumClientHeight);
        // The outer size changes by the same amount as the client area, so the border sizes stay
        // as they were.
        m_outer.width += width - m_clientWidth;
        m_outer.height += height - m_clientHeight;
        m_clientWidth = width;
        m_clientHeight = height;
    }
    // The event is raised after the lock is released, with the size after clamping, even when that
    // size did not change.
    sizeChanged.fire(width, height);
}

}  // namespace lumaro::ui::headless
