#pragma once
// The two boxes of the help menu: "使用帮助(&B)" and "关于(&G)". User-interface thread.

#include <string>

#include "ui/dialogs.h"

namespace lumaro::frame {

inline constexpr const char* kHelpCaption = "使用说明";
inline constexpr const char* kHelpText = "上传文件，可直接点上传按钮。";
inline constexpr const char* kAboutCaption = "关于";

// The program's version, "major.minor.patch".
std::string programVersion();
// What Lumaro is, and its version.
std::string aboutText();

// A message box with the help text, a single OK button and no icon.
void showHelpBox(ui::Dialogs& dialogs);
// A message box with the About text, a single OK button and no icon.
void showAboutBox(ui::Dialogs& dialogs);

}  // namespace lumaro::frame
