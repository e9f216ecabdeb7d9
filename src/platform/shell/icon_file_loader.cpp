/*
 * Turns an .ico file into one picture of a requested size. loadFirstIcon reads the file and hands
 * its bytes to decodeIcoImage. That checks the size and lets nearestEntry pick the directory entry
 * whose width is closest. The entry is decoded as PNG when it starts with the PNG signature and as
 * an icon bitmap otherwise, and the result is scaled to exactly width by height. Header fields
 * come back as optionals and an empty one gives nullopt, so each stage returns nullopt rather than
 * partial data.
 */
#include "platform/shell/icon_file_loader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdlib>
#include <limits>

#include "platform/shell/byte_reader.h"

namespace lumaro::shell {

namespace {

// Passed to readFileBytes as the limit on the bytes taken from the file.
constexpr std::size_t kMaxIcoBytes = 16u << 20;
// Largest width or height accepted both for a request and for a decoded image, which caps pixel
// memory at 1024 x 1024 x 4 bytes = 4 MiB per picture.
constexpr int kMaxSide = 1024;

// One usable directory entry: sizes with a stored 0 already read as 256, and the image bytes as a
// view into the file's bytes.
struct Entry {
    int width;
    int height;
    int bitCount;
    std::string_view data;
};

// Walks the icon directory (a 6-byte header, then 16-byte entries) and keeps the entry whose width
// is nearest to `width`. A tie goes to the higher bit count, else to the earlier entry, and height
// plays no part. Example: asking for 32 with 16x16 and 48x48 entries at 32 bits each gives
// distance 16 to both, so the 16x16 one stays. Nullopt when the type field is not 1 or no entry's
// bytes lie inside the file.
std::optional<Entry> nearestEntry(const ByteReader& reader, int width) {
    const auto type = reader.u16(2);
    const auto count = reader.u16(4);
    if (!type || *type != 1 || !count) {
        return std::nullopt;
    }
    std::optional<Entry> best;
    // At most 256 entries are read, whatever the count field says.
    for (std::size_t i = 0; i < *count && i < 256; ++i) {
        const std::size_t at = 6 + 16 * i;
        const auto w = reader.u8(at);
        const auto h = reader.u8(at + 1);
        const auto bits = reader.u16(at + 6);
        const auto size = reader.u32(at + 8);
        const auto offset = reader.u32(at + 12);
        // An entry cut short by the end of the file ends the walk; entries before it still count.
        if (!w || !h || !bits || !size || !offset) {
            break;
        }
        // An entry whose offset and size point outside the file is skipped, not fatal.
        const auto data = reader.span(*offset, *size);
        if (!data) {
            continue;
        }
        const Entry entry{*w == 0 ? 256 : *w, *h == 0 ? 256 : *h, *bits, *data};
        const auto distance = [width](const Entry& e) { return std::abs(e.width - width); };
        if (!best || distance(entry) < distance(*best) ||
            (distance(entry) == distance(*best) && entry.bitCount > best->bitCount)) {
            best = entry;
        }
    }
    return best;
}

// A device-independent bitmap as icons store it: the colour rows, then a 1-bit mask where
// 1 means transparent; the header's height counts both.
std::optional<Picture> decodeDib(std::string_view data) {
    const ByteReader reader(data);
    const auto headerSize = reader.u32(0);
    const auto rawWidth = reader.u32(4);
    const auto rawHeight = reader.u32(8);
    const auto bitCount = reader.u16(14);
    const auto compression = reader.u32(16);
    const auto colorsUsed = reader.u32(32);
    // colorsUsed sits at offset 32, so a header shorter than 36 bytes is rejected here, as is a
    // declared header size under 40.
    if (!headerSize || *headerSize < 40 || !rawWidth || !rawHeight || !bitCount || !compression ||
        !colorsUsed) {
        return std::nullopt;
    }
    const int width = static_cast<int>(*rawWidth);
    // The stored height covers colour rows and mask rows, so the picture is half of it, e.g. 64
    // stored for a 32x32 icon.
    const int height = static_cast<int>(*rawHeight) / 2;
    const int bits = *bitCount;
    // Accepts only uncompressed data or 32-bit bitfields, and only the five bit depths decoded
    // below; a stored top-down (negative) height fails the height > 0 test after the cast.
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide ||
        (*compression != 0 && !(*compression == 3 && bits == 32)) ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    std::size_t paletteCount = 0;
    if (bits <= 8) {
        // A palette count of 0, or one larger than the depth allows, falls back to the full 2^bits
        // entries, e.g. 16 for 4 bits.
        paletteCount = *colorsUsed != 0 && *colorsUsed <= (1u << bits) ? *colorsUsed : 1u << bits;
    }
    // With compression 3, three 4-byte colour masks follow the header; they are skipped and the
    // pixels are read as B, G, R, A regardless.
    std::size_t at = *headerSize + (*compression == 3 ? 12 : 0);
    const std::size_t paletteAt = at;
    at += paletteCount * 4;
    // Rows are padded to whole 32-bit words: 16 pixels at 4 bits give (64 + 31) / 32 * 4 = 8
    // bytes, and the 1-bit mask of that row (16 + 31) / 32 * 4 = 4 bytes.
    const std::size_t colorStride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    const std::size_t colorAt = at;
    const std::size_t maskAt = colorAt + colorStride * height;
    if (!reader.has(colorAt, colorStride * height)) {
        return std::nullopt;
    }
    // The colour rows must all be present, but a missing mask is tolerated; the mask pass then
    // leaves every pixel opaque.
    const bool hasMask = reader.has(maskAt, maskStride * height);

    Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // rows are stored bottom-up
        const std::size_t line = colorAt + colorStride * row;
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb = 0;
            if (bits == 32) {
                const std::size_t p = line + 4 * std::size_t(x);
                argb = *reader.u8(p) | *reader.u8(p + 1) << 8 | *reader.u8(p + 2) << 16 |
                       static_cast<std::uint32_t>(*reader.u8(p + 3)) << 24;
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bits == 24) {
                const std::size_t p = line + 3 * std::size_t(x);
                argb =
                    0xFF000000u | *reader.u8(p) | *reader.u8(p + 1) << 8 | *reader.u8(p + 2) << 16;
            } else {
                // Packed pixels are read from the most significant bits first. For 4 bits and x =
                // 3: bitIndex 12, byte 1 of the row, shift 8 - 4 - 4 = 0, so the low nibble is the
                // palette index.
                const std::size_t bitIndex = std::size_t(x) * bits;
                const std::uint8_t byte = *reader.u8(line + bitIndex / 8);
                const unsigned shift = 8 - bits - bitIndex % 8;
                const std::size_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index past the palette leaves the pixel 0, transparent black, until the mask
                // pass.
                if (index < paletteCount) {
                    const std::size_t p = paletteAt + 4 * index;
                    argb = 0xFF000000u | *reader.u8(p) | *reader.u8(p + 1) << 8 |
                           *reader.u8(p + 2) << 16;
                }
            }
            picture.pixels[std::size_t(y) * width + x] = argb;
        }
    }
    // Below 32 bits, and for 32-bit images whose alpha is all zero, the mask decides.
    if (bits < 32 || !anyAlpha) {
        for (int row = 0; row < height; ++row) {
            const int y = height - 1 - row;
            for (int x = 0; x < width; ++x) {
                bool transparent = false;
                if (hasMask) {
                    // Mask rows run bottom-up like the colour rows, one bit per pixel, with the
                    // leftmost pixel in the top bit.
                    const std::uint8_t byte = *reader.u8(maskAt + maskStride * row + x / 8);
                    transparent = (byte >> (7 - x % 8)) & 1;
                }
                std::uint32_t& pixel = picture.pixels[std::size_t(y) * width + x];
                // Opaque pixels get alpha 0xFF, replacing whatever alpha byte the data held;
                // transparent ones become 0.
                pixel = transparent ? 0 : (pixel | 0xFF000000u);
            }
        }
    }
    return picture;
}

