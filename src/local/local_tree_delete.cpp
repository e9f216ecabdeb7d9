/*
 * Deletes one local entry after refusing any path that could name the root, the directory itself
 * or its parent; a refused path touches nothing. An accepted directory is tested in this order: is
 * it a link, is it the root, then empty it and remove it.
 */
#include "local/local_tree_delete.h"

#include <string>

#include "app/path_rules.h"
#include "platform/filesystem/file_operations.h"
#include "platform/filesystem/tree_removal.h"

namespace lumaro::local {

namespace {

constexpr char kSeparator = app::kLocalSeparator;

std::string_view withoutLeadingSpaces(std::string_view path) {
    while (!path.empty() && path.front() == ' ') {
        path.remove_prefix(1);
    }
    return path;
}

// The path without separators at its end; "" for a path made of separators only.
std::string_view withoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && path.back() == kSeparator) {
        path.remove_suffix(1);
    }
    return path;
}

// Empty texts, the root and paths ending in "." or ".." are never trees to delete.
bool isRefusedTree(std::string_view path) {
    // For example, "  /" trims to "" and is refused, and "a/../" trims to "a/..", whose last part
    // ".." is refused.
    const std::string_view trimmed = withoutTrailingSeparators(withoutLeadingSpaces(path));
    if (trimmed.empty()) {
        return true;
    }
    const std::size_t separator = trimmed.rfind(kSeparator);
    const std::string_view last =
        separator == std::string_view::npos ? trimmed : trimmed.substr(separator + 1);
    return last == "." || last == "..";
}

}  // namespace

bool deleteLocalTree(std::string_view path) {
    if (isRefusedTree(path)) {
        return false;
    }
    // Trailing separators go first, so a link spelt "link/" is still seen as a link and not
    // followed to its target.
    const std::string directory(withoutTrailingSeparators(path));
    if (filesystem::isSymbolicLink(directory)) {
        return filesystem::deleteFileUnlessReadOnly(directory);
    }
    // This comes after the link test, so a link pointing at "/" is removed as a link rather than
    // refused.
    if (filesystem::isRootDirectory(directory)) {
        return false;
    }
    // The emptying result is not checked: when anything stayed, removeEmptyDirectory fails, and
    // that failure is returned.
    filesystem::emptyDirectoryTree(directory);
    return filesystem::removeEmptyDirectory(directory);
}

bool deleteLocalEntry(std::string_view path) {
    return app::isDirectoryPath(path, false) ? deleteLocalTree(path)
                                             : filesystem::deleteFileUnlessReadOnly(path);
}

}  // namespace lumaro::local
