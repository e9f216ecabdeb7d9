// Unix "ls -l" lines in the shapes servers send them: localized and numeric dates, other
// date styles, sizes with units, missing or run-together columns, names that look like
// dates. Bytes beyond ASCII are written as escapes: the month may be UTF-8, GBK, Shift-JIS
// or EUC, and the name is in the server's encoding.

#include <gtest/gtest.h>

#include "platform/ftp_session/list_case.h"
#include "platform/ftp_session/list_parser.h"

namespace lumaro::ftp_session {
namespace {

// GNU ls with LANG set to the language, or servers of that country.
const ListCase kLocalizedDates[] = {
    // zh_CN.UTF-8: "9月" for the month
    {"-rw-r--r-- 1 root root      1234 9\xe6\x9c\x88  26 12:00 a.txt", "a.txt", 1234, false},
    {"drwxr-xr-x 2 root root      4096 12\xe6\x9c\x88  3  2019 old", "old", 4096, true},
    // zh_CN.GBK: the month in GBK bytes, the name in GBK too ("中文")
    {"-rw-r--r-- 1 root root      1234 9\xd4\xc2 26 12:00 \xd6\xd0\xce\xc4.txt",
     "\xd6\xd0\xce\xc4.txt", 1234, false},
    // numeric owner and group, and a size that could pass for a year before "9月"
    {"-rw-r--r-- 1 0 0      1234 9\xe6\x9c\x88  26 12:00 numeric ids", "numeric ids", 1234,
     false},
    {"-rw-r--r-- 1 0 0      2024 4\x8c\x8e 18\x93\xfa 2003\x94\x4e sjis ids", "sjis ids", 2024,
     false},
    // months as Chinese numerals, UTF-8 "十月" and GBK "十一月"
    {"-rw-r--r--   1 ftp      ftp          512 \xe5\x8d\x81\xe6\x9c\x88 14 13:44 ten.txt",
     "ten.txt", 512, false},
    {"-rw-r--r--   1 ftp      ftp          512 \xca\xae\xd2\xbb\xd4\xc2 14  2015 eleven.txt",
     "eleven.txt", 512, false},
    // ja_JP.UTF-8 pads one-digit months: " 9月"
    {"-rw-r--r-- 1 user group 8473  9\xe6\x9c\x88 26 12:00 ja.txt", "ja.txt", 8473, false},
    // Shift-JIS month, day and year suffixes (the year's trail byte is ASCII "N")
    {"-rw-r--r--   1 root       sys           8473  4\x8c\x8e 18\x93\xfa 2003\x94\x4e sjis file",
     "sjis file", 8473, false},
    // EUC-JP "9月"
    {"-rw-r--r-- 1 user group 100  9\xb7\xee 26 12:00 euc.txt", "euc.txt", 100, false},
    // ko_KR: UTF-8 "9월" and EUC-KR "9월"; the year first with "년 월 일"
    {"-rw-r--r-- 1 user group 926  9\xec\x9b\x94 26 12:00 ko.txt", "ko.txt", 926, false},
    {"-rw-r--r-- 1 user group 926  9\xbf\xf9 26 12:00 euc-kr.txt", "euc-kr.txt", 926, false},
    {"drwxr-xr-x   5 root     sys          512 2005\xeb\x85\x84  1\xec\x9b\x94  6\xec\x9d\xbc "
     "year first",
     "year first", 512, true},
    {"-rwxrwxrwx   1 root     staff          0 2003   3\xed\xef 20 asian date", "asian date", 0,
     false},
    // de_DE: "26. Sep", "Mär" in UTF-8 and Latin-1, and the comma forms
    {"-rw-r--r-- 1 user group 1234 26. Sep 12:00 de.txt", "de.txt", 1234, false},
    {"-rw-r--r-- 1 user group 1234  3. M\xc3\xa4r  2021 maerz.txt", "maerz.txt", 1234, false},
    {"-rw-r--r-- 1 user group 1234 M\xe4r  3  2021 latin1.txt", "latin1.txt", 1234, false},
    {"dr-xr-xr-x   2 root     other      2235 26. Juli, 20:10 juli dir", "juli dir", 2235, true},
    {"-r-xr-xr-x   2 root     other      2235 2.   Okt.  2003 okt file", "okt file", 2235, false},
    {"drwxr-xr-x 6 user sys 1024 30. Jan., 12:40 jan-dir", "jan-dir", 1024, true},
    // fr_FR: "26 sept.", "févr."
    {"-rw-r--r-- 1 user group 1234 26 sept. 12:00 fr.txt", "fr.txt", 1234, false},
    {"-rw-r--r-- 1 user group 1234  3 f\xc3\xa9vr.  2023 fevrier.txt", "fevrier.txt", 1234, false},
    // hu_HU and day-before-month with a plain month
    {"dr-xr-xr-x   2 root     other      2235 szept 26 20:10 hu dir", "hu dir", 2235, true},
    {"drwxr-xr-x 3 user group 512 01 oct 2004 swapped", "swapped", 512, true},
};

const ListCase kOtherDateStyles[] = {
    // numeric month
    {"-rw-r--r--   1 root     other        531 3 29 03:26 numeric month", "numeric month", 531,
     false},
    // ls --time-style=iso: recent "09-26 13:45", old "2000-09-26" then padding
    {"-rw-r--r--   1 root     other        531 09-26 13:45 iso recent", "iso recent", 531, false},
    {"-rw-r--r--   1 root     other        531 09-26 2000 iso md year", "iso md year", 531, false},
    {"-rw-r--r-- 1 user group 531 2000-09-26  iso old", "iso old", 531, false},
    // long-iso and full-iso
    {"-rw-r--r--   1 root     other        531 2005-06-07 21:22 long iso", "long iso", 531, false},
    {"-rw-r--r-- 1 user group 531 2000-09-26 12:00:00.000000000 +0200 full iso", "full iso", 531,
     false},
    // other orders and separators
    {"-r-xr-xr-x   2 root     other      2235 1999/10/12 17:12 slashes", "slashes", 2235, false},
    {"-r-xr-xr-x   2 root     other      2235 24-04-2003 17:12 day first", "day first", 2235,
     false},
    {"-rw-r--r-- 1 user group 2235 26.09.2000 12:00 dots", "dots", 2235, false},
    {"-r-xr-xr-x   2 root  root  96 2004.07.15   dotted", "dotted", 96, false},
    {"-r-xr-xr-x 2 owner group 4512 01-jun-99 short month", "short month", 4512, false},
    // BSD "ls -lT", VShell with a weekday or the whole date, and with year and time
    {"-rw-r--r--  1 user  staff  1234 Jan  5 12:00:00 2004 bsd", "bsd", 1234, false},
    {"-rwxr-xr-x  1 user group 1234 Mon Jan 05 12:00:00 2004 vshell full", "vshell full", 1234,
     false},
    {"-rwxr-xr-x  1 user group 1234 Mon Jan  5  2004 vshell weekday", "vshell weekday", 1234,
     false},
    {"-rwxr-xr-x    1 user group        9 Oct 08, 2002 09:47 vshell new", "vshell new", 9, false},
    // hour 24 for midnight
    {"-rw-------      1  99999999 0              3 Apr   4 24:00 midnight", "midnight", 3, false},
    // no date at all
    {"drwxr-xr-x 3 slopri devlab 512 dateless", "dateless", 512, true},
    {"-rw-r--r-- 1 owner 77 dateless no group", "dateless no group", 77, false},
};

const ListCase kColumnsAndSizes[] = {
    // sizes with a unit ("ls -lh")
    {"-rw-r--r--   1 root     other  33.5k Oct 5 21:22 kilo", "kilo", 34304, false},
    {"-rw-r--r--   1 root     other     2M Oct 5 21:22 mega", "mega", 2097152, false},
    {"-rw-r--r--   1 root     other   1.5G Oct 5 21:22 giga", "giga", 1610612736ull, false},
    // owner and group missing, or an extra domain column
    {"-r--r--r-- 0125039 12 Nov 11 2005 no owner", "no owner", 12, false},
    {"-rw-r--r--   1 group domain user 531 Jan 29 03:26 domain", "domain", 531, false},
    // NetPresenz for the Mac
    {"-------r--         326  1391972  1392298 Nov 22  1995 netpresenz", "netpresenz", 1392298,
     false},
    {"drwxrwxr-x               folder        2 May 10  1996 netpresenz dir", "netpresenz dir", 2,
     true},
    // owner and group run into the size when the column overflows
    {"-r-xr-xr-x longowner longgroup123456 Feb 12 17:20 concat", "concat", 123456, false},
    {"-rw-r--r--   1 administrators5368709120 Jan  1  2024 big.iso", "big.iso", 5368709120ull,
     false},
    // numeric owner and group with a size that looks like a year
    {"drwxr-xr-x    2 0        0            2004 Mar 07 11:52 pub", "pub", 2004, true},
    {"-rw-r--r--    1 500      0            1999 Mar 07  2003 y2k", "y2k", 1999, false},
    // devices and links
    {"crw-rw-rw-    1 0        0          1,   3 Jan 01  2024 null", "null", 0, false},
    {"brw-rw----    1 root     disk       8,0 Jan 01  2024 sda", "sda", 0, false},
    {"lrwxrwxrwx    1 0        0              11 Jan 01 12:00 two words -> target dir", "two words",
     11, false},
    {"prw-r--r--    1 0        0               0 Jan 01 12:00 fifo", "fifo", 0, false},
    {"srwxrwxrwx    1 0        0               0 Jan 01 12:00 socket", "socket", 0, false},
    {"-rw-r--r--.   1 ftp      ftp            10 Apr 10 10:10 selinux", "selinux", 10, false},
};

// Names that begin like a year, a time or a date stay whole.
const ListCase kNamesLikeDates[] = {
    {"-rw-r--r--   1 ftp      ftp          100 Jan  1  2024 2000 report.txt", "2000 report.txt",
     100, false},
    {"-rw-r--r--   1 ftp      ftp          100 Jan  1 12:00 12:00 notes", "12:00 notes", 100,
     false},
    {"drwxrwxrwx   1 0        0               0 29 Jul 02:27 2014 Invoices", "2014 Invoices", 0,
     true},
    {"-rw-r--r--   1 ftp      ftp          100 Jan  1 12:00 2024-01-01 12:00 log.txt",
     "2024-01-01 12:00 log.txt", 100, false},
    {"-rw-r--r--   1 ftp      ftp          100 2024-01-31 12:00 Jan 1 2020", "Jan 1 2020", 100,
     false},
    {"-rw-r--r--   1 ftp      ftp          100 Jan  1 12:00 1234", "1234", 100, false},
};

// NetWare: "d" or "-", the rights in brackets, owner, size, date, padding, name.
const ListCase kNetWare[] = {
    {"d [RWCEAFMS] supervisor            512       Jan 16 18:53    login", "login", 512, true},
    {"- [R----F--] rhesus             214059       Oct 20 15:27    netware file", "netware file",
     214059, false},
    {"d [RWCEAFMS] admin 512 Jan 01 12:00 public", "public", 512, true},
};

TEST(ListParserUnix, LocalizedDates) {
    expectParsed(kLocalizedDates, parseListLine);
}

TEST(ListParserUnix, OtherDateStyles) {
    expectParsed(kOtherDateStyles, parseListLine);
}

TEST(ListParserUnix, ColumnsAndSizes) {
    expectParsed(kColumnsAndSizes, parseListLine);
}

TEST(ListParserUnix, NamesThatLookLikeDates) {
    expectParsed(kNamesLikeDates, parseListLine);
}

TEST(ListParserNetWare, Lines) {
    expectParsed(kNetWare, parseListLine);
}

}  // namespace
}  // namespace lumaro::ftp_session
