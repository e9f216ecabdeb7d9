#pragma once
// The order in which the local listing collects a folder's names. The listing adds the
// directories in the reverse of the collected order and groups the files by extension keeping
// their collected order within each group; so collecting the directories in descending name
// order and the files in ascending name order (text::NameKey) shows directories by name and,
// in every extension group, files by name. Pure and thread-safe.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text/name_order.h"

namespace lumaro::local {

// Positions into `names` in collection order; isDirectory[i] says how the listing will treat
// names[i]. The directories come first, then the files.
std::vector<std::size_t> collectionOrder(const std::vector<std::string>& names,
                                         const std::vector<bool>& isDirectory,
                                         text::HanziOrder order);

}  // namespace lumaro::local
