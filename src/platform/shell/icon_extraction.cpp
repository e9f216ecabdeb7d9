/*
 * Pulls the first icon out of an ICO file, a PE executable or library, or an NE executable or icon
 * library, and writes it as a standalone ICO file. firstIconAsIcoFile tells the formats apart by
 * their signatures. The ICO reader takes images straight from the directory entries, while the PE
 * and NE readers walk the resource tables to the first group-icon directory and look up each image
 * by id. Every image passes through IconImages, which keeps views into the source bytes, drops
 * overlapping or oversized ones, and writes the new header, entries and data.
 */
#include "platform/shell/icon_extraction.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/filesystem/native_path.h"
#include "platform/shell/byte_reader.h"

namespace lumaro::shell {

namespace {

// These are the resource type ids for a single icon image and for a group-icon directory; NE files
// store them with the 0x8000 bit set.
constexpr std::uint32_t kResourceIcon = 3;
constexpr std::uint32_t kResourceGroupIcon = 14;
// The most extraction reads of a source file; an icon stored beyond it is not found.
constexpr std::size_t kMaxSourceBytes = 64u << 20;
constexpr std::size_t kMaxImages = 64;
constexpr std::size_t kMaxDirectoryEntries = 4096;
// An ICO file starts with a 6-byte header (reserved, type, count), followed by one 16-byte entry
// per image.
constexpr std::size_t kIcoHeaderBytes = 6;
constexpr std::size_t kIcoEntryBytes = 16;

// One image of an icon: its directory fields and its bytes (a view into the source file).
struct IconImage {
    std::uint8_t width;
    std::uint8_t height;
    std::uint8_t colorCount;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::string_view data;
};

void putU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, std::uint32_t value) {
    putU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16(out, static_cast<std::uint16_t>(value >> 16));
}

// The images of the icon to write. Directory entries are untrusted: many entries may name the
// same bytes, which would copy them again for each entry. So each image must be bytes of the
// source that no image taken before shares, and the written file stays within
// kMaxIconFileBytes; an entry breaking either rule is left out.
class IconImages {
public:
    explicit IconImages(std::string_view file) : m_file(file) {}

    // The room check counts the new entry as well, so m_icoBytes always equals the size icoFile
    // will produce.
    void add(const IconImage& image) {
        const std::size_t size = image.data.size();
        if (size == 0 || m_images.size() >= kMaxImages ||
            m_icoBytes + kIcoEntryBytes + size > kMaxIconFileBytes || overlapsTaken(image.data)) {
            return;
        }
        m_images.push_back(image);
        m_icoBytes += kIcoEntryBytes + size;
    }

    std::optional<std::string> icoFile() const {
        if (m_images.empty()) {
            return std::nullopt;
        }
        std::string out;
        out.reserve(m_icoBytes);
        putU16(out, 0);
        putU16(out, 1);
        // At most kMaxImages images are ever taken, so the count fits in 16 bits.
        putU16(out, static_cast<std::uint16_t>(m_images.size()));
        // Image data follows the header and all entries. With two images of 100 and 200 bytes, the
        // offsets are 38 and 138 and the file is 338 bytes, the same as m_icoBytes.
        auto offset =
            static_cast<std::uint32_t>(kIcoHeaderBytes + kIcoEntryBytes * m_images.size());
        for (const IconImage& image : m_images) {
            out += static_cast<char>(image.width);
            out += static_cast<char>(image.height);
            out += static_cast<char>(image.colorCount);
            // The entry's reserved byte is written as zero; the source's value is not carried
            // over.
            out += '\0';
            putU16(out, image.planes);
            putU16(out, image.bitCount);
            putU32(out, static_cast<std::uint32_t>(image.data.size()));
            putU32(out, offset);
            offset += static_cast<std::uint32_t>(image.data.size());
        }
        for (const IconImage& image : m_images) {
            out.append(image.data);
        }
        return out;
    }

private:
    // Every image is a view into the source file, so places in it compare as offsets.
    bool overlapsTaken(std::string_view data) const {
        const std::size_t begin = offsetInFile(data);
        const std::size_t end = begin + data.size();
        return std::any_of(m_images.begin(), m_images.end(), [&](const IconImage& taken) {
            const std::size_t takenBegin = offsetInFile(taken.data);
            // Half-open ranges overlap when each starts before the other ends; [10,20) and [20,30)
            // touch but do not overlap.
            return begin < takenBegin + taken.data.size() && takenBegin < end;
        });
    }
    std::size_t offsetInFile(std::string_view data) const {
        return static_cast<std::size_t>(data.data() - m_file.data());
    }

