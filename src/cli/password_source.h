#pragma once
// Where lumaro-ftp takes the password from. An argument ("-p PASSWORD") can be read by every
// local user in the process list, so it is wiped from the process's own arguments at start;
// a file ("--password-file FILE", "-" for standard input) or the environment variable
// LUMARO_PASSWORD never shows there (a process's environment is readable by its owner only).
// Precedence: -p or --password-file (only one of them) over LUMARO_PASSWORD over the
// anonymous default.

#include <istream>
#include <optional>
#include <string>

namespace lumaro::cli {

// The environment variable that holds the password.
inline constexpr const char* kPasswordVariable = "LUMARO_PASSWORD";
// The password of an anonymous login, when none is given at all.
inline constexpr const char* kDefaultPassword = "lumaro@";

struct PasswordOptions {
    std::optional<std::string> argument;  // -p PASSWORD
    std::optional<std::string> file;      // --password-file FILE ("-": standard input)
};

// The password to log in with. `environment` is the variable's value (null when unset);
// `input` is standard input, read when the file is "-". A file gives its first line without
// the line end. False, with `error` saying why, when both -p and --password-file are given
// or the file cannot be read.
bool resolvePassword(const PasswordOptions& options, const char* environment, std::istream& input,
                     std::string& password, std::string& error);

// Overwrites an argument in the process's own argument vector with NUL bytes, so that the
// process list (/proc/PID/cmdline) no longer shows it.
void wipeArgument(char* argument);

}  // namespace lumaro::cli
