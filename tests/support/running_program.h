#pragma once
// A program of ours started as a user starts it: a child process with the environment and
// arguments given, its output in files, ended with a signal and awaited by its PID.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaro::test {

class RunningProgram {
public:
    // Starts `arguments[0]` (a path) with `environment` ("NAME=value" each, nothing else
    // inherited); standard output and error go to `outputFolder`/stdout and /stderr.
    RunningProgram(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& outputFolder);
    ~RunningProgram();  // kills a program still running
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Waits until the program catches every one of the signal `numbers` with a handler of its own
    // (SigCgt in /proc), so that a signal sent now is the program's to handle; false when it
    // ended or did not within `seconds`.
    bool waitUntilCatching(const std::vector<int>& numbers, int seconds = 60);
    // Waits until `done()` holds while the program runs; false when it ended first or the
    // bound passed.
    bool waitWhileRunning(const std::function<bool()>& done, int seconds = 60);
    void signal(int number);
    // The exit status, or 128 + the signal that ended it; nullopt when it still runs after
    // `seconds`.
    std::optional<int> waitForExit(int seconds = 60);

    std::string standardOutput() const;
    std::string standardError() const;

private:
    pid_t m_pid = -1;
    std::string m_folder;
    std::optional<int> m_status;
};

// The current environment's PATH and a few basics, for a program started with a fresh home.
std::vector<std::string> basicEnvironment();

}  // namespace lumaro::test
