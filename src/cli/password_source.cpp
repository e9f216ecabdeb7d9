/*
 * Picks the login password from a -p argument, a password file or standard input, the environment
 * value, or the anonymous default, tried in that order. It also zeroes an argument's bytes in
 * place.
 */
#include "cli/password_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace lumaro::cli {
namespace {

// The first line of `in` without its end ("\n" or "\r\n"); false when nothing could be read
// and the stream failed.
bool firstLine(std::istream& in, std::string& line) {
    line.clear();
    // When getline fails at end of file, the read still counts as done: an empty file gives an
    // empty password and true. Only a failure without eof returns false.
    if (!std::getline(in, line) && !in.eof()) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

}  // namespace

bool resolvePassword(const PasswordOptions& options, const char* environment, std::istream& input,
                     std::string& password, std::string& error) {
    if (options.argument && options.file) {
        error = "give the password with -p or with --password-file, not both";
        return false;
    }
    if (options.argument) {
        password = *options.argument;
        return true;
    }
    if (options.file) {
        if (*options.file == "-") {
            if (!firstLine(input, password)) {
                error = "--password-file -: cannot read standard input";
                return false;
            }
            return true;
        }
        // errno is cleared so that a value left by an earlier call is not reported. When the open
        // or read fails without setting errno, the message says it cannot be read.
        errno = 0;
        std::ifstream in(*options.file, std::ios::binary);
        if (!in || !firstLine(in, password)) {
            const int why = errno;
            error = "--password-file " + *options.file + ": " +
                    (why != 0 ? std::strerror(why) : "cannot be read");
            return false;
        }
        return true;
    }
    // An environment value that is set but empty is used as it stands; the default only applies
    // when the variable is unset.
    password = environment != nullptr ? environment : kDefaultPassword;
    return true;
}

void wipeArgument(char* argument) {
    std::memset(argument, 0, std::strlen(argument));
}

}  // namespace lumaro::cli