    std::string_view m_file;
    std::vector<IconImage> m_images;
    // The count starts with the header, so each addition only needs to add its entry and data.
    std::size_t m_icoBytes = kIcoHeaderBytes;
};

// A group-icon directory entry (14 bytes) names its image by resource id.
struct GroupEntry {
    IconImage fields;
    std::uint32_t bytesInResource;
    std::uint16_t id;
};

// The resource data cut to the size the group directory gives (NE data is padded).
std::string_view imageData(std::string_view data, std::uint32_t bytesInResource) {
    // A size of zero, or one not below the resource's own length, keeps the whole data; only a
    // smaller size trims it.
    return bytesInResource != 0 && bytesInResource < data.size() ? data.substr(0, bytesInResource)
                                                                 : data;
}

std::vector<GroupEntry> parseGroupDirectory(std::string_view group) {
    const ByteReader reader(group);
    std::vector<GroupEntry> entries;
    // Type 1 marks an icon directory; anything else, such as a cursor directory, gives no entries.
    const auto type = reader.u16(2);
    const auto count = reader.u16(4);
    if (!type || *type != 1 || !count) {
        return entries;
    }
    for (std::size_t i = 0; i < *count && i < kMaxImages; ++i) {
        // Entries are 14 bytes each, after the 6-byte header. The id at offset 12 is the entry's
        // last field, and reading stops at the first entry whose id cannot be read.
        const std::size_t at = 6 + 14 * i;
        const auto id = reader.u16(at + 12);
        if (!id) {
            break;
        }
        entries.push_back({{*reader.u8(at),
                            *reader.u8(at + 1),
                            *reader.u8(at + 2),
                            *reader.u16(at + 4),
                            *reader.u16(at + 6),
                            {}},
                           *reader.u32(at + 8),
                           *id});
    }
    return entries;
}

// ---- icon files

std::optional<std::string> iconFromIco(const ByteReader& reader) {
    const auto reserved = reader.u16(0);
    const auto type = reader.u16(2);
    const auto count = reader.u16(4);
    // The reserved word must be zero and the type 1 for an icon; an empty directory has nothing to
    // take.
    if (!reserved || *reserved != 0 || !type || *type != 1 || !count || *count == 0) {
        return std::nullopt;
    }
    IconImages images(reader.bytes());
    for (std::size_t i = 0; i < *count && i < kMaxImages; ++i) {
        // Each 16-byte entry keeps the image size at +8 and its file offset at +12. Entries where
        // either cannot be read, or where the size is zero, are skipped rather than taken as the
        // end.
        const std::size_t at = 6 + 16 * i;
        const auto size = reader.u32(at + 8);
        const auto offset = reader.u32(at + 12);
        if (!size || !offset || *size == 0) {
            continue;
        }
        const auto data = reader.span(*offset, *size);
        if (!data) {
            continue;  // an image that runs past the end of the file is left out
        }
        images.add({*reader.u8(at), *reader.u8(at + 1), *reader.u8(at + 2), *reader.u16(at + 4),
                    *reader.u16(at + 6), *data});
    }
    return images.icoFile();
}

// ---- PE executables and libraries

class PeResources {
public:
    explicit PeResources(const ByteReader& file) : m_file(file) {}

