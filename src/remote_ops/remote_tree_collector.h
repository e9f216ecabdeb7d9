#pragma once
// Collecting one selected remote directory for a recursive delete: the tree is listed level by
// level and every path to delete is put in order into `deletionList`, which the delete then walks
// from its last element to its first:
//   the selected directory; then each of its subdirectory trees in listing order, every tree
//   level by level with each directory before its children; then every file of the whole tree.
// So the files go first (in reverse), then the directories, children before parents, the
// selected one last.
//
// What the walk never does, whatever the server lists:
// - join a name that is empty, "." or "..", or holds "/" (it is skipped);
// - walk into a symbolic link (the link is collected as a file, so its own entry is deleted and
//   what it points at is left alone) — as far as the listing tells links apart;
// - list one path twice (a name the server lists twice in one directory counts once);
// - go deeper than kMaxWalkPathBytes: a directory whose path is longer is not listed, only its
//   own removal is attempted, so an endless tree served by a broken server ends.
// The levels are walked by a loop, not by recursion, so a deep tree cannot exhaust the stack.
// A run's walks share one WalkBudget: a tree that branches without end stops the walk once the
// run has listed its bound of directories and entries, and a stop request stops it before the
// next listing. A walk that stopped either way has collected only part of the tree.
//
// Threads: one run, on its worker thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote_ops/delete_session.h"
#include "remote_ops/remote_path_tree.h"

namespace lumaro::remote_ops {

// The longest remote path the walk lists (Linux's own limit for a path).
inline constexpr std::size_t kMaxWalkPathBytes = 4096;

// About a million: far more than a real directory tree a user deletes at once holds.
inline constexpr std::uint64_t kDefaultWalkBound = 1000000;

// What the walks of one delete run may still list, and whether the run was asked to stop.
struct WalkBudget {
    std::uint64_t bound = kDefaultWalkBound;  // listed directories and entries, all walks
    std::uint64_t used = 0;
    std::function<bool()> stopRequested;
};

class RemoteTreeCollector {
public:
    using Id = RemotePathTree::Id;
    enum class Outcome { Whole, BoundReached, Stopped };

    RemoteTreeCollector(DeleteSession& session, WalkBudget& budget)
        : m_session(session), m_budget(budget) {}

    // Empties both lists, then collects the tree of `selected` (a full path without a trailing
    // "/"). Anything but Whole: the walk ended early and the lists hold part of the tree.
    // `rootKind`: Directory where the listing told it (a name starting with "."), which the
    // name rule over the path cannot ("/site/.git" reads as a file).
    Outcome collectRemoteTree(const std::string& selected,
                              RemotePathTree::Kind rootKind = RemotePathTree::Kind::ByName);

    const RemotePathTree& paths() const { return m_paths; }
    const std::vector<Id>& deletionList() const { return m_deletionList; }

private:
    // Appends the directory's collected entries: files (and links) to m_collectedFiles, the
    // subdirectories to `subdirectories`. False when the directory listed nothing.
    bool collectEntries(Id directory, std::vector<Id>& subdirectories);
    // One level after another, from `level` down to the deepest.
    void collectRemoteLevel(std::vector<Id> level);

    // False, with m_outcome set, when the walk may list nothing more.
    bool mayList();

    DeleteSession& m_session;
    WalkBudget& m_budget;
    Outcome m_outcome = Outcome::Whole;
    RemotePathTree m_paths;
    std::vector<Id> m_deletionList;
    std::vector<Id> m_collectedFiles;
};

}  // namespace lumaro::remote_ops
