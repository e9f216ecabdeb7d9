#pragma once
// A second process for the tests: a forked child that runs a body and hands back the text it
// returns. The body starts only when release() is called, so parent and child can begin their
// work together. The child may drop to an unprivileged user, for checks that permissions hold
// even when the tests run as root. The body must not use objects with open files or threads
// made before the fork.
#include <sys/types.h>

#include <functional>
#include <string>

namespace lumaro::profiles::test {

class ChildProcess {
public:
    enum class User { Same, Unprivileged };

    ChildProcess(std::function<std::string()> body, User user = User::Same);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Lets the body start.
    void release();
    // Releases the body if needed, waits for the child and returns the body's text; a text
    // starting with "child failed" when the child did not end normally.
    std::string wait();

private:
    pid_t m_pid = -1;
    int m_gate = -1;    // write end: one byte starts the body
    int m_output = -1;  // read end: the body's text
    bool m_waited = false;
    std::string m_result;
};

// True when the process may ignore file permissions (root), so a child must drop to another
// user to meet them.
bool permissionsAreBypassed();

}  // namespace lumaro::profiles::test
