#pragma once
// The caption every message box of the program carries.

#include <string_view>

namespace lumaro::app {

inline constexpr std::string_view kMessageCaption = "信息：";

}  // namespace lumaro::app

namespace lumaro::app {

// The caption of every confirmation (Yes and No buttons).
inline constexpr std::string_view kQuestionCaption = "询问：";

}  // namespace lumaro::app
