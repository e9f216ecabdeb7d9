#pragma once
// The whole program in the real (offscreen) Qt window, built as main.cpp builds it,
// temporary folders beside the "executable", a real pyftpdlib server on loopback, and a user at
// the modal boxes who records each box and answers it from a script.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPoint>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/process.h"
#include "ftp/ftp_url.h"
#include "platform/threads/workers.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "support/user.h"
#include "ui/qt/window_system.h"

class QTreeView;

namespace lumaro::test {

// A modal box as the user saw it.
struct SeenBox {
    std::string className;  // "QMessageBox", "QInputDialog", "QFileDialog"
    std::string title;
    std::string text;  // a message box's text, an input box's prompt
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<std::string> buttons;  // the button texts, sorted
};

// Plays the user at the modal boxes: every few milliseconds it records the active modal box
// and hands it to the next queued answer; with none queued, a message box is accepted, a
// confirmation answered Yes, and any other box cancelled.
class UserAtTheBoxes {
public:
    using AnswerBox = std::function<void(QWidget* box)>;
    UserAtTheBoxes();
    void queue(AnswerBox answer) { m_answers.push_back(std::move(answer)); }
    const std::vector<SeenBox>& seen() const { return m_seen; }
    void clearSeen() { m_seen.clear(); }

    // Answers.
    static AnswerBox clickYes();
    static AnswerBox clickNo();
    static AnswerBox type(const std::string& gbText);  // an input box: type and confirm
    // A folder chooser: pick `nativePath` (a path of the file system, UTF-8).
    static AnswerBox chooseFolder(const std::string& nativePath);

private:
    void look();
    QTimer m_timer;
    QWidget* m_lastBox = nullptr;
    std::deque<AnswerBox> m_answers;
    std::vector<SeenBox> m_seen;
};

class QtProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Builds the process as the program does, in this test's folders, and opens it; with a
    // link, as the program started with that link on its command line.
    void start(std::optional<ftp::FtpUrl> link = std::nullopt);
    // Waits (turning the event loop) until `done` holds; false after a generous bound.
    bool waitUntil(const std::function<bool()>& done, int maxSeconds = 60);
    // Turns the event loop until every worker has ended.
    bool waitForWorkers();

    ui::MainWindow& mw() { return windows->mainWindow(); }
    ui::qt::MainWindowControls& qt() { return windows->main; }
    // Chooses a menu item as the user does (its action is triggered).
    void choose(ui::MenuItem& item);

    std::filesystem::path program() const { return root.path() / "program"; }
    std::filesystem::path local() const { return root.path() / "local"; }
    std::filesystem::path served() const { return root.path() / "served"; }
    // A folder as a system text (GB18030).
    static std::string gb(const std::filesystem::path& p);

    std::vector<std::string> remoteNames() { return columnTexts(mw().远程文件框, 0); }
    std::vector<std::string> localNames() { return columnTexts(mw().上传文件框, 0); }
    // Clicks the rows whose column-0 texts are `names`, the first alone and the others with
    // Ctrl held, as the user selects several rows.
    void clickRows(ui::ListView& list, const std::vector<std::string>& names);
    // Double-clicks the row whose column-0 text is `name`, as the user does.
    void doubleClickRow(ui::ListView& list, const std::string& name);

    // The Qt view of one of the two lists, and the place of a row in its window.
    QTreeView* viewOf(ui::ListView& list);
    QPoint rowInWindow(ui::ListView& list, const std::string& name);

    TempDir root{"lumaro-qt-program"};
    std::unique_ptr<FtpServerProcess> server;
    platform::TrackedWorkers workers;
    std::unique_ptr<ui::qt::WindowSystem> windows;
    std::unique_ptr<frame::Process> process;
    std::unique_ptr<UserAtTheBoxes> user;
    // The paths the program asked the shell to open, in order (the shell opens nothing).
    std::vector<std::string> opened;
};

}  // namespace lumaro::test
