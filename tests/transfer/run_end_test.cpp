// How runs end when the user ends them: "断开(&D)" in the middle of a run (every file it will
// not transfer is logged and counted as failed, after one line saying the rest was not done),
// and a second run of a kind while one runs (the question whether to stop it, never a second
// run beside it, and no verdict in status part 1 while a run still goes on).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ftp/run_reconnect.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_scene.h"
#include "transfer/transfer_texts.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::chrono::seconds kLimit(30);

const Texts kNames = {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"};

int count(const Texts& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

Texts confirmTexts(SystemFixture& f) {
    Texts texts;
    for (const ui::headless::ShownDialog& d : f.dialogs().shown()) {
        if (d.kind == ui::headless::DialogKind::Confirm) {
            texts.push_back(d.text);
        }
    }
    return texts;
}

enum class Kind { DownloadAll, Selection, Upload };

// The system connected to a scripted server serving kNames (or, for an upload, with kNames in
// the local folder), the `occurrence`-th command `verb` held until release().
struct Scene {
    Scene(Kind runKind, const std::string& verb, int occurrence) : kind(runKind) {
        ScriptedServerConfig config;
        config.holdVerb = verb;
        config.holdOccurrence = occurrence;
        config.holdMidTransfer = verb == "RETR";
        fs::create_directories(local);
        for (const std::string& name : kNames) {
            if (kind == Kind::Upload) {
                writeFile(local / name, std::string(1000, name[1]));
            } else {
                config.files[name] = std::string(100000, name[1]);
            }
        }
        server = startScriptedServer(f, std::move(config));
        f.openWindow();
        f.user().showLocalFolder(local);
        connectToServer(f);
    }

    // Starts the run over every file; returns when its held command waits.
    void start() {
        switch (kind) {
            case Kind::DownloadAll:
                SystemFixture::choose(f.named().菜单项_全部下载);
                break;
            case Kind::Selection:
                ASSERT_TRUE(selectOnly(f.ui().远程文件框, kNames));
                f.ui().下载钮.userClick();
                break;
            case Kind::Upload:
                ASSERT_TRUE(selectOnly(f.ui().上传文件框, kNames));
                f.ui().上传钮.userClick();
                break;
        }
        ASSERT_TRUE(server->waitUntilHeld(kLimit));
    }

    std::string failedLine(const std::string& name) const {
        return kind == Kind::Upload ? transfer::uploadFailedLine(name)
                                    : transfer::downloadFailedLine(name);
    }
    std::string doneLine(const std::string& name) const {
        return kind == Kind::Upload ? transfer::uploadSucceededLine(name)
                                    : transfer::downloadSucceededLine(name);
    }
    std::string summary(int ok, int failed) const {
        switch (kind) {
            case Kind::DownloadAll:
                return transfer::downloadAllSummaryText(ok, failed);
            case Kind::Selection:
                return transfer::selectionSummaryText(ok, failed);
            case Kind::Upload:
                return transfer::uploadSummaryText(ok, failed);
        }
        return {};
    }

    const Kind kind;
    SystemFixture f;
    fs::path local = f.localFolder() / "here";
    std::unique_ptr<ScriptedFtpServer> server;  // after the fixture: it goes first
};

// "断开(&D)" while the second of five files is under way: that file fails, and the three not
// tried are each logged and counted as failed after the line that says so, once.
TEST(RunEnd, ADisconnectAccountsForEveryFileNotTransferred) {
    const struct {
        const char* name;
        Kind kind;
        const char* verb;
    } cases[] = {{"download-all", Kind::DownloadAll, "RETR"},
                 {"selection download", Kind::Selection, "RETR"},
                 {"upload", Kind::Upload, "STOR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.kind, c.verb, 2);
        s.start();
        SystemFixture::choose(s.f.named().菜单项_断开);  // F6
        s.server->release();
        s.f.waitForWorkers();

        // The first file tried is done, the second (held) failed; then the line, once, and
        // the three not tried, each failed once. (An upload tries them in the list's order.)
        const Texts log = s.f.user().logLines();
        Texts outcomes;
        for (const std::string& name : kNames) {
            ASSERT_EQ(count(log, s.doneLine(name)) + count(log, s.failedLine(name)), 1) << name;
            outcomes.push_back(count(log, s.doneLine(name)) == 1 ? s.doneLine(name)
                                                                 : s.failedLine(name));
        }
        const auto at = [&](const std::string& line) {
            return std::find(log.begin(), log.end(), line) - log.begin();
        };
        std::sort(outcomes.begin(), outcomes.end(),
                  [&](const auto& a, const auto& b) { return at(a) < at(b); });
        Texts expected = outcomes;
        expected.insert(expected.begin() + 2, std::string(ftp::kSessionEndedLine));
        EXPECT_EQ(log, expected);
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            const std::string name = outcomes[i].substr(0, 6);  // "f1.txt"
            EXPECT_EQ(outcomes[i], i == 0 ? s.doneLine(name) : s.failedLine(name));
        }
        EXPECT_EQ(s.f.status(app::kCountsPart), s.summary(1, 4));
        EXPECT_EQ(count(s.server->verbs(), c.verb), 2);  // nothing tried after the disconnect
    }
}

// A second run of a kind while one runs asks whether to stop the one under way. No: it goes on
// alone and fetches every file once. Yes: it ends after its current file and says so.
TEST(RunEnd, ASecondRunOfAKindAsksToStopTheFirstAndNeverRunsBesideIt) {
    const struct {
        const char* name;
        Kind kind;
        std::string_view question;
    } kinds[] = {{"download-all", Kind::DownloadAll, transfer::kStopDownloadAllQuestion},
                 {"selection download", Kind::Selection, transfer::kStopSelectionQuestion}};
    for (const auto& k : kinds) {
        for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
            const bool stop = answer == ui::Answer::Yes;
            SCOPED_TRACE(std::string(k.name) + (stop ? ", yes" : ", no"));
            Scene s(k.kind, "RETR", 1);
            s.start();
            s.f.user().willAnswer(answer);
            SystemFixture::choose(k.kind == Kind::DownloadAll ? s.f.named().菜单项_全部下载
                                                              : s.f.named().菜单项_下载);
            EXPECT_EQ(confirmTexts(s.f), Texts{std::string(k.question)});
            s.server->release();
            s.f.waitForWorkers();

            const int done = stop ? 1 : 5;
            EXPECT_EQ(count(s.server->verbs(), "RETR"), done);
            EXPECT_EQ(s.f.status(app::kCountsPart), s.summary(done, 0));
            EXPECT_EQ(s.f.status(app::kOperationPart), transfer::kDownloadDone);
            const Texts log = s.f.user().logLines();
            for (const std::string& name : kNames) {
                EXPECT_LE(count(log, s.doneLine(name)), 1) << name;
            }
            EXPECT_EQ(count(log, std::string(transfer::kDownloadAllStoppedLine)),
                      stop && k.kind == Kind::DownloadAll ? 1 : 0);
            EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
        }
    }
}

// 下载钮 on one row while download-all is held on its first file: the row's run ends first,
// and status part 1 goes back to what download-all is doing; "下载完毕" comes once, at the end.
TEST(RunEnd, AShortRunEndingBesideALongOneLeavesNoVerdictOverIt) {
    Scene s(Kind::DownloadAll, "RETR", 1);
    s.start();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"f5.txt"}));
    s.f.ui().下载钮.userClick();
    for (int i = 0; i < 3000 && s.f.ui().下载钮.caption() != "下载"; ++i) {  // bounded
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(s.f.ui().下载钮.caption(), "下载");
    EXPECT_EQ(s.f.status(app::kOperationPart), transfer::downloadingText("f1.txt", "97.656"));
    s.server->release();
    s.f.waitForWorkers();

    const Texts history = s.f.user().statusHistory(app::kOperationPart);
    EXPECT_EQ(count(history, std::string(transfer::kDownloadDone)), 1);
    EXPECT_EQ(history.back(), transfer::kDownloadDone);
}

}  // namespace
}  // namespace lumaro::test
