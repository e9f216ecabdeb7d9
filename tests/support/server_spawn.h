#pragma once
// Starting and stopping the processes of the test servers: each in a process group of its
// own (so its per-session children end with it), its output in a log file of the test's.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumaro::test {

// Starts args[0] with args; stdout goes to `stdoutFd` (or, when it is -1, to `logPath`),
// stderr to `logPath`, stdin from /dev/null. The new process's id, -1 on failure.
pid_t spawnServer(const std::vector<std::string>& args, int stdoutFd, const std::string& logPath);

// Runs args[0] with args to its end; true when it exits with status 0.
bool runToEnd(const std::vector<std::string>& args, const std::string& logPath);

// Ends the server and every process of its group (the group spawnServer gave it).
void stopServer(pid_t pid);

// Waits until the server holds its listening socket; false when it ended (its port was taken
// meanwhile) or did not listen within 10 s.
bool waitUntilListening(pid_t pid, std::uint16_t port);

}  // namespace lumaro::test
