#pragma once
// The order of the files in the local list: grouped by extension, the groups in the order the
// grouping passes reach them. Pure and thread-safe. Texts are GB18030.
//
// The order is the one these passes give (positions 1-based):
//   h := 1; while h < n: k := 0; for j := h+1 .. n: if key(j) = key(h) then (if k ≠ 0:
//   swap names k and j, k := k+1) else if k = 0 then k := j;  h := (k ≠ 0 ? k : h+1).
// Done literally that is n × (number of groups) steps. groupByExtension gives the very same
// permutation in O(n log n): see group_by_extension.cpp.

#include <string>
#include <string_view>
#include <vector>

namespace lumaro::local {

// The grouping key of a name: the text after its last "." (double-byte rule), or "无" when the
// name has no "."; ASCII letters folded to lower case, trail bytes untouched, so two names are
// in one group exactly when their keys are equal ignoring ASCII letter case.
std::string extensionKey(std::string_view name);

// The grouped order as positions into `names`: result[i] is the index of the name that comes i-th.
std::vector<std::size_t> extensionGroupOrder(const std::vector<std::string>& names);

std::vector<std::string> groupByExtension(std::vector<std::string> names);

}  // namespace lumaro::local
