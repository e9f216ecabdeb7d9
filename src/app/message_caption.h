#pragma once
// The caption every message box of the program carries.

#include <string_view>

namespace lumaro::app {

inline constexpr std::string_view kMessageCaption = "信息：";

}  // namespace lumaro::app
