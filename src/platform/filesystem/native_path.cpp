#include "platform/filesystem/native_path.h"

#include <sys/stat.h>

#include "platform/text/encoding.h"

namespace lumaro::filesystem {

namespace {

// Calls `visit` for every component between "/" separators, "" included, and `separator`
// between two of them. "/" is never a trail byte, so no character is ever cut.
template <typename Visit, typename Separator>
void forEachComponent(std::string_view path, Visit visit, Separator separator) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            visit(path.substr(start));
            return;
        }
        visit(path.substr(start, slash - start));
        separator();
        start = slash + 1;
    }
}

// Converts every component with `convert(out, component)` and keeps the separators, so doubled
// and leading ones survive.
template <typename Convert>
std::string mapComponents(std::string_view path, Convert convert) {
    std::string out;
    out.reserve(path.size() + path.size() / 2);
    forEachComponent(
        path, [&](std::string_view component) { convert(out, component); }, [&out] { out += '/'; });
    return out;
}

// A GB18030 component that some disk could hold as its own GBK bytes: fromNativeName keeps
// those bytes only when they are not UTF-8.
bool mayBeGbkOnDisk(std::string_view component) {
    return !text::isAscii(component) && !text::isValidUtf8(component);
}

bool entryExists(const std::string& native) {
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0;
}

std::string utf8Path(std::string_view gbPath) {
    return mapComponents(gbPath, [](std::string& out, std::string_view component) {
        out += text::toUtf8(component);
    });
}

// The slow way, taken only when the UTF-8 path does not exist: each suspect component is
// looked up in the directory resolved so far.
std::string pathFromDisk(std::string_view gbPath) {
    return mapComponents(gbPath, [](std::string& out, std::string_view component) {
        std::string utf8 = text::toUtf8(component);
        if (mayBeGbkOnDisk(component) && !entryExists(out + utf8) &&
            entryExists(out + std::string(component))) {
            out += component;
            return;
        }
        out += utf8;
    });
}

}  // namespace

std::string toNativePath(std::string_view gbPath) {
    if (text::isAscii(gbPath)) {
        return std::string(gbPath);
    }
    std::string native = utf8Path(gbPath);
    bool suspect = false;
    forEachComponent(
        gbPath, [&suspect](std::string_view c) { suspect = suspect || mayBeGbkOnDisk(c); }, [] {});
    if (!suspect || entryExists(native)) {
        return native;
    }
    return pathFromDisk(gbPath);
}

std::string fromNativeName(std::string_view nativeName) {
    if (text::isAscii(nativeName)) {
        return std::string(nativeName);
    }
    return mapComponents(nativeName, [](std::string& out, std::string_view component) {
        if (!text::isValidUtf8(component) && text::gbToUtf8(component)) {
            out += component;  // a GBK name: the text is its bytes
            return;
        }
        out += text::fromUtf8(component);
    });
}

std::string_view lastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace lumaro::filesystem
