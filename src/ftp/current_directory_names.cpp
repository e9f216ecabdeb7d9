/*
 * Reads the current directory's names once into a set at construction; mayHold then answers by
 * lookup, or answers yes for every name when that read failed.
 */
#include "ftp/current_directory_names.h"

#include <filesystem>

#include "platform/filesystem/native_path.h"
#include "platform/text/wildcard.h"

namespace lumaro::ftp {

CurrentDirectoryNames::CurrentDirectoryNames() {
    std::error_code error;
    std::filesystem::directory_iterator it(".", error);
    if (error) {
        return;
    }
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        m_names.insert(filesystem::fromNativeName(it->path().filename().string()));
    }
    // An error partway leaves m_complete false, so a partial set never rules a name out.
    m_complete = !error;
}

bool CurrentDirectoryNames::mayHold(std::string_view name) const {
    return !m_complete || text::hasWildcard(name) || m_names.count(std::string(name)) > 0;
}

}  // namespace lumaro::ftp
