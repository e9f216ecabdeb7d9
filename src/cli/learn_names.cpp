/*
 * Walks a GB18030 path part by part and lists each directory holding a non-ASCII part, so the
 * client learns how the server spells those names; the listed entries themselves are discarded.
 */
#include "cli/learn_names.h"

#include <vector>

#include "ftp/ftp_client.h"
#include "platform/text/encoding.h"

namespace lumaro::cli {

void learnNamesAlong(ftp::FtpClient& client, const std::string& path) {
    if (text::isAscii(path)) {
        return;  // ASCII names are the same bytes in every encoding
    }
    std::string listed = "\n";  // no directory is called that
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(start, slash - start);
        const std::string directory = path.substr(0, start);
        if (!text::isAscii(part) && directory != listed) {
            std::vector<ftp_session::RemoteEntry> entries;
            if (!client.listEntries(directory + "*", entries)) {
                return;
            }
            listed = directory;
        }
        start = slash + 1;
    }
}

}  // namespace lumaro::cli
