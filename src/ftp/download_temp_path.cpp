#include "ftp/download_temp_path.h"

namespace lumaro::ftp {
namespace {

constexpr std::string_view kMarker = ".lumaro-part";
constexpr std::size_t kRandomDigits = 8;      // of a one-off name
constexpr std::size_t kResumeKeyDigits = 16;  // of a resumable name

bool isLowerHex(std::string_view text, std::size_t digits) {
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == text.npos;
}

// A decimal number as printf writes one: digits, no sign, no leading zero.
bool isNumber(std::string_view text) {
    return !text.empty() && text.front() != '0' &&
           text.find_first_not_of("0123456789") == text.npos;
}

// "<pid>-<count>-<8 hex>": the ending of a one-off name after the marker and "-".
bool isOneOffEnding(std::string_view ending) {
    const auto first = ending.find('-');
    const auto second = ending.find('-', first == ending.npos ? first : first + 1);
    return second != ending.npos && isNumber(ending.substr(0, first)) &&
           isNumber(ending.substr(first + 1, second - first - 1)) &&
           isLowerHex(ending.substr(second + 1), kRandomDigits);
}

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

bool isDownloadTempName(std::string_view fileName) {
    const std::string marker = std::string(kMarker) + "-";
    // The last marker: the final name before it may hold the marker too.
    const auto at = fileName.rfind(marker);
    if (at == std::string_view::npos || at == 0) {
        return false;
    }
    const std::string_view ending = fileName.substr(at + marker.size());
    if (!ending.empty() && ending.front() == 'r') {
        return isLowerHex(ending.substr(1), kResumeKeyDigits);
    }
    return isOneOffEnding(ending);
}

}  // namespace lumaro::ftp
