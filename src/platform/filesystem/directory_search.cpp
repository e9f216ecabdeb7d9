/*
 * Lists a local directory through the wildcard in the pattern's last component. The GB18030
 * pattern is made native and split at its last "/", and the directory is opened. Each entry name
 * is converted back and matched, then described with its kind, writability and size.
 * enumerateDirectory drives the walk and listDirectory collects it. entryExists stats a plain name
 * directly and scans only when the name holds a wildcard.
 */
#include "platform/filesystem/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filesystem/attributes.h"
#include "platform/filesystem/native_path.h"
#include "platform/text/wildcard.h"

namespace lumaro::filesystem {

namespace {

struct SplitPattern {
    std::string directory;  // native
    std::string name;       // native wildcard
};

SplitPattern splitNative(const std::string& native) {
    const auto slash = native.rfind('/');
    if (slash == std::string::npos) {
        return {".", native};
    }
    return {slash == 0 ? "/" : native.substr(0, slash), native.substr(slash + 1)};
}

// Anything that is neither a directory nor a regular file, such as a device, socket or pipe, is
// Other.
EntryKind kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return EntryKind::Directory;
    }
    return S_ISREG(mode) ? EntryKind::RegularFile : EntryKind::Other;
}

// The stream's d_type saves a stat call. When it is DT_UNKNOWN, fstatat asks about the entry
// itself without following it, and a failed call counts as no link.
bool isSymbolicLink(int dirFd, const dirent& item) {
    if (item.d_type != DT_UNKNOWN) {
        return item.d_type == DT_LNK;
    }
    struct stat st {};
    return ::fstatat(dirFd, item.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

DirectoryEntry describe(int dirFd, const dirent& item) {
    const char* nativeName = item.d_name;
    DirectoryEntry entry;
    // The name is filled before any stat, so an entry whose attributes cannot be read still
    // carries its name.
    entry.name = fromNativeName(nativeName);
    entry.isLink = isSymbolicLink(dirFd, item);
    struct stat st {};
    // This call follows links, so a link's attributes and size are its target's.
    if (::fstatat(dirFd, nativeName, &st, 0) != 0) {
        return entry;  // a dangling link or a vanished entry: attributes unreadable
    }
    // AT_EACCESS checks writability with the effective user and group ids.
    const bool writable = ::faccessat(dirFd, nativeName, W_OK, AT_EACCESS) == 0;
    entry.attributes = attributeWord(kindOf(st.st_mode), writable, nativeName);
    entry.size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
    return entry;
}

// Closes the stream on every return path; copying is deleted because two copies would close it
// twice.
class DirCloser {
public:
    explicit DirCloser(DIR* dir) : m_dir(dir) {}
    ~DirCloser() {
        if (m_dir != nullptr) {
            ::closedir(m_dir);
        }
    }
    DirCloser(const DirCloser&) = delete;
    DirCloser& operator=(const DirCloser&) = delete;

private:
    DIR* m_dir;
};

}  // namespace

bool enumerateDirectory(std::string_view pattern,
                        const std::function<bool(const DirectoryEntry&)>& visit) {
    if (pattern.empty()) {
        return false;
    }
    const SplitPattern split = splitNative(toNativePath(pattern));
    DIR* dir = ::opendir(split.directory.c_str());
    if (dir == nullptr) {
        return false;
    }
    DirCloser closer(dir);
    const int dirFd = ::dirfd(dir);
    // The wildcard goes back to GB18030 so it is matched in the same encoding as the converted
    // entry names.
    const std::string namePattern = fromNativeName(split.name);
    while (const dirent* item = ::readdir(dir)) {
        if (!text::matchesWildcard(namePattern, fromNativeName(item->d_name))) {
            continue;
        }
        if (!visit(describe(dirFd, *item))) {
            break;
        }
    }
    // True even when nothing matched or visit stopped early; false only for an empty pattern or a
    // directory that cannot be opened.
    return true;
}

std::vector<DirectoryEntry> listDirectory(std::string_view pattern) {
    std::vector<DirectoryEntry> entries;
    // The result is dropped, so an unreadable directory and an empty match both give an empty
    // vector.
    enumerateDirectory(pattern, [&entries](const DirectoryEntry& entry) {
        entries.push_back(entry);
        return true;
    });
    return entries;
}

bool entryExists(std::string_view path) {
    if (path.empty() || path.back() == '/') {
        return false;
    }
    const std::string native = toNativePath(path);
    const SplitPattern split = splitNative(native);
    // Without a wildcard one stat answers; stat follows links.
    if (!text::hasWildcard(split.name)) {
        struct stat st {};
        // lstat as well: a dangling link is still found by a directory search.
        return ::stat(native.c_str(), &st) == 0 || ::lstat(native.c_str(), &st) == 0;
    }
    bool found = false;
    // With a wildcard, the first matching name ends the scan.
    DIR* dir = ::opendir(split.directory.c_str());
    if (dir == nullptr) {
        return false;
    }
    DirCloser closer(dir);
    const std::string namePattern = fromNativeName(split.name);
    while (const dirent* item = ::readdir(dir)) {
        if (text::matchesWildcard(namePattern, fromNativeName(item->d_name))) {
            found = true;
            break;
        }
    }
    return found;
}

}  // namespace lumaro::filesystem
