#pragma once
// The directory tree the scripted FTP server serves, held in memory: directories and files
// by absolute path ("/", "/pub", "/pub/a.txt"), names as the bytes on the wire.
//
// Threads: every member may be called from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumaro::test {

class ServedTree {
public:
    struct Entry {
        std::string name;
        bool isDirectory = false;
        std::uint64_t size = 0;
    };

    // `files` maps paths (absolute, or relative to "/") to contents; the directories above
    // them are made as needed. `directories` adds directories that may stay empty.
    ServedTree(const std::map<std::string, std::string>& files,
               const std::set<std::string>& directories);

    // `argument` taken from directory `cwd`: an absolute path without ".", ".." or doubled
    // slashes ("/pub" + "../a//b" → "/a/b").
    static std::string resolve(const std::string& cwd, const std::string& argument);
    static std::string parentOf(const std::string& path);

    bool isDirectory(const std::string& path) const;
    bool isFile(const std::string& path) const;
    std::optional<std::string> content(const std::string& path) const;
    // The entries right below a directory, by name; empty for anything else.
    std::vector<Entry> children(const std::string& directory) const;
    // The directories whose path matches `pattern` (absolute), each of its parts read as a
    // shell wildcard, in name order.
    std::vector<std::string> matchingDirectories(const std::string& pattern) const;

    // Each false when the server would answer 550: a missing parent, an existing target,
    // a directory that is not empty, the root.
    bool makeDirectory(const std::string& path);
    bool removeDirectory(const std::string& path);
    bool removeFile(const std::string& path);
    bool rename(const std::string& from, const std::string& to);
    bool putFile(const std::string& path, std::string content);

private:
    bool isDirectoryLocked(const std::string& path) const;
    void addDirectoriesAbove(const std::string& path);

    mutable std::mutex m_mutex;
    // Every node by path; a directory holds nullopt, a file its content.
    std::map<std::string, std::optional<std::string>> m_nodes;
};

}  // namespace lumaro::test
