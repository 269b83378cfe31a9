#include "tools/citygen/city_textures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Our own copy of the PNG writer's functions, private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fb::citygen {

namespace {

using Rgb = std::array<int, 3>;

/// A small repeatable noise in [-1, 1] for a pixel.
float grain(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffff) / 32767.5f - 1.0f;
}

Rgb shade(Rgb c, float by) {
    for (int& v : c) v = std::clamp(static_cast<int>(static_cast<float>(v) + by), 0, 255);
    return c;
}

std::string png(int w, int h, const std::function<Rgb(int, int)>& pixel) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            unsigned char* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<unsigned char>(c[0]);
            p[1] = static_cast<unsigned char>(c[1]);
            p[2] = static_cast<unsigned char>(c[2]);
            p[3] = 255;
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

Rgb asphalt(int x, int y) {
    return shade({72, 74, 79}, 9 * grain(x, y, 1) + 4 * grain(x / 3, y / 3, 2));
}

const Rgb kWhite{236, 236, 230};
const Rgb kYellow{240, 196, 48};

/// One window cell of a facade: wall, frame, glass (lit or not), sill.
Rgb window_cell(int cx, int cy, int cell, bool lit, int x0, int x1, int y0, int y1, int seed) {
    const Rgb wall = shade({236, 232, 224}, 6 * grain(cx, cy, seed));
    if (cx >= x0 - 2 && cx < x1 + 2 && cy >= y1 && cy < y1 + 4) return {205, 205, 200};  // sill
    if (cx < x0 - 2 || cx >= x1 + 2 || cy < y0 - 2 || cy >= y1) return wall;
    if (cx < x0 || cx >= x1 || cy < y0) return {92, 96, 102};  // frame
    if (lit) return shade({255, 226, 150}, -30.0f * (cy - y0) / std::max(1, y1 - y0));
    // Dark glass with the sky's reflection fading down the pane.
    const float t = static_cast<float>(cy - y0) / std::max(1, y1 - y0);
    Rgb glass{70 + static_cast<int>(60 * (1 - t)), 96 + static_cast<int>(58 * (1 - t)),
              122 + static_cast<int>(50 * (1 - t))};
    if ((cx - x0) + (cy - y0) / 2 == cell / 3) glass = {190, 210, 225};  // a glint
    return glass;
}

/// A facade of 4 bays by 4 floors, 64 pixels a cell; `lit` picks which windows shine.
std::string facade(int style) {
    return png(256, 256, [style](int x, int y) -> Rgb {
        const int bx = x / 64, fy = y / 64, cx = x % 64, cy = y % 64;
        const bool lit = grain(bx, fy, 40 + style) > 0.75f;
        switch (style) {
            case 0:  // homes: one window a bay
                return window_cell(cx, cy, 64, lit, 18, 46, 14, 44, style);
            case 1: {  // offices: glass bands between floor slabs
                if (cy < 12) return shade({214, 218, 222}, 4 * grain(x, y, 7));
                if (cx < 3) return {120, 126, 134};  // mullion
                const float t = static_cast<float>(cy - 12) / 52;
                if (lit && cx > 8 && cx < 56) return {250, 232, 170};
                return Rgb{64 + static_cast<int>(50 * (1 - t)), 92 + static_cast<int>(56 * (1 - t)),
                           118 + static_cast<int>(54 * (1 - t))};
            }
            default: {  // old town: tall windows in brick courses
                if (cx >= 20 && cx < 44 && cy >= 6 && cy < 54)
                    return window_cell(cx, cy, 64, lit, 22, 42, 8, 50, style);
                const bool mortar = (y % 8 == 0) || ((x + (y / 8) * 8) % 16 == 0);
                return mortar ? Rgb{206, 200, 190} : shade({232, 226, 214}, 8 * grain(x, y, 9));
            }
        }
    });
}

}  // namespace

std::map<std::string, std::string> paint_city_textures() {
    std::map<std::string, std::string> out;
    out["city_asphalt"] = png(128, 128, asphalt);
    // Two lanes, 12 m of road a tile (128 across, 192 along): solid edges, dashed centre.
    out["city_road2"] = png(128, 192, [](int x, int y) -> Rgb {
        if ((x >= 3 && x < 7) || (x >= 121 && x < 125)) return kWhite;
        if (x >= 62 && x < 66 && y % 192 < 64) return kWhite;
        return asphalt(x, y);
    });
    // Four lanes: solid edges, a double yellow centre, dashed lane lines.
    out["city_road4"] = png(256, 192, [](int x, int y) -> Rgb {
        if ((x >= 4 && x < 8) || (x >= 248 && x < 252)) return kWhite;
        if ((x >= 122 && x < 126) || (x >= 130 && x < 134)) return kYellow;
        if (((x >= 62 && x < 66) || (x >= 190 && x < 194)) && y < 64) return kWhite;
        return asphalt(x, y);
    });
    // Zebra: one white bar and one gap a tile, across the road.
    out["city_zebra"] = png(64, 64, [](int x, int y) { return x < 32 ? kWhite : asphalt(x, y); });
    out["city_paving"] = png(128, 128, [](int x, int y) -> Rgb {
        if (x % 64 < 2 || y % 64 < 2) return Rgb{150, 150, 146};
        return shade({196, 194, 188}, 7 * grain(x, y, 3) + 6 * grain(x / 64, y / 64, 4));
    });
    out["city_grass"] = png(128, 128, [](int x, int y) {
        return shade({98, 150, 74}, 14 * grain(x, y, 5) + 10 * grain(x / 8, y / 8, 6));
    });
    out["city_facade_a"] = facade(0);
    out["city_facade_b"] = facade(1);
    out["city_facade_c"] = facade(2);
    // A shop front: a wide window over a low wall, with a fascia band above.
    out["city_shopfront"] = png(128, 128, [](int x, int y) -> Rgb {
        if (y < 22) return Rgb{240, 240, 236};                               // fascia
        if (y > 112) return shade({120, 116, 110}, 5 * grain(x, y, 8));      // stall riser
        if (x < 6 || x > 121 || (x > 58 && x < 66)) return Rgb{70, 66, 62};  // frames, door jamb
        const float t = static_cast<float>(y - 22) / 90;
        return Rgb{110 + static_cast<int>(70 * (1 - t)), 140 + static_cast<int>(60 * (1 - t)),
                   160 + static_cast<int>(50 * (1 - t))};
    });
    return out;
}

}  // namespace fb::citygen
