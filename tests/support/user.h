#pragma once
// The user of the main window as the tests play them: rows picked, menu items chosen, buttons
// pressed, paths typed, boxes answered, and what the window shows read back — the log line by
// line, the texts each status part showed, and whether a pane shows exactly what is on the disk.
//
// The reading functions work on either window binding; User plays the user on the headless
// one (the Qt program fixture plays them with real mouse and keyboard events).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/headless/window_system.h"
#include "ui/main_window.h"

namespace lumaro::test {

// The texts of one column of a list, top to bottom.
std::vector<std::string> columnTexts(const ui::ListView& list, int column = 0);
// The row whose column-0 text is `caption`, -1 when none is.
int rowOf(const ui::ListView& list, const std::string& caption);
// Makes exactly the rows with these captions the selection, the first of them the current row;
// false when one of them is not shown.
bool selectOnly(ui::ListView& list, const std::vector<std::string>& captions);
// The lines of a multi-line box (the message log), without their CR LF.
std::vector<std::string> linesOf(const ui::EditBox& box);
bool contains(const std::vector<std::string>& texts, const std::string& text);

// Passes when the list shows exactly the names in `folder` on the disk (dot files left out),
// in any order.
::testing::AssertionResult paneShowsFolder(const ui::ListView& list,
                                           const std::filesystem::path& folder);

class User {
public:
    // `waitForWorkers` returns once every worker the system started has ended.
    User(ui::headless::WindowSystem& windows, std::function<void()> waitForWorkers)
        : m_windows(windows), m_wait(std::move(waitForWorkers)) {}

    // Chooses the menu item and waits for the workers it started.
    void choose(ui::MenuItem& item);
    // Clicks the button and waits for the workers it started.
    void press(ui::headless::Button& button);
    // Types a folder into 本地目录框 (a GB18030 text, or a path of the disk) and presses Enter.
    void showLocalFolder(const std::string& folder);
    void showLocalFolder(const std::filesystem::path& folder);
    // Types a directory into FTP目录框 and presses Enter, waiting for the listing.
    void showRemoteDirectory(const std::string& directory);
    // Selects exactly these rows of a list; false when one is missing.
    bool select(ui::ListView& list, const std::vector<std::string>& captions) {
        return selectOnly(list, captions);
    }

    // Answers the next boxes of their kind.
    void willAnswer(ui::Answer answer) { m_windows.dialogsScript.queueConfirm(answer); }
    void willType(std::optional<std::string> text) { m_windows.dialogsScript.queueInput(text); }
    void willChooseFolder(std::optional<std::string> folder) {
        m_windows.dialogsScript.queueFolder(folder);
    }

    std::vector<std::string> logLines() const { return linesOf(m_windows.main.消息框); }
    // Every text written to a status part, oldest first.
    std::vector<std::string> statusHistory(int part) const {
        return m_windows.main.状态条1.partHistory(part);
    }

private:
    ui::headless::WindowSystem& m_windows;
    std::function<void()> m_wait;
};

}  // namespace lumaro::test
