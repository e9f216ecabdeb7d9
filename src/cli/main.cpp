// lumaro-ftp: one FTP or SFTP command per run through FtpClient.
//   lumaro-ftp [--protocol ftp|sftp] -H host -P port -u user
//              [-p password | --password-file FILE] [--passive] [--tls auto|require|off]
//              [--trust FINGERPRINT]... [-i KEYFILE]... COMMAND ARGS...
//   lumaro-ftp parse-list  < raw LIST lines, of any server's format
//   lumaro-ftp --help | --version
// "ls DIR" lists what the directory DIR holds; "ls DIR/*.txt" or "ls FILE" list the
// matching names of their directory.
// Remote and local paths are taken as UTF-8 (the terminal's encoding) and converted to the
// system's GB18030 texts; listed names are printed in UTF-8 as "d|f <tab> size <tab> name".
// A remote name reaches the file whether the server holds it in UTF-8 or GBK bytes
// (learn_names.h).
// Connections are encrypted whenever the server offers TLS (--tls auto, the default); port 990
// speaks TLS from the start. --tls require refuses a server without TLS, --tls off never
// uses it. A certificate that does not verify against the system's trusted roots for the
// host is refused unless its SHA-256 fingerprint was given with --trust (hex, colons
// optional, either case); the tool never asks. Over SFTP (--protocol sftp, port 22 unless -P
// says) the same holds for a host key that no known-hosts file knows: --trust SHA256:...
// accepts it for this run; -i offers a key file, as ssh -i does.
// The password may also come from a file or the environment (password_source.h).
// Exit status 0 on success, 1 on failure (a bad command line too) with one line on standard
// error saying why.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/learn_names.h"
#include "cli/password_source.h"
#include "ftp/ftp_client.h"
#include "ftp/tls_trust.h"
#include "platform/ftp_session/list_parser.h"
#include "platform/text/encoding.h"

