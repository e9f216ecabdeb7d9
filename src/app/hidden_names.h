#pragma once
// Names starting with "." (".htaccess", ".git") are hidden: both lists leave them out unless
// the user asks for them with the check item "显示隐藏文件" (kept in the settings file). "."
// and ".." are never entries of a list. Any thread.

#include <atomic>
#include <string_view>

namespace lumaro::app {

// The value the settings key holds when hidden names are shown; any other text (or none)
// leaves them out.
inline constexpr std::string_view kShowHiddenOn = "真";
inline constexpr std::string_view kShowHiddenOff = "假";

class HiddenNames {
public:
    bool shown() const { return m_shown.load(); }
    void setShown(bool shown) { m_shown.store(shown); }

private:
    std::atomic<bool> m_shown{false};
};

inline bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// Whether a list shows an entry of this name: never "", "." nor "..", a hidden name only when
// hidden names are shown.
inline bool isShownName(std::string_view name, bool hiddenShown) {
    return !name.empty() && name != "." && name != ".." && (hiddenShown || !isHiddenName(name));
}

}  // namespace lumaro::app
