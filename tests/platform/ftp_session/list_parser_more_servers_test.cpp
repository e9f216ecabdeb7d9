// More real listing lines: MLSD names that begin or end with blanks, MLSD-like lines whose
// facts end in a tab, and OpenVMS listings (MultiNet, TCPware, UCX) with names and details on
// two lines, sizes as used/allocated blocks, and their fields in other orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_case.h"
#include "platform/ftp_session/list_parser.h"

namespace lumaro::ftp_session {
namespace {

// The name is everything after the first blank that follows the facts, blanks kept.
const ListCase kMlsdBlanks[] = {
    {"type=file;size=12;modify=20231001120000;  leading.txt", " leading.txt", 12, false},
    {"type=file;size=12;modify=20231001120000;   two leading.txt", "  two leading.txt", 12, false},
    {"type=file;size=12;modify=20231001120000; trailing.txt ", "trailing.txt ", 12, false},
    {"type=dir;modify=20231001120000;perm=flcdmpe;  both  ", " both  ", 0, true},
    {"type=file;size=3;modify=20231001120000; a; b.txt", "a; b.txt", 3, false},
};

// Facts followed by a tab instead of a blank (some Windows servers, in MLSD and in LIST).
const ListCase kFactsAndTab[] = {
    {"type=file;size=1024;modify=20230915083000;\treport.pdf", "report.pdf", 1024, false},
    {"type=dir;modify=20230915083000;\tarchive", "archive", 0, true},
    {"modify=20230915083000;perm=adfrw;size=77;type=file;UNIX.mode=0644;\tnotes .txt", "notes .txt",
     77, false},
    {"type=file;size=5;modify=20230915083000;\t tab then blank", " tab then blank", 5, false},
};

TEST(ListParserMoreServers, MlsdNamesKeepTheirBlanks) {
    expectParsed(kMlsdBlanks, parseMlsdLine);
    // The same lines in a whole MLSD listing, where line ends are taken off first.
    for (const ListCase& c : kMlsdBlanks) {
        const auto entries = parseListing(std::string(c.line) + "\r\n", ListingFormat::Mlsd);
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].name, c.name) << c.line;
    }
}

TEST(ListParserMoreServers, FactsFollowedByATab) {
    expectParsed(kFactsAndTab, parseMlsdLine);
    expectParsed(kFactsAndTab, parseListLine);
}

// Single VMS lines in other layouts and field orders.
const ListCase kVmsMore[] = {
    // MultiNet
    {"CII-MANUAL.TEX;1  213/216  29-JAN-1996 03:33:12  [ANONYMOU,ANONYMOUS]   (RWED,RWED,,)",
     "CII-MANUAL.TEX", 109056, false},
    {"00README.TXT;1      2 30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", "00README.TXT", 1024,
     false},
    // TCPware: owner first, then size and date
    {"LOGIN.COM;7  [USER,JONES]  5/6  12-MAR-2001 09:15:42.18  (RWED,RWED,RE,)", "LOGIN.COM", 2560,
     false},
    // date and time first, size last
    {"BACKUP.SAV;1  4-FEB-2005 08:00:00.00  [USER]  (RWED,RWED,RE,)  18/20", "BACKUP.SAV", 9216,
     false},
    // protection before the date
    {"DATA.DIR;1  1/3  (RWE,RWE,RE,RE)  2-APR-2004 11:22", "DATA", 512, true},
    // used and allocated written apart
    {"SPLIT.TXT;1   18/  20   4-FEB-2005 08:00  [USER]  (RWED,RWED,RE,)", "SPLIT.TXT", 9216, false},
};

TEST(ListParserMoreServers, VmsLinesInOtherOrders) {
    expectParsed(kVmsMore, parseListLine);
}

struct Expected {
    std::string name;
    std::uint64_t size;
    bool isDirectory;
    bool operator==(const Expected&) const = default;
};

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.name << ", " << e.size << ", " << e.isDirectory << "}";
}

TEST(ListParserMoreServers, VmsNamesAndDetailsOnTwoLines) {
    const char* listing =
        "Directory USERS:[ANONYMOUS]\r\n"
        "\r\n"
        "A_VERY_LONG_FILE_NAME_THAT_DOES_NOT_FIT.TXT;12\r\n"
        "                     12/15      3-MAR-2004 09:01:02.33  [SYSTEM]  (RWED,RWED,RE,)\r\n"
        "ANOTHER_RATHER_LONG_DIRECTORY_NAME.DIR;1\r\n"
        "\t1/3\t3-MAR-2004 09:01\t[SYSTEM]\t(RWE,RWE,RE,RE)\r\n"
        "SHORT.TXT;1          2/3       3-MAR-2004 09:01:02.33  [SYSTEM]  (RWED,RWED,RE,)\r\n"
        "ORDERED_DIFFERENTLY_AND_LONG.LIS;3\r\n"
        "  [SYSTEM]  3-MAR-2004 09:01:02.33  7/9  (RWED,RWED,RE,)\r\n"
        "\r\n"
        "Total of 4 files, 22/30 blocks.\r\n";
    std::vector<Expected> got;
    for (const RemoteEntry& e : parseListing(listing)) {
        got.push_back({e.name, e.size, e.isDirectory});
    }
    EXPECT_EQ(got, (std::vector<Expected>{
                       {"A_VERY_LONG_FILE_NAME_THAT_DOES_NOT_FIT.TXT", 6144, false},
                       {"ANOTHER_RATHER_LONG_DIRECTORY_NAME", 512, true},
                       {"SHORT.TXT", 1024, false},
                       {"ORDERED_DIFFERENTLY_AND_LONG.LIS", 3584, false},
                   }));
}

}  // namespace
}  // namespace lumaro::ftp_session
