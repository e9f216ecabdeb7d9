#pragma once
// The pure decisions of the server-management window. GB18030 texts; thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace lumaro::profiles {

// The server names of the legacy "|"-separated list: pieces 1, 4, 7, ... (every third, from
// the first). "|" as the second byte of a double-byte character separates nothing; an empty
// piece between two separators counts; a separator at the very end adds no piece.
std::vector<std::string> legacyServerNames(std::string_view legacyList);

// The list position to select from the remembered text of "当前IP" and the number of items:
// its leading integer (0 when it has none), clamped to -1 ... count - 1 (-1: nothing).
int rememberedSelection(std::string_view remembered, int itemCount);

// Shown when a connection is refused because a piece other than the password holds "|".
inline constexpr const char* kSeparatorInConnectionText =
    "服务器名称、地址、端口和用户名中不能含有“|”!";

}  // namespace lumaro::profiles
