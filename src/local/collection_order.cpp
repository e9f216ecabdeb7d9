/*
 * Builds the collection order by walking the ascending name order twice. The first walk goes from
 * the end and takes the directories, so they come out descending; the second walk takes the files
 * ascending.
 */
#include "local/collection_order.h"

#include <algorithm>

namespace lumaro::local {

std::vector<std::size_t> collectionOrder(const std::vector<std::string>& names,
                                         const std::vector<bool>& isDirectory,
                                         text::HanziOrder order) {
    const std::vector<std::size_t> ascending = text::nameOrder(names, order);
    std::vector<std::size_t> collected;
    collected.reserve(names.size());
    for (auto i = ascending.rbegin(); i != ascending.rend(); ++i) {
        // A position past the end of isDirectory counts as a file. For example, with ascending
        // positions 0, 1, 2 and flags {true}, the result is 0, then 1, 2.
        if (*i < isDirectory.size() && isDirectory[*i]) {
            collected.push_back(*i);
        }
    }
    for (const std::size_t i : ascending) {
        if (i >= isDirectory.size() || !isDirectory[i]) {
            collected.push_back(i);
        }
    }
    return collected;
}

}  // namespace lumaro::local
