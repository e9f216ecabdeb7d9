/*
 * Tests for pulling the first icon out of icon files and PE or NE executables, and for decoding
 * icon files into pictures. Input files come from the fixture builders: ico, peExecutable,
 * neLibrary, groupIconDirectory and the dib/png helpers. Each output of firstIconAsIcoFile is fed
 * back into decodeIcoImage and checked on its header, its image count and a sample pixel. Other
 * tests cover empty, truncated and randomly damaged input, inputs that would blow up the output
 * size, and writing or loading the icon through real files.
 */
#include "platform/shell/icon_extraction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/icon_file_loader.h"
#include "platform/shell/icon_fixtures.h"

namespace lumaro::shell {
namespace {

using namespace lumaro::fixtures;

std::uint32_t redSquare(int, int) {
    return 0xFFFF0000u;
}
// Gives one value on the diagonal and another elsewhere, so pixels (3,3) and (3,4) show whether
// the rows were flipped.
std::uint32_t diagonal(int x, int y) {
    return x == y ? 0xFF00FF00u : 0x800000FFu;
}
// Picks palette index 1 for rows above y 16 and index 2 for the rows below.
int halves(int x, int y) {
    return y < 16 ? 1 : 2;
}

IcoImage red32() {
    return {32, 32, dib32(32, redSquare)};
}

// In the executables, type 14 entries hold group directories and type 3 entries hold image data.
// The two-group case expects 2 images, so group 1 (images 1 and 2) is the one taken, not group 7.
TEST(IconExtraction, TakesTheFirstIconOfEachKindOfFile) {
    const IcoImage red = red32();
    const IcoImage small = {16, 32, dib32(16, diagonal)};
    const std::string icoFile = ico({small, red});
    const struct {
        const char* what;
        std::string bytes;
        std::size_t images;
    } cases[] = {
        {"icon file", icoFile, 2},
        {"pe with one icon", peWithIcon(red), 1},
        {"pe with two groups",
         peExecutable({{14, 1, groupIconDirectory({small, red}, {1, 2})},
                       {14, 7, groupIconDirectory({red}, {3})},
                       {3, 1, small.data},
                       {3, 2, red.data},
                       {3, 3, red.data},
                       {16, 1, "version"}}),
         2},
        {"ne icon library", neLibrary({{14, 1, groupIconDirectory({red}, {1})}, {3, 1, red.data}}),
         1},
    };
    for (const auto& c : cases) {
        const auto out = firstIconAsIcoFile(c.bytes);
        ASSERT_TRUE(out) << c.what;
        // The output starts with the same leading 16-bit fields that icoPointingAt writes. Byte 4
        // is the low byte of the image count.
        EXPECT_EQ(out->substr(0, 4), std::string("\0\0\1\0", 4)) << c.what;
        EXPECT_EQ(static_cast<std::size_t>((*out)[4]), c.images) << c.what;
        // The written icon decodes to the red square at 32 × 32.
        const auto picture = decodeIcoImage(*out, 32, 32);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->pixel(5, 5), 0xFFFF0000u) << c.what;
    }
}

// In the missing-image case, the group names image 9 while only image 1 exists, so no icon is
// produced.
TEST(IconExtraction, FilesWithoutIconsGiveNothing) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"pe without resources", peExecutable({})},
        {"pe with resources but no icon", peExecutable({{16, 1, "version info"}})},
        {"group naming a missing image",
         peExecutable({{14, 1, groupIconDirectory({red32()}, {9})}, {3, 1, red32().data}})},
        {"ne without icons", neLibrary({{6, 1, "strings"}})},
        {"empty", ""},
        {"text", "just some text"},
        {"MZ only", "MZ"},
        {"icon file with no images", std::string("\0\0\1\0\0\0", 6)},
        {"cursor file", std::string("\0\0\2\0\1\0", 6) + std::string(16, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(firstIconAsIcoFile(c.bytes)) << c.what;
    }
}

