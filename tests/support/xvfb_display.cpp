/*
 * Starts an Xvfb server that picks its own free display number and writes it to a pipe, then reads
 * that number to form the display name. Failures are reported through error() rather than
 * exceptions and leave display() empty. The destructor stops and reaps any process that was
 * started.
 */
#include "support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace lumaro::test {

XvfbDisplay::XvfbDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return;
    }
    // The write end becomes descriptor 3 of Xvfb (dup2 clears close-on-exec there).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp", nullptr};
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_pipe = fds[0];
    if (m_pid < 0) {
        m_error = "cannot start Xvfb";
        return;
    }
    std::string number;
    pollfd p{m_pipe, POLLIN, 0};
    // Each wait lasts up to 30 seconds. Reading stops at the first newline, a timeout, a poll
    // error or end of file.
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(m_pipe, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(n));
    }
    if (number.empty() || number.find('\n') == std::string::npos) {
        m_error = "Xvfb gave no display number";
        return;
    }
    // For the text "99\n" the display becomes ":99".
    m_display = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_pipe >= 0) {
        ::close(m_pipe);
    }
}

}  // namespace lumaro::test
