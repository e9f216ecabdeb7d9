// Opening files and starting programs, with harmless stand-ins: the search path is set to a
// folder of small scripts named like the desktop's programs, each recording its name and its
// arguments in a file of its own.
#include "platform/shell/open_with_shell.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/encoding.h"
#include "support/temp_dir.h"

namespace lumaro::shell {
namespace {

// Generous bound for a started script to finish; only reached when something is broken.
constexpr auto kPatience = std::chrono::seconds(20);

// Children of this process that have ended and not been collected.
int zombieChildren() {
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    while (const dirent* entry = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...: the command may hold blanks, so read after the last ")".
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid() && state == 'Z') {
            ++zombies;
        }
    }
    ::closedir(proc);
    return zombies;
}

class OpenWithShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "";
        ASSERT_EQ(::mkdir(bin().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(records().c_str(), 0755), 0);
        // The scripts need only the shell's own printf and /bin/mv.
        ::setenv("PATH", (bin() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", m_savedPath.c_str(), 1); }

    std::string bin() const { return m_dir.str() + "/bin"; }
    std::string records() const { return m_dir.str() + "/records"; }

    // A program that writes its arguments, each followed by a NUL, to records/<name>.
    void addRecorder(const std::string& name) const {
        const std::string script = bin() + "/" + name;
        ASSERT_TRUE(test::writeFile(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + records() +
                                                "/" + name + ".part' && /bin/mv '" + records() +
                                                "/" + name + ".part' '" + records() + "/" + name +
                                                "'\n"));
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    }

    // The arguments `name` was started with, waiting for it to record them.
    std::vector<std::string> argumentsOf(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        bool ok = false;
        std::string bytes;
        while (!ok && std::chrono::steady_clock::now() < deadline) {
            bytes = test::readFile(records() + "/" + name, &ok);
            if (!ok) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        std::vector<std::string> arguments;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos;
             start = end + 1) {
            arguments.push_back(bytes.substr(start, end - start));
        }
        return arguments;
    }

    bool ranAny() const {
        DIR* dir = ::opendir(records().c_str());
        bool any = false;
        while (const dirent* entry = ::readdir(dir)) {
            any = any || entry->d_name[0] != '.';
        }
        ::closedir(dir);
        return any;
    }

    void expectNoZombieLeft() const {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (zombieChildren() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(zombieChildren(), 0);
    }

    test::TempDir m_dir{"lumaro-shell-open"};
    std::string m_savedPath;
};

TEST_F(OpenWithShellTest, OpensWithThePathAsOneNativeArgument) {
    addRecorder("xdg-open");
    const struct {
        std::string gbPath;
        std::string argument;
    } cases[] = {
        {"/home/u/报告 2024; rm -rf ~ \"$HOME\".txt",
         *text::gbToUtf8("/home/u/报告 2024; rm -rf ~ \"$HOME\".txt")},
        {"-n.txt", "./-n.txt"},  // never read as an option
        {"/plain", "/plain"},
    };
    for (const auto& c : cases) {
        ::unlink((records() + "/xdg-open").c_str());
        ASSERT_TRUE(openWithShell(c.gbPath)) << c.gbPath;
        EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{c.argument}) << c.gbPath;
    }
    expectNoZombieLeft();
}

TEST_F(OpenWithShellTest, AFileNamedInGbkBytesIsOpenedByThoseBytes) {
    addRecorder("xdg-open");
    const std::string native = m_dir.str() + "/\xd6\xd0\xce\xc4.txt";  // 中文.txt in GBK
    ASSERT_TRUE(test::writeFile(native, "x"));
    ASSERT_TRUE(openWithShell(m_dir.str() + "/中文.txt"));
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{native});
    expectNoZombieLeft();
}

TEST_F(OpenWithShellTest, AMissingOpenerIsAFailureAndRunsNothing) {
    ::setenv("PATH", bin().c_str(), 1);  // nothing in it
    EXPECT_FALSE(openWithShell("/a.txt"));
    EXPECT_FALSE(startProgram(kSystemTextEditor, "/a.txt"));
    EXPECT_FALSE(startProgram(bin() + "/absent", "/a.txt"));
    EXPECT_FALSE(ranAny());
}

TEST_F(OpenWithShellTest, TheSystemEditorIsTheDesktopsTextEditor) {
    addRecorder("xdg-open");
    ::setenv("PATH", bin().c_str(), 1);  // no editor installed: the opener stands in
    EXPECT_EQ(desktopTextEditor(), "xdg-open");
    ASSERT_TRUE(startProgram("c:\\windows\\notepad.exe", "/notes/a b.txt"));
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{"/notes/a b.txt"});

    addRecorder("mousepad");
    EXPECT_EQ(desktopTextEditor(), "mousepad");
    ASSERT_TRUE(startProgram(kSystemTextEditor, "/notes/说明.txt"));
    EXPECT_EQ(argumentsOf("mousepad"),
              std::vector<std::string>{*text::gbToUtf8("/notes/说明.txt")});
    expectNoZombieLeft();
}

TEST_F(OpenWithShellTest, OtherProgramsAreStartedByTheirPath) {
    addRecorder("tool");
    ASSERT_TRUE(startProgram(bin() + "/tool", "/x/y.dat"));
    EXPECT_EQ(argumentsOf("tool"), std::vector<std::string>{"/x/y.dat"});
    expectNoZombieLeft();
}

}  // namespace
}  // namespace lumaro::shell
