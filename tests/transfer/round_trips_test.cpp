// The commands and round trips each engine spends, counted by the scripted server: for every
// command it notes how many replies it had sent on that connection when the command arrived,
// so commands sent together count as one wait. A table of bounds per file (or per run for the
// connect and the listing) keeps the counts from growing back unnoticed; every case also
// checks that its work was done, so a run that failed early cannot pass on small counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "app/status_parts.h"
#include "ftp/ftp_client.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;

Texts tenNames(const std::string& prefix) {
    Texts names;
    for (int i = 1; i <= 10; ++i) {
        names.push_back(prefix + std::to_string(i) + ".txt");
    }
    return names;
}

// The window on a local folder, connected to a scripted server that serves /dl (ten files),
// /tree (five files, and five more in /tree/sub) and the directories an upload goes into:
// /A exists already, and so does /B/deep below the other folder uploaded.
struct Scene {
    Scene() {
        fs::create_directories(local);
        ScriptedServerConfig config;
        for (const std::string& name : tenNames("d")) {
            config.files["/dl/" + name] = "download " + name;
        }
        for (int i = 1; i <= 5; ++i) {
            config.files["/tree/t" + std::to_string(i) + ".txt"] = "t";
            config.files["/tree/sub/s" + std::to_string(i) + ".txt"] = "s";
        }
        config.directories = {"/A", "/B/deep"};
        config.mdtmAndRest = true;  // as vsftpd, pure-ftpd and ProFTPD: stamps come from MDTM
        server = startScriptedServer(f, std::move(config));
    }
    void open() {
        f.openWindow();
        f.user().showLocalFolder(local);
        connectToServer(f);
    }
    void show(const std::string& directory) {
        f.ui().FTP目录框.setText(directory);
        f.ui().FTP目录框.userPressEnter();
    }
    std::size_t arrived() const { return server->arrivals().size(); }

    SystemFixture f;
    fs::path local = f.localFolder() / "here";
    std::unique_ptr<ScriptedFtpServer> server;  // after the fixture: it goes first
};

struct Measure {
    std::size_t commands = 0;
    std::size_t roundTrips = 0;
};

// What `act` made the server receive.
Measure measure(Scene& s, const std::function<void()>& act) {
    const std::size_t before = s.arrived();
    act();
    s.f.waitForWorkers();
    const std::vector<CommandArrival> all = s.server->arrivals();
    const std::vector<CommandArrival> sent(all.begin() + static_cast<long>(before), all.end());
    if (std::getenv("LUMARO_SHOW_ROUND_TRIPS")) {  // each command with its session and count
        for (const CommandArrival& a : sent) {
            std::printf("  %d %zu %s\n", a.session, a.repliesBefore, a.line.c_str());
        }
    }
    return {sent.size(), roundTripsOf(sent)};
}

int linesEndingWith(const Texts& lines, const std::string& suffix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.size() >= suffix.size() &&
               l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    }));
}

struct Case {
    const char* engine;
    int units;  // files, or 1 for a run that is measured as a whole
    double maxCommandsPerUnit;
    double maxRoundTripsPerUnit;
    std::function<void(Scene&)> prepare;  // before the measured part
    std::function<void(Scene&)> act;      // the measured part
    std::function<void(Scene&)> check;    // that the work was done
};

void uploadTwoFolders(Scene& s) {
    fs::create_directories(s.local / "A");
    fs::create_directories(s.local / "B" / "deep");
    for (int i = 1; i <= 5; ++i) {
        writeFile(s.local / "A" / ("a" + std::to_string(i) + ".txt"), "a");
    }
    for (int i = 1; i <= 3; ++i) {
        writeFile(s.local / "B" / ("b" + std::to_string(i) + ".txt"), "b");
    }
    for (int i = 1; i <= 2; ++i) {
        writeFile(s.local / "B" / "deep" / ("c" + std::to_string(i) + ".txt"), "c");
    }
}

