#pragma once
// Starting the desktop's programs for a file: its associated program ("open"), or a named
// program such as the text editor. Each program runs on its own, in a session of its own, with
// the path as exactly one argument (no shell reads it); its end is collected in the background
// so no finished program lingers. Thread-safe. Paths are GB18030 texts.

#include <string>
#include <string_view>

namespace lumaro::shell {

// The text editor the system names; on Linux it stands for the desktop's text editor.
inline constexpr std::string_view kSystemTextEditor = "C:\\WINDOWS\\NOTEPAD.EXE";

// Opens the file at `gbPath` with the program the desktop associates with it (xdg-open).
// True when that program was started; what it then does is not known here.
bool openWithShell(std::string_view gbPath);

// Starts `program` with `gbPath` as its argument; kSystemTextEditor (in any letter case) starts
// the desktop's text editor. True when the program was started.
bool startProgram(std::string_view program, std::string_view gbPath);

// The program that startProgram runs for kSystemTextEditor: the first desktop text editor
// found on the search path, else xdg-open.
std::string desktopTextEditor();

}  // namespace lumaro::shell
