// The whole system on the headless window against OpenSSH's sshd over SFTP, where the Qt day
// does not reach: names in UTF-8 and in GBK on the server's disk, 全部下载 and 另存为, and the
// host key met as unknown or changed. The remote paths are the server's own absolute paths,
// starting at the served folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/settings_file.h"
#include "ftp/connection_manager.h"
#include "ftp/connection_string.h"
#include "platform/text/encoding.h"
#include "support/ssh_test_setup.h"
#include "support/sshd_process.h"
#include "transfer/transfer_scene.h"
#include "transfer/transfer_texts.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;

std::string loginName() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : "root";
}

class SftpPanes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        const std::string key = m_home.sshFolder() + "/id_ed25519";
        ASSERT_TRUE(makeSshKey(key, error)) << error;
        fs::create_directories(served);
        fs::create_directories(local);
        sshd =
            SshdProcess::start(m_work.makeSubdir("sshd"), {.servedFolder = served.string()}, error);
        ASSERT_TRUE(sshd) << error;
        ASSERT_TRUE(sshd->authorize(publicKeyOf(key + ".pub")));
        root = gbText(fs::canonical(served));
        f.writeSetting(
            app::settings_keys::kConnectionString,
            ftp::formatConnectionString({kServerName, "127.0.0.1", std::to_string(sshd->port()),
                                         loginName(), "", ftp_session::Protocol::Sftp}));
    }
    void knowTheServer() { ASSERT_TRUE(m_home.addKnownHost(sshd->knownHostsLine())); }
    // Opens the window on `local` and connects through "连接(&L)".
    void openAndConnect() {
        f.openWindow();
        f.user().showLocalFolder(local);
        f.ui().FTP目录框.setText(root);  // kept by the connect: it holds the login directory
        f.user().choose(f.named().菜单项_连接);
    }
    // The same; the log starts empty after the connect's lines.
    void open() {
        openAndConnect();
        f.process().log.clear();
    }
    bool logged(std::string_view line) {
        const Texts lines = f.user().logLines();
        return std::find(lines.begin(), lines.end(), std::string(line)) != lines.end();
    }
    void showRemote(const std::string& below) {
        f.ui().FTP目录框.setText(root + "/" + below);
        f.ui().FTP目录框.userPressEnter();
        f.waitForWorkers();
    }

    TempDir m_work{"lumaro-sftp-panes"};
    SshTestHome m_home;
    ScopedSshEnvironment m_environment{m_home.path(), ""};
    SystemFixture f;
    fs::path served = m_work.path() / "served";
    fs::path local = f.localFolder() / "here";
    std::unique_ptr<SshdProcess> sshd;
    std::string root;  // the served folder as the server names it
};

// A UTF-8 name and a GBK name (raw GBK bytes on the server's disk) side by side: both show as
// their text, and each downloads, renames and deletes by its row.
TEST_F(SftpPanes, Utf8AndGbkNamesShowRightAndActByTheirRows) {
    knowTheServer();
    const fs::path m = served / "m";
    // Most names here are UTF-8, so bytes that read both ways are read as UTF-8, as over FTP.
    fs::create_directories(m / text::toUtf8("子目录"));
    writeFile(m / text::toUtf8("数据.bin"), "utf-8 data");
    writeFile(m / "报告.txt", "gbk report");  // a GB18030 literal: the GBK bytes
    open();
    showRemote("m");
    EXPECT_EQ(f.ui().FTP目录框.text(), root + "/m");
    EXPECT_EQ(sorted(f.remoteNames()), sorted({"子目录", "数据.bin", "报告.txt"}));

    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"数据.bin", "报告.txt"}));
    f.ui().下载钮.userClick();
    f.waitForWorkers();
    EXPECT_EQ(readFile(local / text::toUtf8("数据.bin")), "utf-8 data");
    EXPECT_EQ(readFile(local / text::toUtf8("报告.txt")), "gbk report");
    EXPECT_EQ(sorted(f.user().logLines()),
              sorted({"数据.bin    下载成功", "报告.txt    下载成功"}));

    // A new name is written as the directory's names are: UTF-8 here.
    struct Renamed {
        const char* from;
        const char* to;
        fs::path was;
        fs::path is;
    };
    const Renamed renames[] = {
        {"数据.bin", "数据二.bin", m / text::toUtf8("数据.bin"), m / text::toUtf8("数据二.bin")},
        {"报告.txt", "报告二.txt", m / "报告.txt", m / text::toUtf8("报告二.txt")},
    };
    for (const Renamed& r : renames) {
        SCOPED_TRACE(r.from);
        ASSERT_TRUE(selectOnly(f.ui().远程文件框, {r.from}));
        f.user().willType(std::string(r.to));
        f.user().choose(f.named().菜单项_重命名);
        EXPECT_FALSE(fs::exists(r.was));
        EXPECT_TRUE(fs::exists(r.is));
        EXPECT_GE(f.ui().远程文件框.findRow(r.to, false, 0), 0);
    }

    f.ui().消息框.setText("");
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"数据二.bin", "报告二.txt"}));
    f.user().choose(f.named().菜单项_删除文件或目录);
    EXPECT_EQ(namesOnDisk(m), Texts{"子目录"});
    EXPECT_EQ(sorted(f.user().logLines()),
              sorted({"删除“数据二.bin”成功", "删除“报告二.txt”成功"}));
    EXPECT_EQ(f.remoteNames(), Texts{"子目录"});
}

