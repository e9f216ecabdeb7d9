#pragma once
// What FtpClient asks the user about the security of a connect, through whatever the program
// shows (tls_question_boxes.h in the window; nothing in lumaro-ftp, which never asks). Asked
// only by the primary connection's connect, with no lock of the client held.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ftp_session/ssh_types.h"
#include "platform/ftp_session/tls_types.h"

namespace lumaro::ftp {

enum class CertificateAnswer { TrustAlways, TrustThisTime, Refuse };
enum class HostKeyAnswer { TrustAlways, TrustThisTime, Refuse };

class TlsQuestions {
public:
    virtual ~TlsQuestions() = default;
    // A certificate that did not verify. `trustedBefore` is the fingerprint trusted for this
    // host and port until now, when there is one: the server's certificate has changed.
    virtual CertificateAnswer askCertificate(const ftp_session::ServerCertificate& certificate,
                                             const std::optional<std::string>& trustedBefore) = 0;
    // An SSH host key that no known-hosts file knows (a changed key is never asked about).
    virtual HostKeyAnswer askHostKey(const ftp_session::ServerHostKey& key) = 0;
    // A server that spoke TLS before does not offer it now: true to go on in clear.
    virtual bool allowClear(const std::string& host, std::uint16_t port) = 0;
};

}  // namespace lumaro::ftp
