/*
 * Flags a LIST argument that starts with a dash or holds a wildcard, escape or blank.
 */
#include "platform/ftp_session/list_argument.h"

namespace lumaro::ftp_session {

bool listArgumentIsUnsafe(std::string_view wirePath) {
    return (!wirePath.empty() && wirePath.front() == '-') ||
           wirePath.find_first_of("*?[]{}~\\ \t") != std::string_view::npos;
}

}  // namespace lumaro::ftp_session
