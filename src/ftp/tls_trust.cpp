#include "ftp/tls_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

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
    settings.clearAllowed = record == records.end() || m_sessionClear.count(key) != 0;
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
    std::map<Key, std::string> records = readFile();
    records[key] = fingerprint;
    writeFile(records);
}

void TlsTrust::allowClearForSession(const std::string& host, std::uint16_t port) {
    platform::MarkedLock lock(m_mutex);
    m_sessionClear.insert(keyOf(host, port));
}

void TlsTrust::rememberEncrypted(const std::string& host, std::uint16_t port) {
    platform::MarkedLock lock(m_mutex);
    std::map<Key, std::string> records = readFile();
    if (m_file.empty() || !records.emplace(keyOf(host, port), kNoFingerprint).second) {
        return;
    }
    writeFile(records);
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
std::map<TlsTrust::Key, std::string> TlsTrust::readFile() const {
    std::map<Key, std::string> records;
    if (m_file.empty()) {
        return records;
    }
    std::ifstream in(m_file);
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

// The whole file anew, private from its first byte, renamed over the old one.
void TlsTrust::writeFile(const std::map<Key, std::string>& records) const {
    if (m_file.empty()) {
        return;
    }
    std::string text;
    for (const auto& [key, fingerprint] : records) {
        text += key + " " + fingerprint + "\n";
    }
    const std::string temporary = m_file + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), m_file.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

}  // namespace lumaro::ftp
