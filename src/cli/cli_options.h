#pragma once
// The connection options of lumaro-ftp, before its command:
//   -H host  -P port  -u user  -p password | --password-file FILE  --passive
//   --tls auto|require|off  --trust FINGERPRINT...  --protocol ftp|sftp  -i KEYFILE...
// --trust takes a certificate's SHA-256 fingerprint (64 hex digits, colons optional) or an SSH
// host key's as ssh prints it ("SHA256:" and base64). Pure: reading them connects to nothing.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/password_source.h"
#include "platform/ftp_session/remote_session.h"
#include "platform/ftp_session/tls_types.h"

namespace lumaro::cli {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: the protocol's default (21, 22)
    ftp_session::Protocol protocol = ftp_session::Protocol::Ftp;
    // -u; without it FTP logs in as "anonymous" and SFTP as the local user (an empty name).
    std::string user;
    bool userGiven = false;
    PasswordOptions password;
    std::vector<std::size_t> passwordsAt;  // where -p's values are in the arguments
    bool passive = false;
    ftp_session::TlsMode tls = ftp_session::TlsMode::Auto;
    std::vector<std::string> trustedCertificates;  // SHA-256 fingerprints, as given
    std::vector<std::string> trustedHostKeys;      // "SHA256:..." as ssh prints them
    std::vector<std::string> identityFiles;        // -i, in order
    std::size_t command = 0;                       // where the command is in the arguments
    // Why the options are not usable (a usage error), empty when they are.
    std::string error;
};

// Reads the options from the start of `arguments` (the program's name left out) up to the
// first argument that is not one of them: the command.
Options parseOptions(const std::vector<std::string>& arguments);

// The user name the login uses.
std::string loginUser(const Options& options);

}  // namespace lumaro::cli
