/*
 * Reads back what the test window shows and drives it as a user would. The list and edit-box
 * helpers use only the ui interfaces. User's actions act on the headless controls and then call
 * the wait function it was given, so each action returns only after the workers it started have
 * ended.
 */
#include "support/user.h"

#include <algorithm>

#include "support/files.h"

namespace lumaro::test {

std::vector<std::string> columnTexts(const ui::ListView& list, int column) {
    std::vector<std::string> texts;
    const int rows = list.rowCount();
    for (int r = 0; r < rows; ++r) {
        texts.push_back(list.cellText(r, column));
    }
    return texts;
}

int rowOf(const ui::ListView& list, const std::string& caption) {
    return list.findRow(caption, false, 0);
}

// Clearing the selection and the current row first means rows from an earlier step never stay
// selected. A missing caption is skipped, so {"a","x","b"} with no x selects a and b, makes a
// current and returns false.
bool selectOnly(ui::ListView& list, const std::vector<std::string>& captions) {
    list.clearSelection();
    list.setCurrentRow(-1);
    bool all = true;
    for (const std::string& caption : captions) {
        const int row = rowOf(list, caption);
        if (row < 0) {
            all = false;
            continue;
        }
        list.setSelected(row, true);
        if (list.currentRow() < 0) {
            list.setCurrentRow(row);
        }
    }
    return all;
}

std::vector<std::string> linesOf(const ui::EditBox& box) {
    const std::string text = box.text();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on CR LF only: "a\r\nb\r\n" gives {"a","b"} with no empty last line, while
    // "a\r\n\r\nb" keeps the empty middle line.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

::testing::AssertionResult paneShowsFolder(const ui::ListView& list,
                                           const std::filesystem::path& folder) {
    const std::vector<std::string> shown = sorted(columnTexts(list, 0));
    const std::vector<std::string> onDisk = namesOnDisk(folder);
    if (shown == onDisk) {
        return ::testing::AssertionSuccess();
    }
    auto join = [](const std::vector<std::string>& names) {
        std::string all;
        for (const std::string& n : names) {
            all += "[" + n + "]";
        }
        return all;
    };
    // Each name is put in brackets so that empty names and trailing spaces show in the message.
    return ::testing::AssertionFailure()
           << "the pane shows " << join(shown) << " but " << folder << " holds " << join(onDisk);
}

void User::choose(ui::MenuItem& item) {
    // dynamic_cast to a reference throws std::bad_cast for an item that is not a headless one.
    dynamic_cast<ui::headless::MenuItem&>(item).userChoose();
    m_wait();
}

void User::press(ui::headless::Button& button) {
    button.userClick();
    m_wait();
}

void User::showLocalFolder(const std::string& folder) {
    m_windows.main.本地目录框.setText(folder);
    m_windows.main.本地目录框.userPressEnter();
    m_wait();
}

void User::showLocalFolder(const std::filesystem::path& folder) {
    showLocalFolder(gbText(folder));
}

void User::showRemoteDirectory(const std::string& directory) {
    m_windows.main.FTP目录框.setText(directory);
    m_windows.main.FTP目录框.userPressEnter();
    m_wait();
}

}  // namespace lumaro::test
