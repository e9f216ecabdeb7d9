/*
 * File helpers for tests. They convert between native names and GB text, list a folder or a whole
 * tree, make and compare files, find temporary part files and read permission bits. Listings come
 * back sorted, so tests compare them with plain equality.
 */
#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/filesystem/native_path.h"
#include "support/temp_dir.h"

namespace lumaro::test {

std::string gbText(const fs::path& path) {
    // filesystem::fromNativeName gives the native path in the program's GB text.
    return filesystem::fromNativeName(path.string());
}

fs::path native(std::string_view gbText) {
    return fs::path(filesystem::toNativePath(gbText));
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesOnDisk(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = gbText(entry.path().filename());
        // An empty name, or one starting with a dot, is left out.
        if (!name.empty() && name[0] != '.') {
            names.push_back(name);
        }
    }
    return sorted(std::move(names));
}

std::vector<std::string> treeOf(const fs::path& folder) {
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        // Paths are relative to `folder` and spelt in GB text, such as "sub/a.txt".
        std::string relative = gbText(fs::relative(it->path(), folder));
        // Directories get a trailing slash so that "d/" and a file "d" differ. A symlink to a
        // directory gets none, and the iterator, with default options, does not follow it.
        if (it->is_directory() && !it->is_symlink()) {
            relative += "/";
        }
        paths.push_back(relative);
    }
    return sorted(std::move(paths));
}

void makeFile(const fs::path& path, std::uint64_t size, bool sparse) {
    // A sparse file is made by truncating to `size` with no data written; otherwise the file holds
    // patternBytes output of that size.
    if (sparse) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            throw std::runtime_error("cannot make sparse file " + path.string());
        }
        ::close(fd);
        return;
    }
    if (!writeFile(path, patternBytes(static_cast<std::size_t>(size), 7))) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    if (!x || !y) {
        return false;
    }
    // Both files are read in 1 MiB blocks, side by side.
    std::vector<char> bx(1 << 20), by(1 << 20);
    while (true) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        // Blocks of different length or content mean the files differ.
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) {
            return false;
        }
        // Two empty reads end the compare, and both streams must be at end of file, so a read
        // error counts as a difference. Two equal 3-byte files read 3 and 3, then 0 and 0 with eof
        // set, giving true.
        if (x.gcount() == 0) {
            return x.eof() && y.eof();
        }
    }
}

std::vector<std::string> temporaryFilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Raw native file names (not paths) holding ".lumaro-part" anywhere, at any depth and
        // unsorted.
        if (name.find(".lumaro-part") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> everyNameIn(const fs::path& folder) {
    std::vector<std::string> names;
    // A missing folder gives an empty list rather than an exception; names are native and include
    // those starting with a dot.
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

int modeOf(const fs::path& path) {
    struct stat info {};
    // Only the permission and special bits (mask 07777), or -1 when stat fails; a 0644 file gives
    // 420.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

}  // namespace lumaro::test