    bool load() {
        // The DOS header's field at 0x3C gives the offset of the PE signature, and the COFF header
        // follows that signature.
        const auto peOffset = m_file.u32(0x3C);
        if (!peOffset || m_file.span(*peOffset, 4) != std::string_view("PE\0\0", 4)) {
            return false;
        }
        const std::size_t coff = *peOffset + 4;
        const auto sections = m_file.u16(coff + 2);
        const auto optionalSize = m_file.u16(coff + 16);
        const std::size_t optional = coff + 20;
        const auto magic = m_file.u16(optional);
        if (!sections || !optionalSize || !magic) {
            return false;
        }
        // 0x20B marks a PE32+ optional header and 0x10B a PE32 one; in PE32+ the data directories
        // sit 16 bytes further in.
        const bool plus = *magic == 0x20B;
        if (!plus && *magic != 0x10B) {
            return false;
        }
        const auto directoryCount = m_file.u32(optional + (plus ? 108 : 92));
        if (!directoryCount || *directoryCount < 3) {
            return false;
        }
        // The resource table is the third data directory (index 2), and each directory is an
        // 8-byte address and size.
        const auto resourceRva = m_file.u32(optional + (plus ? 112 : 96) + 2 * 8);
        if (!resourceRva || *resourceRva == 0) {
            return false;
        }
        // The section table follows the optional header, whose size the COFF header gives.
        m_sectionTable = optional + *optionalSize;
        m_sectionCount = *sections;
        // The resource root is kept as a file offset, and every offset inside the resource tables
        // is added to it.
        const auto base = fileOffset(*resourceRva);
        if (!base) {
            return false;
        }
        m_resourceBase = *base;
        return true;
    }

    // Data of the first language of resource (type, index-th entry) or (type, id).
    std::optional<std::string_view> firstOfType(std::uint32_t type) const {
        const auto typeDir = subdirectory(
            m_resourceBase, [type](std::uint32_t name, std::size_t) { return name == type; });
        if (!typeDir) {
            return std::nullopt;
        }
        // Any name entry is accepted here, so the first icon group in directory order is taken.
        const auto nameDir =
            subdirectory(*typeDir, [](std::uint32_t, std::size_t) { return true; });
        return nameDir ? firstLanguage(*nameDir) : std::nullopt;
    }

    std::optional<std::string_view> byId(std::uint32_t type, std::uint16_t id) const {
        const auto typeDir = subdirectory(
            m_resourceBase, [type](std::uint32_t name, std::size_t) { return name == type; });
        if (!typeDir) {
            return std::nullopt;
        }
        const auto nameDir =
            subdirectory(*typeDir, [id](std::uint32_t name, std::size_t) { return name == id; });
        return nameDir ? firstLanguage(*nameDir) : std::nullopt;
    }

private:
    std::optional<std::size_t> fileOffset(std::uint32_t rva) const {
        // Maps an address to a file offset through the section that contains it, checking at most
        // 96 sections. With a section at address 0x2000 stored at file offset 0x800, address
        // 0x2010 maps to 0x810. The larger of virtual and raw size bounds the section, and an
        // unreadable section entry stops the search.
        for (std::size_t i = 0; i < m_sectionCount && i < 96; ++i) {
            const std::size_t at = m_sectionTable + 40 * i;
            const auto virtualSize = m_file.u32(at + 8);
            const auto virtualAddress = m_file.u32(at + 12);
            const auto rawSize = m_file.u32(at + 16);
            const auto rawPointer = m_file.u32(at + 20);
            if (!virtualSize || !virtualAddress || !rawSize || !rawPointer) {
                return std::nullopt;
            }
            const std::uint64_t extent = std::max(*virtualSize, *rawSize);
            if (rva >= *virtualAddress && rva < std::uint64_t{*virtualAddress} + extent) {
                return std::size_t{*rawPointer} + (rva - *virtualAddress);
            }
        }
        return std::nullopt;
    }

