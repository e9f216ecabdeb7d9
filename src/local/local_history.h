#pragma once
// The local directory history as the settings file keeps it under "本地目录": directories joined
// by ",", the current one first. There is no escaping, so a directory whose path holds ","
// comes back as two. Pure and thread-safe; texts are GB18030.

#include <string>
#include <string_view>
#include <vector>

namespace lumaro::local {

// Only this many items of the drop-down list are looked at when the history is written, so at
// most this many plus the current directory are stored.
inline constexpr int kHistoryItemsExamined = 11;

struct HistoryRecord {
    std::string value;   // what to store
    bool found = false;  // the current directory is among the items examined
};

// The value to store for `current` and the drop-down `items` (all of them, in list order; only
// the first kHistoryItemsExamined are examined): `current`, then every examined item that is
// not byte for byte `current`, each after a ",".
HistoryRecord composeHistory(std::string_view current, const std::vector<std::string>& items);

struct HistoryPieces {
    std::vector<std::string> directories;  // the non-empty pieces, in order
    bool anyPiece = false;                 // the value held at least one piece, empty or not
};

// The stored value split at every ",": empty pieces count as pieces but are not directories;
// an empty value holds no piece.
HistoryPieces splitHistory(std::string_view value);

}  // namespace lumaro::local
