/*
 * Logs a connected session in by trying the agent, then each key file, then the password, each
 * only while the server still lists that method after its last reply. The result of the latest
 * attempt, shared through the `ended` check, decides when to stop: success or a libssh error ends
 * the search, while denied or partial lets the next way be tried. A search that ends without
 * success becomes LoginRefused, and an error becomes ConnectionClosed.
 */
#include "platform/sftp_session/ssh_login.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lumaro::sftp_session {
namespace {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;

// A server that keeps asking keyboard-interactive questions gets this many answers.
constexpr int kMaxInteractiveRounds = 8;

bool hasMethod(ssh_session session, int method) {
    return (ssh_userauth_list(session, nullptr) & method) != 0;
}

// Missing, non-regular or unreadable files answer denied rather than error, so the caller goes on
// to the next file.
int tryKeyFile(ssh_session session, const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return SSH_AUTH_DENIED;
    }
    ssh_key raw = nullptr;
    // Keys with a passphrase cannot be read without asking: they are passed over.
    if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &raw) != SSH_OK) {
        return SSH_AUTH_DENIED;
    }
    KeyHandle key(raw);
    return ssh_userauth_publickey(session, nullptr, key.get());
}

// Without an agent socket in the environment this answers denied, so the key files are still
// tried.
int tryAgent(ssh_session session) {
    const char* socket = std::getenv("SSH_AUTH_SOCK");
    if (socket == nullptr || *socket == '\0') {
        return SSH_AUTH_DENIED;
    }
    return ssh_userauth_agent(session, nullptr);
}

// Answers every prompt of every round with the password.
int tryInteractive(ssh_session session, const std::string& password) {
    int result = ssh_userauth_kbdint(session, nullptr, nullptr);
    // Caps the rounds so that a server which keeps sending questions cannot hold the login
    // forever; a session still asking after eight answered rounds counts as denied.
    for (int round = 0; result == SSH_AUTH_INFO && round < kMaxInteractiveRounds; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            if (ssh_userauth_kbdint_setanswer(session, static_cast<unsigned>(i), password.c_str()) <
                0) {
                return SSH_AUTH_ERROR;
            }
        }
        result = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return result == SSH_AUTH_INFO ? SSH_AUTH_DENIED : result;
}

FtpError failure(FtpErrorKind kind, std::string message) {
    FtpError error;
    error.kind = kind;
    error.message = std::move(message);
    return error;
}

}  // namespace

FtpError logIn(ssh_session session, const SshLogin& login) {
    // "none" asks the server which methods it takes (and some let everyone in).
    int result = ssh_userauth_none(session, nullptr);
    auto ended = [&]() { return result == SSH_AUTH_SUCCESS || result == SSH_AUTH_ERROR; };
    if (!ended() && hasMethod(session, SSH_AUTH_METHOD_PUBLICKEY)) {
        result = tryAgent(session);
        for (const std::string& file : login.keyFiles) {
            // The method list is checked again before each file, because a partial success may
            // leave the server taking other methods only.
            if (ended() || !hasMethod(session, SSH_AUTH_METHOD_PUBLICKEY)) {
                break;
            }
            result = tryKeyFile(session, file);
        }
    }
    if (!ended() && !login.passwordUtf8.empty()) {
        if (hasMethod(session, SSH_AUTH_METHOD_PASSWORD)) {
            result = ssh_userauth_password(session, nullptr, login.passwordUtf8.c_str());
        }
        // Keyboard-interactive is also tried when the password method was refused, and it uses the
        // same password.
        if (!ended() && hasMethod(session, SSH_AUTH_METHOD_INTERACTIVE)) {
            result = tryInteractive(session, login.passwordUtf8);
        }
    }
    if (result == SSH_AUTH_SUCCESS) {
        return {};
    }
    if (result == SSH_AUTH_ERROR) {
        return failure(FtpErrorKind::ConnectionClosed,
                       std::string("the SSH login failed: ") + ssh_get_error(session));
    }
    return failure(FtpErrorKind::LoginRefused,
                   "the server refused every login offered (agent, keys, password)");
}

}  // namespace lumaro::sftp_session
