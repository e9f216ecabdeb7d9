/*
 * Recognizes date and time tokens in directory listings by their shape alone, so a parser can find
 * where a date begins and how many tokens it spans. The small predicates each test one token:
 * clocks, years, days, month words or numbers, one-token dates, and zones. Localized suffixes are
 * accepted when they start with a high byte, whatever the encoding. matchDate combines the
 * predicates over up to five consecutive tokens, trying the longest shapes first so that a shorter
 * shape cannot claim the start of a longer date.
 */
#include "platform/ftp_session/list_dates.h"

namespace lumaro::ftp_session::list_format {
namespace {

// A suffix such as "年", "月", "日", "월" in any encoding: it starts with a non-ASCII byte
// and is short. Its later bytes may be ASCII (Shift-JIS trail bytes).
bool isLocalSuffix(std::string_view s) {
    // The bound is in bytes, not characters, so it allows a suffix of one to three multi-byte
    // characters.
    return !s.empty() && s.size() <= 6 && isHighByte(s[0]);
}

// Expects one or two digit characters, as the callers check beforehand: "9" gives 9 and "26" gives
// 26.
int twoDigitValue(std::string_view digits) {
    return digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
}

// Skips one local character (a high lead byte and, unless it is a digit, its trail byte).
std::size_t skipLocalChar(std::string_view s, std::size_t pos) {
    // The lead byte is always consumed; a following digit or high byte is left for the caller, so
    // "9月26" stops before "26".
    ++pos;
    if (pos < s.size() && !isDigit(s[pos]) && !isHighByte(s[pos])) {
        ++pos;
    }
    return pos;
}

std::size_t skipLocalChars(std::string_view s, std::size_t pos) {
    while (pos < s.size() && isHighByte(s[pos])) {
        pos = skipLocalChar(s, pos);
    }
    return pos;
}

}  // namespace

// The hour has one or two digits and the minutes exactly two; the size check keeps s[hour] in
// range.
ClockKind clockKind(std::string_view s) {
    const std::size_t hour = leadingDigits(s);
    if (hour < 1 || hour > 2 || s.size() < hour + 3 || s[hour] != ':' ||
        leadingDigits(s.substr(hour + 1)) != 2) {
        return ClockKind::None;
    }
    std::string_view rest = s.substr(hour + 3);
    if (rest.empty()) {
        return ClockKind::Minutes;
    }
    // "10:30:13.64" leaves ":13.64" here; after removing ":13", ".64" is a fractional part and
    // gives Seconds.
    if (rest.size() < 3 || rest[0] != ':' || leadingDigits(rest.substr(1)) != 2) {
        return ClockKind::None;
    }
    rest.remove_prefix(3);
    if (rest.empty() || (rest[0] == '.' && allDigits(rest.substr(1)))) {
        return ClockKind::Seconds;
    }
    return ClockKind::None;
}

bool isClock(std::string_view s) {
    return clockKind(s) != ClockKind::None;
}

bool isYear(std::string_view s) {
    // Exactly four digits, then nothing or a local suffix such as "年"; "20031" is refused.
    return leadingDigits(s) == 4 && (s.size() == 4 || isLocalSuffix(s.substr(4)));
}

bool isDay(std::string_view s) {
    const std::size_t n = leadingDigits(s);
    if (n < 1 || n > 2) {
        return false;
    }
    const int day = twoDigitValue(s.substr(0, n));
    std::string_view suffix = s.substr(n);
    // "00" and "32" are refused, so a two-digit size or count rarely passes as a day.
    return day >= 1 && day <= 31 &&
           (suffix.empty() || suffix == "." || suffix == "," || suffix == ".," ||
            isLocalSuffix(suffix));
}

bool isMonthName(std::string_view s) {
    // Trailing dots and commas are stripped first, so "Jan.," is judged as "Jan".
    while (!s.empty() && (s.back() == '.' || s.back() == ',')) {
        s.remove_suffix(1);
    }
    // The length limits count bytes, so a multi-byte name such as "十月" is measured by its encoded
    // size.
    if (s.size() < 2 || s.size() > 12) {
        return false;
    }
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (isHighByte(s[pos])) {
            pos = skipLocalChar(s, pos);
        } else if (isAsciiLetter(s[pos])) {
            ++pos;
        } else {
            return false;
        }
    }
    return true;
}

bool isMonthNumber(std::string_view s) {
    const std::size_t n = leadingDigits(s);
    if (n < 1 || n > 2) {
        return false;
    }
    const int month = twoDigitValue(s.substr(0, n));
    // A bare "13" is refused, and so is "9x", because only a local suffix may follow the digits.
    return month >= 1 && month <= 12 && (s.size() == n || isLocalSuffix(s.substr(n)));
}

bool isLocalMonthNumber(std::string_view s) {
    // Keeps a plain number out of the year-first shape, where it could be a size.
    return isMonthNumber(s) && !allDigits(s);
}

bool isMonth(std::string_view s) {
    return isMonthName(s) || isMonthNumber(s);
}