std::optional<Picture> decodePng(std::string_view data) {
    // QByteArray and QImageReader take int sizes, so larger data is refused before the cast.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    // fromRawData does not copy, so `bytes`, the buffer and the reader lean on `data` and must all
    // end within this function.
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<int>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    // The size comes from the header: check it before any pixel memory is taken for it.
    const QSize size = reader.size();
    QImage image;
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide ||
        !reader.read(&image) || image.width() > kMaxSide || image.height() > kMaxSide) {
        return std::nullopt;
    }
    // After the conversion every scanline holds unpremultiplied 0xAARRGGBB QRgb values, the
    // Picture layout, so rows are copied as they are.
    image = image.convertToFormat(QImage::Format_ARGB32);
    Picture picture{image.width(), image.height(), {}};
    picture.pixels.reserve(std::size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        picture.pixels.insert(picture.pixels.end(), line, line + image.width());
    }
    return picture;
}

// Resizes to exactly width by height, stretching when the aspect ratio differs; an equal size
// returns a plain copy.
Picture scaled(const Picture& source, int width, int height) {
    if (source.width == width && source.height == height) {
        return source;
    }
    // The QImage wraps the source pixels without copying, at 4 bytes per pixel per row; it is only
    // read, and scaled() builds a separate image.
    QImage image(reinterpret_cast<const uchar*>(source.pixels.data()), source.width, source.height,
                 source.width * 4, QImage::Format_ARGB32);
    const QImage result =
        image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        picture.pixels.insert(picture.pixels.end(), line, line + width);
    }
    return picture;
}

}  // namespace

std::optional<Picture> decodeIcoImage(std::string_view icoBytes, int width, int height) {
    // Requests outside 1..kMaxSide are refused before the bytes are looked at.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return std::nullopt;
    }
    const ByteReader reader(icoBytes);
    const auto entry = nearestEntry(reader, width);
    if (!entry) {
        return std::nullopt;
    }
    // PNG-compressed entries are told apart only by their first four signature bytes.
    const bool png = entry->data.substr(0, 4) == std::string_view("\x89PNG", 4);
    const auto picture = png ? decodePng(entry->data) : decodeDib(entry->data);
    if (!picture) {
        return std::nullopt;
    }
    return scaled(*picture, width, height);
}

std::optional<Picture> loadFirstIcon(std::string_view icoPath, int width, int height) {
    // When readFileBytes gives no bytes the result is nullopt, the same as for a file without a
    // decodable image.
    const auto bytes = readFileBytes(icoPath, kMaxIcoBytes);
    return bytes ? decodeIcoImage(*bytes, width, height) : std::nullopt;
}

}  // namespace lumaro::shell
