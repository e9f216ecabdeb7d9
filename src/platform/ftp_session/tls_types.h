#pragma once
// Plain types of FTP over TLS (RFC 4217) that the layers above the engine see: how a session
// is to be secured, the server certificate it was shown, and how the connection ended up.
// No TLS library type appears here.

#include <cstdint>
#include <functional>
#include <string>

namespace lumaro::ftp_session {

enum class TlsMode {
    Auto,     // TLS whenever the server offers it; in clear when it refuses AUTH TLS
    Require,  // TLS or no connection
    Off,      // never TLS
};

// The certificate a server presented, as texts (GB18030 like every system text).
struct ServerCertificate {
    std::string host;  // as connected to
    std::uint16_t port = 0;
    std::string subject;
    std::string issuer;
    std::string notBefore;  // "2026-01-31 12:00:00 UTC"
    std::string notAfter;
    std::string fingerprint;  // SHA-256, upper-case hex pairs joined by ":"
    bool verified = false;    // chain to a trusted root, in its validity and for this host
    std::string verifyError;  // why not, when not verified
};

// What a session answers to a certificate that did not verify. Decided without waiting: a
// session never asks anyone while it holds its connection.
enum class CertificateVerdict { Accept, Refuse };

struct TlsSettings {
    TlsMode mode = TlsMode::Auto;
    // The handshake comes before the greeting (port 990) instead of after AUTH TLS.
    bool implicit = false;
    // Asked only for a certificate that did not verify; null refuses every such one.
    std::function<CertificateVerdict(const ServerCertificate&)> judge;
    // In Auto mode: whether a server that does not offer TLS may be used in clear.
    bool clearAllowed = true;
    // In Auto mode, with clear allowed: the session's first connection found TLS refused and
    // went on in clear, so this further connection of the session goes in clear without
    // asking again (AUTH TLS would cost a round trip for the same answer).
    bool refusedBefore = false;
};

// How the last connect secured its control connection.
struct TlsOutcome {
    enum class State {
        None,       // not connected, or TLS was off
        Encrypted,  // TLS; `protocol` says which version ("TLSv1.3")
        Refused,    // the server refused AUTH TLS: the connection is in clear
    };
    State state = State::None;
    std::string protocol;
};

// Upper-case hex pairs joined by ":" from any spelling: colons optional, either case. Empty
// when `text` is not 32 bytes of hex.
std::string normalFingerprint(const std::string& text);

}  // namespace lumaro::ftp_session
