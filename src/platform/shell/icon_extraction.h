#pragma once
// The first icon of an executable or icon library (PE resources, or the older NE format of
// .icl libraries) or of an icon file, written out as a standalone icon (.ico) file. Our own
// parsers; every offset is checked, so damaged files give "no icon" and never a crash.
// Thread-safe.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumaro::shell {

// The largest icon file extraction writes. A real icon with every size up to 256 x 256 in full
// colour stays well below 1 MiB.
inline constexpr std::size_t kMaxIconFileBytes = 4u << 20;

// The bytes of an .ico file holding the images of the first icon found in `fileBytes`
// (an executable or library by its "MZ" header, or an icon file); nullopt when there is none.
// Images whose bytes are shared with or overlap an image already taken are left out, and so
// are those that would take the result past kMaxIconFileBytes.
std::optional<std::string> firstIconAsIcoFile(std::string_view fileBytes);

// Reads the file at `sourcePath` (GB18030), takes its first icon and writes it to `icoPath`.
// False when the source cannot be read, holds no icon, or the file cannot be written.
bool writeFirstIcon(std::string_view sourcePath, std::string_view icoPath);

}  // namespace lumaro::shell
