#include "local/group_by_extension.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/text/gb_text.h"

namespace lumaro::local {

// Why the fast form gives the passes' exact order. Take one pass with head h and key K, and let
// a be the first position after h whose key is not K. Until a, k stays 0 and nothing moves.
// From a on, positions k .. j-1 always hold names of other keys: a name of key K met at j is
// swapped with the one at k, and k moves on. A swap only touches k < j and j itself, so the
// names after j are still where the pass found them. The pass is therefore decided by the
// positions the K names hold when it starts, taken in increasing order: those forming an
// unbroken run right after h stay; each later one is swapped with k, k+1, ... in turn.
// Positions before h hold groups already finished, so every name of key K is gathered by this
// one pass and none takes part in another. Knowing the positions of each group's names, a pass
// costs O(g log g) for its g names, and all passes together O(n log n).

std::string extensionKey(std::string_view name) {
    const int dot = text::findLastChar(name, '.');
    if (dot == -1) {
        return "无";
    }
    return text::asciiLower(name.substr(static_cast<std::size_t>(dot)));
}

namespace {

using Index = std::uint32_t;

// The names of each group as one flat array: group g holds members[first[g] .. first[g+1]).
struct Groups {
    std::vector<Index> groupOf;  // per name
    std::vector<Index> first;
    std::vector<Index> members;
};

Groups groupNames(const std::vector<std::string>& names) {
    Groups groups;
    const std::size_t n = names.size();
    groups.groupOf.resize(n);
    std::vector<std::string> keys(n);
    std::unordered_map<std::string_view, Index> ids;
    ids.reserve(n);
    std::vector<Index> sizes;
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = extensionKey(names[i]);
        const auto [found, added] = ids.try_emplace(keys[i], static_cast<Index>(sizes.size()));
        if (added) {
            sizes.push_back(0);
        }
        groups.groupOf[i] = found->second;
        ++sizes[found->second];
    }
    groups.first.resize(sizes.size() + 1, 0);
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        groups.first[g + 1] = groups.first[g] + sizes[g];
    }
    groups.members.resize(n);
    std::vector<Index> filled(groups.first.begin(), groups.first.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        groups.members[filled[groups.groupOf[i]]++] = static_cast<Index>(i);
    }
    return groups;
}

// One pass: gathers the group of the name at `head` right after it and returns the next head,
// or order.size() when only that group is left. `keyPositions` is scratch space.
std::size_t gatherGroup(const Groups& groups, std::size_t head, std::vector<Index>& order,
                        std::vector<Index>& position, std::vector<Index>& keyPositions) {
    const Index headName = order[head];
    const Index group = groups.groupOf[headName];
    keyPositions.clear();
    for (Index m = groups.first[group]; m < groups.first[group + 1]; ++m) {
        if (groups.members[m] != headName) {
            keyPositions.push_back(position[groups.members[m]]);
        }
    }
    std::sort(keyPositions.begin(), keyPositions.end());
    std::size_t next = head + 1;  // where the first name of another key is
    std::size_t taken = 0;
    while (taken < keyPositions.size() && keyPositions[taken] == next) {
        ++next;
        ++taken;
    }
    if (next >= order.size()) {
        return order.size();
    }
    for (; taken < keyPositions.size(); ++taken, ++next) {
        const Index moved = order[next];
        const Index gathered = order[keyPositions[taken]];
        order[next] = gathered;
        order[keyPositions[taken]] = moved;
        position[gathered] = static_cast<Index>(next);
        position[moved] = keyPositions[taken];
    }
    return next;
}

}  // namespace

std::vector<std::size_t> extensionGroupOrder(const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    std::vector<Index> order(n);     // name at each position
    std::vector<Index> position(n);  // position of each name
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = position[i] = static_cast<Index>(i);
    }
    if (n >= 3) {  // with fewer names no pass can move anything
        const Groups groups = groupNames(names);
        std::vector<Index> keyPositions;
        std::size_t head = 0;
        while (head + 1 < n) {
            head = gatherGroup(groups, head, order, position, keyPositions);
        }
    }
    return std::vector<std::size_t>(order.begin(), order.end());
}

std::vector<std::string> groupByExtension(std::vector<std::string> names) {
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const std::size_t i : extensionGroupOrder(names)) {
        result.push_back(std::move(names[i]));
    }
    return result;
}

}  // namespace lumaro::local
