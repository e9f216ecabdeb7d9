#include "platform/filesystem/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/filesystem/native_path.h"

namespace lumaro::filesystem {

namespace {

constexpr int kOpenDirectory = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool startsWithDot(const char* name) {
    return name[0] == '.';
}

// Root may write every file, so asking is needless (and the walk saves a call per file).
bool userMayWriteAt(int dirFd, const char* name) {
    return ::geteuid() == 0 || ::faccessat(dirFd, name, W_OK, AT_EACCESS) == 0;
}

// The entry's kind as the directory stream gives it, asked of the entry itself (never of what
// a link points at) when the stream does not say.
unsigned char kindAt(int dirFd, const dirent& item) {
    if (item.d_type != DT_UNKNOWN) {
        return item.d_type;
    }
    struct stat st {};
    if (::fstatat(dirFd, item.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN;
    }
    return S_ISDIR(st.st_mode)   ? DT_DIR
           : S_ISLNK(st.st_mode) ? DT_LNK
           : S_ISREG(st.st_mode) ? DT_REG
                                 : DT_UNKNOWN;
}

// One open directory of the walk and its subdirectories still to visit.
struct Level {
    int fd;
    std::vector<std::string> subdirectories;
    std::size_t next = 0;
};

// Deletes what the directory holds apart from its subdirectories, and returns their names.
// The names are read while entries are deleted, which Linux allows.
std::vector<std::string> deleteFilesOf(int dirFd) {
    std::vector<std::string> subdirectories;
    const int streamFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    DIR* stream = streamFd < 0 ? nullptr : ::fdopendir(streamFd);
    if (stream == nullptr) {
        if (streamFd >= 0) {
            ::close(streamFd);
        }
        return subdirectories;
    }
    while (const dirent* item = ::readdir(stream)) {
        if (startsWithDot(item->d_name)) {
            continue;  // ".", ".." and every other name with a leading dot stay
        }
        const unsigned char kind = kindAt(dirFd, *item);
        if (kind == DT_DIR) {
            subdirectories.emplace_back(item->d_name);
        } else if (kind != DT_REG || userMayWriteAt(dirFd, item->d_name)) {
            ::unlinkat(dirFd, item->d_name, 0);
        }
    }
    ::closedir(stream);
    return subdirectories;
}

}  // namespace

bool deleteFileUnlessReadOnly(std::string_view path) {
    const std::string native = toNativePath(path);
    struct stat st {};
    if (native.empty() || ::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    if (S_ISREG(st.st_mode) && !userMayWriteAt(AT_FDCWD, native.c_str())) {
        return false;
    }
    return ::unlink(native.c_str()) == 0;
}

bool isSymbolicLink(std::string_view path) {
    const std::string native = toNativePath(path);
    struct stat st {};
    return !native.empty() && ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isRootDirectory(std::string_view path) {
    const std::string native = toNativePath(path);
    struct stat st {
    }, root{};
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && ::stat("/", &root) == 0 &&
           st.st_dev == root.st_dev && st.st_ino == root.st_ino;
}

// Depth first with a stack of open levels: a level's files go when it is opened, each
// subdirectory is visited in turn and removed once its own level is done.
bool emptyDirectoryTree(std::string_view path) {
    const std::string native = toNativePath(path);
    const int top = native.empty() ? -1 : ::open(native.c_str(), kOpenDirectory);
    if (top < 0) {
        return false;
    }
    std::vector<Level> stack;
    stack.push_back({top, deleteFilesOf(top)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.subdirectories.size()) {
            ::close(level.fd);
            stack.pop_back();
            if (!stack.empty()) {
                const Level& parent = stack.back();
                ::unlinkat(parent.fd, parent.subdirectories[parent.next - 1].c_str(), AT_REMOVEDIR);
            }
            continue;
        }
        const char* name = level.subdirectories[level.next++].c_str();
        const int child = ::openat(level.fd, name, kOpenDirectory);
        if (child < 0) {
            ::unlinkat(level.fd, name, AT_REMOVEDIR);  // removable still, when it is empty
            continue;
        }
        std::vector<std::string> subdirectories = deleteFilesOf(child);
        stack.push_back({child, std::move(subdirectories)});
    }
    return true;
}

}  // namespace lumaro::filesystem
