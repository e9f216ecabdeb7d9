#pragma once
// A private X display for a test: Xvfb on a display number it picks itself (-displayfd),
// stopped by its PID when the object goes away.

#include <sys/types.h>

#include <string>

namespace lumaro::test {

class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or "" when Xvfb did not start (see error()).
    const std::string& display() const { return m_display; }
    const std::string& error() const { return m_error; }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;  // kept open while Xvfb runs: it writes the number here once
    std::string m_display;
    std::string m_error;
};

}  // namespace lumaro::test
