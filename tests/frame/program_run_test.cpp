// The program as a user starts it, from a copy in a folder of its own with a fresh home: the
// text options, a bad link and a bad option (nothing written), the termination signals (the
// window closes and the settings are saved), and where a fresh run keeps its settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "support/files.h"
#include "support/running_program.h"
#include "support/temp_dir.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using namespace app::settings_keys;

// A copy of build/lumaro alone in program/, a fresh home, and the offscreen window system.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program);
        fs::create_directories(home);
        fs::copy_file(fs::path(LUMARO_BINARY_DIR) / "lumaro", program / "lumaro");
    }
    std::vector<std::string> environment() const {
        std::vector<std::string> env = basicEnvironment();
        env.push_back("HOME=" + home.string());
        env.push_back("QT_QPA_PLATFORM=offscreen");
        return env;
    }
    std::unique_ptr<RunningProgram> start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), (program / "lumaro").string());
        auto run = std::make_unique<RunningProgram>(arguments, environment(), top.str());
        EXPECT_TRUE(run->started());
        return run;
    }
    // Nothing but the program beside it, and no settings folder in the home.
    void expectNothingWritten() {
        EXPECT_EQ(everyNameIn(program), std::vector<std::string>{"lumaro"});
        EXPECT_FALSE(fs::exists(home / ".config" / "lumaro"));
    }

    TempDir top{"lumaro-program-run"};
    fs::path program = top.path() / "program";
    fs::path home = top.path() / "home";
};

struct TextCase {
    const char* argument;
    int status;
    const char* out;  // UTF-8, a part of standard output
    const char* err;  // UTF-8, a part of standard error
};

const TextCase kTextCases[] = {
    {"--help", 0, "\xE7\x94\xA8\xE6\xB3\x95\xEF\xBC\x9A" /* 用法： */, ""},
    {"--version", 0, "Lumaro " LUMARO_VERSION "\n", ""},
    {"-V", 0, "Lumaro " LUMARO_VERSION "\n", ""},
    {"--frob", 2, "", "--frob"},
};

TEST_F(ProgramRun, TextOptionsPrintAndEndWithoutAWindowOrAFile) {
    for (const TextCase& c : kTextCases) {
        auto run = start({c.argument});
        EXPECT_EQ(run->waitForExit(), c.status) << c.argument;
        EXPECT_NE(run->standardOutput().find(c.out), std::string::npos) << c.argument;
        EXPECT_NE(run->standardError().find(c.err), std::string::npos) << c.argument;
        expectNothingWritten();
    }
}

TEST_F(ProgramRun, ABadLinkIsShownInAMessageBoxAndNothingIsWritten) {
    auto run = start({"ftp://127.0.0.1:99999/pub"});
    // The reason is printed as the box opens; the box waits for the user, or for a signal.
    ASSERT_TRUE(run->waitWhileRunning([&] {
        return run->standardError().find("99999") != std::string::npos;
    })) << run->standardError();
    EXPECT_NE(run->standardError().find("1 \xE5\x88\xB0 65535" /* 1 到 65535 */), std::string::npos)
        << run->standardError();
    ASSERT_TRUE(run->waitUntilCatching({SIGTERM}));
    run->signal(SIGTERM);
    EXPECT_EQ(run->waitForExit(), 2);
    expectNothingWritten();
}

TEST_F(ProgramRun, EachTerminationSignalClosesTheWindowAndSavesTheSettings) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A portable copy: its settings file beside it, without the server directory yet.
        const fs::path ini = program / "wangluo.ini";
        fs::remove(ini);
        app::SettingsFile(program.string()).write(kAutoConnect, "假");
        auto run = start({});
        ASSERT_TRUE(run->waitUntilCatching({SIGTERM, SIGINT, SIGHUP})) << run->standardError();
        run->signal(signal);
        EXPECT_EQ(run->waitForExit(), 0) << signal << run->standardError();
        // Shutdown ran: it wrote the server directory (empty) as a normal close does.
        EXPECT_EQ(app::SettingsFile(program.string()).read(kServerDirectory, "absent"), "")
            << signal;
        EXPECT_FALSE(fs::exists(home / ".config" / "lumaro")) << "a portable copy stays portable";
    }
}

TEST_F(ProgramRun, AFreshRunKeepsItsSettingsInTheHomesConfigFolder) {
    for (const bool xdg : {false, true}) {
        const fs::path config = xdg ? top.path() / "xdg" : home / ".config";
        auto env = environment();
        if (xdg) {
            env.push_back("XDG_CONFIG_HOME=" + config.string());
        }
        RunningProgram run({(program / "lumaro").string()}, env, top.str());
        ASSERT_TRUE(run.waitUntilCatching({SIGTERM})) << run.standardError();
        run.signal(SIGTERM);
        EXPECT_EQ(run.waitForExit(), 0) << run.standardError();
        EXPECT_EQ(modeOf(config / "lumaro"), 0700) << xdg;
        EXPECT_EQ(modeOf(config / "lumaro" / "wangluo.ini"), 0600) << xdg;
        EXPECT_EQ(everyNameIn(program), std::vector<std::string>{"lumaro"}) << xdg;
    }
}

}  // namespace
}  // namespace lumaro::test
