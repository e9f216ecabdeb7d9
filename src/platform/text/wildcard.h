#pragma once
// Wildcard names as the platform's directory search reads them, used for local directory
// searches and for filtering remote listings alike. Pattern and name are both read as
// sequences of characters (below); "*" matches any run of characters, "?" exactly one
// character, and every other character only itself, byte for byte, case-sensitively. A pattern
// ending in ".*" also matches the name without that extension, so "*.*" matches every name and
// "a.*" matches "a". Pure and thread-safe; the time is at worst proportional to pattern length
// × name length.
//
// Characters, as GB18030 builds them:
// - a byte 0x00-0x7F is one character;
// - a lead byte 0x81-0xFE followed by a digit, a byte 0x81-0xFE and a digit is one four-byte
//   character;
// - a lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or 0x80-0xFE is one two-byte
//   character;
// - any other byte (0x80, 0xFF, or a lead byte with no valid trail after it, or at the end) is
//   a broken character: one character made of that single byte. It matches "?" and an equal
//   broken byte, and never swallows the byte after it.
// Since "*", "?" and "." are never trail bytes, a wildcard is always a wildcard, whatever stands
// before it.

#include <string_view>

namespace lumaro::text {

bool hasWildcard(std::string_view text);
bool matchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace lumaro::text
