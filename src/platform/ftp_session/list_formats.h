#pragma once
// The parsers of the listing formats behind parseListLine and ListingParser. Each reads one
// line (or, for VMS, the fields of a line whose name came on the line before). The name
// they give is a view into that text and has not been checked yet: the caller refuses
// names that are unsafe to use, in one place for every format.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ftp_session/list_tokens.h"

namespace lumaro::ftp_session::list_format {

struct ParsedLine {
    std::string_view name;
    std::uint64_t size = 0;
    bool isDirectory = false;
    bool fromVms = false;  // VMS lists every version of a file; the first one is kept
    bool isLink = false;   // the server says it is a symbolic link
};

// Unix "ls -l" and its relatives (first token a mode such as "drwxr-xr-x").
bool isUnixMode(std::string_view token);
std::optional<ParsedLine> parseUnixLine(const LineTokens& tokens);
// NetWare: "d [RWCEAFMS] owner 512 Jan 01 12:00 name".
bool isNetWareLine(const LineTokens& tokens);
std::optional<ParsedLine> parseNetWareLine(const LineTokens& tokens);

// DOS / IIS: "01-15-21  03:04PM  <DIR>  name", "2021-01-15  15:04  1,234 name".
std::optional<ParsedLine> parseDosLine(const LineTokens& tokens);
// OS/2: "  345  A  12-02-98  10:36  name", "  0  DIR  12-02-98  10:36  name".
std::optional<ParsedLine> parseOs2Line(const LineTokens& tokens);

// EPLF: "+i8388621.29609,m824255902,/,\tname".
std::optional<ParsedLine> parseEplfLine(std::string_view line);
// AS/400: "QSYS  77824 02/23/00 15:09:55 *DIR  QOpenSys/", "QPGMR  *MEM  F.FILE/M.MBR".
std::optional<ParsedLine> parseAs400Line(const LineTokens& tokens);
// Size first, then date and name: VxWorks "512 Aug 18 2004 12:00:00 name <DIR>" and the
// old VShell "206876  Apr 04, 2000 21:06 name" (a directory ends in "/").
std::optional<ParsedLine> parseSizeFirstLine(const LineTokens& tokens);

// VMS: "FILE.TXT;3  12/14  26-SEP-2000 12:00:00  [GROUP,OWNER]  (RWED,RWED,RE,)".
// A name too long for its column stands alone on a line and its fields follow on the next.
bool isVmsName(std::string_view token);
std::optional<ParsedLine> parseVmsLine(const LineTokens& tokens);
// The fields of `nameToken` ("FILE.TXT;3") read from tokens[firstField] on.
std::optional<ParsedLine> parseVmsFields(std::string_view nameToken, const LineTokens& tokens,
                                         std::size_t firstField);
// A line of VMS fields without a name before them: a VMS date ("26-SEP-2000") beside an owner
// "[GROUP,OWNER]" or a protection "(RWED,RWED,RE,)". Its name came on a line of its own that
// was lost; other formats must not take the owner for a name.
bool isVmsFieldsLine(const LineTokens& tokens);
// A line of nothing but an owner and a protection: the end of a VMS entry wrapped once more.
bool isVmsTrailingFields(const LineTokens& tokens);

// MLSD facts ("type=file;size=12; name"), also when a server sends them in reply to LIST.
bool looksLikeFacts(std::string_view line);
// nullopt for lines that are no facts line; the listed directory and its parent (type=cdir,
// type=pdir) give a line with an empty name, which the caller refuses as it refuses "." and "..".
std::optional<ParsedLine> parseFactsLine(std::string_view line);

}  // namespace lumaro::ftp_session::list_format