TEST(IconExtraction, DamagedFilesNeverCrash) {
    const IcoImage red = red32();
    const std::string samples[] = {
        ico({red, {16, 4, dib4(16, {0, 0xFF0000, 0x00FF00}, halves)}}),
        peWithIcon(red),
        neLibrary({{14, 1, groupIconDirectory({red}, {1})}, {3, 1, red.data}}),
    };
    // Whatever a damaged file gives must be a whole 32 x 32 picture, or nothing.
    int pictures = 0;
    const auto decodeSanely = [&pictures](const std::string& bytes) {
        if (const auto picture = decodeIcoImage(bytes, 32, 32)) {
            ++pictures;
            EXPECT_TRUE(picture->isValid());
            EXPECT_EQ(picture->width, 32);
            EXPECT_EQ(picture->height, 32);
        }
    };
    // A fixed seed makes the damage the same on every run, so a failure can be reproduced.
    std::mt19937 random(42);
    for (const std::string& sample : samples) {
        // Prefixes grow 7 bytes at a time from the empty string and cut every structure at many
        // points.
        for (std::size_t length = 0; length < sample.size(); length += 7) {
            if (const auto out = firstIconAsIcoFile(sample.substr(0, length))) {
                decodeSanely(*out);
            }
        }
        for (int round = 0; round < 400; ++round) {
            std::string damaged = sample;
            for (int flips = 0; flips < 3; ++flips) {
                // Three random bytes are overwritten in each round. Every sample is non-empty, so
                // the modulo never divides by zero.
                damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
            }
            if (round % 2 == 0) {
                const std::size_t at = random() % (damaged.size() - 4);
                // On even rounds a fixed four-byte pattern is written at a random spot to reach
                // size and offset fields. Every sample is longer than 4 bytes.
                damaged.replace(at, 4, "\xFF\xFF\xFF\x7F");
            }
            if (const auto out = firstIconAsIcoFile(damaged)) {
                decodeSanely(*out);
            }
            // The damaged bytes are also decoded directly as an icon file, even when they came
            // from an executable.
            decodeSanely(damaged);
        }
    }
    // At least one decode must succeed, so the test cannot pass just by rejecting everything.
    EXPECT_GT(pictures, 0) << "lightly damaged files that still hold an icon decode";
}

// An icon file whose directory entries point wherever `entries` say: {offset, size} pairs
// into the file, which is the directory followed by `body`.
std::string icoPointingAt(const std::vector<std::pair<std::size_t, std::size_t>>& entries,
                          const std::string& body) {
    std::string out;
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, entries.size());
    // Each entry takes 16 bytes after the 6-byte header: 4 fixed bytes, two 16-bit fields, then
    // the size and the offset.
    for (const auto& [offset, size] : entries) {
        out += std::string("\x20\x20\0\0", 4);
        putU16(out, 1);
        putU16(out, 32);
        putU32(out, size);
        putU32(out, offset);
    }
    return out + body;
}

TEST(IconExtraction, SharedAndOversizedImagesAreNotCopiedAgain) {
    // A red 32 x 32 image padded to 1 MiB: 64 entries naming it used to make a 64 MiB icon.
    constexpr std::size_t kMiB = 1u << 20;
    std::string big = red32().data;
    big.resize(kMiB, '\0');
    const IcoImage bigImage{32, 32, big};
    // This is the 6-byte header plus 64 entries of 16 bytes, so the body begins at byte 1030.
    const std::size_t bodyAt = 6 + 16 * 64;
    std::vector<std::pair<std::size_t, std::size_t>> sameImage(64, {bodyAt, kMiB});
    std::vector<std::pair<std::size_t, std::size_t>> overlapping;
    for (std::size_t i = 0; i < 64; ++i) {
        // Entry i starts 100·i bytes in and is shorter by 6300 bytes. The last one, at +6300, ends
        // exactly at the end of `big`.
        overlapping.push_back({bodyAt + 100 * i, kMiB - 100 * 63});
    }
    std::string eightImages;
    for (int i = 0; i < 8; ++i) {
        eightImages += big;
    }
    std::vector<std::pair<std::size_t, std::size_t>> distinct;
    for (std::size_t i = 0; i < 8; ++i) {
        // The eight images sit one after another, each 1 MiB in, right after the 6 + 16·8 byte
        // directory.
        distinct.push_back({6 + 16 * 8 + kMiB * i, kMiB});
    }
    const struct {
        const char* what;
        std::string bytes;
        // For the 8-distinct case, the expected count is kMaxIconFileBytes / kMiB - 1, so the
        // output may hold fewer images than the input.
        std::size_t images;  // 0: no icon at all
    } cases[] = {
        {"icon file, 64 entries naming one image", icoPointingAt(sameImage, big), 1},
        {"icon file, 64 overlapping entries", icoPointingAt(overlapping, big), 1},
        {"pe, a group naming one image 64 times",
         peExecutable({{14, 1,
                        groupIconDirectory(std::vector<IcoImage>(64, bigImage),
                                           std::vector<std::uint16_t>(64, 1))},
                       {3, 1, big}}),
         1},
        {"ne, a group naming one image 64 times",
         neLibrary({{14, 1,
                     groupIconDirectory(std::vector<IcoImage>(64, {32, 32, red32().data}),
                                        std::vector<std::uint16_t>(64, 1))},
                    {3, 1, red32().data}}),
         1},
        {"icon file, 8 distinct images of 1 MiB", icoPointingAt(distinct, eightImages),
         kMaxIconFileBytes / kMiB - 1},
        {"icon file, one image larger than any icon",
         icoPointingAt({{6 + 16, kMaxIconFileBytes}}, std::string(kMaxIconFileBytes, 'x')), 0},
    };
    for (const auto& c : cases) {
        const auto out = firstIconAsIcoFile(c.bytes);
        if (c.images == 0) {
            EXPECT_FALSE(out) << c.what;
            continue;
        }
        ASSERT_TRUE(out) << c.what;
        // Every output, whatever the input repeats or overlaps, must stay within
        // kMaxIconFileBytes.
        EXPECT_LE(out->size(), kMaxIconFileBytes) << c.what;
        EXPECT_EQ(static_cast<std::size_t>((*out)[4]), c.images) << c.what;
        const auto picture = decodeIcoImage(*out, 32, 32);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->pixel(5, 5), 0xFFFF0000u) << c.what;
    }
}

