#include "ftp/ftp_url.h"

#include <algorithm>
#include <cctype>

#include "platform/text/encoding.h"

namespace lumaro::ftp {

namespace {

struct Scheme {
    std::string_view prefix;
    ftp_session::Protocol protocol;
};
constexpr Scheme kSchemes[] = {{"ftp://", ftp_session::Protocol::Ftp},
                               {"sftp://", ftp_session::Protocol::Sftp}};

bool startsWithScheme(std::string_view link, std::string_view scheme) {
    if (link.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(link[i])) != scheme[i]) {
            return false;
        }
    }
    return true;
}

// Null when no prefix matches; the two prefixes differ in their first letter, so their order in
// kSchemes cannot change the result.
const Scheme* schemeOf(std::string_view link) {
    for (const Scheme& scheme : kSchemes) {
        if (startsWithScheme(link, scheme.prefix)) {
            return &scheme;
        }
    }
    return nullptr;
}

// -1 marks any character that is not a hex digit, which decode turns into BadEscape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The system text of an escaped piece: %XX decoded, control characters refused, the bytes
// read as UTF-8, else as GBK.
FtpUrlError decode(std::string_view piece, std::string& out) {
    std::string bytes;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        char c = piece[i];
        if (c == '%') {
            // Two characters must follow the '%': "%41" (size 3, i 0) decodes to 'A', while "ab%4"
            // (i 2, 4 not below 4) is a bad escape.
            const bool room = i + 2 < piece.size();
            const int high = room ? hexValue(piece[i + 1]) : -1;
            const int low = room ? hexValue(piece[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return FtpUrlError::BadEscape;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Checked after decoding, so an escaped "%0A" is refused just as a literal newline is.
        if (isControl(static_cast<unsigned char>(c))) {
            return FtpUrlError::ControlCharacter;
        }
        bytes += c;
    }
    // ASCII is kept as it is; other bytes go through utf8ToGb first, and only bytes that fail that
    // and pass isValidGb are kept raw.
    if (text::isAscii(bytes)) {
        out = std::move(bytes);
    } else if (auto gb = text::utf8ToGb(bytes)) {
        out = std::move(*gb);
    } else if (text::isValidGb(bytes)) {
        out = std::move(bytes);
    } else {
        return FtpUrlError::NotText;
    }
    return FtpUrlError::None;
}

bool isHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Char(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

// "" and a missing port give the protocol's default; otherwise 1 to 65535 in digits only.
FtpUrlError readPort(std::string_view digits, ftp_session::Protocol protocol, int& port) {
    port = ftp_session::defaultPort(protocol);
    if (digits.empty()) {
        return FtpUrlError::None;
    }
    // The bound is checked after each digit, so a long run of digits cannot overflow: "65536"
    // fails on its last digit, and "8080" gives 8080.
    long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return FtpUrlError::BadPort;
        }
        value = value * 10 + (c - '0');
        if (value > 65535) {
            return FtpUrlError::BadPort;
        }
    }
    // "0" and "000" are refused; only 1 to 65535 pass.
    if (value == 0) {
        return FtpUrlError::BadPort;
    }
    port = static_cast<int>(value);
    return FtpUrlError::None;
}

// host[:port] or [v6]:port.
FtpUrlError readHostAndPort(std::string_view hostPort, FtpUrl& url) {
    std::string_view host = hostPort;
    std::string_view port;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos) {
            return FtpUrlError::BadHost;
        }
        host = hostPort.substr(1, close - 1);
        const std::string_view rest = hostPort.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return FtpUrlError::BadHost;
        }
        port = rest.empty() ? rest : rest.substr(1);
        if (host.empty()) {
            return FtpUrlError::NoHost;
        }
        if (host.find(':') == std::string_view::npos ||
            !std::all_of(host.begin(), host.end(), isIpv6Char)) {
            return FtpUrlError::BadHost;
        }
    } else {
        // Split at the first colon, so "a:b:c" leaves "b:c" as the port, which readPort refuses.
        const std::size_t colon = hostPort.find(':');
        if (colon != std::string_view::npos) {
            host = hostPort.substr(0, colon);
            port = hostPort.substr(colon + 1);
        }
        if (host.empty()) {
            return FtpUrlError::NoHost;
        }
        if (!std::all_of(host.begin(), host.end(), isHostNameChar)) {
            return FtpUrlError::BadHost;
        }
    }
    url.host = std::string(host);
    return readPort(port, url.protocol, url.port);
}

