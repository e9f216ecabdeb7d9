#include "platform/ftp_session/list_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/ftp_session/list_case.h"

namespace lumaro::ftp_session {
namespace {

// Directories keep the size the server gives. Lines as real servers send them: vsftpd, pyftpdlib,
// proftpd, pure-ftpd, busybox, IIS in both date styles, and lines that must be skipped.
const ListCase kListCases[] = {
    // vsftpd
    {"drwxr-xr-x    2 0        0            4096 Mar 07 11:52 pub", "pub", 4096, true},
    {"-rw-r--r--    1 1000     1000     5368709120 Jan 01  2024 big.iso", "big.iso", 5368709120ull,
     false},
    // pyftpdlib
    {"-rw-r--r--   1 root     root            0 Dec 11 09:15 empty.bin", "empty.bin", 0, false},
    {"drwxr-xr-x   3 root     root         4096 Dec 11 09:15 \xe4\xb8\xad\xe6\x96\x87",
     "\xe4\xb8\xad\xe6\x96\x87", 4096, true},
    // proftpd, time with one-digit hour, and names with spaces (leading, inner, trailing)
    {"-rw-r--r--   1 ftp      ftp          1234 Feb  3  9:05 read me.txt", "read me.txt", 1234,
     false},
    {"-rw-r--r--   1 ftp      ftp            12 Feb  3  2023  two spaces", " two spaces", 12,
     false},
    {"-rw-r--r--   1 ftp      ftp            12 Feb  3  2023 trailing ", "trailing ", 12, false},
    // no group column (busybox, some NAS)
    {"-rw-r--r--    1 owner        42 Jun 30 23:59 nogroup.txt", "nogroup.txt", 42, false},
    {"drwx------ 2 u 4096 Jan 1 2020 d", "d", 4096, true},
    // symbolic link: the name before the arrow
    {"lrwxrwxrwx    1 0        0               7 Jan 01 12:00 bin -> usr/bin", "bin", 7, false},
    // device files carry "major, minor" in place of the size
    {"crw-rw-rw-    1 0        0          1,   3 Jan 01  2024 null", "null", 0, false},
    {"brw-rw----    1 0        6          8,   0 Jan 01  2024 sda", "sda", 0, false},
    // ACL and extended-attribute markers after the mode
    {"-rw-r--r--+   1 ftp      ftp            10 Apr 10 10:10 acl.txt", "acl.txt", 10, false},
    {"drwxr-xr-x@   5 ftp      ftp           160 Apr 10 10:10 mac", "mac", 160, true},
    // ls --time-style=long-iso
    {"-rw-r--r-- 1 ftp ftp 77 2024-01-31 12:00 iso.txt", "iso.txt", 77, false},
    // a name that looks like a date
    {"-rw-r--r-- 1 ftp ftp 5 Jan  1  2024 Jan 2 2020", "Jan 2 2020", 5, false},
    // IIS / DOS style
    {"01-15-21  03:04PM       <DIR>          My Folder", "My Folder", 0, true},
    {"01-15-21  03:04PM                 1234 report.txt", "report.txt", 1234, false},
    {"01-15-2021  11:59AM           4294967296 four gig.bin", "four gig.bin", 4294967296ull, false},
    {"2021-01-15  15:04       <DIR>          data", "data", 0, true},
    // skipped
    {"total 12", nullptr, 0, false},
    {"", nullptr, 0, false},
    {"garbage line without any shape", nullptr, 0, false},
    {"-rw-r--r-- 1 ftp ftp x12 Jan 1 2020 badsize", nullptr, 0, false},
    {"-rw-r--r-- 1 ftp ftp 12 Jan 1 2020 bad\x01name", nullptr, 0, false},
    {"-rw-r--r-- 1 ftp ftp 12 Jan 1 2020 esc\x1b[31mred", nullptr, 0, false},
    {"01-15-21  03:04PM                 12 tab\tname", nullptr, 0, false},
    {"-rw-r--r-- 1 ftp ftp 12 Jan 1 2020", nullptr, 0, false},
};

TEST(ListParser, RealWorldLines) {
    expectParsed(kListCases, parseListLine);
}

TEST(ListParser, LineEndsAreStripped) {
    std::optional<RemoteEntry> entry =
        parseListLine("-rw-r--r-- 1 ftp ftp 3 Jan 1 2020 crlf.txt\r\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "crlf.txt");
}

TEST(MlsdParser, RealWorldLines) {
    const ListCase cases[] = {
        // pyftpdlib
        {"type=file;size=5368709120;modify=20241211091500;perm=awr;unique=803g2; big.iso",
         "big.iso", 5368709120ull, false},
        {"type=dir;size=4096;modify=20241211091500;perm=elcmp;unique=803g3; sub dir", "sub dir",
         4096, true},
        {"Type=File;Size=12;Modify=20200101000000; Upper.TXT", "Upper.TXT", 12, false},
        {"type=OS.unix=slink:/target;size=7; link", "link", 7, false},
        {"type=file;size=0; ; leading semicolon", "; leading semicolon", 0, false},
        {"type=cdir;modify=20241211091500; .", nullptr, 0, false},
        {"type=pdir;modify=20241211091500; ..", nullptr, 0, false},
        {"size=12; nofacttype", nullptr, 0, false},
        {"type=file;size=1;", nullptr, 0, false},
        {"type=file;size=1; bad\x7fname", nullptr, 0, false},
    };
    expectParsed(cases, parseMlsdLine);
}

// Names a hostile or broken server may list. ".", ".." and names holding "/" would reach
// outside the folder they are joined onto, so they are dropped in every format; "\" is an
// ordinary character of a Unix name and is kept.
TEST(ListParser, NamesUnsafeAsAPathPartAreDropped) {
    const ListCase listLines[] = {
        {"drwxr-xr-x    2 0        0            4096 Mar 07 11:52 .", nullptr, 0, false},
        {"drwxr-xr-x    2 0        0            4096 Mar 07 11:52 ..", nullptr, 0, false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 ../../.bashrc", nullptr, 0,
         false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 /etc/passwd", nullptr, 0, false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 sub/file", nullptr, 0, false},
        {"lrwxrwxrwx    1 0        0               5 Mar 07 11:52 .. -> /", nullptr, 0, false},
        {"01-15-21  03:04PM       <DIR>          ..", nullptr, 0, false},
        {"01-15-21  03:04PM                   12 a/b", nullptr, 0, false},
        {"+i1.2,m824255902,/,\t..", nullptr, 0, false},
        {"+i1.2,m824255902,r,s1,\tx/y", nullptr, 0, false},
        {"type=dir;modify=20241211091500; ..", nullptr, 0, false},
        {"QSYS  77824 02/23/00 15:09:55 *STMF  QCLSRC.FILE/..", nullptr, 0, false},
        {"..;1          12/14     26-SEP-2000 12:00:00", nullptr, 0, false},
        // kept: backslashes, dots inside names, names that only start with dots
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 back\\slash", "back\\slash", 5,
         false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 ..\\..\\win.ini",
         "..\\..\\win.ini", 5, false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 ...", "...", 5, false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 .hidden", ".hidden", 5, false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 a..b", "a..b", 5, false},
    };
    expectParsed(listLines, parseListLine);

    const ListCase mlsdLines[] = {
        {"type=dir;modify=20241211091500; ..", nullptr, 0, false},
        {"type=dir;modify=20241211091500; .", nullptr, 0, false},
        {"type=file;size=5; ../escape", nullptr, 0, false},
        {"type=file;size=5; a/b", nullptr, 0, false},
        {"type=file;size=5; back\\slash", "back\\slash", 5, false},
        {"type=file;size=5; .. ", ".. ", 5, false},
    };
    expectParsed(mlsdLines, parseMlsdLine);
}

// Symbolic links are told apart where the listing says so, so a recursive delete can remove
// the link itself instead of walking into what it points at.
TEST(ListParser, LinksAreMarked) {
    struct LinkCase {
        const char* line;
        bool mlsd;
        bool isLink;
    };
    const LinkCase cases[] = {
        {"lrwxrwxrwx    1 0        0               7 Jan 01 12:00 bin -> usr/bin", false, true},
        {"lrwxrwxrwx 1 ftp ftp 11 Jan 01 12:00 two words -> target dir", false, true},
        {"drwxr-xr-x    2 0        0            4096 Mar 07 11:52 pub", false, false},
        {"-rw-r--r--    1 0        0               5 Mar 07 11:52 a -> b", false, false},
        {"type=OS.unix=slink:/target;size=7; link", true, true},
        {"type=OS.unix=symlink;size=7; link", true, true},
        {"Type=os.UNIX=SLINK; link", true, true},
        {"type=OS.unix=chr-13/29; device", true, false},
        {"type=dir;size=0; followed", true, false},
        {"type=file;size=0; plain", true, false},
    };
    for (const LinkCase& c : cases) {
        std::optional<RemoteEntry> entry = c.mlsd ? parseMlsdLine(c.line) : parseListLine(c.line);
        ASSERT_TRUE(entry.has_value()) << c.line;
        EXPECT_EQ(entry->isLink, c.isLink) << c.line;
    }
}

// Whole listings in forms real servers send that are easy to misread: VMS sizes in blocks of
// 512 bytes (used/allocated), VMS names alone on a line (indented, or with a blank line
// before their fields), the owner before the size, fields wrapped onto a third line, and MLSD
// names that begin or end with blanks. A line of VMS fields whose name is lost never becomes
// an entry named after its owner.
TEST(ListingParser, ReadsWrappedAndReorderedVmsAndBlankMlsdNames) {
    struct Case {
        const char* listing;
        ListingFormat format;
        std::vector<std::tuple<std::string, std::uint64_t, bool>> entries;
    };
    const Case cases[] = {
        {"FILE.TXT;1   4/8   1-JAN-2020 12:00:00  [GROUP,OWNER]  (RWED,RWED,,)\r\n"
         "BIG.DAT;2    170774/170775  24-APR-2003 08:16:15  [FTP,SCOT]  (RWED,RWED,RE,)\r\n",
         ListingFormat::List,
         {{"FILE.TXT", 2048, false}, {"BIG.DAT", 87436288ull, false}}},
        {"FILE.TXT;1  [GROUP,OWNER]  12  1-JAN-2020 12:00 (RWED,RWED,,)\r\n"
         "SUB.DIR;1  [GROUP,OWNER]  1/3  1-JAN-2020 12:00 (RWE,RWE,,)\r\n",
         ListingFormat::List,
         {{"FILE.TXT", 6144, false}, {"SUB", 512, true}}},
        {"Directory DISK$USER:[FTPUSER]\r\n"
         "\r\n"
         "  AN_INDENTED_NAME_TOO_LONG_FOR_ITS_COLUMN.TXT;1\r\n"
         "        4/8  1-JAN-2020 12:00:00  [GROUP,OWNER]  (RWED,RWED,,)\r\n"
         "A_NAME_WITH_A_BLANK_LINE_BEFORE_ITS_FIELDS.TXT;1\r\n"
         "\r\n"
         "        12  1-JAN-2020 12:00  [G,O]  (RWED,RWED,,)\r\n"
         "OWNER_FIRST_AND_TOO_LONG_FOR_ITS_COLUMN.LIS;3\r\n"
         "  [GROUP,OWNER]  7/9  1-JAN-2020 12:00  (RWED,RWED,,)\r\n"
         "WRAPPED_TWICE_BECAUSE_IT_IS_EVEN_LONGER.TXT;1\r\n"
         "        2/4  1-JAN-2020 12:00  [GROUP,OWNER]\r\n"
         "        (RWED,RWED,,)\r\n"
         "\r\n"
         "Total of 4 files, 25/30 blocks.\r\n",
         ListingFormat::List,
         {{"AN_INDENTED_NAME_TOO_LONG_FOR_ITS_COLUMN.TXT", 2048, false},
          {"A_NAME_WITH_A_BLANK_LINE_BEFORE_ITS_FIELDS.TXT", 6144, false},
          {"OWNER_FIRST_AND_TOO_LONG_FOR_ITS_COLUMN.LIS", 3584, false},
          {"WRAPPED_TWICE_BECAUSE_IT_IS_EVEN_LONGER.TXT", 1024, false}}},
        // fields whose name line was lost: no entry named "[G,O] (RWED,RWED,,)"
        {"        12  1-JAN-2020 12:00  [G,O]  (RWED,RWED,,)\r\n"
         "NEXT.TXT;1   1/4  1-JAN-2020 12:00  [G,O]  (RWED,RWED,,)\r\n",
         ListingFormat::List,
         {{"NEXT.TXT", 512, false}}},
        {"type=file;size=12;modify=20231001120000;  leading.txt\r\n"
         "type=file;size=13;modify=20231001120000; trailing.txt  \r\n"
         "type=dir;modify=20231001120000;   \r\n",
         ListingFormat::Mlsd,
         {{" leading.txt", 12, false}, {"trailing.txt  ", 13, false}, {"  ", 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        std::vector<std::tuple<std::string, std::uint64_t, bool>> got;
        for (const RemoteEntry& e : parseListing(c.listing, c.format)) {
            got.emplace_back(e.name, e.size, e.isDirectory);
        }
        EXPECT_EQ(got, c.entries);
    }
}

// The first line of a listing that no format reads is kept for the log; lines that are no
// entry by nature and entries whose names are refused are not.
TEST(ListingParser, KeepsTheFirstLineItCouldNotRead) {
    struct Case {
        std::vector<const char*> lines;
        ListingFormat format;
        const char* unreadable;  // nullptr: every line was read
    };
    const Case cases[] = {
        {{"total 12", "合计 8", "drwxr-xr-x 2 0 0 4096 Mar 07 11:52 .",
          "drwxr-xr-x 2 0 0 4096 Mar 07 11:52 ..", "-rw-r--r-- 1 0 0 5 Mar 07 11:52 bad\x01name",
          "", "-rw-r--r-- 1 0 0 5 Mar 07 11:52 ok.txt"},
         ListingFormat::List,
         nullptr},
        {{"-rw-r--r-- 1 0 0 5 Mar 07 11:52 a.txt", "this line is no entry at all",
          "-rw-r--r-- 1 0 0 x5 Mar 07 11:52 b.txt"},
         ListingFormat::List,
         "this line is no entry at all"},
        {{"Directory DISK$USER:[FTPUSER]", "", "FILE.TXT;2  4/8  1-JAN-2020 12:00  [G,O]",
          "FILE.TXT;1  4/8  1-JAN-2020 12:00  [G,O]", "", "Total of 2 files, 8/16 blocks.",
          "Grand total of 1 directory, 2 files, 8/16 blocks."},
         ListingFormat::List,
         nullptr},
        {{"BIG.ISO;1  ******  6-MAY-2008 09:29  [G,O]  (RWED,RWED,,)",
          "SECRET.TXT;1  %RMS-E-PRV, insufficient privilege or file protection violation"},
         ListingFormat::List,
         "BIG.ISO;1  ******  6-MAY-2008 09:29  [G,O]  (RWED,RWED,,)"},
        {{"OK.TXT;1  1  1-JAN-2020 12:00", "LONELY-NAME-AT-THE-END.TXT;1"},
         ListingFormat::List,
         "LONELY-NAME-AT-THE-END.TXT;1"},
        {{"type=cdir;modify=20241211091500; .", "type=pdir;modify=20241211091500; ..",
          "type=file;size=1; a"},
         ListingFormat::Mlsd,
         nullptr},
        {{"type=file;size=1; a", "-rw-r--r-- 1 0 0 3 Jan 1 2020 unix.txt", "size=1; no type"},
         ListingFormat::Mlsd,
         "-rw-r--r-- 1 0 0 3 Jan 1 2020 unix.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        ListingParser parser(c.format);
        for (const char* line : c.lines) {
            parser.addLine(std::string(line) + "\r\n");
        }
        parser.finish();
        if (c.unreadable == nullptr) {
            EXPECT_EQ(parser.firstUnreadableLine(), std::nullopt);
        } else {
            EXPECT_EQ(parser.firstUnreadableLine(), std::optional<std::string>(c.unreadable));
        }
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
