#pragma once
// Where a download is written while it runs: a file of its own beside the final file, so the
// rename that completes it never crosses file systems and two downloads to one path never
// write into one file. Every such name starts with downloadTempStem(finalPath); the progress
// display finds a running download's file by that start.

#include <string>
#include <string_view>

namespace lumaro::ftp {

// "/home/u/a.txt" → "/home/u/a.txt.lumaro-part". Pure; works on GB18030 texts and on their
// UTF-8 forms alike (only ASCII is appended), and for "\"-separated paths too.
std::string downloadTempStem(std::string_view finalPath);

// "/home/u/a.txt", "4711-1-9f3a" → "/home/u/a.txt.lumaro-part-4711-1-9f3a". Pure, like the stem;
// `unique` is ASCII and tells one download from the others.
std::string downloadTempPath(std::string_view finalPath, std::string_view unique);

}  // namespace lumaro::ftp
