#include "ftp/tls_trust.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/profile_file/locked_file.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {

using ftp_session::CertificateVerdict;
using ftp_session::ServerCertificate;
using ftp_session::TlsMode;
using ftp_session::TlsSettings;

namespace {

constexpr const char* kNoFingerprint = "-";
constexpr std::uint16_t kImplicitTlsPort = 990;

}  // namespace

TlsTrust::Key TlsTrust::keyOf(const std::string& host, std::uint16_t port) {
    return host + " " + std::to_string(port);
}

void TlsTrust::setMode(TlsMode mode) {
    platform::MarkedLock lock(m_mutex);
    m_mode = mode;
}

TlsMode TlsTrust::mode() const {
    platform::MarkedLock lock(m_mutex);
    return m_mode;
}

void TlsTrust::setTrustFile(std::string path) {
    platform::MarkedLock lock(m_mutex);
    m_file = std::move(path);
}

bool TlsTrust::trustEverywhere(const std::string& fingerprint) {
    const std::string normal = ftp_session::normalFingerprint(fingerprint);
    if (normal.empty()) {
        return false;
    }
    platform::MarkedLock lock(m_mutex);
    m_everywhere.insert(normal);
    return true;
}

TlsSettings TlsTrust::settingsFor(const std::string& host, std::uint16_t port) const {
    const Key key = keyOf(host, port);
    platform::MarkedLock lock(m_mutex);
    const std::map<Key, std::string> records = readFile();
    const auto record = records.find(key);
    std::set<std::string> accepted = m_everywhere;
    if (record != records.end() && record->second != kNoFingerprint) {
        accepted.insert(record->second);
    }
    if (const auto session = m_sessionTrust.find(key); session != m_sessionTrust.end()) {
        accepted.insert(session->second);
    }
    TlsSettings settings;
    settings.mode = m_mode;
    settings.implicit = port == kImplicitTlsPort;
    // Clear text only for a host never seen encrypted, in the file or in this run, unless
    // the user allowed it for this session.
    settings.clearAllowed =
        (record == records.end() && m_encrypted.count(key) == 0) || m_sessionClear.count(key) != 0;
    settings.judge = [accepted = std::move(accepted)](const ServerCertificate& certificate) {
        return accepted.count(certificate.fingerprint) ? CertificateVerdict::Accept
                                                       : CertificateVerdict::Refuse;
    };
    return settings;
}

void TlsTrust::beginSession() {
    platform::MarkedLock lock(m_mutex);
    m_sessionTrust.clear();
    m_sessionClear.clear();
}

void TlsTrust::trustForSession(const std::string& host, std::uint16_t port,
                               const std::string& fingerprint) {
    platform::MarkedLock lock(m_mutex);
    m_sessionTrust[keyOf(host, port)] = fingerprint;
}

void TlsTrust::trustAlways(const std::string& host, std::uint16_t port,
                           const std::string& fingerprint) {
    platform::MarkedLock lock(m_mutex);
    const Key key = keyOf(host, port);
    m_sessionTrust[key] = fingerprint;  // holds for this session even when the file cannot
    updateFile([&](std::map<Key, std::string>& records) {
        records[key] = fingerprint;
        return true;
    });
}

void TlsTrust::allowClearForSession(const std::string& host, std::uint16_t port) {
    platform::MarkedLock lock(m_mutex);
    m_sessionClear.insert(keyOf(host, port));
}

void TlsTrust::rememberEncrypted(const std::string& host, std::uint16_t port) {
    const Key key = keyOf(host, port);
    platform::MarkedLock lock(m_mutex);
    // Holds for the run even without a file, or when the file cannot be written.
    m_encrypted.insert(key);
    updateFile([&](std::map<Key, std::string>& records) {
        return records.emplace(key, kNoFingerprint).second;
    });
}

std::optional<std::string> TlsTrust::trustedFingerprint(const std::string& host,
                                                        std::uint16_t port) const {
    platform::MarkedLock lock(m_mutex);
    const std::map<Key, std::string> records = readFile();
    const auto record = records.find(keyOf(host, port));
    if (record == records.end() || record->second == kNoFingerprint) {
        return std::nullopt;
    }
    return record->second;
}

// Lines "host port fingerprint"; any other line is skipped.
std::map<TlsTrust::Key, std::string> TlsTrust::parseRecords(const std::string& text) {
    std::map<Key, std::string> records;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string host, port, fingerprint, extra;
        if (!(fields >> host >> port >> fingerprint) || (fields >> extra)) {
            continue;
        }
        if (fingerprint != kNoFingerprint) {
            fingerprint = ftp_session::normalFingerprint(fingerprint);
        }
        if (!fingerprint.empty() && port.find_first_not_of("0123456789") == std::string::npos) {
            records[host + " " + port] = fingerprint;
        }
    }
    return records;
}

// The file as it is now. Writers replace it whole in one rename, so it is never seen
// half-written.
std::map<TlsTrust::Key, std::string> TlsTrust::readFile() const {
    if (m_file.empty()) {
        return {};
    }
    std::ifstream in(m_file, std::ios::binary);
    return parseRecords(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Read, change and write back under the file's lock, so that records another copy of the
// program writes at the same time are kept. The file is private (0600) from its first byte.
void TlsTrust::updateFile(const std::function<bool(std::map<Key, std::string>&)>& change) const {
    if (m_file.empty()) {
        return;
    }
    const platform::FileLock lock(m_file);
    const std::optional<std::string> text =
        lock.fd() >= 0 ? platform::readRest(lock.fd()) : std::nullopt;
    if (!text) {
        return;  // never replace a file we could not read: its records would be lost
    }
    std::map<Key, std::string> records = parseRecords(*text);
    if (!change(records)) {
        return;
    }
    std::string updated;
    for (const auto& [key, fingerprint] : records) {
        updated += key + " " + fingerprint + "\n";
    }
    platform::replaceFile(m_file, updated, 0600);
}

}  // namespace lumaro::ftp