namespace {

using lumaro::ftp::FtpClient;
using lumaro::ftp_session::RemoteEntry;

constexpr const char* kUsage =
    "usage: lumaro-ftp [--protocol ftp|sftp] -H host -P port -u user "
    "[-p password | --password-file FILE] [--passive] "
    "[--tls auto|require|off] [--trust SHA256-FINGERPRINT] [-i KEYFILE] "
    "ls PATH | get REMOTE LOCAL | put LOCAL REMOTE | mkdir PATH | rmdir PATH | "
    "rm PATH | rename OLD NEW | pwd; or: lumaro-ftp parse-list < lines\n";

constexpr const char* kHelp =
    "       lumaro-ftp --help | --version\n"
    "\n"
    "Runs one FTP or SFTP command through Lumaro's engine and prints its result.\n"
    "Defaults: --protocol ftp -H 127.0.0.1 -P 21 -u anonymous -p lumaro@; active mode unless\n"
    "--passive. With --protocol sftp the port is 22 and the user your own unless -P and -u\n"
    "say otherwise; the login tries the SSH agent, the keys given with -i (several may be\n"
    "given), your default keys and the password. A host key that no known-hosts file knows\n"
    "is refused (exit status 1, its fingerprint in the message) unless given with\n"
    "--trust SHA256:...; --trust with 64 hex digits accepts a TLS certificate instead.\n"
    "The password: --password-file FILE reads the first line of FILE (- for standard\n"
    "input); without -p or --password-file it comes from the environment variable\n"
    "LUMARO_PASSWORD. Both are safer than -p: an argument can be read by every local user\n"
    "in the process list (ps), until the program wipes it at start; a file or the\n"
    "environment never shows there. -p and --password-file win over LUMARO_PASSWORD.\n"
    "Paths are UTF-8; listings print one entry a line: d|f <tab> size <tab> name.\n"
    "Exit status 0 on success, 1 on failure with the reason on standard error.\n";

int usage() {
    std::cerr << kUsage;
    return 1;
}

std::string gb(const std::string& utf8) {
    return lumaro::text::fromUtf8(utf8);
}

void printEntries(const std::vector<RemoteEntry>& entries, bool namesAreGb) {
    std::string out;
    out.reserve(1 << 20);
    for (const RemoteEntry& e : entries) {
        out += e.isDirectory ? "d\t" : "f\t";
        out += std::to_string(e.size);
        out += '\t';
        bool ascii = std::all_of(e.name.begin(), e.name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        out += namesAreGb && !ascii ? lumaro::text::toUtf8(e.name) : e.name;
        out += '\n';
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

int parseList() {
    lumaro::ftp_session::ListingParser parser;
    std::vector<RemoteEntry> entries;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (auto entry = parser.addLine(line)) {
            entries.push_back(std::move(*entry));
        }
    }
    printEntries(entries, false);  // raw bytes in, the same bytes out
    return 0;
}

// "ls DIR" lists what DIR holds when DIR is a directory, as other command-line clients do.
// A last part with wildcards keeps listing the matching names of its directory, and so
// does a path that cannot be listed as a directory (a file: its own entry).
bool listForLs(FtpClient& client, const std::string& path, std::vector<RemoteEntry>& entries) {
    const std::string lastPart = path.substr(path.rfind('/') + 1);
    if (lastPart.find_first_of("*?") == std::string::npos) {
        const std::string inside = path.empty() || path.back() == '/' ? path + "*" : path + "/*";
        if (client.listEntries(inside, entries)) {
            return true;
        }
    }
    return client.listEntries(path, entries);
}

int fail(FtpClient& client, const std::string& what) {
    lumaro::ftp_session::FtpError error = client.lastError();
    std::cerr << "lumaro-ftp: " << what
              << " failed: " << lumaro::ftp_session::errorKindName(error.kind);
    if (!error.message.empty()) {
        std::string message = error.message;
        for (char& c : message) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        std::cerr << ": " << message;
    }
    // The message names the certificate's or the host key's fingerprint.
    if (error.kind == lumaro::ftp_session::FtpErrorKind::CertificateUntrusted ||
        error.kind == lumaro::ftp_session::FtpErrorKind::HostKeyUnknown) {
        std::cerr << "; to accept it, give its fingerprint with --trust";
    }
    std::cerr << "\n";
    return 1;
}

bool runLs(FtpClient& client, const std::vector<std::string>& a) {
    std::vector<RemoteEntry> entries;
    if (!listForLs(client, gb(a[0]), entries)) {
        return false;
    }
    printEntries(entries, true);
    return true;
}

bool runPwd(FtpClient& client, const std::vector<std::string>&) {
    const std::string directory = client.getCurrentDirectory();
    if (directory.empty()) {
        return false;
    }
    std::cout << lumaro::text::toUtf8(directory) << "\n";
    return true;
}

// A download cut short before (even by a kill) is continued where it stopped when the
// remote file is unchanged; standard error says so.
bool runGet(FtpClient& client, const std::vector<std::string>& a) {
    std::uint64_t continuedFrom = 0;
    const bool ok = client.downloadFile(gb(a[0]), gb(a[1]), nullptr, &continuedFrom);
    if (continuedFrom > 0) {
        std::cerr << "lumaro-ftp: continued from byte " << continuedFrom << "\n";
    }
    return ok;
}

// Every command, the number of arguments it takes, which of them are remote paths (bit k for
// argument k: the names along them are learnt first), and what it does once connected.
struct Command {
    const char* name;
    std::size_t arguments;
    unsigned remotePaths;
    bool (*run)(FtpClient& client, const std::vector<std::string>& arguments);
};

const Command kCommands[] = {
    {"ls", 1, 0b01, runLs},
    {"get", 2, 0b01, runGet},
    {"put", 2, 0b10, [](FtpClient& c, const auto& a) { return c.uploadFile(gb(a[0]), gb(a[1])); }},
    {"mkdir", 1, 0b01, [](FtpClient& c, const auto& a) { return c.createDirectory(gb(a[0])); }},
    {"rmdir", 1, 0b01, [](FtpClient& c, const auto& a) { return c.removeDirectory(gb(a[0])); }},
    {"rm", 1, 0b01, [](FtpClient& c, const auto& a) { return c.deleteFile(gb(a[0])); }},
    {"rename", 2, 0b11,
     [](FtpClient& c, const auto& a) { return c.renameFile(gb(a[0]), gb(a[1])); }},
    {"pwd", 0, 0b00, runPwd},
};

const Command* findCommand(const std::string& name, std::size_t arguments) {
    for (const Command& command : kCommands) {
        if (name == command.name && arguments == command.arguments) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "parse-list") {
        return parseList();
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage << kHelp;
        return 0;
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        std::cout << "lumaro-ftp " << LUMARO_VERSION << "\n";
        return 0;
    }
    const lumaro::cli::Options options = lumaro::cli::parseOptions(args);
    const std::size_t at = options.command;
    for (const std::size_t k : options.passwordsAt) {
        lumaro::cli::wipeArgument(argv[k + 1]);  // gone from the process list
    }
    if (!options.error.empty()) {
        // One line, as every failure: what was wrong and where the usage is.
        std::cerr << "lumaro-ftp: " << options.error << " (usage: lumaro-ftp --help)\n";
        return 1;
    }
    if (at >= args.size()) {
        return usage();
    }
    const std::string& name = args[at];
    const std::vector<std::string> rest(args.begin() + static_cast<long>(at) + 1, args.end());
    const Command* command = findCommand(name, rest.size());
    if (command == nullptr) {
        return usage();
    }

    std::string password, error;
    if (!lumaro::cli::resolvePassword(options.password, std::getenv(lumaro::cli::kPasswordVariable),
                                      std::cin, password, error)) {
        std::cerr << "lumaro-ftp: " << error << "\n";
        return 1;
    }

    FtpClient client;
    client.setPassive(options.passive);
    client.tlsTrust().setMode(options.tls);
    for (const std::string& fingerprint : options.trustedCertificates) {
        client.tlsTrust().trustEverywhere(fingerprint);  // spelled as one: parseOptions saw to it
    }
    for (const std::string& fingerprint : options.trustedHostKeys) {
        client.trustHostKeyThisRun(fingerprint);
    }
    client.setSshIdentityFiles(options.identityFiles);
    if (!client.connect(options.host, gb(lumaro::cli::loginUser(options)), gb(password),
                        options.port, options.protocol)) {
        return fail(client, "connect");
    }
    for (std::size_t k = 0; k < rest.size(); ++k) {
        if (command->remotePaths & (1u << k)) {
            lumaro::cli::learnNamesAlong(client, gb(rest[k]));
        }
    }
    if (!command->run(client, rest)) {
        return fail(client, name);
    }
    client.disconnect();
    return 0;
}
