#pragma once
// build/lumaro-ftp run as a user runs it from a shell, for the command-line tests: its exit
// status and what it wrote to standard output and error.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace lumaro::ftp {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// `s` in single quotes for the shell.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs `before` (an env command, or "") then lumaro-ftp with `args` (already quoted), stdin
// from `input`, its files in `dir`.
inline RunResult runLumaroFtp(const test::TempDir& dir, const std::string& before,
                              const std::string& args, const std::string& input = "") {
    namespace fs = std::filesystem;
    const fs::path in = dir.path() / "cli-in", out = dir.path() / "cli-out",
                   err = dir.path() / "cli-err";
    test::writeFile(in, input);
    const std::string command = before + quote(std::string(LUMARO_BINARY_DIR) + "/lumaro-ftp") +
                                " " + args + " <" + quote(in) + " >" + quote(out) + " 2>" +
                                quote(err);
    RunResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = test::readFile(out);
    r.err = test::readFile(err);
    return r;
}

}  // namespace lumaro::ftp
