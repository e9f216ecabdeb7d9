/*
 * Chooses the folder for the settings and profile files. settingsSurroundings gathers the inputs
 * from the running process: the executable's link in /proc, $XDG_CONFIG_HOME, and $HOME or else
 * the password database. settingsDirectory then prefers a portable executable folder. Failing
 * that, it takes the user's configuration folder, named by userSettingsDirectory and created
 * private by makePrivateDirectories, and as a last resort the executable's folder again. Only
 * settingsDirectory creates anything, and only in the user's folder.
 */
#include "app/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/settings_file.h"

namespace lumaro::app {

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string homeFromPasswordDatabase() {
    // Used only when $HOME is unset or empty; an unknown user id or an empty home field gives the
    // empty text.
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir)
                                                        : std::string();
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

bool fileExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Creates `path` and its missing parents, each with mode 0700 (the umask may narrow it, never
// widen it). True when `path` is a directory at the end.
bool makePrivateDirectories(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::filesystem::path parent = path.parent_path();
    // Parents are made first, recursively. The parent != path test stops at "/", whose parent is
    // itself, and an empty parent ends a relative path.
    if (parent != path && !parent.empty() && !makePrivateDirectories(parent)) {
        return false;
    }
    // EEXIST is tolerated so that a folder another process made in between still counts; the stat
    // below then checks that it really is a directory.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

SettingsSurroundings settingsSurroundings() {
    SettingsSurroundings s;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the current directory is used instead; if that fails
    // too, the folder is the empty text.
    s.executableDirectory = error || exe.empty() ? std::filesystem::current_path(error).string()
                                                 : exe.parent_path().string();
    s.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    s.home = environmentValue("HOME");
    if (s.home.empty()) {
        s.home = homeFromPasswordDatabase();
    }
    return s;
}

bool isPortableDirectory(const std::string& directory) {
    if (directory.empty() || ::access(directory.c_str(), W_OK) != 0) {
        return false;
    }
    const std::filesystem::path folder(directory);
    return fileExists(folder / SettingsFile::kFileName) || fileExists(folder / kProfileFileName);
}

std::string userSettingsDirectory(const SettingsSurroundings& s) {
    // As the XDG base directories have it, a relative $XDG_CONFIG_HOME is ignored.
    if (isAbsolute(s.xdgConfigHome)) {
        // Example: $XDG_CONFIG_HOME "cfg" is relative and so ignored, and $HOME "/home/u" gives
        // "/home/u/.config/lumaro".
        return (std::filesystem::path(s.xdgConfigHome) / "lumaro").string();
    }
    if (isAbsolute(s.home)) {
        return (std::filesystem::path(s.home) / ".config" / "lumaro").string();
    }
    return {};
}

std::string settingsDirectory(const SettingsSurroundings& s) {
    if (isPortableDirectory(s.executableDirectory)) {
        return s.executableDirectory;
    }
    const std::string user = userSettingsDirectory(s);
    if (!user.empty() && makePrivateDirectories(user)) {
        return user;
    }
    return s.executableDirectory;
}

}  // namespace lumaro::app
