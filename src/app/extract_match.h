#pragma once
// Regular-expression extraction: Perl-style, backtracking, byte-wise (no UTF mode), caseless
// unless asked. A pattern that fails to compile never matches. Re-entrant and thread-safe.
//
// Each call has one work budget, shared by all the attempts it makes (every start position,
// and in search-all mode every successive match), that grows with the subject's length; the
// engine's per-attempt limits (backtracking, depth, memory) hold as well. A call that runs out
// of either counts as finding no match at all, in both modes, so a hostile pattern or subject
// cannot hang the caller: single search returns the empty text with matchOffset -1; search all
// empties `results`, sets matchOffset -1 and returns the empty text. Texts found before the
// budget ran out are dropped too, because a list cut short at an arbitrary point would pass for
// the whole list, and `which` would silently name the wrong element.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumaro::app {

// Parameters in their documented order. `which` (search-all: 1-based element to return;
// missing or 0 means 1, too large means the last) and `startPosition` (single search:
// 1-based byte where the search starts; missing means 1) are optional.
// Single search: returns the whole match or group `groupIndex`; `matchOffset` gets the
// 0-based byte offset of the returned text, or -1 when it is empty. `results` is untouched.
// Search all: `results` is emptied and receives every non-empty taken text of successive
// non-overlapping matches; `matchOffset` is set (-1) only when nothing was collected.
std::string extractMatch(std::string_view pattern, std::string_view subject, int groupIndex,
                         bool useGroup, std::vector<std::string>& results, bool searchAll,
                         std::optional<int> which, std::optional<int> startPosition,
                         int& matchOffset, bool caseSensitive);

// The call every caller of the system makes: group 1 of the first match, caseless.
std::string extractGroup(std::string_view pattern, std::string_view subject);

}  // namespace lumaro::app
