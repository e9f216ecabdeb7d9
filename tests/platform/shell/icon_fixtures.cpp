/*
 * Builds small binary files in memory, byte by byte, for the shell and icon tests: bitmaps and
 * icon files, PE and NE executables with resource tables, PNG images and shortcut files.
 * Multi-byte fields go through putU16 and putU32 (little-endian), or putU32BigEndian for PNG. Most
 * builders write a fixed header, compute offsets from the sizes of the parts that follow, then
 * append those parts in the same order so that each offset lands on its part. peWithIcon chains
 * groupIconDirectory into peExecutable, which calls resourceSection to build its one section.
 */
#include "platform/shell/icon_fixtures.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace lumaro::fixtures {

// Appends the low 16 bits little-endian and drops any higher bits, so 0x12345 writes 45 23.
void putU16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

// Little-endian by halves: 0x12345678 becomes 78 56 34 12.
void putU32(std::string& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

namespace {

// Overwrites four bytes in place, little-endian; at + 4 must not exceed out.size(), because
// operator[] does no bounds check.
void putAt(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// A 40-byte bitmap info header: three 32-bit fields, planes and bit count, then six more 32-bit
// fields (12 + 4 + 24 = 40). The height is twice size because an icon image stacks its colour rows
// and its mask rows.
std::string bitmapHeader(int size, int bits, std::uint32_t colorsUsed) {
    std::string out;
    putU32(out, 40);
    putU32(out, size);
    putU32(out, size * 2);
    putU16(out, 1);
    putU16(out, bits);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, colorsUsed);
    putU32(out, 0);
    return out;
}

std::string maskRows(int size, bool leftHalfTransparent) {
    // Mask rows hold one bit per pixel, padded to whole 32-bit words: size 16 gives 4 bytes and
    // size 48 gives 8.
    const int stride = (size + 31) / 32 * 4;
    std::string out;
    for (int row = 0; row < size; ++row) {
        std::string line(stride, '\0');
        if (leftHalfTransparent) {
            for (int x = 0; x < size / 2; ++x) {
                // Most significant bit first: x = 0 sets 0x80 of byte 0, so for size 16 the first
                // byte becomes 0xFF and the second stays 0.
                line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out += line;
    }
    return out;
}

}  // namespace

std::string dib32(int size, std::uint32_t (*argb)(int x, int y)) {
    std::string out = bitmapHeader(size, 32, 0);
    for (int row = 0; row < size; ++row) {
        // Rows are stored bottom-up, so the first row written is y = size - 1 while the caller's y
        // still counts from the top.
        const int y = size - 1 - row;
        for (int x = 0; x < size; ++x) {
            putU32(out, argb(x, y));
        }
    }
    // The mask follows the colour rows; every mask row is the same, so its bottom-up order needs
    // no flip.
    return out + maskRows(size, false);
}

std::string dib4(int size, const std::vector<std::uint32_t>& palette, int (*index)(int x, int y)) {
    std::string out = bitmapHeader(size, 4, 16);
    for (std::size_t i = 0; i < 16; ++i) {
        // Always writes 16 entries: the alpha byte is masked off, and slots past the end of the
        // given palette are written as zero.
        putU32(out, i < palette.size() ? palette[i] & 0xFFFFFF : 0);
    }
    // Four bits per pixel, padded to 32-bit words: size 16 gives 64 bits (8 bytes), and size 10
    // gives 40 bits, rounded up to 8 bytes.
    const int stride = (size * 4 + 31) / 32 * 4;
    for (int row = 0; row < size; ++row) {
        const int y = size - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < size; ++x) {
            const int value = index(x, y) & 0xF;
            // Even x goes in the high nibble and odd x in the low nibble of byte x / 2; the index
            // is first cut to 0–15.
            line[x / 2] = static_cast<char>(line[x / 2] | (x % 2 == 0 ? value << 4 : value));
        }
        out += line;
    }
    return out + maskRows(size, true);
}

std::string ico(const std::vector<IcoImage>& images) {
    std::string out;
    // Reserved zero, type 1, then the image count, which putU16 cuts to 16 bits.
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, images.size());
    // Image data starts after the 6-byte header and one 16-byte entry per image: with two images
    // the first starts at 38, and the second at 38 plus the first one's length.
    std::uint32_t offset = 6 + 16 * images.size();
    for (const IcoImage& image : images) {
        // The one size field fills both the width and the height byte, so 256 or more is written
        // as 0.
        out += static_cast<char>(image.size >= 256 ? 0 : image.size);
        out += static_cast<char>(image.size >= 256 ? 0 : image.size);
        out += '\0';
        out += '\0';
        putU16(out, 1);
        putU16(out, image.bitCount);
        putU32(out, image.data.size());
        putU32(out, offset);
        offset += image.data.size();
    }
    // Data is appended in entry order, so each offset counted in the first loop matches its image.
    for (const IcoImage& image : images) {
        out += image.data;
    }
    return out;
}

// Uses the same entry layout as ico, except that each entry is 14 bytes and ends in a 16-bit
// resource id instead of a 32-bit file offset; ids must hold an id for every image, paired by
// index.
std::string groupIconDirectory(const std::vector<IcoImage>& images,
                               const std::vector<std::uint16_t>& ids) {
    std::string out;
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out += static_cast<char>(images[i].size >= 256 ? 0 : images[i].size);
        out += static_cast<char>(images[i].size >= 256 ? 0 : images[i].size);
        out += '\0';
        out += '\0';
        putU16(out, 1);
        putU16(out, images[i].bitCount);
        putU32(out, images[i].data.size());
        putU16(out, ids[i]);
    }
    return out;
}

