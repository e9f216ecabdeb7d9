/*
 * String rules for "/"-separated remote paths: names are checked before joining, joins avoid
 * doubled slashes, rename targets resolve relative names through joinRemotePath, and paths are
 * normalised or split.
 */
#include "remote_ops/remote_paths.h"

namespace lumaro::remote_ops {

bool isJoinableRemoteName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string joinRemotePath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // An empty directory also gains "/", so joining "" and "a" gives "/a".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

std::string renameTargetPath(std::string_view current, std::string_view typed) {
    if (!typed.empty() && typed.front() == '/') {
        return std::string(typed);
    }
    if (current.empty()) {
        return std::string();
    }
    return joinRemotePath(current, typed);
}

std::string collapseSlashes(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // A "/" is dropped only when the last kept character is one: "//a//b/" becomes "/a/b/"
        // here, then "/a/b" below.
        if (c == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        out += c;
    }
    if (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

RemoteParentAndName splitRemotePath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {std::string(), std::string(path)};
    }
    // A slash at index 0 keeps "/" as the directory, so "/a" yields "/" and not an empty
    // directory.
    std::string directory(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
    return {std::move(directory), std::string(path.substr(slash + 1))};
}

}  // namespace lumaro::remote_ops
