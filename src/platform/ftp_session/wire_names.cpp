#include "platform/ftp_session/wire_names.h"

#include <algorithm>

#include "platform/text/encoding.h"

namespace lumaro::ftp_session {

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::optional<std::string> WireNames::toWire(std::string_view text, FtpError& error) const {
    if (hasLineBreakOrNul(text)) {
        error = FtpError{FtpErrorKind::InvalidArgument, "a name holds CR, LF or NUL", 0};
        return std::nullopt;
    }
    if (!m_utf8 || text::isAscii(text) || m_book->contains(text)) {
        return std::string(text);
    }
    return componentsToWire(text, error);
}

// Path component by component: a component the server listed in non-UTF-8 bytes goes back
// as those bytes, every other one as UTF-8. "/" is never part of a GBK or UTF-8 character.
std::optional<std::string> WireNames::componentsToWire(std::string_view text,
                                                       FtpError& error) const {
    std::string wire;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        const std::string_view part = text.substr(start, slash - start);
        if (text::isAscii(part) || m_book->contains(part)) {
            wire += part;
        } else if (std::optional<std::string> utf8 = text::gbToUtf8(part)) {
            wire += *utf8;
        } else {
            error = FtpError{FtpErrorKind::InvalidArgument, "a name is not valid GB18030 text", 0};
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            return wire;
        }
        wire += '/';
        start = slash + 1;
    }
}

std::string WireNames::fromWire(std::string_view bytes) const {
    if (!m_utf8 || text::isAscii(bytes)) {
        return std::string(bytes);  // ASCII is the same in all three encodings
    }
    if (text::isValidUtf8(bytes)) {
        if (std::optional<std::string> gb = text::utf8ToGb(bytes)) {
            return *gb;
        }
    }
    m_book->remember(bytes);
    rememberRawComponents(bytes);
    return std::string(bytes);
}

void WireNames::rememberRawComponents(std::string_view bytes) const {
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t slash = std::min(bytes.find('/', start), bytes.size());
        const std::string_view part = bytes.substr(start, slash - start);
        if (!text::isValidUtf8(part)) {
            m_book->remember(part);
        }
        start = slash + 1;
    }
}

}  // namespace lumaro::ftp_session
