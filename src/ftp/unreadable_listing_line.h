#pragma once
// The log line that tells of a listing line in a form no listing format reads: the entry it
// stood for is not shown, and the user learns why instead of seeing a shorter list.

#include <string>
#include <string_view>

namespace lumaro::ftp {

inline constexpr std::string_view kUnreadableListLinePrefix = "无法识别的目录列表行：";

inline std::string unreadableListLineText(std::string_view line) {
    return std::string(kUnreadableListLinePrefix) + std::string(line);
}

}  // namespace lumaro::ftp
