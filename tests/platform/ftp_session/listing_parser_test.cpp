// Whole listings through ListingParser: entries split over two lines (VMS), older VMS
// versions, unreadable lines between good ones, and MLSD listings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ftp_session/list_parser.h"

namespace lumaro::ftp_session {
namespace {

struct Expected {
    std::string name;
    std::uint64_t size;
    bool isDirectory;
    bool operator==(const Expected&) const = default;
};

std::vector<Expected> parsed(std::string_view text, ListingFormat format = ListingFormat::List) {
    std::vector<Expected> out;
    for (const RemoteEntry& e : parseListing(text, format)) {
        out.push_back({e.name, e.size, e.isDirectory});
    }
    return out;
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.name << ", " << e.size << ", " << e.isDirectory << "}";
}

TEST(ListingParser, VmsListingWithNamesTooLongForTheirColumn) {
    // As an OpenVMS server sends it: a header, names too long for the column on a line of
    // their own (fields on the next line, indented or not, with tabs), older versions after
    // the newest, and a total.
    const char* listing =
        "\r\n"
        "Directory DISK$USER:[FTPUSER]\r\n"
        "\r\n"
        "A_VERY_LONG_FILE_NAME_THAT_DOES_NOT_FIT.TXT;1\r\n"
        "                     12/14     26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\r\n"
        "ARCHIVE.DIR;1        1/3       26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\r\n"
        "MULTILINE-FILE;1\r\n"
        "170774/170775     24-APR-2003 08:16:15  [FTP_CLIENT,SCOT]      (RWED,RWED,RE,)\r\n"
        "TABS-FILE;1\r\n"
        "10\t\t\t     2-JUL-2003 10:30:08.59  [FTP_CLIENT,SCOT]      (RWED,RWED,RE,)\r\n"
        "REPORT.TXT;3         2/4       26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\r\n"
        "REPORT.TXT;2         1/4       25-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\r\n"
        "REPORT.TXT;1         1/4       24-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\r\n"
        "\r\n"
        "Total of 6 files, 170800/170815 blocks.\r\n";
    const std::vector<Expected> expected = {
        {"A_VERY_LONG_FILE_NAME_THAT_DOES_NOT_FIT.TXT", 6144, false},
        {"ARCHIVE", 512, true},
        {"MULTILINE-FILE", 87436288ull, false},
        {"TABS-FILE", 5120, false},
        {"REPORT.TXT", 1024, false},
    };
    EXPECT_EQ(parsed(listing), expected);
}

TEST(ListingParser, AHeldVmsNameWithoutFieldsIsDropped) {
    // The held name meets a line that starts a new entry, or a line without fields, or
    // the end of the listing: it gives no entry and the next entry is read as usual.
    const char* listing =
        "LONELY-NAME.TXT;1\n"
        "NEXT.TXT;1           3/4       26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\n"
        "SECOND-LONELY.TXT;1\n"
        "%RMS-E-PRV, insufficient privilege or file protection violation\n"
        "THIRD.TXT;2          1/4       26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)\n"
        "LAST-LONELY.TXT;1\n";
    const std::vector<Expected> expected = {
        {"NEXT.TXT", 1536, false},
        {"THIRD.TXT", 512, false},
    };
    EXPECT_EQ(parsed(listing), expected);
}

TEST(ListingParser, UnreadableLinesAreSkippedAndTheRestStays) {
    const char* listing =
        "total 12\r\n"
        "drwxr-xr-x    2 0        0            4096 Mar 07 11:52 pub\r\n"
        "this line is no entry at all\r\n"
        "-rw-r--r--    1 0        0               5 Mar 07 11:52 ..\r\n"
        "-rw-r--r--    1 0        0               5 Mar 07 11:52 bad\x01name\r\n"
        "\r\n"
        "-rw-r--r--    1 0        0      5368709120 Jan 01  2024 big.iso\r\n"
        "-rw-r--r--    1 0        0               5 Jan 01  2024 no line end";
    const std::vector<Expected> expected = {
        {"pub", 4096, true},
        {"big.iso", 5368709120ull, false},
        {"no line end", 5, false},
    };
    EXPECT_EQ(parsed(listing), expected);
}

TEST(ListingParser, MlsdListing) {
    // pyftpdlib's MLSD output; the listed directory and its parent are no entries.
    const char* listing =
        "type=cdir;modify=20241211091500;perm=elcmp;unique=803g1; .\r\n"
        "type=pdir;modify=20241211091500;perm=elcmp;unique=803g0; ..\r\n"
        "type=dir;size=4096;modify=20241211091500;perm=elcmp;unique=803g3;  spaced dir \r\n"
        "type=file;size=12;modify=20241211091500;perm=awr;unique=803g2; a; b.txt\r\n";
    const std::vector<Expected> expected = {
        {" spaced dir ", 4096, true},
        {"a; b.txt", 12, false},
    };
    EXPECT_EQ(parsed(listing, ListingFormat::Mlsd), expected);
    // In an MLSD reply only facts lines are entries.
    EXPECT_TRUE(
        parsed("-rw-r--r-- 1 ftp ftp 3 Jan 1 2020 unix.txt\r\n", ListingFormat::Mlsd).empty());
}

TEST(ListingParser, SingleLinesGiveTheSameEntriesAsTheListing) {
    // parseListLine stays usable for lines that stand alone.
    const char* lines[] = {
        "drwxr-xr-x    2 0        0            4096 Mar 07 11:52 pub",
        "01-15-21  03:04PM       <DIR>          My Folder",
        "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF",
        "FILE.TXT;3          12/14     26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)",
    };
    for (const char* line : lines) {
        std::optional<RemoteEntry> single = parseListLine(line);
        std::vector<RemoteEntry> listing = parseListing(line);
        ASSERT_TRUE(single) << line;
        ASSERT_EQ(listing.size(), 1u) << line;
        EXPECT_EQ(listing[0].name, single->name);
        EXPECT_EQ(listing[0].size, single->size);
        EXPECT_EQ(listing[0].isDirectory, single->isDirectory);
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
