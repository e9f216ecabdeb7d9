#pragma once
// The questions of tls_questions.h as boxes of the window: the certificate with its subject,
// issuer, validity and SHA-256 fingerprint, to trust always, this time only or not at all (a
// changed certificate is a warning whose default is to refuse); and whether to go on in clear
// with a server that spoke TLS before (default: no); and an SSH server's unknown host key, to
// trust always (written to the known-hosts file), this time only or to cancel the connect
// (the default).

#include "ftp/tls_questions.h"
#include "ui/dialogs.h"

namespace lumaro::ftp {

inline constexpr std::string_view kSecurityCaption = "安全警告：";
inline constexpr std::string_view kTrustAlwaysButton = "总是信任";
inline constexpr std::string_view kTrustOnceButton = "仅本次信任";
inline constexpr std::string_view kDistrustButton = "不信任";
inline constexpr std::string_view kGoOnInClearButton = "不加密连接";
inline constexpr std::string_view kCancelConnectButton = "取消连接";
inline constexpr std::string_view kTrustThisTimeButton = "仅本次";

class TlsQuestionBoxes : public TlsQuestions {
public:
    explicit TlsQuestionBoxes(ui::Dialogs& dialogs) : m_dialogs(dialogs) {}

    CertificateAnswer askCertificate(const ftp_session::ServerCertificate& certificate,
                                     const std::optional<std::string>& trustedBefore) override;
    HostKeyAnswer askHostKey(const ftp_session::ServerHostKey& key) override;
    bool allowClear(const std::string& host, std::uint16_t port) override;

private:
    ui::Dialogs& m_dialogs;
};

// The box's text for a certificate (kept apart so that tests read what a user reads).
std::string certificateQuestionText(const ftp_session::ServerCertificate& certificate,
                                    const std::optional<std::string>& trustedBefore);

// The box's text for an unknown host key.
std::string hostKeyQuestionText(const ftp_session::ServerHostKey& key);

}  // namespace lumaro::ftp
