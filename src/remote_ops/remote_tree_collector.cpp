#include "remote_ops/remote_tree_collector.h"

#include <string_view>
#include <unordered_set>

#include "app/hidden_names.h"
#include "app/path_rules.h"
#include "remote_ops/remote_paths.h"

namespace lumaro::remote_ops {

RemoteTreeCollector::Outcome RemoteTreeCollector::collectRemoteTree(const std::string& selected,
                                                                    RemotePathTree::Kind rootKind) {
    m_outcome = Outcome::Whole;
    m_paths = RemotePathTree();
    m_deletionList.clear();
    m_collectedFiles.clear();
    const Id root = m_paths.addRoot(selected, rootKind);
    std::vector<Id> subdirectories;
    const bool listed = collectEntries(root, subdirectories);
    m_deletionList.push_back(root);
    if (!listed) {
        return m_outcome;  // an empty or unlistable directory contributes only itself
    }
    for (const Id subdirectory : subdirectories) {
        if (m_outcome != Outcome::Whole) {
            break;
        }
        collectRemoteLevel({subdirectory});
    }
    m_deletionList.insert(m_deletionList.end(), m_collectedFiles.begin(), m_collectedFiles.end());
    return m_outcome;
}

bool RemoteTreeCollector::mayList() {
    if (m_outcome == Outcome::Whole && m_budget.stopRequested && m_budget.stopRequested()) {
        m_outcome = Outcome::Stopped;
    }
    if (m_outcome == Outcome::Whole && m_budget.used >= m_budget.bound) {
        m_outcome = Outcome::BoundReached;
    }
    return m_outcome == Outcome::Whole;
}

void RemoteTreeCollector::collectRemoteLevel(std::vector<Id> level) {
    while (!level.empty() && m_outcome == Outcome::Whole) {
        std::vector<Id> next;
        for (const Id directory : level) {
            collectEntries(directory, next);
            m_deletionList.push_back(directory);
        }
        level = std::move(next);
    }
}

// The name of each entry decides, as the directory rule says for a bare name (it may consult
// the local file system), except a name starting with ".", whose kind the listing tells; a
// link is never walked into, whatever its name.
bool RemoteTreeCollector::collectEntries(Id directory, std::vector<Id>& subdirectories) {
    if (m_paths.pathSize(directory) > kMaxWalkPathBytes || !mayList()) {
        return false;
    }
    std::vector<ftp_session::RemoteEntry> entries;
    const bool listed = m_session.listDirectory(m_paths.path(directory), entries);
    m_budget.used += 1 + entries.size();
    if (!listed || entries.empty()) {
        return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(entries.size());
    for (ftp_session::RemoteEntry& entry : entries) {
        if (!isJoinableRemoteName(entry.name) || !seen.insert(entry.name).second) {
            continue;
        }
        // A name starting with "." (".htaccess", ".git") says nothing of its kind to the name
        // rule; the listing does.
        const bool hidden = app::isHiddenName(entry.name);
        const auto kind = !hidden             ? RemotePathTree::Kind::ByName
                          : entry.isDirectory ? RemotePathTree::Kind::Directory
                                              : RemotePathTree::Kind::File;
        const bool isFolder = hidden ? entry.isDirectory : app::isDirectoryPath(entry.name, false);
        const bool walkInto = !entry.isLink && isFolder;
        const Id child = m_paths.addChild(directory, entry.name, entry.isLink, kind);
        (walkInto ? subdirectories : m_collectedFiles).push_back(child);
    }
    return true;
}

}  // namespace lumaro::remote_ops
