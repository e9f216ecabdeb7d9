// What the real (offscreen) Qt window tells the user, driven with real keys and mouse clicks and
// read from the widgets themselves: why a connect failed, where a link to a file leads, and the
// size of a file just uploaded.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTreeView>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "ftp/connect_failure_line.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_url.h"
#include "ftp/remote_rows.h"
#include "support/files.h"
#include "support/qt/qt_program.h"
#include "support/system/stored_server.h"
#include "transfer/transfer_texts.h"
#include "ui/qt/real_input.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using app::settings_keys::kLocalDirectories;

class QtTold : public QtProgram {
protected:
    void storeServer(const std::string& password) {
        test::storeServer(gb(program()), "本机", server->port(), server->user(), password);
        app::SettingsFile(gb(program())).write(kLocalDirectories, gb(local()));
    }
    // The message log as its widget holds it.
    std::string logShown() {
        auto* log = qobject_cast<QPlainTextEdit*>(qt().消息框.widget());
        return log ? ui::qt::fromQString(log->toPlainText()) : std::string();
    }
    // A cell of a list as its view's model gives it to the screen.
    std::string cellShown(ui::ListView& list, int row, int column) {
        QAbstractItemModel* model = viewOf(list)->model();
        return ui::qt::fromQString(model->data(model->index(row, column)).toString());
    }
    int rowShown(ui::ListView& list, const std::string& name) {
        QAbstractItemModel* model = viewOf(list)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (cellShown(list, row, 0) == name) {
                return row;
            }
        }
        return -1;
    }
};

// F5 with a password the server refuses: the status bar says the connect failed, and the log
// says why in the server's own words.
TEST_F(QtTold, AConnectRefusedByTheServerIsLoggedWithItsReason) {
    storeServer(std::string("not-") + server->password());
    start();
    ASSERT_TRUE(waitForWorkers());
    QMainWindow* frame = windows->mainFrame();
    ui::qt::activate(frame);
    ui::qt::pressKey(frame, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return mw().状态条1.partText(0) == ftp::kConnectFailedText; }, 30));
    ASSERT_TRUE(waitForWorkers());
    const std::string log = logShown();
    const std::size_t line = log.find(ftp::kConnectFailedPrefix);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.find("530", line), std::string::npos) << log;
    EXPECT_EQ(log.find(ftp::kConnectFailedPrefix, line + 1), std::string::npos)
        << "one line per failed connect: " << log;
}

// Started with a link to a file, the window opens the file's folder with its row selected and
// current, as the user's eye and keyboard find it.
TEST_F(QtTold, ALinkToAFileOpensItsFolderWithTheFileSelected) {
    fs::create_directories(served() / native("资料"));
    makeFile(served() / native("资料") / "a.txt", 10);
    makeFile(served() / native("资料") / native("报告.txt"), 1234);
    makeFile(served() / native("资料") / "z.bin", 20);
    const std::string link = std::string("ftp://") + server->user() + ":" + server->password() +
                             "@127.0.0.1:" + std::to_string(server->port()) + "/资料/报告.txt";
    const ftp::FtpUrlParse parsed = ftp::parseFtpUrl(link);
    ASSERT_TRUE(parsed.url) << link;
    start(parsed.url);
    ASSERT_TRUE(waitUntil([&] { return mw().远程文件框.rowCount() == 3; }, 30));
    ASSERT_TRUE(waitForWorkers());

    EXPECT_EQ(mw().FTP目录框.text(), "/资料");
    QTreeView* view = viewOf(mw().远程文件框);
    const int row = rowShown(mw().远程文件框, "报告.txt");
    ASSERT_GE(row, 0);
    // The view shows the window's rows a moment after they change, as the screen does.
    ASSERT_TRUE(waitUntil([&] { return view->selectionModel()->selectedRows().size() == 1; }, 10));
    EXPECT_EQ(view->selectionModel()->selectedRows().front().row(), row);
    EXPECT_EQ(view->currentIndex().row(), row);
}

// Files uploaded with a mouse click on 上传钮 show their sizes at once, as the next listing
// will; the folder uploaded beside them keeps an empty size cell.
TEST_F(QtTold, UploadedFilesShowTheirSizesInTheRemoteList) {
    makeFile(local() / "a.txt", 3000);
    makeFile(local() / native("中文.bin"), 70000);
    fs::create_directories(local() / native("相册"));
    makeFile(local() / native("相册") / "x.jpg", 10);
    storeServer(server->password());
    start();
    ASSERT_TRUE(waitUntil([&] { return mw().上传文件框.rowCount() == 3; }, 30));
    clickRows(mw().上传文件框, {"a.txt", "中文.bin", "相册"});
    ui::qt::clickOn(qt().上传钮.widget());  // connects first, then uploads
    ASSERT_TRUE(waitUntil(
        [&] { return workers.runningCount() == 0 && mw().上传钮.caption() == "上传"; }, 60));
    ASSERT_EQ(mw().状态条1.partText(1), transfer::kUploadDone);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a.txt", ftp::remoteSizeText(3000)},
        {"中文.bin", ftp::remoteSizeText(70000)},
        {"相册", ""}};
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& [name, size] : expected) {
                if (rowShown(mw().远程文件框, name) < 0) {
                    return false;
                }
            }
            return true;
        },
        10));
    for (const auto& [name, size] : expected) {
        const int row = rowShown(mw().远程文件框, name);
        EXPECT_EQ(cellShown(mw().远程文件框, row, 1), size) << name;
    }
    EXPECT_EQ(ftp::remoteSizeText(3000), "2.93");  // what a listing of the file shows
}

}  // namespace
}  // namespace lumaro::test
