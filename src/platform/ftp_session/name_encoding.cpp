/*
 * Classifies a name's bytes by whether they are ASCII, valid UTF-8 and valid GB18030, tallies the
 * classes, and turns bytes into the system's GB18030 text under a chosen encoding.
 */
#include "platform/ftp_session/name_encoding.h"

#include "platform/text/encoding.h"

namespace lumaro::ftp_session {

NameBytes classifyName(std::string_view bytes) {
    // ASCII is checked first, so an ASCII name never counts toward either encoding.
    if (text::isAscii(bytes)) {
        return NameBytes::Ascii;
    }
    const bool utf8 = text::isValidUtf8(bytes);
    const bool gb = text::isValidGb(bytes);
    if (utf8) {
        return gb ? NameBytes::Both : NameBytes::Utf8Only;
    }
    return gb ? NameBytes::GbOnly : NameBytes::Neither;
}

void NameCounts::add(NameBytes kind) {
    // Ascii, Both and Neither leave both counts unchanged.
    if (kind == NameBytes::Utf8Only) {
        ++utf8;
    } else if (kind == NameBytes::GbOnly) {
        ++gbk;
    }
}

NameEncoding NameCounts::leaning() const {
    if (utf8 == gbk) {
        return NameEncoding::Unknown;
    }
    return utf8 > gbk ? NameEncoding::Utf8 : NameEncoding::Gbk;
}

std::string nameText(std::string_view bytes, NameEncoding encoding) {
    // Every encoding but Gbk, Unknown included, reads the bytes as UTF-8.
    return encoding == NameEncoding::Gbk ? text::gbLossy(bytes) : text::utf8ToGbLossy(bytes);
}

}  // namespace lumaro::ftp_session