namespace {

// The section's virtual address and file offset; resourceSection adds kSectionRva to offsets
// within the section to get the addresses stored in data entries.
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::uint32_t kSectionFileOffset = 0x200;

// The resource tree: root → types → names → one language → data entry → data.
std::string resourceSection(const std::vector<Resource>& resources) {
    // std::map sorts the types in ascending order, and resources keep their input order within a
    // type. Every later loop walks this same order, which keeps the precomputed offsets right.
    std::map<std::uint32_t, std::vector<const Resource*>> byType;
    for (const Resource& resource : resources) {
        byType[resource.type].push_back(&resource);
    }
    // Layout: the root directory, one directory per type, one single-entry language directory per
    // resource (16 + 8 = 24 bytes), 16-byte data entries, then the raw data. Example: one type
    // with two resources gives a 24-byte root and 32 bytes of type directories, then 48 bytes of
    // language directories, data entries at 104 and data at 136.
    const std::size_t rootSize = 16 + 8 * byType.size();
    std::size_t typeDirsSize = 0;
    for (const auto& [type, list] : byType) {
        typeDirsSize += 16 + 8 * list.size();
    }
    const std::size_t languageDirsSize = resources.size() * (16 + 8);
    const std::size_t dataEntriesAt = rootSize + typeDirsSize + languageDirsSize;
    std::size_t dataAt = dataEntriesAt + 16 * resources.size();

    std::string out;
    // A 16-byte directory header with a named-entry count of zero and an id-entry count of
    // `entries`, so every entry is looked up by number.
    const auto directory = [&out](std::size_t entries) {
        putU32(out, 0);
        putU32(out, 0);
        putU16(out, 0);
        putU16(out, 0);
        putU16(out, 0);
        putU16(out, entries);
    };
    directory(byType.size());
    std::size_t next = rootSize;
    for (const auto& [type, list] : byType) {
        putU32(out, type);
        // The high bit marks this offset, counted from the start of the section, as pointing to a
        // subdirectory.
        putU32(out, 0x80000000u | next);
        next += 16 + 8 * list.size();
    }
    std::size_t language = rootSize + typeDirsSize;
    for (const auto& [type, list] : byType) {
        directory(list.size());
        for (const Resource* resource : list) {
            putU32(out, resource->id);
            putU32(out, 0x80000000u | language);
            language += 24;
        }
    }
    std::size_t entry = dataEntriesAt;
    std::vector<const Resource*> order;
    for (const auto& [type, list] : byType) {
        for (const Resource* resource : list) {
            directory(1);
            putU32(out, 0x0804);
            // This offset has no high bit, so it points at a data entry rather than at another
            // directory.
            putU32(out, entry);
            entry += 16;
            order.push_back(resource);
        }
    }
    for (const Resource* resource : order) {
        // Data entries hold a virtual address, so the section's RVA is added to the offset within
        // the section.
        putU32(out, kSectionRva + dataAt);
        putU32(out, resource->data.size());
        putU32(out, 0);
        putU32(out, 0);
        dataAt += resource->data.size();
    }
    for (const Resource* resource : order) {
        out += resource->data;
    }
    return out;
}

}  // namespace

