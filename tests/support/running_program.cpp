/*
 * Starts a program with posix_spawn so that it reads /dev/null, writes to files, and runs with no
 * blocked signals and default handlers, then watches it by PID. Once waitpid has reaped the child,
 * the exit status is cached in m_status, and later calls use the cache instead of the PID. The
 * destructor kills and reaps a child only if it has not been reaped yet. waitUntilCatching polls
 * the /proc mask of caught signals through waitWhileRunning, which gives up as soon as the child
 * ends.
 */
#include "support/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace lumaro::test {

namespace {

// Builds the null-terminated array posix_spawn takes. The pointers point into `texts`, which must
// outlive the spawn.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (const std::string& t : texts) {
        out.push_back(const_cast<char*>(t.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

// The mask of caught signals of a process, from /proc/PID/status; 0 when it cannot be read.
unsigned long long caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The mask follows the 7 characters of "SigCgt:" in hexadecimal, with bit n-1 standing for
        // signal n.
        if (line.rfind("SigCgt:", 0) == 0) {
            return std::strtoull(line.c_str() + 7, nullptr, 16);
        }
    }
    return 0;
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment,
                               const std::string& outputFolder)
    : m_folder(outputFolder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 are replaced in the child only. stdout and stderr are truncated, so
    // each run starts with empty files.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (m_folder + "/stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (m_folder + "/stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The test's own handlers and blocked signals are not the program's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    // On failure m_pid is set to -1, so started() reports false and no later call signals or waits
    // on a pid.
    if (posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
        m_pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram() {
    // Only a child not yet reaped is killed, because once m_status is set its PID may belong to
    // another process.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool RunningProgram::waitWhileRunning(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // `done` is checked before the exit, so a condition met just as the program ends still
        // counts.
        if (done()) {
            return true;
        }
        if (m_status || waitForExit(0)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool RunningProgram::waitUntilCatching(const std::vector<int>& numbers, int seconds) {
    unsigned long long wanted = 0;
    for (int s : numbers) {
        // Signal n sets bit n-1, as SigCgt does: signals 2 and 15 give 0x4002.
        wanted |= 1ull << (s - 1);
    }
    return waitWhileRunning([&] { return (caughtSignals(m_pid) & wanted) == wanted; }, seconds);
}

void RunningProgram::signal(int number) {
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, number);
    }
}

std::optional<int> RunningProgram::waitForExit(int seconds) {
    // Returns the cached status, or nullopt for a program that never started.
    if (m_status || m_pid <= 0) {
        return m_status;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        int raw = 0;
        if (::waitpid(m_pid, &raw, WNOHANG) == m_pid) {
            // A normal exit gives its code and a death by signal gives 128 plus the signal, so
            // SIGKILL (9) gives 137.
            m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return m_status;
        }
        // With 0 seconds the loop runs once without sleeping, so waitForExit(0) is a single poll.
        if (seconds > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::string RunningProgram::standardOutput() const {
    return readFile(m_folder + "/stdout");
}

std::string RunningProgram::standardError() const {
    return readFile(m_folder + "/stderr");
}

std::vector<std::string> basicEnvironment() {
    std::vector<std::string> env;
    for (const char* name : {"PATH", "LANG", "LC_ALL", "TMPDIR"}) {
        // Names that are not set are left out rather than passed empty.
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

}  // namespace lumaro::test
