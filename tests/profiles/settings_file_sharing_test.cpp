// The settings file shared by two running copies and kept where the user put it: writes from
// two processes at once lose nothing, a symbolic link stays a link, and a file that receives
// the password becomes private to its owner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings_file.h"
#include "platform/text/encoding.h"
#include "profiles/child_process.h"
#include "support/temp_dir.h"

namespace lumaro::app {
namespace {

namespace fs = std::filesystem;
using profiles::test::ChildProcess;

constexpr int kKeysPerProcess = 150;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class SettingsSharing : public ::testing::Test {
protected:
    test::TempDir dir{"lumaro-settings-sharing"};
    fs::path ini = dir.path() / "wangluo.ini";
    SettingsFile settings{text::fromUtf8(dir.str())};
};

// Each process writes its own keys one by one, as two copies of the program saving their
// settings at the same moment would; every key of both must be in the file afterwards.
TEST_F(SettingsSharing, TwoProcessesWritingAtOnceLoseNoKey) {
    const std::string directory = text::fromUtf8(dir.str());
    auto writer = [directory](const std::string& prefix) {
        return [directory, prefix] {
            const SettingsFile own(directory);
            for (int i = 0; i < kKeysPerProcess; ++i) {
                own.write(prefix + std::to_string(i), "值" + std::to_string(i));
            }
            return std::string("done");
        };
    };
    ChildProcess first(writer("first"));
    ChildProcess second(writer("second"));
    first.release();
    second.release();
    ASSERT_EQ(first.wait(), "done");
    ASSERT_EQ(second.wait(), "done");

    std::vector<std::string> lost;
    for (const std::string prefix : {"first", "second"}) {
        for (int i = 0; i < kKeysPerProcess; ++i) {
            const std::string key = prefix + std::to_string(i);
            if (settings.read(key, "lost") == "lost") {
                lost.push_back(key);
            }
        }
    }
    EXPECT_EQ(lost, std::vector<std::string>{}) << test::readFile(ini);
    // Only the settings file is left: no temporary file of either writer.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsSharing, SymbolicLinkIsWrittenThroughAndStaysALink) {
    struct Case {
        const char* what;
        std::string target;  // what the link holds
        bool targetExists;
    };
    const fs::path kept = dir.path() / "kept" / "lumaro.ini";
    fs::create_directories(kept.parent_path());
    const Case cases[] = {
        {"relative link", "kept/lumaro.ini", true},
        {"absolute link", kept.string(), true},
        {"link to a file not made yet", "kept/lumaro.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ini);
        fs::remove(kept);
        if (c.targetExists) {
            ASSERT_TRUE(test::writeFile(kept, "[shuji]\r\n自动连接=真\r\n"));
        }
        fs::create_symlink(c.target, ini);

        settings.write(settings_keys::kServerDirectory, "/网站");

        EXPECT_TRUE(fs::is_symlink(ini));
        EXPECT_EQ(fs::read_symlink(ini), fs::path(c.target));
        EXPECT_EQ(test::readFile(kept),
                  std::string(c.targetExists ? "[shuji]\r\n自动连接=真\r\n" : "[shuji]\r\n") +
                      "服务器目录=/网站\r\n");
        EXPECT_EQ(settings.read(settings_keys::kServerDirectory), "/网站");
    }
}

// However the file came to be (copied, made by hand, or by another tool), once it holds the
// password it is readable by its owner only; other keys leave its mode alone.
TEST_F(SettingsSharing, FileThatReceivesThePasswordBecomesPrivate) {
    struct Case {
        mode_t existing;
        bool password;
        mode_t expected;
    };
    const Case cases[] = {
        {0644, true, 0600}, {0666, true, 0600},  {0640, true, 0600},
        {0600, true, 0600}, {0644, false, 0644}, {0604, false, 0604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.existing << " password " << c.password);
        ASSERT_TRUE(test::writeFile(ini, "[shuji]\r\n自动连接=真\r\n"));
        ASSERT_EQ(::chmod(ini.c_str(), c.existing), 0);
        if (c.password) {
            settings.write(settings_keys::kConnectionString, "公司|10.0.0.1|21|li|secret");
        } else {
            settings.write(settings_keys::kServerDirectory, "/");
        }
        EXPECT_EQ(modeOf(ini), c.expected);
        // Writing the same password again still leaves no wider mode behind.
        ASSERT_EQ(::chmod(ini.c_str(), c.existing), 0);
        if (c.password) {
            settings.write(settings_keys::kConnectionString, "公司|10.0.0.1|21|li|secret");
            EXPECT_EQ(modeOf(ini), c.expected);
        }
    }
    // Through a link the target is what becomes private.
    fs::remove(ini);
    const fs::path target = dir.path() / "target.ini";
    ASSERT_TRUE(test::writeFile(target, "[shuji]\r\n"));
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    fs::create_symlink("target.ini", ini);
    settings.write(settings_keys::kConnectionString, "公司|10.0.0.1|21|li|secret");
    EXPECT_EQ(modeOf(target), 0600);
    EXPECT_TRUE(fs::is_symlink(ini));
}

// The demo's helper writes the password too: its file is private whatever the umask, and a
// file it changes becomes private.
TEST_F(SettingsSharing, DemoHelperWritesAPrivateFile) {
    const std::string helper = std::string(LUMARO_SOURCE_DIR) + "/demo/settings.py";
    const std::string command = "umask 022; /usr/bin/python3 '" + helper + "' '" + ini.string() +
                                "' demo 127.0.0.1 4321 demo demo '" + dir.str() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(modeOf(ini), 0600);

    ASSERT_TRUE(test::writeFile(ini, "[shuji]\r\n"));
    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(modeOf(ini), 0600);
}

}  // namespace
}  // namespace lumaro::app
