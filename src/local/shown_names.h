#pragma once
// The captions the local browser has put into the local list since it last emptied it, folded
// to ASCII lower case. Rows are added to the local list only by the browser and may be removed
// by others (local deletes), so this set holds every caption in the list and perhaps more: a
// name that is not here is surely not in the list, and the list itself need not be searched.
// That keeps adding 100 000 entries linear instead of quadratic.
//
// Threads: any (the listing on the user-interface thread, additions after downloads on a
// worker). The lock guards the set only and is never held while the list is called.

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lumaro::local {

class ShownNames {
public:
    void clear();
    // Call after the row is in the list, so the set never misses a caption the list holds.
    void add(std::string_view caption);
    // False only when no row of the list can have this caption (ignoring ASCII letter case).
    bool mayBeShown(std::string_view caption) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_set<std::string> m_folded;
};

}  // namespace lumaro::local
