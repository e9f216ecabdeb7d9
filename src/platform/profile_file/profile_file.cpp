#include "platform/profile_file/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/profile_file/ini_document.h"
#include "platform/profile_file/locked_file.h"
#include "platform/text/encoding.h"

namespace lumaro::platform {
namespace {

// Read-modify-write of a profile file must not interleave, or one writer's key is lost.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string> readWholeFile(const std::string& nativePath) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    auto content = readRest(fd);
    ::close(fd);
    return content;
}

// The file a path names once symbolic links are followed, so that the replacement goes to the
// link's target and the link stays a link. A link to a missing file names the file to create.
std::string followLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            const auto slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    return path;
}

std::string cutToBuffer(std::string_view value) {
    // The classic functions hand back C strings: a NUL byte ends the value.
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, kProfileBufferSize - 1));
}

std::string oneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

std::string withLineSet(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const auto lines = splitIniLines(text);
    const KeyLocation where = locateKey(lines, section, key);
    const std::string keyLine = oneLine(key) + "=" + oneLine(value);
    std::string out;
    out.reserve(text.size() + keyLine.size() + section.size() + 8);
    if (!where.sectionLine) {
        out.append(text);
        if (!out.empty() && out.back() != '\n') {
            out += "\r\n";
        }
        return out + "[" + oneLine(section) + "]\r\n" + keyLine + "\r\n";
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (where.keyLine && i == *where.keyLine) {
            out += keyLine;
            out += lines[i].ending.empty() ? std::string_view("\r\n") : lines[i].ending;
            continue;
        }
        out.append(lines[i].content).append(lines[i].ending);
        if (!where.keyLine && i == where.insertAfter) {
            if (lines[i].ending.empty()) {
                out += "\r\n";
            }
            out += keyLine + "\r\n";
        }
    }
    return out;
}

}  // namespace

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    const auto text = readWholeFile(text::toUtf8(path));
    if (!text) {
        return cutToBuffer(defaultValue);
    }
    const auto lines = splitIniLines(*text);
    const KeyLocation where = locateKey(lines, section, key);
    if (!where.keyLine) {
        return cutToBuffer(defaultValue);
    }
    return cutToBuffer(keyValueOf(lines[*where.keyLine].content)->value);
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, ProfileFileAccess access) {
    const std::string nativePath = followLinks(text::toUtf8(path));
    std::lock_guard threadLock(writeMutex());
    struct stat info {};
    const bool existed = ::stat(nativePath.c_str(), &info) == 0;
    const FileLock lock(nativePath);
    if (lock.fd() < 0 || ::fstat(lock.fd(), &info) != 0) {
        return false;
    }
    const auto old = readRest(lock.fd());
    if (!old) {
        return false;  // never replace a file we could not read: its other keys would be lost
    }
    // The file may hold passwords: a new one is readable by its owner only, an existing one
    // keeps its mode unless the caller asks for it to be private.
    mode_t mode = existed ? (info.st_mode & 07777) : 0600;
    if (access == ProfileFileAccess::OwnerOnly) {
        mode &= 07700;
    }
    const std::string updated = withLineSet(*old, section, key, value);
    if (existed && *old == updated) {
        // Nothing changes: the file is left alone, which spares the flush to the disk (at
        // shutdown, after a large transfer, that flush waits for every pending write).
        return (info.st_mode & 07777) == mode || ::fchmod(lock.fd(), mode) == 0;
    }
    return replaceFile(nativePath, updated, mode);
}

}  // namespace lumaro::platform
