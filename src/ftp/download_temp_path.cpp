#include "ftp/download_temp_path.h"

namespace lumaro::ftp {
namespace {

constexpr std::string_view kMarker = ".lumaro-part";

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `bytes` bytes of `name` or fewer, never ending inside a UTF-8 character.
std::string_view cutName(std::string_view name, std::size_t bytes) {
    if (name.size() <= bytes) {
        return name;
    }
    while (bytes > 0 && isUtf8Continuation(name[bytes])) {
        --bytes;
    }
    return name.substr(0, bytes);
}

}  // namespace

std::string downloadTempStem(std::string_view finalPath) {
    return std::string(finalPath) + std::string(kMarker);
}

std::string downloadTempPath(std::string_view finalPath, std::string_view unique,
                             std::size_t maxNameBytes) {
    const std::string ending = std::string(kMarker) + "-" + std::string(unique);
    const auto separator = finalPath.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view name = finalPath.substr(nameStart);
    const std::size_t room = maxNameBytes > ending.size() ? maxNameBytes - ending.size() : 0;
    return std::string(finalPath.substr(0, nameStart)) + std::string(cutName(name, room)) + ending;
}

}  // namespace lumaro::ftp
