#include "local/local_browser.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "app/hidden_names.h"
#include "app/path_rules.h"
#include "local/collection_order.h"
#include "local/group_by_extension.h"
#include "local/local_history.h"
#include "platform/filesystem/attributes.h"
#include "platform/filesystem/directory_search.h"
#include "platform/filesystem/file_operations.h"
#include "platform/text/gb_text.h"
#include "platform/text/name_order.h"
#include "platform/text/number_format.h"
#include "platform/threads/held_locks.h"

namespace lumaro::local {

namespace {

constexpr char kSeparator = app::kLocalSeparator;

// Entries the listing takes: a directory or a file (not a device, socket or pipe, and not a
// dangling link, whose attributes cannot be read), never "." nor "..", and a name starting
// with "." only while hidden names are shown.
bool isListable(const filesystem::DirectoryEntry& entry, bool hiddenShown) {
    const bool kind = entry.attributes >= 0 &&
                      (entry.attributes & (filesystem::kDirectory | filesystem::kArchive)) != 0;
    return kind && app::isShownName(entry.name, hiddenShown);
}

// The directory a dropped path lies in. A path right below the root lies in "/" (the text
// before the last separator would be empty, which names no directory).
std::string droppedDirectory(const std::string& path) {
    std::string directory = app::pathDirectory(path, kSeparator);
    if (directory.empty() && !path.empty() && path.front() == kSeparator) {
        directory = std::string(1, kSeparator);
    }
    return directory;
}

}  // namespace

LocalBrowser::LocalBrowser(LocalBrowserDeps deps) : m_deps(std::move(deps)) {}

std::string LocalBrowser::currentDirectoryWithSeparator() const {
    return app::withTrailingSeparator(m_deps.本地目录框.text(), kSeparator);
}

// --- listing

void LocalBrowser::listLocalDirectory() {
    const std::string directory = currentDirectoryWithSeparator();
    std::vector<FoundEntry> found = listableEntries(directory);
    {
        platform::MarkedLock lock(m_shownDirectoryMutex);
        m_shownDirectory = directory;
    }
    std::vector<bool> isDirectory = directoryFlags(directory, found);
    collectInNameOrder(found, isDirectory);
    // The set first: a download adding a row in between then stays known to it.
    m_shown.clear();
    m_deps.上传文件框.clear();
    const std::vector<FoundEntry> files = addDirectoryEntries(directory, found, isDirectory);
    addFileEntries(directory, files);
}

// Which entries the listing adds as directories: the directory rule, over the attributes the
// enumeration has just read rather than reading them again for every name.
std::vector<bool> LocalBrowser::directoryFlags(const std::string& directory,
                                               const std::vector<FoundEntry>& found) {
    std::vector<bool> isDirectory(found.size(), false);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const FoundEntry& entry = found[i];
        const app::LocalEntryQuery enumerated = [&entry](std::string_view) {
            return std::optional<int>(entry.attributes);
        };
        isDirectory[i] = app::isDirectoryPath(directory + entry.name, false, enumerated);
    }
    return isDirectory;
}

// The enumeration's own order means nothing to a person (hash order on many file systems):
// collect the names so that the listing's steps show them by name (see collectionOrder).
void LocalBrowser::collectInNameOrder(std::vector<FoundEntry>& found,
                                      std::vector<bool>& isDirectory) {
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const FoundEntry& entry : found) {
        names.push_back(entry.name);
    }
    std::vector<FoundEntry> ordered;
    std::vector<bool> flags;
    ordered.reserve(found.size());
    for (const std::size_t i : collectionOrder(names, isDirectory, text::availableHanziOrder())) {
        ordered.push_back(std::move(found[i]));
        flags.push_back(isDirectory[i]);
    }
    found = std::move(ordered);
    isDirectory = std::move(flags);
}

std::vector<LocalBrowser::FoundEntry> LocalBrowser::listableEntries(
    const std::string& directory) const {
    std::vector<FoundEntry> found;
    const bool hiddenShown = m_deps.hiddenNames.shown();
    filesystem::enumerateDirectory(directory + "*.*",
                                   [&found, hiddenShown](const filesystem::DirectoryEntry& e) {
                                       if (isListable(e, hiddenShown)) {
                                           found.push_back({e.name, e.attributes, e.size});
                                       }
                                       return true;
                                   });
    return found;
}

// Adds the directories among `found`, last found first, and returns the other entries in the
// order they were found.
std::vector<LocalBrowser::FoundEntry> LocalBrowser::addDirectoryEntries(
    const std::string& directory, const std::vector<FoundEntry>& found,
    const std::vector<bool>& isDirectory) {
    for (std::size_t i = found.size(); i-- > 0;) {
        if (!isDirectory[i]) {
            continue;
        }
        const FoundEntry& entry = found[i];
        m_deps.上传文件框.addRow(entry.name,
                                 m_deps.icons.iconIndexFor(directory + entry.name, false));
        m_shown.add(entry.name);
    }
    std::vector<FoundEntry> files;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!isDirectory[i]) {
            files.push_back(found[i]);
        }
    }
    return files;
}

// Files in their extension groups. Sizing the columns after the first and after the last entry
// ends with the widths that sizing after every entry gives, because the widest content only
// grows while rows are added: see sizeColumnsToEntries.
void LocalBrowser::addFileEntries(const std::string& directory,
                                  const std::vector<FoundEntry>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const FoundEntry& file : files) {
        names.push_back(file.name);
    }
    int added = 0;
    for (const std::size_t i : extensionGroupOrder(names)) {
        const FoundEntry& file = files[i];
        if (!appendFileEntry(file.name, directory + file.name, file.size)) {
            continue;
        }
        if (++added == 1) {
            sizeColumnsToEntries();
        }
    }
    if (added > 1) {
        sizeColumnsToEntries();
    }
}

