#include "platform/ftp_session/list_pattern.h"

namespace lumaro::ftp_session {

ListPattern splitListPattern(std::string_view pattern) {
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string_view::npos) {
        return {"", std::string(pattern)};
    }
    std::string name(pattern.substr(slash + 1));
    if (slash == 0) {
        return {"/", std::move(name)};
    }
    return {std::string(pattern.substr(0, slash)), std::move(name)};
}

}  // namespace lumaro::ftp_session
