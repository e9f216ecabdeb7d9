#pragma once
// The shapes of dates and times in listings. A parser only needs to know where a date starts
// and where it ends: the size stands just before it and the name just after it. So these
// functions ask leniently "could this be a day, a month, ..." and never compute a date.
// Localized parts may carry suffixes in any multi-byte encoding ("9月", "18日", "2003年"
// as UTF-8, GBK, Shift-JIS or EUC bytes), which are accepted by shape, not by spelling.

#include <cstddef>
#include <string_view>

#include "platform/ftp_session/list_tokens.h"

namespace lumaro::ftp_session::list_format {

enum class ClockKind { None, Minutes, Seconds };
// "9:05", "12:00" → Minutes; "12:00:00", "10:30:13.64" → Seconds.
ClockKind clockKind(std::string_view s);
bool isClock(std::string_view s);

// "2003", "2003年"
bool isYear(std::string_view s);
// "5", "26.", "08,", "18日"
bool isDay(std::string_view s);
// A month or weekday written as a word in any language: "Jan", "Mär", "sept.", "Jan.,",
// "szept", "十月". Owner names have the same shape, which is why a date is only looked for
// right after a size.
bool isMonthName(std::string_view s);
// "9", "09", "9月", "10월"
bool isMonthNumber(std::string_view s);
// A month number with a local suffix: "9月", "10월"; never a bare number.
bool isLocalMonthNumber(std::string_view s);
bool isMonth(std::string_view s);
// Day, month and year in one token: "2000-09-26", "2000/09/26", "26.09.2000", "2004.07.15",
// "01-jun-99", "Feb-28-1998", "2000年9月26日".
bool isNumericDate(std::string_view s);
// Month and day in one token: "09-26", "9月26日".
bool isMonthAndDay(std::string_view s);
// "+0200"
bool isZone(std::string_view s);

// The number of tokens of the date that starts at token `first`; 0 when none starts there.
// Shapes, longest first so that a date is never cut short:
//   Tue Jan  5 12:00:00 2004    (ctime, VShell)       Tue Jan  5  2004     (weekday)
//   Jan  5 12:00:00 2004        (BSD ls -lT)          Aug 18 2004 12:00:00 (VxWorks)
//   Oct 08, 2002 09:47          (VShell)              2000-09-26 12:00:00.0 +0200 (full-iso)
//   Jan  5  2004 | 5 Jan 12:00 | 26. Juli, 20:10 | 4月 18日 2003年 | 2005년 1월 6일
//   2005-06-07 21:22 | 09-26 2000 | 09-26 13:45       2000-09-26 (alone)
std::size_t matchDate(const LineTokens& tokens, std::size_t first);

}  // namespace lumaro::ftp_session::list_format
