#pragma once
// The names in the process's current directory, read once. The remote listing classifies each
// bare remote name by the local entry of that name, if any, in the current directory; with this
// snapshot a listing of 100 000 names asks the file system only for the names the directory
// actually holds.

#include <string>
#include <string_view>
#include <unordered_set>

namespace lumaro::ftp {

class CurrentDirectoryNames {
public:
    CurrentDirectoryNames();
    // False only when the current directory surely has no entry matching `name`. Names with
    // wildcard characters may match several entries and always count as possibly held, as does
    // every name when the directory could not be read.
    bool mayHold(std::string_view name) const;

private:
    bool m_complete = false;
    std::unordered_set<std::string> m_names;  // GB18030, as the local listing shows them
};

}  // namespace lumaro::ftp
