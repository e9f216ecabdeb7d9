// The Debian package as a user gets it: made from this build, unpacked with dpkg -x into a
// temporary root, and the installed program started from there on a private X display with a
// fresh home. It opens, keeps its settings in the home's configuration folder and nothing
// beside the executable, opens an ftp:// link into the link's directory, and a portable copy
// keeps its files beside it. The desktop entry and the metainfo pass the desktop's validators.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QLibraryInfo>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "support/files.h"
#include "support/ftp_server_process.h"
#include "support/running_program.h"
#include "support/temp_dir.h"
#include "support/xvfb_display.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppId = "org.lumaro.Lumaro";

// Plain literals are GB18030 texts; what programs print and logs hold is UTF-8.
std::string utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its status and everything it printed.
struct Shell {
    int status;
    std::string output;
};
Shell shell(const std::string& command, const fs::path& scratch) {
    const fs::path out = scratch / "shell-output";
    const int raw = std::system((command + " > '" + out.string() + "' 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out)};
}

// Width and height from a PNG's header; {0, 0} when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    auto number = [&](std::size_t at) {
        int n = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            n = n * 256 + static_cast<unsigned char>(bytes[i]);
        }
        return n;
    };
    return {number(16), number(20)};
}

// The package is made and unpacked once for every test here.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> missing;
        for (const char* tool :
             {"dpkg-deb", "dpkg-shlibdeps", "Xvfb", "desktop-file-validate", "appstreamcli"}) {
            if (!onPath(tool)) {
                missing.push_back(tool);
            }
        }
        if (!fs::exists(LUMARO_CPACK)) {
            missing.push_back("cpack");
        }
        for (const std::string& tool : missing) {
            s_missing += " " + tool;
        }
        if (!s_missing.empty()) {
            return;
        }
        s_work = new TempDir("lumaro-package");
        const fs::path cpackOut = s_work->path() / "cpack";
        const Shell made =
            shell(std::string("'") + LUMARO_CPACK + "' --config '" + LUMARO_BINARY_DIR +
                      "/CPackConfig.cmake' -B '" + cpackOut.string() + "'",
                  s_work->path());
        for (const auto& entry : fs::directory_iterator(cpackOut)) {
            if (entry.path().extension() == ".deb") {
                s_deb = entry.path();
            }
        }
        if (made.status != 0 || s_deb.empty()) {
            s_error = "cpack failed:\n" + made.output;
            return;
        }
        const Shell unpacked =
            shell("dpkg -x '" + s_deb.string() + "' '" + root().string() + "'", s_work->path());
        if (unpacked.status != 0) {
            s_error = "dpkg -x failed:\n" + unpacked.output;
        }
    }
    static void TearDownTestSuite() {
        delete s_work;
        s_work = nullptr;
    }
    void SetUp() override {
        if (!s_missing.empty()) {
            GTEST_SKIP() << "the packaging tools are not installed (scripts/setup installs "
                            "them); missing:"
                         << s_missing;
        }
        ASSERT_EQ(s_error, "");
        fs::create_directories(home);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    static fs::path root() { return s_work->path() / "root"; }
    static fs::path bin() { return root() / "usr" / "bin"; }

    // The installed program's environment on `display`, with this test's fresh home.
    std::vector<std::string> desktopEnvironment(const std::string& display) const {
        std::vector<std::string> env = basicEnvironment();
        env.push_back("HOME=" + home.string());
        env.push_back("DISPLAY=" + display);
        env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
        return env;
    }

    // Waits until `program`'s window is on the screen: the screen photographer sees it.
    void expectWindowShown(const std::vector<std::string>& env, RunningProgram& program) {
        const fs::path shot = scratch.path() / "window.png";
        RunningProgram grab({LUMARO_BINARY_DIR "/lumaro-screen-grab", shot.string(), "60"}, env,
                            scratch.str());
        EXPECT_EQ(grab.waitForExit(120), 0) << grab.standardError() << program.standardError();
        EXPECT_GT(pngSize(shot).first, 300) << "the main window";
    }

    // Ends `program` as the desktop does at logout, and expects a clean close.
    static void endWithSigterm(RunningProgram& program) {
        ASSERT_TRUE(program.waitUntilCatching({SIGTERM})) << program.standardError();
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.standardError();
    }

    static inline TempDir* s_work = nullptr;
    static inline fs::path s_deb;
    static inline std::string s_missing;
    static inline std::string s_error;

    TempDir scratch{"lumaro-package-run"};
    fs::path home = scratch.path() / "home";
    fs::path runtime = scratch.path() / "runtime";
};

