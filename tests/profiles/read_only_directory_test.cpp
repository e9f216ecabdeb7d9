// The directory beside the executable is read-only: nothing can be created or written there.
// The window still opens and lists what it can, and every write is reported as failed. Run in
// a child process under an unprivileged user, because root ignores the directory's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "profiles/child_process.h"
#include "profiles/profile_test_support.h"
#include "profiles/server_manager_scene.h"
#include "support/temp_dir.h"

namespace lumaro::profiles {
namespace {

namespace keys = app::settings_keys;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// What the window shows after opening, saving the last listed name, saving a new name and
// deleting the last listed name.
std::string playTheWindow(const std::string& directory) {
    test::ServerManagerScene scene(directory);
    std::ostringstream out;
    scene.manager.open();
    out << "items:";
    for (const std::string& item : scene.items()) {
        out << " " << item;
    }
    const int last = static_cast<int>(scene.items().size()) - 1;
    scene.server.组合框_服务器名称.userPick(last);
    scene.fill({scene.boxes()[0], "changed", "21", "u", "p"});
    scene.server.按钮4.userClick();
    scene.fill({"new", "h", "21", "u", "p"});
    scene.server.按钮4.userClick();
    scene.server.组合框_服务器名称.userPick(last);
    scene.server.按钮5.userClick();
    out << "; messages:";
    for (const test::Message& m : scene.takeMessages()) {
        out << " " << m.text;
    }
    out << "; count " << scene.items().size();
    return out.str();
}

class ReadOnlyDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(top.path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directory(directory);
        app::SettingsFile(directory.string()).write(keys::kLegacyServerNames, "旧|1.1.1.1|21");
    }
    void TearDown() override { fs::permissions(directory, fs::perms::owner_all); }

    // Hands the files to the child's user and makes the directory read-only for everybody.
    void lockDirectory() {
        if (test::permissionsAreBypassed()) {
            for (const auto& entry : fs::directory_iterator(directory)) {
                ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
            }
        }
        fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
    }

    lumaro::test::TempDir top;
    fs::path directory = top.path() / "program";
};

TEST_F(ReadOnlyDirectory, NoProfileFileCanBeCreatedAndSavingFails) {
    lockDirectory();
    const std::string dir = directory.string();
    test::ChildProcess child([dir] { return playTheWindow(dir); },
                             test::ChildProcess::User::Unprivileged);
    // Only the legacy name; both savings fail, and the legacy name has nothing to delete.
    EXPECT_EQ(child.wait(), "items: 旧; messages: 保存失败 保存失败; count 1");
    EXPECT_EQ(entries(), 1u);  // the settings file only
}

TEST_F(ReadOnlyDirectory, AnExistingProfileFileIsListedButNotWritten) {
    const std::vector<test::Profile> two = {{"a", "1.1.1.1", "21", "ua", "pa"},
                                            {"b", "2.2.2.2", "21", "ub", "pb"}};
    ASSERT_TRUE(test::writeProfileFile((directory / "ipsjk.edb").string(), two));
    lockDirectory();
    const std::string dir = directory.string();
    test::ChildProcess child([dir] { return playTheWindow(dir); },
                             test::ChildProcess::User::Unprivileged);
    EXPECT_EQ(child.wait(), "items: 旧 a b; messages: 保存失败 保存失败 删除失败; count 3");
    EXPECT_EQ(test::profilesInFile((directory / "ipsjk.edb").string()), two);
    EXPECT_EQ(entries(), 2u);
}

}  // namespace
}  // namespace lumaro::profiles
