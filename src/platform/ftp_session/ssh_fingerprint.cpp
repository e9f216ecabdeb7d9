/*
 * Normalizes an SSH host-key fingerprint: it drops an optional "SHA256:" prefix in any case and
 * trailing '=' padding, requires 43 base64 digits, and returns them under an upper-case "SHA256:"
 * prefix, or empty.
 */
#include <algorithm>
#include <cctype>

#include "platform/ftp_session/ssh_types.h"

namespace lumaro::ftp_session {

std::string normalHostKeyFingerprint(const std::string& text) {
    std::string body = text;
    constexpr std::string_view prefix = "SHA256:";
    if (body.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), body.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
        })) {
        body.erase(0, prefix.size());
    }
    while (!body.empty() && body.back() == '=') {
        body.pop_back();
    }
    // 32 bytes are 43 base64 digits without padding.
    const bool base64 = std::all_of(body.begin(), body.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
    });
    // For example, "sha256:" plus 43 digits plus "=" passes, while 44 digits fail.
    if (body.size() != 43 || !base64) {
        return {};
    }
    return "SHA256:" + body;
}

}  // namespace lumaro::ftp_session
