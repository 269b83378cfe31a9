// An RGBA picture in memory (rows from the top), as read back from a drawn frame: what the
// offscreen renderer returns, F12 screenshots save and the render tests inspect.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace fb::render {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  ///< width × height × 4, rows from the top

    /// The pixel at (x, y) from the top-left corner, each channel in [0, 255].
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    /// The pixel at (x, y) measured from the bottom-left, as the layout's rectangles are.
    const std::uint8_t* at_bottom_left(int x, int y) const { return at(x, height - 1 - y); }
};

/// Writes a PNG file (creating its folder); false with `error` set when it cannot.
bool save_png(const Image& image, const std::filesystem::path& path, std::string& error);

}  // namespace fb::render
