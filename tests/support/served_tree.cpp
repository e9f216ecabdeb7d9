/*
 * Keeps the served tree in one sorted map from canonical absolute path to optional content, where
 * nullopt marks a directory. Client paths pass through resolve into that form, and every read or
 * edit then works on map keys under one mutex. The public readers take the lock themselves;
 * isDirectoryLocked is for callers that already hold it. Keys sort bytewise, so a directory's
 * descendants follow its key but are mixed with siblings such as "/a b" that share its prefix. For
 * that reason the range scans use isBelow to tell the two apart.
 */
#include "support/served_tree.h"

#include <fnmatch.h>

#include <algorithm>

#include <vector>

namespace lumaro::test {
namespace {

// True when `path` lies below `directory` ("/a/b" below "/a", not "/ab").
bool isBelow(const std::string& path, const std::string& directory) {
    // The root already ends in a slash; any other directory gets one, so "/ab" does not count as
    // below "/a". The strict size check leaves the directory itself out.
    const std::string prefix = directory == "/" ? "/" : directory + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ServedTree::ServedTree(const std::map<std::string, std::string>& files,
                       const std::set<std::string>& directories) {
    // The root is added first so that it exists even when no files or directories are given.
    m_nodes["/"] = std::nullopt;
    for (const std::string& directory : directories) {
        // Resolving from "/" turns relative names, stray dots and doubled slashes in the inputs
        // into canonical keys.
        const std::string path = resolve("/", directory);
        addDirectoriesAbove(path);
        m_nodes[path] = std::nullopt;
    }
    for (const auto& [name, content] : files) {
        const std::string path = resolve("/", name);
        addDirectoriesAbove(path);
        // Files are stored after directories, so a path given both as a file and as a directory
        // ends up as the file.
        m_nodes[path] = content;
    }
}

std::string ServedTree::resolve(const std::string& cwd, const std::string& argument) {
    // An absolute argument ignores cwd. An empty argument joins to cwd + "/", which resolves back
    // to cwd.
    const std::string joined =
        !argument.empty() && argument[0] == '/' ? argument : cwd + "/" + argument;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= also reads the text after the last slash. For example, "/pub/../a//b" gives pub,
    // which ".." pops, then a, then an empty part that is skipped, then b, so the result is
    // "/a/b".
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) {
            slash = joined.size();
        }
        const std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            // A ".." at the root stays at the root.
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string path;
    for (const std::string& part : parts) {
        path += "/" + part;
    }
    return path.empty() ? "/" : path;
}

std::string ServedTree::parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A slash at index 0 means a top-level path such as "/pub", whose parent is the root; "/"
    // itself and a path with no slash also map to the root.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

void ServedTree::addDirectoriesAbove(const std::string& path) {
    // The walk stops at the root, which the constructor has already stored.
    for (std::string parent = parentOf(path); parent != "/"; parent = parentOf(parent)) {
        m_nodes[parent] = std::nullopt;
    }
}

bool ServedTree::isDirectoryLocked(const std::string& path) const {
    const auto it = m_nodes.find(path);
    // A missing path is not a directory, and neither is a file, whose node holds content.
    return it != m_nodes.end() && !it->second;
}

bool ServedTree::isDirectory(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return isDirectoryLocked(path);
}

bool ServedTree::isFile(const std::string& path) const {
    // content takes the lock, so this must not be called while the lock is held.
    return content(path).has_value();
}

std::optional<std::string> ServedTree::content(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(path);
    return it == m_nodes.end() ? std::nullopt : it->second;
}

std::vector<ServedTree::Entry> ServedTree::children(const std::string& directory) const {
    std::lock_guard lock(m_mutex);
    std::vector<Entry> out;
    if (!isDirectoryLocked(directory)) {
        return out;
    }
    // upper_bound skips the directory's own key. For the root, every key starts with "/", so the
    // scan runs to the end of the map.
    for (auto it = m_nodes.upper_bound(directory); it != m_nodes.end(); ++it) {
        const std::string& path = it->first;
        if (path.compare(0, directory.size(), directory) != 0) {
            break;  // past every path that starts like the directory
        }
        if (!isBelow(path, directory)) {
            continue;  // "/a b" sorts between "/a" and "/a/x"
        }
        // Only direct children are listed: for "/a", "/a/x" is kept and "/a/x/y" is skipped.
        if (parentOf(path) == directory) {
            const auto& node = it->second;
            // The name is the part after the last slash; directories report a nominal size of
            // 4096.
            out.push_back({path.substr(path.rfind('/') + 1), !node, node ? node->size() : 4096});
        }
    }
    return out;
}

std::vector<std::string> ServedTree::matchingDirectories(const std::string& pattern) const {
    std::vector<std::string> level = {"/"};
    std::size_t start = 1;
    while (start < pattern.size()) {
        const std::size_t end = std::min(pattern.find('/', start), pattern.size());
        const std::string part = pattern.substr(start, end - start);
        std::vector<std::string> next;
        for (const std::string& directory : level) {
            for (const Entry& entry : children(directory)) {
                // Flags of 0 let wildcards match a leading dot. Each part passed here holds no
                // slash.
                if (entry.isDirectory && ::fnmatch(part.c_str(), entry.name.c_str(), 0) == 0) {
                    // The root prefix is dropped so the result never begins with "//".
                    next.push_back((directory == "/" ? "" : directory) + "/" + entry.name);
                }
            }
        }
        level = std::move(next);
        start = end + 1;
    }
    return level;
}

bool ServedTree::makeDirectory(const std::string& path) {
    std::lock_guard lock(m_mutex);
    // Fails when anything already exists at the path, or when the parent is missing or is a file.
    if (m_nodes.count(path) || !isDirectoryLocked(parentOf(path))) {
        return false;
    }
    m_nodes[path] = std::nullopt;
    return true;
}

bool ServedTree::removeDirectory(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (path == "/" || !isDirectoryLocked(path)) {
        return false;
    }
    // Only keys sharing the path's prefix can lie below it; the first one that truly lies below
    // means the directory is not empty.
    const auto next = m_nodes.upper_bound(path);
    for (auto it = next; it != m_nodes.end() && it->first.compare(0, path.size(), path) == 0;
         ++it) {
        if (isBelow(it->first, path)) {
            return false;  // not empty
        }
    }
    m_nodes.erase(path);
    return true;
}

bool ServedTree::removeFile(const std::string& path) {
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(path);
    if (it == m_nodes.end() || !it->second) {
        return false;
    }
    m_nodes.erase(it);
    return true;
}

bool ServedTree::rename(const std::string& from, const std::string& to) {
    std::lock_guard lock(m_mutex);
    // Refuses to move the root, a missing source, onto an existing target, into a parent that is
    // not a directory, or a directory into its own subtree.
    if (from == "/" || !m_nodes.count(from) || m_nodes.count(to) ||
        !isDirectoryLocked(parentOf(to)) || isBelow(to, from)) {
        return false;
    }
    std::map<std::string, std::optional<std::string>> moved;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        // The source and everything below it are moved, each key rebuilt with the new prefix:
        // moving "/a" to "/b" turns "/a/x" into "/b/x".
        if (it->first == from || isBelow(it->first, from)) {
            moved[to + it->first.substr(from.size())] = std::move(it->second);
            it = m_nodes.erase(it);
        } else {
            ++it;
        }
    }
    m_nodes.merge(moved);
    return true;
}

bool ServedTree::putFile(const std::string& path, std::string content) {
    std::lock_guard lock(m_mutex);
    // An existing file is overwritten; a directory at the path, or a parent that is missing or a
    // file, makes it fail.
    if (isDirectoryLocked(path) || !isDirectoryLocked(parentOf(path))) {
        return false;
    }
    m_nodes[path] = std::move(content);
    return true;
}

}  // namespace lumaro::test
