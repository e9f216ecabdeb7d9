/*
 * Starts test servers with posix_spawn, each as the leader of a new process group, and ends them
 * by signalling the whole group. spawnServer wires stdin, stdout and stderr and sets the group.
 * runToEnd waits for a one-shot run's exit status. waitUntilListening polls until the child holds
 * its port or has exited. stopServer sends SIGTERM to the group, reaps the leader, then sends
 * SIGKILL to whatever is left.
 */
#include "support/server_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/loopback_ports.h"

// The child is given this environment, so it inherits the test's variables.
extern char** environ;

namespace lumaro::test {

pid_t spawnServer(const std::vector<std::string>& args, int stdoutFd, const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        // The dup2 happens only in the child; the caller's descriptor stays open in the parent.
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    // stdout and stderr open the same log separately; O_APPEND makes each write land at the end
    // instead of overwriting the other's output.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // With stdin on /dev/null, a server that reads stdin sees end of file at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        // The pointers point into `args`, which outlives the posix_spawn call that uses them.
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // A process group of its own, so that stopping it also ends the per-session children
    // the servers fork.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 gives the child a group id equal to its own pid, which is why stopServer can signal
    // -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, not errno. argv[0] is used as a path,
    // with no PATH search.
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool runToEnd(const std::vector<std::string>& args, const std::string& logPath) {
    const pid_t pid = spawnServer(args, -1, logPath);
    // Returns false on spawn failure, on death by a signal, or on a nonzero exit.
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void stopServer(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(-pid, SIGTERM);
    // The whole group has just received SIGTERM. The leader gets up to 50 polls 20 ms apart, about
    // one second, to exit; ECHILD means it was already reaped.
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
        ended = reaped == pid || (reaped < 0 && errno == ECHILD);
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::kill(-pid, SIGKILL);
    // SIGKILL goes to the group even after the leader ended, so leftover session children do not
    // outlive it; only a leader still running is then reaped with a blocking wait.
    if (!ended) {
        ::waitpid(pid, nullptr, 0);
    }
}

bool waitUntilListening(pid_t pid, std::uint16_t port) {
    // Up to 1000 checks 10 ms apart, about 10 s.
    for (int waited = 0; waited < 10000; waited += 10) {
        if (isListeningOn(pid, port)) {
            return true;
        }
        // A child that exits before listening, for example because its port was taken, ends the
        // wait early and is reaped here.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace lumaro::test
