/*
 * Builds the value stored for the directory history and splits a stored value back into
 * directories. composeHistory puts the current directory first and leaves out each of its copies
 * among the examined items. For example, "a" with items {"b","a","c"} gives "a,b,c" with found
 * true. splitHistory keeps empty pieces only as a flag.
 */
#include "local/local_history.h"

#include <algorithm>

#include "platform/text/gb_text.h"

namespace lumaro::local {

HistoryRecord composeHistory(std::string_view current, const std::vector<std::string>& items) {
    HistoryRecord record{std::string(current), false};
    // With 15 items only the first 11 are read, so the value holds at most 12 directories.
    const std::size_t examined =
        std::min(items.size(), static_cast<std::size_t>(kHistoryItemsExamined));
    for (std::size_t i = 0; i < examined; ++i) {
        if (items[i] == current) {
            record.found = true;
            continue;
        }
        record.value += ',';
        record.value += items[i];
    }
    return record;
}

HistoryPieces splitHistory(std::string_view value) {
    HistoryPieces pieces;
    // "," is never a trail byte, so the double-byte rule cuts exactly where a plain split would.
    for (std::string& piece : text::splitOnChar(value, ',')) {
        pieces.anyPiece = true;
        if (!piece.empty()) {
            pieces.directories.push_back(std::move(piece));
        }
    }
    return pieces;
}

}  // namespace lumaro::local
