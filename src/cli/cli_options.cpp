/*
 * Reads lumaro-ftp's connection options into an Options value without connecting. parseOptions
 * walks the arguments in order, filling fields and recording usage errors through refuse, which
 * keeps only the first. addTrusted sorts each --trust value into certificates or host keys, and
 * loginUser later derives the login name from the parsed protocol and -u.
 */
#include "cli/cli_options.h"

#include <cstdlib>

#include "platform/ftp_session/ssh_types.h"

namespace lumaro::cli {

namespace {

bool parseTlsMode(const std::string& text, ftp_session::TlsMode& mode) {
    using ftp_session::TlsMode;
    if (text == "auto" || text == "require" || text == "off") {
        mode = text == "auto" ? TlsMode::Auto : text == "require" ? TlsMode::Require : TlsMode::Off;
        return true;
    }
    return false;
}

bool parseProtocol(const std::string& text, ftp_session::Protocol& protocol) {
    if (text == "ftp" || text == "sftp") {
        protocol = text == "sftp" ? ftp_session::Protocol::Sftp : ftp_session::Protocol::Ftp;
        return true;
    }
    return false;
}

// The first usage error is the one told; reading goes on, so that every -p is still found.
void refuse(Options& options, std::string why) {
    if (options.error.empty()) {
        options.error = std::move(why);
    }
}

// A --trust value goes to the certificates or the host keys by its spelling.
void addTrusted(const std::string& text, Options& options) {
    // A certificate's is 64 hex digits (colons optional); anything else must be a host key's.
    if (ftp_session::normalFingerprint(text).empty()) {
        // The host-key form is stored normalised, while a certificate's fingerprint is kept
        // exactly as typed.
        const std::string key = ftp_session::normalHostKeyFingerprint(text);
        if (key.empty()) {
            refuse(options, "--trust " + text +
                                ": not a SHA-256 fingerprint (64 hex digits, colons optional, or "
                                "SHA256:base64 as ssh prints a host key's)");
            return;
        }
        options.trustedHostKeys.push_back(key);
        return;
    }
    options.trustedCertificates.push_back(text);
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Checked before the value test below because --passive takes no value.
        if (a == "--passive") {
            options.passive = true;
            continue;
        }
        // An option with no value after it ends reading. Example: ["-H"] stops at index 0, which
        // becomes the command index, so main looks for a command named "-H", finds none and prints
        // the usage.
        if (i + 1 >= args.size()) {
            break;
        }
        if (a == "-H") {
            options.host = args[++i];
        } else if (a == "-P") {
            options.port = std::atoi(args[++i].c_str());
        } else if (a == "-u") {
            options.user = args[++i];
            options.userGiven = true;
        } else if (a == "-p") {
            // The index counts from the arguments without the program's name; main adds one when
            // wiping argv. With several -p the last value is the password, yet every position is
            // recorded.
            options.passwordsAt.push_back(++i);
            options.password.argument = args[i];
        } else if (a == "--password-file") {
            options.password.file = args[++i];
        } else if (a == "--tls") {
            if (!parseTlsMode(args[++i], options.tls)) {
                refuse(options, "--tls " + args[i] + ": auto, require or off");
            }
        } else if (a == "--protocol") {
            if (!parseProtocol(args[++i], options.protocol)) {
                refuse(options, "--protocol " + args[i] + ": ftp or sftp");
            }
        } else if (a == "--trust") {
            addTrusted(args[++i], options);
        } else if (a == "-i") {
            options.identityFiles.push_back(args[++i]);
        } else {
            // The first argument that is not an option is the command; its index is saved below.
            break;
        }
    }
    options.command = i;
    return options;
}

std::string loginUser(const Options& options) {
    if (options.userGiven) {
        return options.user;
    }
    return options.protocol == ftp_session::Protocol::Ftp ? "anonymous" : "";
}

}  // namespace lumaro::cli
