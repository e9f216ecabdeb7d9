/*
 * Takes the host key a libssh session was shown and decides whether the connection may go on with
 * it. shownHostKey fills a ServerHostKey with host, port, key type and SHA-256 fingerprint;
 * judgeHostKey then uses those fields for its messages while libssh checks the key against the
 * known_hosts files. A default FtpError from judgeHostKey means go on. A changed key is refused
 * outright, and an unknown one is put to the settings' judge, then written to known_hosts when the
 * verdict says to remember it.
 */
#include "platform/sftp_session/ssh_host_key_check.h"

#include <filesystem>
#include <system_error>

namespace lumaro::sftp_session {
namespace {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;
using ftp_session::HostKeyVerdict;
using ftp_session::ServerHostKey;

// "SHA256:" and the unpadded base64 of the key's SHA-256, as OpenSSH prints it.
std::string fingerprintOf(ssh_key key) {
    unsigned char* hash = nullptr;
    std::size_t length = 0;
    // On either failure the fingerprint is empty, and named() then shows only the type followed by
    // a space.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) {
        return {};
    }
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    // Freed before the null check, so the hash goes back to libssh on both paths.
    ssh_clean_pubkey_hash(&hash);
    if (text == nullptr) {
        return {};
    }
    std::string fingerprint(text);
    ssh_string_free_char(text);
    return fingerprint;
}

FtpError failure(FtpErrorKind kind, std::string message) {
    FtpError error;
    error.kind = kind;
    error.message = std::move(message);
    return error;
}

// A first remembered key needs the folder of the known_hosts file.
void makeKnownHostsFolder(ssh_session session) {
    char* path = nullptr;
    if (ssh_options_get(session, SSH_OPTIONS_KNOWNHOSTS, &path) != SSH_OK || path == nullptr) {
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    ssh_string_free_char(path);
    std::error_code ignored;
    // create_directories is true only when it made a folder, so an existing folder keeps its mode.
    // Errors are dropped, and the known_hosts update below then fails on its own.
    if (!folder.empty() && std::filesystem::create_directories(folder, ignored)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    }
}

std::string named(const ServerHostKey& key) {
    return key.type + " " + key.fingerprint;
}

}  // namespace

std::optional<ServerHostKey> shownHostKey(ssh_session session, const std::string& host,
                                          std::uint16_t port) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
        return std::nullopt;
    }
    // The handle frees the key on every return from here on.
    KeyHandle key(raw);
    ServerHostKey shown;
    shown.host = host;
    shown.port = port;
    const char* type = ssh_key_type_to_char(ssh_key_type(key.get()));
    // A key type libssh cannot name is shown as "unknown" rather than left null.
    shown.type = type == nullptr ? "unknown" : type;
    shown.fingerprint = fingerprintOf(key.get());
    return shown;
}

FtpError judgeHostKey(ssh_session session, ServerHostKey& key,
                      const ftp_session::SshSettings& settings) {
    // For host "h" and port 2222 this reads "h port 2222".
    const std::string where = key.host + " port " + std::to_string(key.port);
    switch (ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            key.standing = ServerHostKey::Standing::Known;
            return {};
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            // Another key is on record for this server: a stranger may stand in between.
            key.standing = ServerHostKey::Standing::Changed;
            return failure(FtpErrorKind::HostKeyChanged,
                           "the host key of " + where + " has changed; the server now shows " +
                               named(key) + " (refused: the known_hosts files hold another key)");
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            key.standing = ServerHostKey::Standing::Unknown;
            break;
        case SSH_KNOWN_HOSTS_ERROR:
        // Any value libssh adds beyond those handled here is refused like an error.
        default:
            return failure(FtpErrorKind::HostKeyUnknown, "cannot check the host key of " + where +
                                                             " (" + named(key) +
                                                             "): " + ssh_get_error(session));
    }
    // With no judge set, an unknown key is always refused.
    const HostKeyVerdict verdict = settings.judge ? settings.judge(key) : HostKeyVerdict::Refuse;
    if (verdict == HostKeyVerdict::Refuse) {
        return failure(
            FtpErrorKind::HostKeyUnknown,
            "the host key of " + where + " is unknown and was not accepted: " + named(key));
    }
    if (verdict == HostKeyVerdict::AcceptAndRemember) {
        // Written in OpenSSH's format ("[host]:port" for a port other than 22). Should the
        // file not take it, the key stays accepted for this connection all the same.
        makeKnownHostsFolder(session);
        ssh_session_update_known_hosts(session);
    }
    return {};
}

}  // namespace lumaro::sftp_session
