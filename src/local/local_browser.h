#pragma once
// The local pane: the directory named by 本地目录框 listed in 上传文件框 (directories first,
// then files grouped by extension, each with its icon and, for files, its size in whole KB),
// the directory history in 本地目录框's drop-down list and in the settings file, and every way
// of changing the current local directory.
//
// Threads: everything runs on the user-interface thread (the download engine hands
// addLocalEntry to it, so the check of the shown folder and the new row are one step). Rows are
// added to 上传文件框 only through this object (others may remove them); see ShownNames.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/hidden_names.h"
#include "app/settings_file.h"
#include "icons/file_icons.h"
#include "local/shown_names.h"
#include "ui/combo_box.h"
#include "ui/dialogs.h"
#include "ui/list_view.h"

namespace lumaro::local {

// Everything the browser uses, by reference; all of it outlives the browser.
struct LocalBrowserDeps {
    ui::ComboBox& 本地目录框;
    ui::ListView& 上传文件框;
    ui::Dialogs& dialogs;
    const app::SettingsFile& settings;
    icons::FileIcons& icons;  // iconIndexFor(path, false)
    // The shell's "open" for a file; its outcome is not looked at.
    std::function<void(const std::string& path)> openWithShell;
    // Whether names starting with "." are listed.
    const app::HiddenNames& hiddenNames;
};

class LocalBrowser {
public:
    // Title of the folder chooser of 浏览钮 and "选择目录(&X)".
    static constexpr std::string_view kChooserTitle = "选择本地目录";
    // Designed width of the size column: only a wider one follows its content.
    static constexpr int kSizeColumnWidth = 80;

    explicit LocalBrowser(LocalBrowserDeps deps);

    // Rebuilds 上传文件框 from the directory named by 本地目录框 (the root for an empty text).
    // A missing or unreadable directory gives an empty list; nothing is reported.
    void listLocalDirectory();
    // Adds one file entry (name, icon, size) unless a row already has this caption ignoring
    // ASCII letter case, or the pane no longer shows the folder `fullPath` is in (a download
    // run keeps its folder while the user browses elsewhere). Any thread.
    void addLocalEntry(const std::string& name, const std::string& fullPath);
    // The folder whose rows the pane shows, ending with the separator: what the last listing
    // read, whatever has been typed into 本地目录框 since; the box's text before any listing.
    // Commands on the rows join their captions to it. Any thread.
    std::string shownDirectory() const;
    // Makes `directory` current, lists it and records it in the history.
    void openLocalDirectory(const std::string& directory);
    // Adds the current directory to the drop-down list when it is not among the items examined,
    // and stores the history under "本地目录".
    void recordLocalHistory();
    // Start-up: the stored history value back into 本地目录框 (see splitHistory): every
    // directory appended to the drop-down list; when the value held any piece, the first
    // directory (or the empty text) becomes the text. Does not list.
    void restoreHistory(const std::string& value);

    // Event handlers (user-interface thread):
    void chooseDirectory();   // 浏览钮 and "选择目录(&X)"
    void enterPressed();      // Enter in 本地目录框: list, history untouched
    void historyPicked();     // an item of 本地目录框's list chosen: list and record
    void goUp();              // 反退钮1: the parent directory, history untouched
    void openCurrentEntry();  // double-click in 上传文件框: enter a directory or open a file
    // Files dropped on 上传文件框: the directory of the first becomes current, and every dropped
    // entry that is in it is selected, with the keyboard focus on the list.
    void filesDropped(const std::vector<std::string>& paths);

private:
    struct FoundEntry {
        std::string name;
        int attributes;
        std::int64_t size;
    };

    std::vector<FoundEntry> listableEntries(const std::string& directory) const;
    static std::vector<bool> directoryFlags(const std::string& directory,
                                            const std::vector<FoundEntry>& found);
    static void collectInNameOrder(std::vector<FoundEntry>& found, std::vector<bool>& isDirectory);
    std::vector<FoundEntry> addDirectoryEntries(const std::string& directory,
                                                const std::vector<FoundEntry>& found,
                                                const std::vector<bool>& isDirectory);
    void addFileEntries(const std::string& directory, const std::vector<FoundEntry>& files);
    bool appendFileEntry(const std::string& name, const std::string& fullPath, std::int64_t size);
    void sizeColumnsToEntries();
    bool selectEntries(const std::vector<std::string>& names);
    std::string currentDirectoryWithSeparator() const;

    LocalBrowserDeps m_deps;
    ShownNames m_shown;
    mutable std::mutex m_shownDirectoryMutex;
    std::optional<std::string> m_shownDirectory;  // nothing before the first listing
};

}  // namespace lumaro::local
