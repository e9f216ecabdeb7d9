// Connecting and browsing through the whole system against broken servers (the scripted
// server of tests/support): a listing cut in the middle, a server that never answers QUIT.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "support/scripted_ftp_server.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {
namespace {

using namespace std::chrono_literals;

// Generous: the engine's own bound for an unanswered QUIT is one second.
constexpr auto kPromptly = 10s;

// Opens the window on a settings file naming `server`.
void openOn(SystemFixture& f, const ScriptedFtpServer& server) {
    test::storeServer(f.programFolder().string(), "坏服务器", server.port());
    f.openWindow();
}

// Connects through "连接(&L)" and waits for its worker.
void connect(SystemFixture& f) {
    f.choose(f.named().菜单项_连接);
    f.waitForWorkers();
}

TEST(ConnectHostile, ListingCutInTheMiddleEmptiesTheListAndCountsZero) {
    ScriptedServerConfig config;
    for (int i = 0; i < 200; ++i) {
        config.files["file" + std::to_string(i) + ".txt"] = "x";
    }
    config.faults = {HostileFault::DropMidListing};
    ScriptedFtpServer server(config);
    SystemFixture f;
    openOn(f, server);
    f.ui().远程文件框.addRow("old.txt", 7);
    connect(f);
    EXPECT_EQ(f.status(0), "连接服务器成功");
    EXPECT_EQ(f.ui().远程文件框.rowCount(), 0);
    EXPECT_EQ(f.status(1), "文件数:0");
}

TEST(ConnectHostile, ControlBytesInNamesNeverReachTheList) {
    ScriptedServerConfig config;
    config.files = {{"good.txt", "x"}};
    config.faults = {HostileFault::ControlCharsInList};
    ScriptedFtpServer server(config);
    SystemFixture f;
    openOn(f, server);
    connect(f);
    for (const std::string& name : f.remoteNames()) {
        for (char c : name) {
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << name;
        }
    }
    EXPECT_EQ(f.status(1), "文件数:" + std::to_string(f.remoteNames().size()));
}

TEST(ConnectHostile, DisconnectAndShutdownAreNotHeldByAnUnansweredQuit) {
    ScriptedServerConfig config;
    config.files = {{"a.txt", "x"}};
    config.faults = {HostileFault::QuitUnanswered};
    ScriptedFtpServer server(config);
    SystemFixture f;
    openOn(f, server);
    connect(f);
    ASSERT_EQ(f.status(0), "连接服务器成功");

    auto start = std::chrono::steady_clock::now();
    f.choose(f.named().菜单项_断开);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
    EXPECT_EQ(f.status(0), "已断开服务器");

    connect(f);
    ASSERT_EQ(f.status(0), "连接服务器成功");
    start = std::chrono::steady_clock::now();
    f.closeWindow();  // shutdown closes the connection
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
}

TEST(ConnectHostile, AListingLineNoFormatReadsIsLoggedOncePerListing) {
    // An OpenVMS listing whose size column overflowed ("******") for one file, and a file
    // the server may not read: neither can be shown, and the user is told once per listing.
    const std::string overflowed = "BIG.ISO;1  ******  6-MAY-2008 09:29  [G,O]  (RWED,RWED,,)";
    ScriptedServerConfig config;
    config.listingLines = {"Directory DISK$USER:[FTPUSER]",
                           "",
                           "README.TXT;2   4/8   1-JAN-2020 12:00:00  [G,O]  (RWED,RWED,,)",
                           overflowed,
                           "SECRET.TXT;1  %RMS-E-PRV, insufficient privilege",
                           "SUB.DIR;1   1/3   1-JAN-2020 12:00:00  [G,O]  (RWE,RWE,,)",
                           "",
                           "Total of 4 files, 5/11 blocks."};
    ScriptedFtpServer server(config);
    SystemFixture f;
    openOn(f, server);
    const auto told = [&f] {
        std::vector<std::string> lines;
        for (const std::string& line : f.user().logLines()) {
            if (line.starts_with("无法识别的目录列表行：")) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    connect(f);
    ASSERT_EQ(f.status(0), "连接服务器成功");
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"SUB", "README.TXT"}));
    EXPECT_EQ(f.remoteSizes(), (std::vector<std::string>{"", "2"}));
    EXPECT_EQ(told(), (std::vector<std::string>{"无法识别的目录列表行：" + overflowed}));

    f.choose(f.named().菜单项_刷新远程);  // a second listing tells again, once
    f.waitForWorkers();
    EXPECT_EQ(told(), (std::vector<std::string>(2, "无法识别的目录列表行：" + overflowed)));
}

}  // namespace
}  // namespace lumaro::test
