// Lines of servers that do not speak Unix "ls -l": Windows (IIS and others), NetWare's
// neighbours, EPLF, OS/2, VMS, AS/400, VxWorks, old VShell, and MLSD facts sent in reply
// to LIST. Each row is a line as such a server sends it.

#include <gtest/gtest.h>

#include "platform/ftp_session/list_case.h"
#include "platform/ftp_session/list_parser.h"

namespace lumaro::ftp_session {
namespace {

const ListCase kWindows[] = {
    // IIS in MS-DOS style: 2-digit years and AM/PM, or 4-digit years and 24 hours
    {"04-27-00  12:09PM       <DIR>          dos dir", "dos dir", 0, true},
    {"04-14-00  03:47PM                  589 dos file", "dos file", 589, false},
    {"2002-09-02  18:48       <DIR>          longyear dir", "longyear dir", 0, true},
    {"2002-09-02  19:06                9,730 longyear file", "longyear file", 9730, false},
    {"01-15-2021  11:59AM           4294967296 four gig.bin", "four gig.bin", 4294967296ull, false},
    // thousands separators of both kinds
    {"01-15-21  03:04PM            1,234,567 comma.bin", "comma.bin", 1234567, false},
    {"15.01.2021  15:04            1.234.567 dot.bin", "dot.bin", 1234567, false},
    {"01-15-21  03:04PM    5,368,709,120 five gig.iso", "five gig.iso", 5368709120ull, false},
    // Windows "dir" style with a separate AM/PM and slashes
    {"01/15/2021  03:04 PM    <DIR>          Program Files", "Program Files", 0, true},
    {"01/15/2021  03:04 PM             1,024 notes.txt", "notes.txt", 1024, false},
    // a size with a broken thousands group is no size
    {"01-15-21  03:04PM            1,23,567 broken.bin", nullptr, 0, false},
};

const ListCase kOs2[] = {
    {"  345  A  12-02-98  10:36  os2 file", "os2 file", 345, false},
    {"    0           DIR   12-02-98  10:36  os2dir", "os2dir", 0, true},
    {"36611      A    04-23-103  10:57  y2k file", "y2k file", 36611, false},
    {" 1123      A    07-14-99   12:37  plain", "plain", 1123, false},
    {"    0 DIR       02-11-103  16:15  dir 103", "dir 103", 0, true},
    {" 1123 DIR  A    10-05-100  23:38  dir attr", "dir attr", 1123, true},
};

// EPLF (cr.yp.to/ftp/list/eplf.html): facts, a tab, the name.
const ListCase kEplf[] = {
    {"+i8388621.29609,m824255902,/,\tdev", "dev", 0, true},
    {"+i8388621.44468,m839956783,r,s10376,\tRFCEPLF", "RFCEPLF", 10376, false},
    {"+i8388621.48594,m825718503,r,s280,up755\teplf file", "eplf file", 280, false},
    {"+m825718503,r,s5368709120,\tbig.iso", "big.iso", 5368709120ull, false},
    {"+i8388621.48594,m825718503,r,s280,no tab", nullptr, 0, false},
};

const ListCase kVms[] = {
    {"FILE.TXT;3          12/14     26-SEP-2000 12:00:00  [GROUP,OWNER]   (RWED,RWED,RE,)",
     "FILE.TXT", 6144, false},
    {"SUB.DIR;1            1/3      26-SEP-2000 12:00:00.00  [GROUP,OWNER]   (RWED,RWED,RE,)",
     "SUB", 512, true},
    {"vms-dir.DIR;1  1 19-NOV-2001 21:41 [root,root] (RWE,RWE,RE,RE)", "vms-dir", 512, true},
    {"VMS-FILE;1       155   2-JUL-2003 10:30:13.64", "VMS-FILE", 79360, false},
    // without time, owner without brackets, localized month
    {"NOTIME.TXT;1    2/8    7-JAN-2000    [IV2_XXX]   (RWED,RWED,RE,)", "NOTIME.TXT", 1024, false},
    {"LOCAL.TXT;1    6/8    15-JUI-2002    PRONAS   (RWED,RWED,RE,)", "LOCAL.TXT", 3072, false},
    // other field orders and a size in bytes
    {"SUMMARY.TXT;1   [SUMMARY]    1/3     2-AUG-2006 13:05  (RWE,RWE,RE,)", "SUMMARY.TXT", 512,
     false},
    {"ORDER.TXT;1       17-JUN-1994 17:25:37     6308/13     (RWED,RWED,R,)", "ORDER.TXT", 3229696,
     false},
    {"COMPLEX.SIZE;1 2KB 23-SEP-2005 14:57:07.27", "COMPLEX.SIZE", 2048, false},
    // header, privilege error and total lines
    {"Directory DISK$USER:[FTPUSER]", nullptr, 0, false},
    {"SECRET.TXT;1        %RMS-E-PRV, insufficient privilege or file protection violation", nullptr,
     0, false},
    {"Total of 3 files, 25/31 blocks.", nullptr, 0, false},
    // a name alone is no entry by itself (its fields follow on the next line)
    {"A_NAME_TOO_LONG_FOR_THE_COLUMN.TXT;1", nullptr, 0, false},
};

const ListCase kAs400[] = {
    {"QSYS            77824 02/23/00 15:09:55 *DIR       QOpenSys/", "QOpenSys", 77824, true},
    {"QSYS            77824 02/23/00 15:09:55 *DIR as400 dir/", "as400 dir", 77824, true},
    {"QSYS            77824 23/02/00 15:09:55 *FILE as400 date file", "as400 date file", 77824,
     false},
    {"QPGMR           36864 18.09.06 14:21:26 *FILE      AS400.FILE", "AS400.FILE", 36864, false},
    {"BAILEYSE     5263360 06/11/97 12:27:39 *FILE     BPTFSAVF", "BPTFSAVF", 5263360, false},
    {"QSYS           110592 05/20/05 09:14:11 *LIB       QGPL.LIB", "QGPL.LIB", 110592, true},
    {"OWNER1          12345 05/30/02 11:22:33 *STMF      stream file.txt", "stream file.txt", 12345,
     false},
    // members have neither size nor date; their name is the last part
    {"QPGMR                                   *MEM       QCLSRC.FILE/HELLO.MBR", "HELLO.MBR", 0,
     false},
    // anonymous sessions leave the owner blank
    {"                  4096 02/23/00 15:09:55 *DIR       pub/", "pub", 4096, true},
};

// VxWorks: size, date, padded name, "<DIR>" for directories. Old VShell: "/" for them.
const ListCase kSizeFirst[] = {
    {"  512   Aug 18 2004 12:00:00 vxworks dir   <DIR>", "vxworks dir", 512, true},
    {"  2048    Feb-28-1998  05:23:30   nortel dir <DIR>", "nortel dir", 2048, true},
    {"  1234   Aug 18 2004 12:00:00 vxworks.txt", "vxworks.txt", 1234, false},
    {"206876  Apr 04, 2000 21:06 vshell-old file", "vshell-old file", 206876, false},
    {"0  Dec 12, 2002 02:13 vshell-old dir/", "vshell-old dir", 0, true},
};

// Facts in reply to LIST: the name is everything after the first "; ".
const ListCase kFactsInList[] = {
    {"Type=file;mOdIfY=20081105165215;size=1234; mixed case", "mixed case", 1234, false},
    {"type=dir;modify=20081105165215; sub dir", "sub dir", 0, true},
    {"modify=20080426135501;perm=;size=65718921;type=file;unique=802U1066013B;UNIX.group=1179;"
     "UNIX.mode=00;UNIX.owner=1179; empty perm",
     "empty perm", 65718921, false},
    {"type=OS.unix=slink:/foo; slink", "slink", 0, false},
    {"type=OS.UNIX=symlink; symlink", "symlink", 0, false},
    {"type=file;size=3;x.unknown=fact;  two leading", " two leading", 3, false},
    {"type=file;size=3; trailing  ", "trailing  ", 3, false},
    {"type=file 77 no trailing semicolon", "77 no trailing semicolon", 0, false},
    {"type=cdir;modify=20081105165215; /pub", nullptr, 0, false},
};

TEST(ListParserFormats, Windows) {
    expectParsed(kWindows, parseListLine);
}

TEST(ListParserFormats, Os2) {
    expectParsed(kOs2, parseListLine);
}

TEST(ListParserFormats, Eplf) {
    expectParsed(kEplf, parseListLine);
}

TEST(ListParserFormats, VmsSingleLines) {
    expectParsed(kVms, parseListLine);
}

TEST(ListParserFormats, As400) {
    expectParsed(kAs400, parseListLine);
}

TEST(ListParserFormats, VxWorksAndOldVShell) {
    expectParsed(kSizeFirst, parseListLine);
}

TEST(ListParserFormats, MlsdFactsInReplyToList) {
    expectParsed(kFactsInList, parseListLine);
}

}  // namespace
}  // namespace lumaro::ftp_session