const Case kCases[] = {
    {"connect and its listing", 1, 12, 8, [](Scene&) {}, [](Scene& s) { s.open(); },
     [](Scene& s) { EXPECT_EQ(s.f.status(app::kConnectionPart), "连接服务器成功"); }},
    {"listing", 1, 4, 3, [](Scene& s) { s.open(); }, [](Scene& s) { s.show("/dl"); },
     [](Scene& s) { EXPECT_EQ(s.f.remoteNames().size(), 10u); }},
    {"upload of 10 files in 2 folders", 10, 3.4, 2.0,
     [](Scene& s) {
         uploadTwoFolders(s);
         s.open();
         s.f.user().showLocalFolder(s.local);
         ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"A", "B"}));
     },
     [](Scene& s) { s.f.ui().上传钮.userClick(); },
     [](Scene& s) {
         EXPECT_EQ(linesEndingWith(s.f.user().logLines(), "上传成功"), 10);
         EXPECT_EQ(s.server->stored("/B/deep/c2.txt"), "c");
     }},
    {"download of 10 files", 10, 4.8, 1.8,
     [](Scene& s) {
         s.open();
         s.show("/dl");
         ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, tenNames("d")));
     },
     [](Scene& s) { s.f.ui().下载钮.userClick(); },
     [](Scene& s) {
         EXPECT_EQ(linesEndingWith(s.f.user().logLines(), "下载成功"), 10);
         EXPECT_EQ(readFile(s.local / "d7.txt"), "download d7.txt");
     }},
    {"download-all of 10 files", 10, 4.8, 1.8,
     [](Scene& s) {
         s.open();
         s.show("/dl");
     },
     [](Scene& s) { s.f.user().choose(s.f.named().菜单项_全部下载); },
     [](Scene& s) {
         EXPECT_EQ(linesEndingWith(s.f.user().logLines(), "下载成功"), 10);
         EXPECT_EQ(readFile(s.local / "d10.txt"), "download d10.txt");
     }},
    {"delete of a tree of 10 files in 2 folders", 10, 1.6, 0.4,
     [](Scene& s) {
         s.open();
         ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"tree"}));
     },
     [](Scene& s) { s.f.user().choose(s.f.named().菜单项_删除文件或目录); },
     [](Scene& s) {
         EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：12个");
         EXPECT_FALSE(s.server->tree().isDirectory("/tree"));
     }},
};

TEST(RoundTrips, EachEngineStaysWithinItsBoundsPerFile) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.engine);
        Scene s;
        c.prepare(s);
        if (HasFatalFailure()) {
            return;
        }
        const Measure m = measure(s, [&] { c.act(s); });
        c.check(s);
        const double commands = static_cast<double>(m.commands) / c.units;
        const double roundTrips = static_cast<double>(m.roundTrips) / c.units;
        std::printf("%-45s %6.2f commands  %6.2f round trips per %s\n", c.engine, commands,
                    roundTrips, c.units == 1 ? "run" : "file");
        EXPECT_LE(commands, c.maxCommandsPerUnit);
        EXPECT_LE(roundTrips, c.maxRoundTripsPerUnit);
    }
}

// The server refused TLS on the session's first connection (the scripted server offers
// none): the download's own connection goes in clear without asking AUTH TLS again.
TEST(RoundTrips, TlsRefusedOnceIsNotAskedAgainInTheSession) {
    Scene s;
    s.open();
    s.show("/dl");
    s.f.user().choose(s.f.named().菜单项_全部下载);
    EXPECT_EQ(linesEndingWith(s.f.user().logLines(), "下载成功"), 10);
    std::map<int, int> logins;
    std::map<int, int> tlsAsked;
    for (const CommandArrival& a : s.server->arrivals()) {
        logins[a.session] += a.line.rfind("USER ", 0) == 0 ? 1 : 0;
        tlsAsked[a.session] += a.line == "AUTH TLS" ? 1 : 0;
    }
    ASSERT_EQ(logins, (std::map<int, int>{{1, 1}, {2, 1}}));  // the first, and the run's own
    EXPECT_EQ(tlsAsked, (std::map<int, int>{{1, 1}, {2, 0}}));
}

// Passive mode, as the command-line client uses it (and any session whose active mode
// failed): each download asks the file's stamp together with EPSV, then RETR on the new data
// connection: two round trips a file.
TEST(RoundTrips, PassiveDownloadsTakeTwoRoundTripsAFile) {
    Scene s;
    ftp::FtpClient client;
    client.setPassive(true);
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", s.server->port()));
    const std::size_t before = s.arrived();
    for (const std::string& name : tenNames("d")) {
        ASSERT_TRUE(client.downloadFile("/dl/" + name, (s.local / name).string()))
            << client.lastError().message;
    }
    EXPECT_EQ(readFile(s.local / "d3.txt"), "download d3.txt");
    const std::vector<CommandArrival> all = s.server->arrivals();
    const std::vector<CommandArrival> sent(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(sent.size(), 40u);  // SIZE, MDTM, EPSV and RETR
    EXPECT_EQ(roundTripsOf(sent), 20u);
}

}  // namespace
}  // namespace lumaro::test
