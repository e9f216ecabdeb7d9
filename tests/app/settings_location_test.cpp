// Where the settings and profile files live: beside a portable executable, else in the user's
// configuration folder, made private to the user.
#include "app/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/settings_file.h"
#include "profiles/child_process.h"
#include "support/temp_dir.h"

namespace lumaro::app {
namespace {

namespace fs = std::filesystem;

// Returns the permission bits, including setuid, setgid and sticky (07777), or -1 when stat fails,
// so a missing path never matches a mode.
int modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Beside says what is put in the executable's folder before the choice; Expect says which of the
// three folders must win.
enum class Beside { Nothing, SettingsFile, ProfileFile };
enum class Expect { Executable, Xdg, Home };

struct Case {
    const char* name;
    Beside beside;
    const char* xdg;  // "" unset, "rel" a relative path, "abs" the temporary folder's "xdg"
    bool home;        // $HOME set to the temporary folder's "home"
    Expect expect;
};

// One test per row, named by its first field. A settings or profile file beside the executable
// wins even when XDG and HOME are set. Otherwise an absolute XDG_CONFIG_HOME wins; if it is unset
// or relative, $HOME/.config follows; with neither, the executable's folder is used.
const Case kCases[] = {
    {"SettingsFileBesideTheExecutableKeepsItThere", Beside::SettingsFile, "abs", true,
     Expect::Executable},
    {"ProfileFileBesideTheExecutableKeepsItThere", Beside::ProfileFile, "abs", true,
     Expect::Executable},
    {"NothingBesideTheExecutableUsesXdgConfigHome", Beside::Nothing, "abs", true, Expect::Xdg},
    {"WithoutXdgConfigHomeTheHomesConfigFolder", Beside::Nothing, "", true, Expect::Home},
    {"ARelativeXdgConfigHomeIsIgnored", Beside::Nothing, "rel", true, Expect::Home},
    {"WithoutAnyUserFolderTheExecutablesFolder", Beside::Nothing, "", false, Expect::Executable},
};

// Only exe and home are created by the tests; xdg is left missing so that settingsDirectory has to
// make it.
class SettingsLocation : public ::testing::TestWithParam<Case> {
protected:
    test::TempDir top{"lumaro-settings-location"};
    fs::path exe = top.path() / "program";
    fs::path xdg = top.path() / "xdg";
    fs::path home = top.path() / "home";
};

TEST_P(SettingsLocation, PicksTheFolderAndMakesItPrivate) {
    const Case& c = GetParam();
    fs::create_directories(exe);
    fs::create_directories(home);
    if (c.beside == Beside::SettingsFile) {
        SettingsFile(exe.string()).write(settings_keys::kAutoConnect, "假");
    } else if (c.beside == Beside::ProfileFile) {
        ASSERT_TRUE(test::writeFile(exe / kProfileFileName, ""));
    }
    SettingsSurroundings s;
    s.executableDirectory = exe.string();
    s.xdgConfigHome = c.xdg == std::string("abs") ? xdg.string() : c.xdg;
    s.home = c.home ? home.string() : "";

    // The user folders get a "lumaro" child: xdg/lumaro, or home/.config/lumaro.
    const fs::path expected = c.expect == Expect::Executable ? exe
                              : c.expect == Expect::Xdg      ? xdg / "lumaro"
                                                             : home / ".config" / "lumaro";
    ::umask(0);  // the folders are private whatever the umask
    const std::string chosen = settingsDirectory(s);
    ::umask(022);
    EXPECT_EQ(chosen, expected.string());

    // When the executable's folder is chosen, nothing may appear under xdg or home.
    if (c.expect == Expect::Executable) {
        EXPECT_FALSE(fs::exists(xdg)) << "nothing is made in the user's folders";
        EXPECT_FALSE(fs::exists(home / ".config"));
        return;
    }
    EXPECT_EQ(modeOf(expected), 0700);
    // In the Home case .config is missing too and must also come out as 0700; in the Xdg case the
    // xdg folder itself is the parent.
    EXPECT_EQ(modeOf(expected.parent_path()), 0700) << "a missing parent is private too";
    EXPECT_FALSE(fs::exists(exe / SettingsFile::kFileName)) << "nothing beside the executable";
    // The settings file made there is the user's alone.
    SettingsFile(chosen).write(settings_keys::kServerDirectory, "/pub");
    // A settings file written into the user folder must be readable and writable by its owner
    // only.
    EXPECT_EQ(modeOf(expected / SettingsFile::kFileName), 0600);
    EXPECT_EQ(SettingsFile(chosen).read(settings_keys::kServerDirectory), "/pub");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLocation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder that already exists with mode 0750 keeps that mode, and the settings file in it is left
// untouched.
TEST_F(SettingsLocation, AnExistingUserFolderIsUsedAsItIs) {
    fs::create_directories(exe);
    fs::create_directories(xdg / "lumaro");
    fs::permissions(xdg / "lumaro",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(test::writeFile(xdg / "lumaro" / SettingsFile::kFileName, "[shuji]\r\n"));
    // The braces fill SettingsSurroundings in order: executable directory, XDG_CONFIG_HOME, home.
    const std::string chosen = settingsDirectory({exe.string(), xdg.string(), home.string()});
    EXPECT_EQ(chosen, (xdg / "lumaro").string());
    EXPECT_EQ(modeOf(xdg / "lumaro"), 0750) << "the user's own choice of mode is kept";
    EXPECT_EQ(test::readFile(xdg / "lumaro" / SettingsFile::kFileName), "[shuji]\r\n");
}

TEST_F(SettingsLocation, SettingsBesideAReadOnlyExecutableGoToTheUserFolder) {
    // An installed program: its folder holds a settings file but the user may not write there.
    fs::create_directories(exe);
    ASSERT_TRUE(test::writeFile(exe / SettingsFile::kFileName, "[shuji]\r\n"));
    // The executable's folder becomes read and execute only, so an unprivileged user cannot write
    // beside the existing settings file.
    fs::permissions(exe, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    fs::create_directories(home);
    // Execute permission for others on the root lets a child running as another user reach home.
    fs::permissions(top.path(), fs::perms::others_exec, fs::perm_options::add);
    if (profiles::test::permissionsAreBypassed()) {
        // When permission checks are bypassed, the child runs as a different user, so home is
        // given to uid and gid 65534 so the child can create .config there.
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0) << "the child's own home";
    }
    const SettingsSurroundings s{exe.string(), "", home.string()};
    profiles::test::ChildProcess child([s] { return settingsDirectory(s); },
                                       profiles::test::ChildProcess::User::Unprivileged);
    // The child returns the folder it chose: the settings file beside the executable is passed
    // over because that folder cannot be written.
    EXPECT_EQ(child.wait(), (home / ".config" / "lumaro").string());
    EXPECT_EQ(modeOf(home / ".config" / "lumaro"), 0700);
    // Owner write is restored so that TempDir can remove the tree.
    fs::permissions(exe, fs::perms::owner_all);
}

}  // namespace
}  // namespace lumaro::app
