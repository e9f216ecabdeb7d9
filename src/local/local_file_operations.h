#pragma once
// The four commands of the local pane that act on its entries: "打开(&D)" opens the current
// entry with its associated program, "用记事本打开(&Y)" with the text editor, "删除(&S)" deletes
// the selected entries and "全部删除(&Q)" every listed entry, directories with all they hold,
// without a recycle bin. Rows of what was deleted go; the directory is not listed again.
//
// Threads: the user-interface thread; the deletes block it while they work. Each command joins
// the rows' captions to the folder they were listed from (LocalBrowser::shownDirectory), read
// once when it starts, never to a path typed into 本地目录框 without Enter.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local/local_browser.h"
#include "ui/dialogs.h"
#include "ui/list_view.h"

namespace lumaro::local {

inline constexpr std::string_view kNothingToOpenText = "请选择要打开的文件！";
inline constexpr std::string_view kNothingToDeleteText = "请选择欲删除的的项目!";
inline constexpr std::string_view kConfirmCaption = "询问：";
inline constexpr std::string_view kConfirmSelectedText = "确定删除选中文件吗？";
inline constexpr std::string_view kConfirmAllText = "确定删除所有文件吗？";

struct LocalFileOperationsDeps {
    const LocalBrowser& browser;  // the folder whose rows 上传文件框 shows
    ui::ListView& 上传文件框;
    ui::Dialogs& dialogs;
    // The shell's "open" for a path; its outcome is not looked at.
    std::function<void(const std::string& path)> openWithShell;
    // Starts `program` with `path` as its one argument (the whole path, spaces and all, as the
    // unquoted rest of the command line "PROGRAM path"); its outcome is not looked at.
    std::function<void(const std::string& program, const std::string& path)> startProgram;
};

class LocalFileOperations {
public:
    explicit LocalFileOperations(LocalFileOperationsDeps deps) : m(std::move(deps)) {}

    void openLocalEntry();        // "打开(&D)"
    void openLocalInNotepad();    // "用记事本打开(&Y)": not for a plain directory
    void deleteLocalSelection();  // "删除(&S)", after "确定删除选中文件吗？"
    void deleteAllLocal();        // "全部删除(&Q)", after "确定删除所有文件吗？"

private:
    // The full path of the current row, or nothing (after the message box) without one.
    std::optional<std::string> currentEntryPath();
    bool confirmed(std::string_view question);
    std::string directoryWithSeparator() const;
    // Deletes the rows' entries, from the last of `rows` (ascending) to the first, removing the
    // row of each entry that is gone.
    void deleteRows(const std::vector<int>& rows);
    void message(std::string_view text);

    LocalFileOperationsDeps m;
};

}  // namespace lumaro::local