bool isNumericDate(std::string_view s) {
    int groups = 0, digitGroups = 0, letterGroups = 0;
    std::size_t digits = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t start = pos;
        if (isDigit(s[pos])) {
            while (pos < s.size() && isDigit(s[pos])) {
                ++pos;
            }
            // Groups longer than four digits are refused, so a long size is never read as a date.
            if (pos - start > 4) {
                return false;
            }
            digits += pos - start;
            ++digitGroups;
        } else if (isAsciiLetter(s[pos])) {
            while (pos < s.size() && isAsciiLetter(s[pos])) {
                ++pos;
            }
            // A letter group must be a three- or four-letter month abbreviation such as "jun" or
            // "Sept".
            if (pos - start < 3 || pos - start > 4) {
                return false;
            }
            ++letterGroups;
        } else {
            return false;
        }
        ++groups;
        if (pos == s.size()) {
            break;
        }
        if (s[pos] == '-' || s[pos] == '/' || s[pos] == '.') {
            ++pos;
            // A separator may not end the token, so "2000-09-" is refused, but a local character
            // such as "日" may.
            if (pos == s.size()) {
                return false;
            }
        } else if (isHighByte(s[pos])) {
            pos = skipLocalChars(s, pos);  // "年", "月"; "日" may end the token
        } else {
            return false;
        }
    }
    // "01-jun-99" yields three groups, two of them digits and one of letters, with four digits in
    // all, so it is accepted.
    return groups == 3 && digitGroups >= 2 && letterGroups <= 1 && digits >= 4;
}

bool isMonthAndDay(std::string_view s) {
    const std::size_t month = leadingDigits(s);
    // Requiring more after the month keeps s[pos] in range and rejects a bare number.
    if (month < 1 || month > 2 || month == s.size()) {
        return false;
    }
    std::size_t pos = month;
    if (s[pos] == '-' || s[pos] == '/') {
        ++pos;
    } else if (isHighByte(s[pos])) {
        pos = skipLocalChars(s, pos);
    } else {
        return false;
    }
    std::string_view rest = s.substr(pos);
    const std::size_t day = leadingDigits(rest);
    // "09-26" passes with month 9 and day 26; "9月26日" passes because "日" is a local suffix.
    if (day < 1 || day > 2 || !(rest.size() == day || isLocalSuffix(rest.substr(day)))) {
        return false;
    }
    const int m = twoDigitValue(s.substr(0, month));
    const int d = twoDigitValue(rest.substr(0, day));
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool isZone(std::string_view s) {
    // Exactly a sign and four digits, such as "-0500".
    return s.size() == 5 && (s[0] == '+' || s[0] == '-') && allDigits(s.substr(1));
}

std::size_t matchDate(const LineTokens& tokens, std::size_t first) {
    const std::string_view a = tokens.text(first), b = tokens.text(first + 1),
                           c = tokens.text(first + 2), d = tokens.text(first + 3),
                           e = tokens.text(first + 4);
    // Computed once because it is shared by both three-token shapes further down.
    const bool yearOrClock3 = isYear(c) || isClock(c);
    // ctime: a weekday word, then a month, a day, a clock with seconds, and a year.
    if (isMonthName(a) && isMonth(b) && isDay(c) && clockKind(d) == ClockKind::Seconds &&
        isYear(e)) {
        return 5;
    }
    if (isMonthName(a) && isMonthName(b) && isDay(c) && (isYear(d) || isClock(d))) {
        return 4;
    }
    // Covers "Jan 5 12:00:00 2004", "Aug 18 2004 12:00:00", and "Oct 08, 2002 09:47". The comma on
    // the day is required before a clock without seconds.
    if (isMonth(a) && isDay(b)) {
        if ((clockKind(c) == ClockKind::Seconds && isYear(d)) ||
            (isYear(c) && clockKind(d) == ClockKind::Seconds) ||
            (b.back() == ',' && isYear(c) && isClock(d))) {
            return 4;
        }
    }
    if (isNumericDate(a) && isClock(b) && isZone(c)) {
        return 3;
    }
    // "26. Juli, 20:10" passes on the day-first side, because isMonthName strips the trailing
    // comma from "Juli,".
    if ((isMonth(a) && isDay(b) && yearOrClock3) || (isDay(a) && isMonth(b) && yearOrClock3)) {
        return 3;
    }
    // Year first ("2003 3月 20"). A plain four-digit "year" followed by "9月 26 12:00" is a
    // size before a month-first date, so a plain year needs something other than a year or
    // a time after the day.
    if (isYear(a) && isLocalMonthNumber(b) && isDay(c) &&
        (!allDigits(a) || !(isYear(d) || isClock(d)))) {
        return 3;
    }
    // These are two-token dates: a one-token date followed by a clock, or a month and day followed
    // by a year or a clock.
    if ((isNumericDate(a) && isClock(b)) || (isMonthAndDay(a) && (isYear(b) || isClock(b)))) {
        return 2;
    }
    // A lone one-token date such as "2000-09-26" is the shortest shape, tried last.
    return isNumericDate(a) ? 1 : 0;
}

}  // namespace lumaro::ftp_session::list_format