    // The first entry of the directory at `dir` accepted by `accept(nameOrId, index)` that
    // leads to a subdirectory; its file offset. Named entries carry the high bit in their
    // name field and never equal a plain id.
    template <typename Accept>
    std::optional<std::size_t> subdirectory(std::size_t dir, Accept accept) const {
        const auto named = m_file.u16(dir + 12);
        const auto ids = m_file.u16(dir + 14);
        if (!named || !ids) {
            return std::nullopt;
        }
        // Named entries and id entries follow each other, so one loop covers both, capped at
        // kMaxDirectoryEntries.
        const std::size_t count = std::min<std::size_t>(*named + *ids, kMaxDirectoryEntries);
        for (std::size_t i = 0; i < count; ++i) {
            const auto name = m_file.u32(dir + 16 + 8 * i);
            const auto target = m_file.u32(dir + 16 + 8 * i + 4);
            if (!name || !target) {
                return std::nullopt;
            }
            // Only entries whose target has the high bit set lead to a subdirectory; leaf entries
            // are passed over.
            if ((*target & 0x80000000u) && accept(*name, i)) {
                // The walk has a fixed depth of three, so a damaged offset cannot loop.
                return m_resourceBase + (*target & 0x7FFFFFFFu);
            }
        }
        return std::nullopt;
    }

    std::optional<std::string_view> firstLanguage(std::size_t dir) const {
        const auto named = m_file.u16(dir + 12);
        const auto ids = m_file.u16(dir + 14);
        if (!named || !ids || *named + *ids == 0) {
            return std::nullopt;
        }
        // Only the first entry's target is read. A target with the high bit set would be another
        // directory, not the data entry with an address and size that this needs.
        const auto target = m_file.u32(dir + 16 + 4);
        if (!target || (*target & 0x80000000u)) {
            return std::nullopt;
        }
        // The data entry's address is an RVA, so it is mapped through the sections, unlike the
        // directory offsets.
        const std::size_t entry = m_resourceBase + *target;
        const auto dataRva = m_file.u32(entry);
        const auto size = m_file.u32(entry + 4);
        if (!dataRva || !size) {
            return std::nullopt;
        }
        const auto offset = fileOffset(*dataRva);
        return offset ? m_file.span(*offset, *size) : std::nullopt;
    }

