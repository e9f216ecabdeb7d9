#pragma once
// Plain types of SSH connections that the layers above the engine see: how a session judges
// the server's host key, the key it was shown, and which keys it offers. No SSH library type
// appears here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaro::ftp_session {

// The host key a server presented, as texts.
struct ServerHostKey {
    std::string host;  // as connected to
    std::uint16_t port = 0;
    std::string type;         // "ssh-ed25519", "ecdsa-sha2-nistp256", "rsa-sha2-512", ...
    std::string fingerprint;  // as OpenSSH prints it: "SHA256:" + unpadded base64
    // How the known-hosts files judged it: Unknown (in none of them), Changed (another key
    // of this host is known), or Known.
    enum class Standing { Unknown, Changed, Known };
    Standing standing = Standing::Unknown;
};

// What a session answers to an unknown host key. Decided without waiting: a session never
// asks anyone while it holds its connection. A changed key is refused whatever this says.
enum class HostKeyVerdict { Accept, AcceptAndRemember, Refuse };

struct SshSettings {
    // Asked only for a key the known-hosts files do not know; null refuses every such one.
    std::function<HostKeyVerdict(const ServerHostKey&)> judge;
    // Keys offered after the agent's and before the user's default keys (lumaro-ftp -i).
    std::vector<std::string> identityFiles;
};

// The SHA256 fingerprint as OpenSSH prints it from any spelling: "SHA256:" optional, base64
// with or without its padding. Empty when `text` is not a 32-byte SHA-256 in base64.
std::string normalHostKeyFingerprint(const std::string& text);

}  // namespace lumaro::ftp_session