std::string peExecutable(const std::vector<Resource>& resources) {
    // A 64-byte DOS header whose only content is the signature and, at 0x3C, the offset 0x40 of
    // the PE signature written next.
    std::string out(0x40, '\0');
    out[0] = 'M';
    out[1] = 'Z';
    putAt(out, 0x3C, 0x40);
    out += std::string("PE\0\0", 4);
    putU16(out, 0x14C);  // i386
    putU16(out, 1);      // one section
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU16(out, 224);  // optional header size
    putU16(out, 0x0102);
    // The optional header is zero-filled, then patched in place.
    const std::size_t optional = out.size();
    out += std::string(224, '\0');
    out[optional] = 0x0B;
    out[optional + 1] = 0x01;
    // Built before the headers are finished because the data directory and the section header need
    // its size; with no resources the section is empty.
    const std::string section = resources.empty() ? std::string() : resourceSection(resources);
    // Sixteen 8-byte data directories start at offset 96; the third (96 + 16) describes the
    // resources and stays zero when there are none.
    putAt(out, optional + 92, 16);
    if (!resources.empty()) {
        putAt(out, optional + 96 + 16, kSectionRva);
        putAt(out, optional + 96 + 20, section.size());
    }
    // A 40-byte section header: the 8-byte name, virtual size, virtual address, raw size, file
    // offset, 12 zero bytes, and the characteristics word.
    std::string header(".rsrc\0\0\0", 8);
    putU32(header, section.size());
    putU32(header, kSectionRva);
    putU32(header, section.size());
    putU32(header, kSectionFileOffset);
    header += std::string(12, '\0');
    putU32(header, 0x40000040);
    out += header;
    // The headers take 0x40 + 4 + 20 + 224 + 40 = 328 bytes, so padding to 0x200 places the
    // section at kSectionFileOffset, as its header states.
    out.resize(kSectionFileOffset, '\0');
    return out + section;
}

std::string neLibrary(const std::vector<Resource>& resources) {
    constexpr int kShift = 4;
    std::string out(0x40, '\0');
    out[0] = 'M';
    out[1] = 'Z';
    putAt(out, 0x3C, 0x40);
    std::string ne(0x40, '\0');
    ne[0] = 'N';
    ne[1] = 'E';
    ne[0x24] = 0x40;  // resource table right after the 64-byte header
    out += ne;
    std::map<std::uint32_t, std::vector<const Resource*>> byType;
    for (const Resource& resource : resources) {
        byType[resource.type].push_back(&resource);
    }
    std::string table;
    putU16(table, kShift);
    // The shift count and the closing zero type take 4 bytes; each type adds 8 and each resource
    // 12.
    std::size_t tableSize = 2 + 2;
    for (const auto& [type, list] : byType) {
        tableSize += 8 + 12 * list.size();
    }
    // Data starts on a 16-byte boundary so that offsets shifted right by kShift are exact.
    // Example: one type with one 40-byte resource gives a 24-byte table and data at (128 + 24 +
    // 15) / 16 * 16 = 160, stored as 10, with a length of 3 units and 48 padded bytes.
    std::size_t dataAt = (out.size() + tableSize + 15) / 16 * 16;
    std::string data;
    for (const auto& [type, list] : byType) {
        putU16(table, 0x8000 | type);
        putU16(table, list.size());
        putU32(table, 0);
        for (const Resource* resource : list) {
            const std::size_t units = (resource->data.size() + 15) / 16;
            putU16(table, (dataAt + data.size()) >> kShift);
            putU16(table, units);
            putU16(table, 0x30);
            putU16(table, 0x8000 | resource->id);
            putU32(table, 0);
            data += resource->data;
            // Each resource is padded to a multiple of 16, so the next one's offset is again a
            // whole number of units.
            data.resize((data.size() + 15) / 16 * 16, '\0');
        }
    }
    putU16(table, 0);
    out += table;
    out.resize(dataAt, '\0');
    return out + data;
}

std::string peWithIcon(const IcoImage& image) {
    // Type 14 holds the group directory naming image id 1, and type 3 with id 1 holds the image
    // itself; resourceSection places type 3 first.
    return peExecutable({{14, 1, groupIconDirectory({image}, {1})}, {3, 1, image.data}});
}

