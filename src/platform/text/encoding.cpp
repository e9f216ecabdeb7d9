/*
 * Converts between UTF-8 and GB18030 with iconv, through one Converter per direction kept per
 * thread. The strict forms return nullopt on bad input, while the lossy forms put in a marker and
 * go on. Input that is pure ASCII comes back unchanged without reaching iconv. UTF-8 is checked by
 * hand in isValidUtf8 before any strict conversion to GB18030.
 */
#include "platform/text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace lumaro::text {
namespace {

// One converter per thread and direction: iconv descriptors keep shift state and must not
// be shared between threads.
class Converter {
public:
    // A failed iconv_open leaves m_cd at (iconv_t)-1; run then always returns nullopt, and the
    // lossy callers give an empty string.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`. An invalid or incomplete input sequence either fails the whole
    // conversion (replacement empty) or is replaced by `replacement` and skipped one byte.
    std::optional<std::string> run(std::string_view in, std::string_view replacement) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            return std::nullopt;
        }
        // Resets the shift state left by an earlier call on this thread before the new input
        // starts.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // Room for growth: a 2-byte GB18030 character becomes 3 bytes of UTF-8, so 1.5 times the
        // input plus a little usually needs no reallocation.
        out.reserve(in.size() * 3 / 2 + 8);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst);
            // E2BIG only means the 4 KiB buffer filled; what was written is already appended, and
            // the loop resumes where iconv stopped.
            if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) {
                continue;
            }
            if (replacement.empty()) {
                return std::nullopt;
            }
            out.append(replacement);
            // The bad byte is skipped and the state reset, so conversion resumes at the very next
            // byte; e.g. one stray 0xFF in GB18030 text becomes one replacement.
            ++src;
            --srcLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// U+FFFD REPLACEMENT CHARACTER in GB18030.
constexpr std::string_view kGbReplacement = "\x84\x31\xA4\x37";

Converter& utf8ToGbConverter() {
    thread_local Converter converter("GB18030", "UTF-8");
    return converter;
}

Converter& gbToUtf8Converter() {
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
}

}  // namespace

std::optional<std::string> utf8ToGb(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    if (!isValidUtf8(utf8)) {
        return std::nullopt;
    }
    // Only input that passed the UTF-8 check reaches iconv.
    return utf8ToGbConverter().run(utf8, {});
}

std::optional<std::string> gbToUtf8(std::string_view gb) {
    if (isAscii(gb)) {
        return std::string(gb);
    }
    return gbToUtf8Converter().run(gb, {});
}

std::string toUtf8(std::string_view gb) {
    if (isAscii(gb)) {
        return std::string(gb);
    }
    return gbToUtf8Converter().run(gb, "\xEF\xBF\xBD").value_or(std::string());
}

std::string fromUtf8(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    return utf8ToGbConverter().run(utf8, "?").value_or(std::string());
}

std::string utf8ToGbLossy(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    return utf8ToGbConverter().run(utf8, kGbReplacement).value_or(std::string());
}

std::string gbLossy(std::string_view gb) {
    if (isAscii(gb) || isValidGb(gb)) {
        return std::string(gb);
    }
    // Invalid GB18030 first becomes UTF-8 with U+FFFD for each bad byte, and each U+FFFD then
    // becomes GB18030's own encoding of it.
    return utf8ToGbLossy(toUtf8(gb));
}

bool isValidGb(std::string_view s) {
    return isAscii(s) || gbToUtf8Converter().run(s, {}).has_value();
}

bool isAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (s.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Two-byte overlong forms are already excluded by the 0xC2 lower bound. Here E0 80 80 (cp
        // 0) and F0 80 80 80 are rejected as overlong, and ED A0 80 (U+D800) fails the surrogate
        // test.
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace lumaro::text
