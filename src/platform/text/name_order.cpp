/*
 * Sorts GB18030 names as a person reads them by turning each name once into a NameKey: digit runs
 * without leading zeros, case-folded ASCII characters, and non-ASCII runs converted to UTF-8 and
 * keyed by the zh_CN collation or by code point. NameKey::compare walks both token lists, then
 * compares token count, then raw bytes. nameOrder builds every key before stable-sorting indices.
 * The only shared state is the collation locale, loaded on first use.
 */
#include "platform/text/name_order.h"

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <numeric>

#include "platform/text/encoding.h"

namespace lumaro::text {

namespace {

// The zh_CN collation, loaded once; nullptr when the locale is not installed.
locale_t chineseCollation() {
    // A function-local static is initialised once even when threads race, so every caller sees the
    // same handle.
    static const locale_t loaded = [] {
        for (const char* name : {"zh_CN.UTF-8", "zh_CN.utf8"}) {
            if (const locale_t l = newlocale(LC_COLLATE_MASK, name, locale_t{})) {
                return l;
            }
        }
        return locale_t{};
    }();
    return loaded;
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Bytes of the GB18030 character at `at`: four when the second byte is a digit, else two.
std::size_t characterLength(std::string_view s, std::size_t at) {
    // A second byte '3' gives four bytes and 0xA1 gives two; near the end the length is clipped,
    // so the caller never steps past the text.
    if (at + 1 < s.size() && isDigit(static_cast<unsigned char>(s[at + 1]))) {
        return std::min<std::size_t>(4, s.size() - at);
    }
    return std::min<std::size_t>(2, s.size() - at);
}

// Code points as three bytes each, big-endian, so byte order is code point order.
std::string codePointKey(const std::string& utf8) {
    std::string key;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // With n = 3 the mask is 0x7F >> 3 = 0x0F, so E4 B8 AD decodes to 0x4E2D and gives the key
        // bytes 00 4E 2D.
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        key.push_back(static_cast<char>((cp >> 16) & 0xFF));
        key.push_back(static_cast<char>((cp >> 8) & 0xFF));
        key.push_back(static_cast<char>(cp & 0xFF));
        i += n;
    }
    return key;
}

std::string collationKey(const std::string& utf8, HanziOrder order) {
    const locale_t chinese = order == HanziOrder::Pinyin ? chineseCollation() : locale_t{};
    if (chinese == locale_t{}) {
        return codePointKey(utf8);
    }
    // strxfrm_l returns the key length without the terminator; n >= size means it did not fit, so
    // the second call gets exactly n + 1 bytes.
    std::string key(utf8.size() * 4 + 16, '\0');
    std::size_t n = strxfrm_l(key.data(), utf8.c_str(), key.size(), chinese);
    if (n >= key.size()) {
        key.assign(n + 1, '\0');
        n = strxfrm_l(key.data(), utf8.c_str(), key.size(), chinese);
    }
    key.resize(n);
    // Characters the collation weighs alike still differ by code point.
    return key + std::string(1, '\0') + codePointKey(utf8);
}

int compareTexts(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

HanziOrder availableHanziOrder() {
    return chineseCollation() != locale_t{} ? HanziOrder::Pinyin : HanziOrder::CodePoint;
}

NameKey::NameKey(std::string_view name, HanziOrder order) : m_bytes(name) {
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (isDigit(c)) {
            std::size_t end = i;
            while (end < name.size() && isDigit(static_cast<unsigned char>(name[end]))) {
                ++end;
            }
            std::string_view digits = name.substr(i, end - i);
            while (digits.size() > 1 && digits.front() == '0') {
                digits.remove_prefix(1);
            }
            // A run of zeros keeps one digit; "007" and "7" give the same token, and only the
            // final byte comparison orders them ("007" first).
            m_tokens.push_back({Kind::Digits, '0', std::string(digits)});
            i = end;
        } else if (c < 0x80) {
            const unsigned char folded = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
            m_tokens.push_back({Kind::Char, folded, {}});
            ++i;
        } else {
            std::size_t end = i;
            while (end < name.size() && static_cast<unsigned char>(name[end]) >= 0x80) {
                end += characterLength(name, end);
            }
            const std::string utf8 = toUtf8(name.substr(i, end - i));
            // The whole non-ASCII run becomes one token, so its characters are collated together.
            m_tokens.push_back({Kind::Other, 0x80, collationKey(utf8, order)});
            i = end;
        }
    }
}

int NameKey::compare(const NameKey& other) const {
    const std::size_t common = std::min(m_tokens.size(), other.m_tokens.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Token& a = m_tokens[i];
        const Token& b = other.m_tokens[i];
        // A digit run weighs as '0', so "-" sorts before digits and letters sort after them, and
        // any non-ASCII run (0x80) sorts after all ASCII; Char tokens carry no value, so their
        // lead decides alone.
        if (a.lead != b.lead) {
            return a.lead < b.lead ? -1 : 1;
        }
        if (a.kind == Kind::Digits && a.value.size() != b.value.size()) {
            return a.value.size() < b.value.size() ? -1 : 1;  // fewer digits, smaller number
        }
        if (const int c = compareTexts(a.value, b.value); c != 0) {
            return c;
        }
    }
    // A name whose tokens are a prefix of the other's comes first.
    if (m_tokens.size() != other.m_tokens.size()) {
        return m_tokens.size() < other.m_tokens.size() ? -1 : 1;
    }
    return compareTexts(m_bytes, other.m_bytes);
}

bool nameLess(std::string_view a, std::string_view b, HanziOrder order) {
    return NameKey(a, order) < NameKey(b, order);
}

std::vector<std::size_t> nameOrder(const std::vector<std::string>& names, HanziOrder order) {
    std::vector<NameKey> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) {
        keys.emplace_back(name, order);
    }
    std::vector<std::size_t> indices(names.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    // Since compare ties only on equal bytes, stable_sort keeps duplicate names in input order.
    std::stable_sort(indices.begin(), indices.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return indices;
}

std::vector<std::size_t> nameOrder(const std::vector<std::string>& names) {
    return nameOrder(names, availableHanziOrder());
}

}  // namespace lumaro::text
