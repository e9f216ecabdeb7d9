#pragma once
// How the connections of one FtpClient are secured, and which server certificates it trusts.
//
// A certificate that verifies against the system's trusted roots for its host is always
// taken. Any other is taken when it is the one trusted for that host and port: always (kept
// in the trust file), for this session only (until the next connect of the user), or given
// for every host (lumaro-ftp --trust). The decisions are made by the primary connection's
// connect (FtpClient asks the user there); every other connection of the session only follows
// them and never asks.
//
// The trust file (when one is set) holds one line per host and port that spoke TLS:
// "host port fingerprint", the fingerprint "-" when the server's certificate verified and
// none had to be trusted. It is changed under a lock on it, so two copies of the program
// never lose each other's records, and written whole (a new file renamed over the old one),
// so it is never read half-written; it is kept private (0600). A host and port listed there,
// or found encrypted before in this run (kept in memory, file or not), that no longer offers
// TLS is refused unless the user allowed clear text for it in this session: no silent
// downgrade, neither at a connect nor at a later connection of the session.
//
// Threads: every member may be called from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/ftp_session/tls_types.h"

namespace lumaro::ftp {

// The trust file's name; the program keeps it beside its settings file.
inline constexpr std::string_view kTrustFileName = "lumaro-tls.txt";

class TlsTrust {
public:
    void setMode(ftp_session::TlsMode mode);
    ftp_session::TlsMode mode() const;
    // The trust file's native path; "" keeps no file (nothing is remembered across runs).
    void setTrustFile(std::string path);
    // A certificate trusted for every host (any spelling of a SHA-256 fingerprint). False
    // when `fingerprint` is not one.
    bool trustEverywhere(const std::string& fingerprint);

    // How a connection to host:port is to be secured now.
    ftp_session::TlsSettings settingsFor(const std::string& host, std::uint16_t port) const;

    // The user connects anew: the decisions of the last session are forgotten.
    void beginSession();
    void trustForSession(const std::string& host, std::uint16_t port,
                         const std::string& fingerprint);
    void trustAlways(const std::string& host, std::uint16_t port, const std::string& fingerprint);
    void allowClearForSession(const std::string& host, std::uint16_t port);
    // A connect to host:port ended encrypted: remembered, so that a later one in clear is not
    // taken silently.
    void rememberEncrypted(const std::string& host, std::uint16_t port);

    // The fingerprint trusted always for host:port, when there is one.
    std::optional<std::string> trustedFingerprint(const std::string& host,
                                                  std::uint16_t port) const;

private:
    using Key = std::string;  // "host port"
    static Key keyOf(const std::string& host, std::uint16_t port);
    static std::map<Key, std::string> parseRecords(const std::string& text);
    std::map<Key, std::string> readFile() const;
    // `change` returns false when it changed nothing: the file is then left alone.
    void updateFile(const std::function<bool(std::map<Key, std::string>&)>& change) const;

    mutable std::mutex m_mutex;  // guards every member below; the file is read and written
                                 // under it, so two connects of one process never interleave
    ftp_session::TlsMode m_mode = ftp_session::TlsMode::Auto;
    std::string m_file;
    std::set<std::string> m_everywhere;
    std::map<Key, std::string> m_sessionTrust;  // key → fingerprint
    std::set<Key> m_sessionClear;
    std::set<Key> m_encrypted;  // spoke TLS in this run, for as long as the object lives
};

}  // namespace lumaro::ftp