// 全部下载 takes every file of the directory; 另存为 puts the selection into a chosen folder.
TEST_F(SftpPanes, DownloadAllAndSaveAsBringEveryFileWhole) {
    knowTheServer();
    const Texts names = {"a.bin", "中文.txt", "big.bin"};
    for (const std::string& name : names) {
        makeFile(served / native(name), name == "big.bin" ? 3 * 1024 * 1024 + 5 : 4000);
    }
    open();
    f.user().choose(f.named().菜单项_全部下载);
    for (const std::string& name : names) {
        EXPECT_TRUE(sameBytes(served / native(name), local / native(name))) << name;
    }

    const fs::path chosen = f.localFolder() / "chosen";
    fs::create_directories(chosen);
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"中文.txt", "big.bin"}));
    f.user().willChooseFolder(chosen.string());
    f.user().choose(f.named().菜单项_另存为);
    EXPECT_TRUE(sameBytes(served / native("中文.txt"), chosen / native("中文.txt")));
    EXPECT_TRUE(sameBytes(served / "big.bin", chosen / "big.bin"));
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：2   失败个数：0");
}

// An unknown host key asks; 取消连接 leaves the window unconnected and says why.
TEST_F(SftpPanes, AnUnknownHostKeyAsksAndCancelLeavesTheWindowUnconnected) {
    f.dialogs().queueChoice(2);  // 取消连接
    openAndConnect();
    std::vector<ui::headless::ShownDialog> choices;
    for (const auto& shown : f.dialogs().shown()) {
        if (shown.kind == ui::headless::DialogKind::Choice) {
            choices.push_back(shown);
        }
    }
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_NE(choices[0].text.find(sshd->hostKeyFingerprint()), std::string::npos);
    EXPECT_FALSE(f.process().connection.isConnected());
    EXPECT_NE(f.status(app::kConnectionPart), "连接服务器成功");
    EXPECT_TRUE(logged(ftp::kHostKeyRefusedLog));
    EXPECT_FALSE(m_home.knowsHost("[127.0.0.1]:" + std::to_string(sshd->port())));
}

// A changed host key is refused without a question.
TEST_F(SftpPanes, AChangedHostKeyIsRefusedWithoutAQuestion) {
    knowTheServer();
    std::string error;
    ASSERT_TRUE(sshd->newHostKey(error)) << error;
    openAndConnect();
    for (const auto& shown : f.dialogs().shown()) {
        EXPECT_NE(shown.kind, ui::headless::DialogKind::Choice);
    }
    EXPECT_FALSE(f.process().connection.isConnected());
    EXPECT_TRUE(logged(ftp::kHostKeyChangedLog));
}

// sshd goes down in the middle of the second of three files and comes back on its port while
// the run waits for it: the run logs in again and finishes every file whole, each logged once.
class SftpRunRestart : public SftpPanes, public testing::WithParamInterface<bool> {};

TEST_P(SftpRunRestart, TheRunWaitsForTheServerAndGoesOn) {
    const bool download = GetParam();
    knowTheServer();
    const Texts names = {"one.bin", "two.bin", "three.bin"};
    for (const std::string& name : names) {
        // Large enough that the second file is still moving when sshd is stopped.
        makeFile((download ? served : local) / name, 96ull * 1024 * 1024, download);
    }
    open();
    ASSERT_TRUE(selectOnly(download ? f.ui().远程文件框 : f.ui().上传文件框, names));
    (download ? f.ui().下载钮 : f.ui().上传钮).userClick();
    const auto count = [this](const std::string& part) {
        const Texts lines = f.user().logLines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    const std::string success = download ? "下载成功" : "上传成功";
    for (int i = 0; i < 6000 && count(success) < 1; ++i) {  // bounded, for a broken build
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(count(success), 1);
    sshd->stop();  // in the middle of the second file
    for (int i = 0; i < 3000 && count("秒后重新连接") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string error;
    ASSERT_TRUE(sshd->startAgain(error)) << error;
    f.waitForWorkers();

    for (const std::string& name : names) {
        EXPECT_TRUE(sameBytes(local / name, served / name)) << name;
    }
    EXPECT_EQ(count(success), 3);
    EXPECT_EQ(count("失败"), 0) << [&] {
        std::string all;
        for (const std::string& line : f.user().logLines()) {
            all += text::gbToUtf8(line).value_or("?") + "\n";
        }
        return all;
    }();
    EXPECT_GE(count("秒后重新连接"), 1);
    EXPECT_EQ(f.status(app::kCountsPart),
              download ? transfer::selectionSummaryText(3, 0) : transfer::uploadSummaryText(3, 0));
}

INSTANTIATE_TEST_SUITE_P(Directions, SftpRunRestart, testing::Bool(),
                         [](const auto& info) { return info.param ? "Download" : "Upload"; });

}  // namespace
}  // namespace lumaro::test
