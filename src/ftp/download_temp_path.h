#pragma once
// Where a download is written while it runs: a file of its own beside the final file, so the
// rename that completes it never crosses file systems and two downloads to one path never
// write into one file. A final name short enough keeps its whole name at the start of the
// temporary one; a long one is cut, so the temporary name is never longer than a file name
// may be, whatever the final name.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumaro::ftp {

// The longest file name (one path component) in bytes on the file systems we write to.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// "/home/u/a.txt" → "/home/u/a.txt.lumaro-part". Pure; works on GB18030 texts and on their
// UTF-8 forms alike (only ASCII is appended), and for "\"-separated paths too.
std::string downloadTempStem(std::string_view finalPath);

// "/home/u/a.txt", "4711-1-9f3a" → "/home/u/a.txt.lumaro-part-4711-1-9f3a". Pure, like the stem;
// `unique` is ASCII and tells one download from the others. When the name would be longer
// than `maxNameBytes`, the final name is cut at the end of a UTF-8 character to make room
// (the path is then a file-system path); `unique` is always kept whole, so the name stays
// one of its own.
std::string downloadTempPath(std::string_view finalPath, std::string_view unique,
                             std::size_t maxNameBytes = kMaxFileNameBytes);

// True when `fileName` (one path component) is a name this program gives a download's
// temporary file: "<name>.lumaro-part-<pid>-<count>-<8 hex digits>" for a one-off file,
// "<name>.lumaro-part-r<16 hex digits>" for a resumable one, <name> not empty. Other names
// that merely hold the marker ("backup.lumaro-part-final.tar") are the user's.
bool isDownloadTempName(std::string_view fileName);

}  // namespace lumaro::ftp