    const ByteReader& m_file;
    std::size_t m_sectionTable = 0;
    std::size_t m_sectionCount = 0;
    std::size_t m_resourceBase = 0;
};

std::optional<std::string> iconFromPe(const ByteReader& file) {
    PeResources resources(file);
    if (!resources.load()) {
        return std::nullopt;
    }
    const auto group = resources.firstOfType(kResourceGroupIcon);
    if (!group) {
        return std::nullopt;
    }
    IconImages images(file.bytes());
    // Group entries whose image id is not found are skipped; the rest go to IconImages in
    // directory order.
    for (GroupEntry& entry : parseGroupDirectory(*group)) {
        if (const auto data = resources.byId(kResourceIcon, entry.id)) {
            entry.fields.data = imageData(*data, entry.bytesInResource);
            images.add(entry.fields);
        }
    }
    return images.icoFile();
}

// ---- NE icon libraries (.icl) and old executables

struct NeResource {
    std::uint16_t type;
    std::uint16_t id;
    std::string_view data;
};

std::vector<NeResource> neResources(const ByteReader& file, std::size_t neOffset) {
    std::vector<NeResource> resources;
    // The resource table's offset sits at 0x24 in the NE header and counts from the NE header.
    const auto tableOffset = file.u16(neOffset + 0x24);
    if (!tableOffset) {
        return resources;
    }
    std::size_t at = neOffset + *tableOffset;
    // Offsets and lengths in the table are in units of 1 << shift, so with shift 4, offset 0x20 is
    // byte 0x200. Shifts above 16 are refused.
    const auto shift = file.u16(at);
    if (!shift || *shift > 16) {
        return resources;
    }
    at += 2;
    // Type blocks of 8 bytes (type, count, reserved) follow one another until a zero type. Each
    // block is followed by count 12-byte resource entries holding offset, length and id, and at
    // most 256 types are read.
    for (std::size_t types = 0; types < 256; ++types) {
        const auto type = file.u16(at);
        const auto count = file.u16(at + 2);
        if (!type || *type == 0 || !count) {
            break;
        }
        at += 8;
        for (std::size_t i = 0; i < *count; ++i, at += 12) {
            const auto offset = file.u16(at);
            const auto length = file.u16(at + 2);
            const auto id = file.u16(at + 6);
            // An unreadable entry ends the whole table but keeps what was gathered; entries whose
            // data runs past the file are just left out.
            if (!offset || !length || !id) {
                return resources;
            }
            const auto data =
                file.span(std::size_t{*offset} << *shift, std::size_t{*length} << *shift);
            if (data && resources.size() < kMaxDirectoryEntries) {
                resources.push_back({*type, *id, *data});
            }
        }
    }
    return resources;
}

std::optional<std::string> iconFromNe(const ByteReader& file, std::size_t neOffset) {
    const std::vector<NeResource> resources = neResources(file, neOffset);
    const NeResource* group = nullptr;
    for (const NeResource& resource : resources) {
        // Only a type carrying the 0x8000 bit, as NE stores numbered types, counts as the group.
        if (resource.type == (0x8000 | kResourceGroupIcon)) {
            group = &resource;
            break;
        }
    }
    if (group == nullptr) {
        return std::nullopt;
    }
    IconImages images(file.bytes());
    for (GroupEntry& entry : parseGroupDirectory(group->data)) {
        for (const NeResource& resource : resources) {
            // The ids are compared without the 0x8000 bit, which NE resource entries may carry
            // while the group directory's id need not.
            if (resource.type == (0x8000 | kResourceIcon) &&
                (resource.id & 0x7FFF) == (entry.id & 0x7FFF)) {
                entry.fields.data = imageData(resource.data, entry.bytesInResource);
                images.add(entry.fields);
                break;
            }
        }
    }
    return images.icoFile();
}

}  // namespace

std::optional<std::string> firstIconAsIcoFile(std::string_view fileBytes) {
    const ByteReader file(fileBytes);
    // An MZ start means an executable: its header offset at 0x3C points to an NE header or,
    // failing that, a PE header. Any other bytes are tried as an ICO file.
    if (file.span(0, 2) == std::string_view("MZ")) {
        const auto headerOffset = file.u32(0x3C);
        if (!headerOffset) {
            return std::nullopt;
        }
        if (file.span(*headerOffset, 2) == std::string_view("NE")) {
            return iconFromNe(file, *headerOffset);
        }
        return iconFromPe(file);
    }
    return iconFromIco(file);
}

bool writeFirstIcon(std::string_view sourcePath, std::string_view icoPath) {
    // The images are views into these bytes, so the buffer must stay alive until
    // firstIconAsIcoFile has copied them into the ICO text.
    const auto bytes = readFileBytes(sourcePath, kMaxSourceBytes);
    if (!bytes) {
        return false;
    }
    const auto ico = firstIconAsIcoFile(*bytes);
    if (!ico) {
        return false;
    }
    std::ofstream out(filesystem::toNativePath(icoPath), std::ios::binary | std::ios::trunc);
    out.write(ico->data(), static_cast<std::streamsize>(ico->size()));
    out.close();
    // Closing before the check lets a failed flush on close count as a failure too; false also
    // covers an unreadable source or no icon found.
    return static_cast<bool>(out);
}

}  // namespace lumaro::shell