TEST_F(Package, HoldsTheProgramsTheDesktopFilesTheIconAndTheManPages) {
    for (const char* file :
         {"usr/bin/lumaro", "usr/bin/lumaro-ftp",
          "usr/share/applications/org.lumaro.Lumaro.desktop",
          "usr/share/metainfo/org.lumaro.Lumaro.metainfo.xml", "usr/share/man/man1/lumaro.1.gz",
          "usr/share/man/man1/lumaro-ftp.1.gz", "usr/share/doc/lumaro/copyright"}) {
        EXPECT_TRUE(fs::is_regular_file(root() / file)) << file;
    }
    EXPECT_EQ(everyNameIn(bin()), (std::vector<std::string>{"lumaro", "lumaro-ftp"}));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon =
            root() / "usr/share/icons/hicolor" / folder / "apps" / (std::string(kAppId) + ".png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }
    const Shell man = shell(
        "man -l '" + (root() / "usr/share/man/man1/lumaro.1.gz").string() + "' | grep -c ftp://",
        scratch.path());
    EXPECT_EQ(man.status, 0) << man.output;
}

TEST_F(Package, DependsOnWhatTheProgramFindsAtRunTime) {
    const Shell depends = shell("dpkg-deb -f '" + s_deb.string() + "' Depends", scratch.path());
    ASSERT_EQ(depends.status, 0) << depends.output;
    for (const char* package : {"libqt6widgets6", "libqt6gui6", "libsqlite3-0",
                                "qt6-translations-l10n", "fonts-noto-cjk", "xdg-utils"}) {
        EXPECT_NE(depends.output.find(package), std::string::npos) << depends.output;
    }
    // Qt's Chinese texts: the translations package puts qtbase_zh_CN.qm where the program's Qt
    // looks for it.
    const std::string qm =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_zh_CN.qm";
    const Shell listed = shell("dpkg-query -L qt6-translations-l10n", scratch.path());
    EXPECT_NE(listed.output.find(qm + "\n"), std::string::npos) << qm;
}

TEST_F(Package, TheDesktopEntryAndTheMetainfoPassTheValidators) {
    const fs::path desktop = root() / "usr/share/applications/org.lumaro.Lumaro.desktop";
    const Shell entry = shell("desktop-file-validate '" + desktop.string() + "'", scratch.path());
    EXPECT_EQ(entry.status, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << "no warnings either";
    const fs::path metainfo = root() / "usr/share/metainfo/org.lumaro.Lumaro.metainfo.xml";
    const Shell meta =
        shell("appstreamcli validate --no-net '" + metainfo.string() + "'", scratch.path());
    EXPECT_EQ(meta.status, 0) << meta.output;
    // The installed tree as a whole: metainfo, desktop entry and icon agree.
    const Shell tree =
        shell("appstreamcli validate-tree --no-net '" + root().string() + "'", scratch.path());
    EXPECT_EQ(tree.status, 0) << tree.output;

    const std::string text = readFile(desktop);
    for (const char* line :
         {"Exec=lumaro %u\n", "MimeType=x-scheme-handler/ftp;x-scheme-handler/sftp;\n",
          "GenericName=FTP Client\n", "Icon=org.lumaro.Lumaro\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(Package, TheProgramsAnswerHelpAndVersion) {
    for (const char* program : {"lumaro", "lumaro-ftp"}) {
        RunningProgram version({(bin() / program).string(), "--version"}, basicEnvironment(),
                               scratch.str());
        EXPECT_EQ(version.waitForExit(), 0) << program;
        EXPECT_EQ(version.standardOutput(),
                  std::string(program == std::string("lumaro") ? "Lumaro" : "lumaro-ftp") + " " +
                      LUMARO_VERSION + "\n");
        RunningProgram help({(bin() / program).string(), "--help"}, basicEnvironment(),
                            scratch.str());
        EXPECT_EQ(help.waitForExit(), 0) << program;
        EXPECT_NE(help.standardOutput().find("--version"), std::string::npos) << program;
    }
}

TEST_F(Package, TheInstalledProgramOpensAndKeepsItsSettingsInTheHome) {
    XvfbDisplay x;
    ASSERT_NE(x.display(), "") << x.error();
    const auto env = desktopEnvironment(x.display());
    RunningProgram lumaro({(bin() / "lumaro").string()}, env, scratch.str());
    expectWindowShown(env, lumaro);
    endWithSigterm(lumaro);

    const fs::path folder = home / ".config" / "lumaro";
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(folder / "wangluo.ini"), 0600);
    EXPECT_EQ(app::SettingsFile(folder.string()).read(app::settings_keys::kServerDirectory, "-"),
              "")
        << "the shutdown's settings";
    EXPECT_EQ(everyNameIn(bin()), (std::vector<std::string>{"lumaro", "lumaro-ftp"}))
        << "nothing beside the executable";
}

TEST_F(Package, ALinkOnTheCommandLineConnectsAndListsItsDirectory) {
    const fs::path served = scratch.path() / "served";
    fs::create_directories(served / native("资料/子目录"));
    ASSERT_TRUE(writeFile(served / native("资料/子目录/报告.txt"), "report"));
    std::string error;
    ServerOptions options;
    options.logCommands = true;
    auto server = FtpServerProcess::startPyftpdlib(served.string(), scratch.str(), options, error);
    ASSERT_TRUE(server) << error;

    XvfbDisplay x;
    ASSERT_NE(x.display(), "") << x.error();
    const auto env = desktopEnvironment(x.display());
    const std::string link = "ftp://lumaro:secret@127.0.0.1:" + std::to_string(server->port()) +
                             "/%E8%B5%84%E6%96%99/%E5%AD%90%E7%9B%AE%E5%BD%95";
    RunningProgram lumaro({(bin() / "lumaro").string(), link}, env, scratch.str());

    // The server's log: logged in as the link's user, in the link's directory, and a listing
    // there that went through.
    const fs::path log = scratch.path() / "pyftpdlib.log";
    auto listedThere = [&] {
        const std::string text = readFile(log);
        const std::size_t entered = text.find(utf8(u8"\"/资料/子目录\" is the current directory."));
        if (entered == std::string::npos) {
            return false;
        }
        const std::size_t mlsd = text.find("<- MLSD", entered);
        const std::size_t list = text.find("<- LIST", entered);
        const std::size_t listing = std::min(mlsd, list);
        return listing != std::string::npos &&
               text.find("-> 226 Transfer complete", listing) != std::string::npos;
    };
    EXPECT_TRUE(lumaro.waitWhileRunning(listedThere, 60)) << readFile(log);
    EXPECT_NE(readFile(log).find("[lumaro] USER 'lumaro' logged in."), std::string::npos);
    endWithSigterm(lumaro);

    // The link's password is kept nowhere.
    for (const fs::path& folder : {home, bin()}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(readFile(entry.path()).find("secret"), std::string::npos) << entry.path();
            }
        }
    }
    EXPECT_EQ(everyNameIn(bin()), (std::vector<std::string>{"lumaro", "lumaro-ftp"}));
}

TEST_F(Package, APortableCopyKeepsItsFilesBesideIt) {
    const fs::path portable = scratch.path() / "portable";
    fs::create_directories(portable);
    fs::copy_file(bin() / "lumaro", portable / "lumaro");
    app::SettingsFile(portable.string()).write(app::settings_keys::kAutoConnect, "假");

    XvfbDisplay x;
    ASSERT_NE(x.display(), "") << x.error();
    const auto env = desktopEnvironment(x.display());
    RunningProgram lumaro({(portable / "lumaro").string()}, env, scratch.str());
    expectWindowShown(env, lumaro);
    endWithSigterm(lumaro);

    EXPECT_EQ(
        app::SettingsFile(portable.string()).read(app::settings_keys::kServerDirectory, "absent"),
        "");
    EXPECT_FALSE(fs::exists(home / ".config" / "lumaro"));
}

}  // namespace
}  // namespace lumaro::test
