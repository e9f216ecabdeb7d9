#include "transfer/collect_files.h"

#include "app/path_rules.h"
#include "platform/filesystem/attributes.h"
#include "platform/filesystem/directory_search.h"

namespace lumaro::transfer {

namespace {

using filesystem::DirectoryEntry;

bool isFolder(const DirectoryEntry& e) {
    return e.attributes >= 0 && (e.attributes & filesystem::kDirectory) != 0;
}

// A folder to enter: a real directory (not a link to one) whose name does not start with ".".
bool isFolderToEnter(const DirectoryEntry& e) {
    return isFolder(e) && !e.isLink && !e.name.empty() && e.name.front() != '.';
}

// A file to upload: a regular file (also through a link), or an entry that cannot be read.
bool isFileToUpload(const DirectoryEntry& e) {
    return e.attributes < 0 || (e.attributes & filesystem::kArchive) != 0;
}

bool isExistingFolder(const std::string& directory) {
    const int attributes = filesystem::readAttributes(directory.substr(0, directory.size() - 1));
    return attributes >= 0 && (attributes & filesystem::kDirectory) != 0;
}

}  // namespace

std::vector<std::string> collectFiles(std::string_view folder, char separator,
                                      std::vector<std::string>* unreadable) {
    std::vector<std::string> files;
    // Folders still to visit, the next one last, so the walk is depth first in listed order.
    std::vector<std::string> pending{app::withTrailingSeparator(folder, separator)};
    while (!pending.empty()) {
        const std::string directory = std::move(pending.back());
        pending.pop_back();
        std::vector<std::string> folders;
        const bool listed =
            filesystem::enumerateDirectory(directory + "*.*", [&](const DirectoryEntry& e) {
                if (isFolderToEnter(e)) {
                    folders.push_back(app::withTrailingSeparator(directory + e.name, separator));
                } else if (!isFolder(e) && isFileToUpload(e)) {
                    files.push_back(directory + e.name);
                }
                return true;
            });
        // A path that is no folder at all yields nothing and is no failure of reading.
        if (!listed && unreadable && isExistingFolder(directory)) {
            unreadable->push_back(directory);
        }
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
    return files;
}

}  // namespace lumaro::transfer
