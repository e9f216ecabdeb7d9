#pragma once
// Image: one picture as plain pixel data, shared by the shell layer (which renders and extracts
// icons) and the window layer (icon lists, toolbar pictures). No Qt, no window layer.
#include <cstdint>
#include <vector>

namespace lumaro::graphics {

// Pixels are 32-bit 0xAARRGGBB, NOT premultiplied (alpha 0 = fully transparent), stored row by
// row from the top-left corner; pixels.size() == width * height.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool isValid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    bool operator==(const Image&) const = default;
};

}  // namespace lumaro::graphics
