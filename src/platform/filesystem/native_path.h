#pragma once
// Conversion between the system's GB18030 texts and the names of the Linux file system.
//
// Names on the disk are UTF-8, except on disks written by older Chinese systems, whose names
// are the GBK bytes themselves. Such a name (not UTF-8, but valid GB18030) IS its GB18030 text,
// so it comes back unchanged from fromNativeName; toNativePath finds its way back to those
// bytes by looking at the disk. Bytes that are neither UTF-8 nor GB18030 become "?" and cannot
// be found again. Pure ASCII passes through without a conversion call. Thread-safe.

#include <string>
#include <string_view>

namespace lumaro::filesystem {

// The native path for a GB18030 path, converted component by component. Each component is its
// UTF-8 form, unless only an entry named by the component's own GBK bytes exists (the UTF-8
// form wins when both exist). The disk is consulted only when a component could be such a GBK
// name and the UTF-8 path does not exist: one lstat for the whole path, a few more on a miss.
std::string toNativePath(std::string_view gbPath);

// The GB18030 text of a native name or path, component by component (see above).
std::string fromNativeName(std::string_view nativeName);

// The text after the last "/" of a native or GB18030 path ("/" is never a trail byte).
std::string_view lastComponent(std::string_view path);

}  // namespace lumaro::filesystem