std::string LocalBrowser::shownDirectory() const {
    {
        platform::MarkedLock lock(m_shownDirectoryMutex);
        if (m_shownDirectory) {
            return *m_shownDirectory;
        }
    }
    return currentDirectoryWithSeparator();
}

void LocalBrowser::addLocalEntry(const std::string& name, const std::string& fullPath) {
    const std::string shown = shownDirectory();
    if (fullPath.compare(0, shown.size(), shown) != 0 ||
        text::findFirstChar(std::string_view(fullPath).substr(shown.size()), kSeparator) >= 0) {
        return;  // written into a folder the pane does not show (any more)
    }
    if (appendFileEntry(name, fullPath, filesystem::fileSize(fullPath))) {
        sizeColumnsToEntries();
    }
}

// Appends the row unless its caption is already shown; `size` is in bytes, -1 when unknown.
bool LocalBrowser::appendFileEntry(const std::string& name, const std::string& fullPath,
                                   std::int64_t size) {
    ui::ListView& list = m_deps.上传文件框;
    if (m_shown.mayBeShown(name) && list.findRow(name, true) >= 0) {
        return false;
    }
    const int row = list.addRow(name, m_deps.icons.iconIndexFor(fullPath, false));
    // Whole kilobytes cut toward zero: -1 (unknown) and 1023 bytes both show 0.
    list.setCellText(row, 1, text::kilobytesWhole(size));
    m_shown.add(name);
    return true;
}

// The name column always fits its content. The size column keeps its width unless it is wider
// than designed; then it fits its content, which may make it narrower than designed for good.
void LocalBrowser::sizeColumnsToEntries() {
    ui::ListView& list = m_deps.上传文件框;
    list.autoSizeColumn(0);
    if (list.columnWidth(1) > kSizeColumnWidth) {
        list.autoSizeColumn(1);
    }
}

// --- history

void LocalBrowser::openLocalDirectory(const std::string& directory) {
    m_deps.本地目录框.setText(directory);
    listLocalDirectory();
    recordLocalHistory();
}

void LocalBrowser::recordLocalHistory() {
    ui::ComboBox& box = m_deps.本地目录框;
    const std::string current = box.text();
    std::vector<std::string> items;
    const int examined = std::min(box.itemCount(), kHistoryItemsExamined);
    for (int i = 0; i < examined; ++i) {
        items.push_back(box.itemText(i));
    }
    const HistoryRecord record = composeHistory(current, items);
    if (!record.found) {
        box.addItem(current);
    }
    m_deps.settings.write(app::settings_keys::kLocalDirectories, record.value);
}

void LocalBrowser::restoreHistory(const std::string& value) {
    const HistoryPieces pieces = splitHistory(value);
    for (const std::string& directory : pieces.directories) {
        m_deps.本地目录框.addItem(directory);
    }
    if (pieces.anyPiece) {
        m_deps.本地目录框.setText(pieces.directories.empty() ? std::string()
                                                             : pieces.directories.front());
    }
}

// --- events

void LocalBrowser::chooseDirectory() {
    const std::optional<std::string> chosen =
        m_deps.dialogs.chooseFolder(std::string(kChooserTitle), m_deps.本地目录框.text());
    if (chosen && !chosen->empty()) {
        openLocalDirectory(*chosen);
    }
}

void LocalBrowser::enterPressed() {
    listLocalDirectory();
}

void LocalBrowser::historyPicked() {
    listLocalDirectory();
    recordLocalHistory();
}

void LocalBrowser::goUp() {
    const std::optional<std::string> parent = app::localParentDirectory(m_deps.本地目录框.text());
    if (parent) {
        m_deps.本地目录框.setText(*parent);
        listLocalDirectory();
    }
}

void LocalBrowser::openCurrentEntry() {
    const ui::ListView& list = m_deps.上传文件框;
    const int row = list.currentRow();
    if (row < 0) {
        return;
    }
    const std::string path = shownDirectory() + list.cellText(row, 0);
    const int attributes = filesystem::readAttributes(path);
    if (attributes == filesystem::kDirectory ||
        attributes == (filesystem::kDirectory | filesystem::kReadOnly)) {
        m_deps.本地目录框.setText(path);
        listLocalDirectory();
        return;
    }
    if (m_deps.openWithShell) {
        m_deps.openWithShell(path);
    }
}

void LocalBrowser::filesDropped(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    const std::string directory = droppedDirectory(paths.front());
    openLocalDirectory(directory);
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        if (droppedDirectory(path) == directory) {
            names.push_back(app::pathFileName(path, kSeparator));
        }
    }
    if (selectEntries(names)) {
        m_deps.上传文件框.setFocus();
    }
}

// Selects the rows captioned with `names` (ignoring ASCII letter case); true when any was found.
// Several names are looked up in one pass over the rows rather than one search each.
bool LocalBrowser::selectEntries(const std::vector<std::string>& names) {
    ui::ListView& list = m_deps.上传文件框;
    if (names.size() == 1) {
        const int row = list.findRow(names.front(), true);
        if (row >= 0) {
            list.setSelected(row, true);
        }
        return row >= 0;
    }
    std::unordered_map<std::string, int> rows;
    const int count = list.rowCount();
    for (int row = 0; row < count; ++row) {
        rows.try_emplace(text::asciiLower(list.cellText(row, 0)), row);
    }
    bool any = false;
    for (const std::string& name : names) {
        const auto found = rows.find(text::asciiLower(name));
        if (found != rows.end()) {
            list.setSelected(found->second, true);
            any = true;
        }
    }
    return any;
}

}  // namespace lumaro::local
