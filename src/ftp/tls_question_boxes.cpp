/*
 * Builds the security questions' texts and shows them through m_dialogs.choose, mapping the
 * pressed button's index back to an answer. A certificate question opens either with a
 * changed-certificate warning naming the earlier fingerprint or with the reason verification
 * failed. It then lists the subject, issuer, validity and fingerprint. Each ask passes a default
 * button and an Escape button to choose. Any index other than the trust buttons is read as
 * refusing.
 */
#include "ftp/tls_question_boxes.h"

namespace lumaro::ftp {

using ftp_session::ServerCertificate;

namespace {

// The library's reason, in the user's words where it is one of the usual ones.
std::string reasonText(const std::string& verifyError) {
    struct Known {
        const char* words;
        const char* text;
    };
    // Matched in this order by plain substring, so the first entry found in the reason wins; a
    // reason matching none is shown as the library gave it.
    static const Known known[] = {
        {"self-signed", "证书是自签名的"},  {"self signed", "证书是自签名的"},
        {"has expired", "证书已过期"},      {"not yet valid", "证书尚未生效"},
        {"mismatch", "证书不属于此服务器"}, {"local issuer", "证书的颁发者不受信任"},
    };
    for (const Known& k : known) {
        if (verifyError.find(k.words) != std::string::npos) {
            return k.text;
        }
    }
    return verifyError;
}

std::string hostPort(const std::string& host, std::uint16_t port) {
    // Host and port joined by a colon: "ftp.host" and 21 give "ftp.host:21".
    return host + ":" + std::to_string(port);
}

}  // namespace

std::string certificateQuestionText(const ServerCertificate& c,
                                    const std::optional<std::string>& trustedBefore) {
    std::string text;
    // A fingerprint trusted before means the certificate changed, so the warning replaces the
    // verify reason.
    if (trustedBefore) {
        text =
            "警告：服务器 " + hostPort(c.host, c.port) +
            " 的证书与以前信任的证书不同！可能有人在冒充此服务器。\n\n以前信任的 SHA-256 指纹：" +
            *trustedBefore + "\n\n";
    } else {
        text = "服务器 " + hostPort(c.host, c.port) + " 的证书未通过验证（" +
               reasonText(c.verifyError) + "）。\n\n";
    }
    text += "主题：" + c.subject + "\n颁发者：" + c.issuer + "\n有效期：" + c.notBefore + " 至 " +
            c.notAfter + "\nSHA-256 指纹：" + c.fingerprint + "\n\n是否信任此证书？";
    return text;
}

CertificateAnswer TlsQuestionBoxes::askCertificate(
    const ServerCertificate& certificate, const std::optional<std::string>& trustedBefore) {
    const std::vector<std::string> buttons = {std::string(kTrustAlwaysButton),
                                              std::string(kTrustOnceButton),
                                              std::string(kDistrustButton)};
    // A changed certificate is refused unless the user picks otherwise.
    const int defaultButton = trustedBefore ? 2 : 1;
    // The last argument, 2, is the index Escape gives, so dismissing the box refuses; a changed
    // certificate also gets the warning icon.
    const int pressed = m_dialogs.choose(
        std::string(kSecurityCaption), certificateQuestionText(certificate, trustedBefore),
        trustedBefore ? ui::MessageIcon::Warning : ui::MessageIcon::Question, buttons,
        defaultButton, 2);
    switch (pressed) {
        case 0:
            return CertificateAnswer::TrustAlways;
        case 1:
            return CertificateAnswer::TrustThisTime;
        // Escape, and any index other than 0 and 1, refuse.
        default:
            return CertificateAnswer::Refuse;
    }
}

std::string hostKeyQuestionText(const ftp_session::ServerHostKey& key) {
    // Only the host and port, the key type and the fingerprint are shown, and the text asks the
    // user to check the fingerprint with the server's administrator.
    return "无法确认服务器 " + hostPort(key.host, key.port) +
           " 的身份：这台服务器的主机密钥不在已知主机列表中。\n\n主机密钥类型：" + key.type +
           "\n主机密钥指纹：" + key.fingerprint +
           "\n\n请向服务器管理员核对指纹。是否信任此主机密钥并继续连接？";
}

HostKeyAnswer TlsQuestionBoxes::askHostKey(const ftp_session::ServerHostKey& key) {
    const std::vector<std::string> buttons = {std::string(kTrustAlwaysButton),
                                              std::string(kTrustThisTimeButton),
                                              std::string(kCancelConnectButton)};
    // Cancel is the default and the answer of Escape: an unknown key connects only when the
    // user picks so.
    switch (m_dialogs.choose(std::string(kSecurityCaption), hostKeyQuestionText(key),
                             ui::MessageIcon::Warning, buttons, 2, 2)) {
        case 0:
            return HostKeyAnswer::TrustAlways;
        case 1:
            return HostKeyAnswer::TrustThisTime;
        default:
            return HostKeyAnswer::Refuse;
    }
}

bool TlsQuestionBoxes::allowClear(const std::string& host, std::uint16_t port) {
    const std::string text = "服务器 " + hostPort(host, port) +
                             " 以前使用加密连接，现在却不提供加密。继续连接将以明文发送密码和文件。"
                             "\n\n是否仍要不加密连接？";
    const std::vector<std::string> buttons = {std::string(kGoOnInClearButton),
                                              std::string(kCancelConnectButton)};
    // Default and Escape are both index 1, the cancel button, so only pressing the first button
    // goes on in clear.
    return m_dialogs.choose(std::string(kSecurityCaption), text, ui::MessageIcon::Warning, buttons,
                            1, 1) == 0;
}

}  // namespace lumaro::ftp