TEST(IconFileLoader, DecodesBitmapsWithTheirMasks) {
    // 4-bit palette image, left half masked out.
    const std::string file = ico({{32, 4, dib4(32, {0, 0xFF0000, 0x0000FF}, halves)}});
    const auto picture = decodeIcoImage(file, 32, 32);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(picture->pixel(2, 2), 0u);             // masked: transparent
    EXPECT_EQ(picture->pixel(20, 2), 0xFFFF0000u);   // top half: palette 1
    EXPECT_EQ(picture->pixel(20, 30), 0xFF0000FFu);  // bottom half: palette 2
    // 32-bit image keeps its own alpha; rows are turned the right way up.
    const auto own = decodeIcoImage(ico({{32, 32, dib32(32, diagonal)}}), 32, 32);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(own->pixel(3, 4), 0x800000FFu);
    // The nearest size is chosen and scaled: a 16 × 16 only icon comes back as 32 × 32.
    const auto grown = decodeIcoImage(ico({{16, 32, dib32(16, redSquare)}}), 32, 32);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->width, 32);
    EXPECT_EQ(grown->height, 32);
    EXPECT_EQ(grown->pixel(16, 16), 0xFFFF0000u);
    // A requested width of zero gives nothing, even for a file that decodes at 32 × 32.
    EXPECT_FALSE(decodeIcoImage(file, 0, 32));
}

TEST(IconFileLoader, DecodesPngImagesOfSaneSizes) {
    const auto red = decodeIcoImage(ico({{32, 32, png(32, 32, 0xFFFF0000u)}}), 32, 32);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->pixel(7, 9), 0xFFFF0000u);
    const auto grown = decodeIcoImage(ico({{0, 32, png(16, 16, 0x800000FFu)}}), 32, 32);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->width, 32);
    EXPECT_EQ(grown->pixel(16, 16), 0x800000FFu);
    // Too wide to be an icon; and a header declaring a huge image with no pixels behind it.
    EXPECT_FALSE(decodeIcoImage(ico({{0, 32, png(2000, 1, 0xFFFF0000u)}}), 32, 32));
    EXPECT_FALSE(decodeIcoImage(ico({{0, 32, png(30000, 30000, 0, false)}}), 32, 32));
}

TEST(IconExtraction, WritesTheIconFile) {
    std::string dir = ::testing::TempDir() + "lumaro_ico_XXXXXX";
    // mkdtemp replaces the X's in place, which is why the buffer of `dir` is passed.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string exe = dir + "/setup.exe";
    const std::string plain = dir + "/plain.exe";
    {
        // Each ofstream is a temporary, so it is flushed and closed before writeFirstIcon reads
        // the file.
        std::ofstream(exe, std::ios::binary) << peWithIcon(red32());
        std::ofstream(plain, std::ios::binary) << peExecutable({});
    }
    const std::string out = dir + "/tubiao.ico";
    EXPECT_TRUE(writeFirstIcon(exe, out));
    const auto loaded = loadFirstIcon(out, 32, 32);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pixel(0, 0), 0xFFFF0000u);
    // Each of these fails: an executable without icons, a missing input, and an output directory
    // that does not exist.
    EXPECT_FALSE(writeFirstIcon(plain, dir + "/other.ico"));
    EXPECT_FALSE(writeFirstIcon(dir + "/missing.exe", dir + "/other.ico"));
    EXPECT_FALSE(writeFirstIcon(exe, dir + "/no/such/dir/tubiao.ico"));
    // None of the failed writes above created other.ico, so loading it must fail.
    EXPECT_FALSE(loadFirstIcon(dir + "/other.ico", 32, 32));
    // The temporary directory is removed through the shell once all the checks are done.
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace lumaro::shell
