#pragma once
// The caption every message box of the program carries, and the one of every confirmation.

#include <string_view>

namespace lumaro::app {

inline constexpr std::string_view kMessageCaption = "信息：";
inline constexpr std::string_view kQuestionCaption = "询问：";

}  // namespace lumaro::app

