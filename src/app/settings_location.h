#pragma once
// Where the settings file (wangluo.ini) and the profile file (ipsjk.edb) live.
//
// A copy of the program kept in a folder of its own, with its files beside it, stays that way
// (a portable copy): when the executable's folder is writable and already holds either file,
// that folder is used. Otherwise — an installed program in /usr/bin, a fresh build — each user
// keeps them in the user's configuration folder, $XDG_CONFIG_HOME/lumaro (when that variable is
// an absolute path), else ~/.config/lumaro, so no two users share a file of passwords.

#include <string>
#include <string_view>

namespace lumaro::app {

// The profile file's name (the profile store keeps the same name).
inline constexpr std::string_view kProfileFileName = "ipsjk.edb";

// What the choice depends on; native paths (UTF-8), "" when unknown or unset.
struct SettingsSurroundings {
    std::string executableDirectory;
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME
    std::string home;           // $HOME, else the home of the password database
};

// The surroundings of the running program.
SettingsSurroundings settingsSurroundings();

// True when `directory` is writable and holds the settings file or the profile file.
bool isPortableDirectory(const std::string& directory);

// The user's folder for the files ("" when neither variable gives an absolute path). Pure.
std::string userSettingsDirectory(const SettingsSurroundings& surroundings);

// The folder the files live in, as a native path: the executable's folder when it is portable,
// else the user's folder, which is created when missing (with missing parents) with mode 0700,
// private to the user. When the user's folder cannot be made, the executable's folder.
// Creates nothing in the portable case.
std::string settingsDirectory(const SettingsSurroundings& surroundings);

}  // namespace lumaro::app
