/*
 * Runs a test body in a forked child and collects the text it writes. The constructor makes two
 * pipes: the gate, on which the child blocks until release() writes one byte, and the output,
 * which wait() reads until the child closes it. wait() then reaps the child and prefixes "child
 * failed" when it did not exit with status 0; the destructor calls wait(), so the child is reaped
 * when the object ends.
 */
#include "profiles/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace lumaro::profiles::test {
namespace {

// Used as both the group ID and the user ID the child switches to.
constexpr uid_t kNobody = 65534;

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Stops on an error or a zero-byte write; the parent then gets only what arrived.
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void runChild(const std::function<std::string()>& body, ChildProcess::User user,
                           int gate, int output) {
    char go = 0;
    // Blocks until the parent writes the start byte; a gate closed without a byte ends the child
    // with status 2, which wait() reports as a failure.
    if (::read(gate, &go, 1) != 1) {
        std::_Exit(2);
    }
    if (user == ChildProcess::User::Unprivileged && permissionsAreBypassed()) {
        // The groups and group ID are changed before the user ID, because once setuid gives up
        // root the other two calls are no longer allowed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            writeAll(output, "cannot drop privileges");
            std::_Exit(3);
        }
    }
    writeAll(output, body());
    // _Exit skips atexit handlers and static destructors inherited from the parent; status 0 is
    // the only one wait() accepts.
    std::_Exit(0);
}

}  // namespace

bool permissionsAreBypassed() {
    return ::geteuid() == 0;
}

ChildProcess::ChildProcess(std::function<std::string()> body, User user) {
    int gate[2];
    int output[2];
    // Without both pipes no child is forked; m_waited makes wait() return this message at once.
    if (::pipe(gate) != 0 || ::pipe(output) != 0) {
        m_waited = true;
        m_result = "child failed: no pipe";
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(gate[1]);
        ::close(output[0]);
        runChild(body, user, gate[0], output[1]);
    }
    ::close(gate[0]);
    ::close(output[1]);
    m_gate = gate[1];
    m_output = output[0];
    // A failed fork leaves m_pid negative; wait() then returns the message without calling
    // waitpid.
    if (m_pid < 0) {
        m_waited = true;
        m_result = "child failed: no fork";
    }
}

ChildProcess::~ChildProcess() {
    wait();
}

void ChildProcess::release() {
    if (m_gate >= 0) {
        const char go = 1;
        (void)!::write(m_gate, &go, 1);
        ::close(m_gate);
        m_gate = -1;
    }
}

std::string ChildProcess::wait() {
    if (m_waited) {
        return m_result;
    }
    release();
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(m_output, buffer, sizeof buffer)) > 0) {
        m_result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(m_output);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    // A child killed by a signal or exiting nonzero, such as 2 for a closed gate or 3 for a failed
    // drop of privileges, gets its raw status in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_result = "child failed (" + std::to_string(status) + "): " + m_result;
    }
    m_waited = true;
    return m_result;
}

}  // namespace lumaro::profiles::test
