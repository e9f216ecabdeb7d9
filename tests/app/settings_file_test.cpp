/*
 * Tests SettingsFile against real files. It checks that the file lives in the executable's folder
 * and pins the exact bytes of a first write. It also checks that later writes replace keys in
 * place, and that an unusable folder fails silently and gives back defaults.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/executable_directory.h"
#include "platform/text/encoding.h"
#include "support/temp_dir.h"

namespace lumaro::app {
namespace {

namespace fs = std::filesystem;
namespace keys = settings_keys;

// Reads the whole file in binary, so the \r\n line ends reach the comparison unchanged.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsFileTest, LivesBesideTheExecutable) {
    // /proc/self/exe links to the running test binary, so its parent is the executable's folder on
    // Linux.
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(text::toUtf8(executableDirectory()), exeDir.string());
    EXPECT_EQ(text::toUtf8(SettingsFile::besideExecutable().path()),
              (exeDir / "wangluo.ini").string());
}

TEST(SettingsFileTest, FirstWriteCreatesFileWithSectionAndOneKey) {
    const test::TempDir temp("lumaro-settings");
    const fs::path& dir = temp.path();
    const SettingsFile settings(text::fromUtf8(dir.string()));

    EXPECT_EQ(settings.read(keys::kSelectedServer, "-1"), "-1");
    // Reading before any write gives back the caller's default and does not create the file.
    EXPECT_FALSE(fs::exists(dir / "wangluo.ini"));

    settings.write(keys::kServerDirectory, "/pub/资料");
    // The first write makes the section header [shuji], then one key line, each ending in \r\n.
    EXPECT_EQ(slurp(dir / "wangluo.ini"), std::string("[shuji]\r\n服务器目录=/pub/资料\r\n"));
    EXPECT_EQ(settings.read(keys::kServerDirectory), "/pub/资料");

    settings.write(keys::kAutoConnect, "真");
    settings.write(keys::kServerDirectory, "/");
    EXPECT_EQ(settings.read(keys::kAutoConnect), "真");
    EXPECT_EQ(settings.read(keys::kServerDirectory), "/");
}

TEST(SettingsFileTest, UnwritableLocationIsNotReportedAndReadsDefaults) {
    // A folder cannot be created under /proc, so every write fails there.
    const SettingsFile settings("/proc/lumaro-no-such-dir");
    settings.write(keys::kServerDirectory, "/x");  // must neither throw nor crash
    EXPECT_EQ(settings.read(keys::kServerDirectory, "def"), "def");
}

}  // namespace
}  // namespace lumaro::app