namespace {

void putU32BigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>(value >> shift & 0xFF);
    }
}

// The reflected CRC-32 used by PNG, computed bit by bit without a table: 0u - (crc & 1) is all
// ones only when the low bit is set, so the polynomial is XORed in only then.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

void pngChunk(std::string& out, const char* type, const std::string& data) {
    putU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the chunk type and the data, but not the length.
    const std::string typed = type + data;
    out += typed;
    putU32BigEndian(out, crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlibStored(const std::string& data) {
    // The two zlib header bytes, then stored blocks of at most 65535 bytes, each with a final-flag
    // byte, the length and its ones' complement.
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // A do-while, so empty data still yields one empty final block; 70000 bytes give a 65535-byte
    // block followed by a final 4465-byte one.
    do {
        const std::size_t length = std::min<std::size_t>(data.size() - at, 0xFFFF);
        out += static_cast<char>(at + length == data.size() ? 1 : 0);
        putU16(out, static_cast<std::uint32_t>(length));
        putU16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
        out += data.substr(at, length);
        at += length;
    } while (at < data.size());
    // Adler-32 of the uncompressed data, written big-endian after the blocks; empty data gives 1.
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    putU32BigEndian(out, b << 16 | a);
    return out;
}

}  // namespace

std::string png(int width, int height, std::uint32_t argb, bool withPixels) {
    std::string out = "\x89PNG\r\n\x1A\n";
    std::string header;
    putU32BigEndian(header, width);
    putU32BigEndian(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    pngChunk(out, "IHDR", header);
    std::string rows;
    // Without pixels, rows stays empty and IDAT holds an empty zlib stream, so only IHDR declares
    // the size.
    for (int y = 0; withPixels && y < height; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            // ARGB is reordered to R, G, B, A: 0x80FF0000 becomes FF 00 00 80.
            for (const int shift : {16, 8, 0, 24}) {
                rows += static_cast<char>(argb >> shift & 0xFF);
            }
        }
    }
    pngChunk(out, "IDAT", zlibStored(rows));
    pngChunk(out, "IEND", "");
    return out;
}

namespace {

constexpr std::uint32_t kHasIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kIsUnicode = 0x80;

// The fixed shell-link header is 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 + 10 = 76 bytes, the same
// 0x4C that its first field declares; callers choose only the flags that say which parts follow.
std::string linkHeader(std::uint32_t flags) {
    std::string out;
    putU32(out, 0x4C);
    out += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    putU32(out, flags);
    putU32(out, 0x20);
    out += std::string(24, '\0');
    putU32(out, 1234);
    putU32(out, 0);
    putU32(out, 1);
    putU16(out, 0);
    out += std::string(10, '\0');
    return out;
}

// A 17-byte volume block whose size field 0x11 equals its length; its label offset 0x10 points at
// the trailing zero byte, so the label is empty.
std::string volumeId() {
    std::string out;
    putU32(out, 0x11);
    putU32(out, 3);
    putU32(out, 0x12345678);
    putU32(out, 0x10);
    out += '\0';
    return out;
}

}  // namespace

std::string shortcutWithLocalPath(const std::string& basePath, const std::string& suffix) {
    const std::string volume = volumeId();
    // The 28-byte (0x1C) link-info header is followed by the volume block, the base path and the
    // suffix, each string ending in a zero byte. Example: an 8-byte base path C:\a.txt gives
    // baseAt 45 and suffixAt 54, and with an empty suffix a total size of 55.
    const std::uint32_t baseAt = 0x1C + volume.size();
    const std::uint32_t suffixAt = baseAt + basePath.size() + 1;
    std::string info;
    putU32(info, suffixAt + suffix.size() + 1);
    putU32(info, 0x1C);
    // Flag value 1 goes with the volume and local-path offsets set here; the network offset stays
    // zero.
    putU32(info, 1);
    putU32(info, 0x1C);
    putU32(info, baseAt);
    putU32(info, 0);
    putU32(info, suffixAt);
    info += volume + basePath + '\0' + suffix + '\0';
    // Four zero bytes close the file after the link info.
    return linkHeader(kHasLinkInfo) + info + std::string(4, '\0');
}

std::string shortcutWithUnicodePath(const std::u16string& basePath) {
    const std::string volume = volumeId();
    // The header grows to 36 bytes (0x24) to hold two wide-string offsets. The ANSI path is only
    // "?" and the ANSI suffix a lone zero byte, so only the wide path carries the name. Example:
    // u"C:\a.txt" gives ansiAt 53, suffixAt 55, wideAt 56, wideSuffixAt 74 and a total of 76.
    const std::uint32_t ansiAt = 0x24 + volume.size();
    const std::uint32_t suffixAt = ansiAt + 2;  // ANSI "?" + NUL
    const std::uint32_t wideAt = suffixAt + 1;
    std::string wide;
    for (char16_t unit : basePath) {
        putU16(wide, unit);
    }
    putU16(wide, 0);
    const std::uint32_t wideSuffixAt = wideAt + wide.size();
    std::string info;
    putU32(info, wideSuffixAt + 2);
    putU32(info, 0x24);
    putU32(info, 1);
    putU32(info, 0x24);
    putU32(info, ansiAt);
    putU32(info, 0);
    putU32(info, suffixAt);
    putU32(info, wideAt);
    putU32(info, wideSuffixAt);
    // The three bytes hold the ANSI path and its empty suffix; the final two zero bytes are the
    // empty wide suffix.
    info += volume + std::string("?\0\0", 3) + wide + std::string(2, '\0');
    return linkHeader(kHasLinkInfo | kIsUnicode) + info + std::string(4, '\0');
}

std::string shortcutWithNetworkPath(const std::string& netName, const std::string& suffix) {
    std::string network;
    // A 20-byte (0x14) network header followed by the zero-terminated name; the first field is the
    // whole block's size.
    putU32(network, 0x14 + netName.size() + 1);
    putU32(network, 0);
    putU32(network, 0x14);
    putU32(network, 0);
    putU32(network, 0);
    network += netName + '\0';
    const std::uint32_t networkAt = 0x1C;
    // The network block sits right after the 28-byte link-info header, with the suffix right after
    // it. Example: a 5-byte name makes the block 26 bytes and suffixAt 54, and a one-byte suffix
    // brings the total to 56.
    const std::uint32_t suffixAt = networkAt + network.size();
    std::string info;
    putU32(info, suffixAt + suffix.size() + 1);
    putU32(info, 0x1C);
    // Flag value 2 goes with the network offset; the volume and local-path offsets stay zero.
    putU32(info, 2);
    putU32(info, 0);
    putU32(info, 0);
    putU32(info, networkAt);
    putU32(info, suffixAt);
    info += network + suffix + '\0';
    return linkHeader(kHasLinkInfo) + info + std::string(4, '\0');
}

std::string shortcutWithItemList(const std::string& drive, const std::vector<std::string>& names) {
    std::string list;
    std::string root;
    root += '\x1F';
    root += '\x50';
    root += std::string(16, '\x11');
    // Each item starts with a 16-bit size that also counts those two bytes; the root item is 18
    // bytes, so 20 is written.
    putU16(list, root.size() + 2);
    list += root;
    // The drive item is 23 bytes: a marker byte, then the drive text padded with zeros; drive must
    // be at most 22 characters.
    std::string volume = "\x2F" + drive + std::string(22 - drive.size(), '\0');
    putU16(list, volume.size() + 2);
    list += volume;
    for (const std::string& name : names) {
        std::string item;
        item += '\x32';
        item += '\0';
        putU32(item, 10);
        putU32(item, 0);
        putU16(item, 0x20);
        item += name + '\0';
        // Items are padded to an even length: MEMO~1.TXT makes 12 + 11 = 23 bytes, padded to 24,
        // while B.TXT makes exactly 18.
        if (item.size() % 2 != 0) {
            item += '\0';
        }
        putU16(list, item.size() + 2);
        list += item;
    }
    putU16(list, 0);
    std::string out = linkHeader(kHasIdList);
    // The size of the whole list, including its zero terminator, comes right after the header.
    putU16(out, list.size());
    return out + list + std::string(4, '\0');
}

std::string shortcutWithRelativePath(const std::string& relative) {
    std::string out = linkHeader(kHasRelativePath);
    // A 16-bit character count, then the bytes with no terminator; without the Unicode flag, the
    // count and the byte length are the same.
    putU16(out, relative.size());
    return out + relative + std::string(4, '\0');
}

}  // namespace lumaro::fixtures
