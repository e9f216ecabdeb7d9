/*
 * Turns each file found below a selected folder into its remote path and the remote directories
 * that must exist before it. relativeToFolder cuts off the known folder prefix, remoteRelative
 * turns local separators into "/", and directoriesAbove lists each prefix ending at a "/". The
 * last two step over the byte after any byte of 0x80 or above.
 */
#include "transfer/upload_plan.h"

namespace lumaro::transfer {

namespace {

// Any high byte starts a pair, and the byte after it is copied or skipped whatever its value.
bool isLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::string relativeToFolder(std::string_view folderWithSeparator, std::string_view file) {
    // A file equal to the folder path itself also yields empty.
    if (folderWithSeparator.empty() || file.size() <= folderWithSeparator.size() ||
        file.substr(0, folderWithSeparator.size()) != folderWithSeparator) {
        return {};
    }
    return std::string(file.substr(folderWithSeparator.size()));
}

std::string remoteRelative(std::string_view localRelative, char localSeparator) {
    std::string out;
    out.reserve(localRelative.size());
    for (std::size_t i = 0; i < localRelative.size(); ++i) {
        const char c = localRelative[i];
        if (isLeadByte(c) && i + 1 < localRelative.size()) {
            out += c;
            out += localRelative[++i];  // a trail byte, never a separator
        } else {
            out += c == localSeparator ? '/' : c;
        }
    }
    return out;
}

std::vector<std::string> directoriesAbove(std::string_view remoteFolder,
                                          std::string_view remoteRelative) {
    std::vector<std::string> directories;
    for (std::size_t i = 0; i < remoteRelative.size(); ++i) {
        const char c = remoteRelative[i];
        if (isLeadByte(c)) {
            ++i;
        } else if (c == '/') {
            directories.push_back(std::string(remoteFolder) +
                                  std::string(remoteRelative.substr(0, i)));
        }
    }
    return directories;
}

}  // namespace lumaro::transfer