// user[:password], both escaped; an empty user means anonymous over FTP, and none over SFTP.
FtpUrlError readUserInfo(std::string_view info, bool present, FtpUrl& url) {
    // Defaults are set before anything is read, so a missing or empty user leaves anonymous over
    // FTP and none over SFTP, and any password given with an empty user is dropped.
    const bool ftp = url.protocol == ftp_session::Protocol::Ftp;
    url.user = ftp ? std::string(kAnonymousUser) : std::string();
    url.password = ftp ? std::string(kAnonymousPassword) : std::string();
    if (!present) {
        return FtpUrlError::None;
    }
    const std::size_t colon = info.find(':');
    std::string user;
    if (FtpUrlError e = decode(info.substr(0, colon), user); e != FtpUrlError::None) {
        return e;
    }
    std::string password;
    if (colon != std::string_view::npos) {
        if (FtpUrlError e = decode(info.substr(colon + 1), password); e != FtpUrlError::None) {
            return e;
        }
    }
    if (!user.empty()) {
        url.user = std::move(user);
        url.password = std::move(password);
    }
    return FtpUrlError::None;
}

FtpUrlError readPath(std::string_view path, FtpUrl& url) {
    // RFC 1738's transfer type ("/file;type=i") says how to fetch, not where to go.
    const std::size_t type = path.rfind(";type=");
    if (type != std::string_view::npos && path.size() == type + 7) {
        path = path.substr(0, type);
    }
    std::string decoded;
    if (FtpUrlError e = decode(path, decoded); e != FtpUrlError::None) {
        return e;
    }
    // "/pub//" becomes "/pub"; a lone "/" is kept by the loop and then stored as the empty path.
    while (decoded.size() > 1 && decoded.back() == '/') {
        decoded.pop_back();
    }
    url.path = decoded == "/" ? std::string() : std::move(decoded);
    return FtpUrlError::None;
}

}  // namespace

FtpUrlParse parseFtpUrl(std::string_view link) {
    const Scheme* scheme = schemeOf(link);
    if (scheme == nullptr) {
        return {std::nullopt, FtpUrlError::NotFtp};
    }
    std::string_view rest = link.substr(scheme->prefix.size());
    // A literal '?' or '#' anywhere, a password included, ends the link there.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // This raw check runs before any decoding; decode checks the escaped bytes again on its own.
    if (std::any_of(rest.begin(), rest.end(), [](char c) { return isControl(c); })) {
        return {std::nullopt, FtpUrlError::ControlCharacter};
    }
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    // The path keeps its leading slash; a link without a slash has the empty path.
    const std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
    // The last "@" ends the account, so that an unescaped "@" in a password still works.
    const std::size_t at = authority.rfind('@');
    const bool hasUser = at != std::string_view::npos;

    FtpUrl url;
    url.protocol = scheme->protocol;
    // The user info runs first so its defaults are set even when there is no '@'; the host part
    // starts after the last '@'.
    FtpUrlError error = readUserInfo(hasUser ? authority.substr(0, at) : "", hasUser, url);
    if (error == FtpUrlError::None) {
        error = readHostAndPort(hasUser ? authority.substr(at + 1) : authority, url);
    }
    if (error == FtpUrlError::None) {
        error = readPath(path, url);
    }
    if (error != FtpUrlError::None) {
        return {std::nullopt, error};
    }
    return {std::move(url), FtpUrlError::None};
}

std::string_view ftpUrlErrorText(FtpUrlError error) {
    switch (error) {
        case FtpUrlError::None:
            return "";
        case FtpUrlError::NotFtp:
            return "只能打开以 ftp:// 或 sftp:// 开头的链接。";
        case FtpUrlError::NoHost:
            return "链接中没有服务器地址。";
        case FtpUrlError::BadHost:
            return "链接中的服务器地址无效。";
        case FtpUrlError::BadPort:
            return "链接中的端口无效，端口应是 1 到 65535 之间的数字。";
        case FtpUrlError::BadEscape:
            return "链接中的“%”后面应是两位十六进制数字。";
        case FtpUrlError::ControlCharacter:
            return "链接中含有控制字符。";
        case FtpUrlError::NotText:
            return "链接中的文字既不是 UTF-8 也不是 GBK 编码。";
    }
    // Reached only for a value outside the listed cases.
    return "";
}

ConnectionString connectionStringFor(const FtpUrl& url) {
    // The host fills both of the first two fields.
    return ConnectionString{url.host, url.host, url.port, url.user, url.password, url.protocol};
}

}  // namespace lumaro::ftp
