/*
 * Turns a texture name into RGBA pixels held on the CPU. Patterns computed in code are tried
 * first, then the icon builder, and last a PNG from the asset folder, decoded with stb_image.
 * TextureLibrary::get keeps both results and failures under folder and name, so a name is built or
 * searched for once per folder. Callers get a plain pointer to pixels the library goes on owning.
 */
#include "platform/media/texture_data.h"

#include <array>
#include <filesystem>

#include <stb_image.h>

#include "platform/media/assets.h"
#include "platform/media/icon_textures.h"

namespace fb::media {

namespace {

// Calls colour_at(x, y) for each pixel of a square and writes its three bytes with full alpha, so
// these patterns are always opaque.
void fill(TextureData& t, int size, auto&& colour_at) {
    t.width = t.height = size;
    t.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto c = colour_at(x, y);
            // Rows lie one after another, 4 bytes a pixel: with size 64, pixel (3, 2) starts at
            // byte (2 * 64 + 3) * 4 = 524.
            std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
}

using Rgb = std::array<std::uint8_t, 3>;

}  // namespace

bool build_builtin_texture(std::string_view name, TextureData& out) {
    // Every built-in texture tiles seamlessly, so scrolled surfaces look continuous.
    if (name == "checker") {
        fill(out, 64, [](int x, int y) {
            // Eight squares fit across 64 pixels; the even count is what lets light meet dark at
            // the seam.
            return ((x / 8 + y / 8) % 2) ? Rgb{235, 235, 235} : Rgb{90, 90, 90};
        });
    } else if (name == "stripes") {
        fill(out, 64, [](int x, int) {
            return (x / 8) % 2 ? Rgb{250, 250, 250} : Rgb{200, 40, 40};
        });
    } else if (name == "road") {
        // Asphalt with white edge lines and a dashed yellow centre line along V.
        fill(out, 128, [](int x, int y) {
            // Stays within -8 to 8, so the channels below run from 54 to 76 and the casts cannot
            // wrap.
            const int grain = ((x * 37 + y * 91) % 17) - 8;
            Rgb c{static_cast<std::uint8_t>(62 + grain), static_cast<std::uint8_t>(64 + grain),
                  static_cast<std::uint8_t>(68 + grain)};
            if (x < 5 || x >= 123) c = {230, 230, 230};
            if (x >= 6 && x < 9) c = {70, 72, 76};
            // A dash covers 36 of every 64 rows. The period divides the height of 128, so the
            // dashes keep their rhythm across the seam.
            if (x >= 61 && x < 67 && (y % 64) < 36) c = {240, 200, 40};
            return c;
        });
    } else if (name == "grid") {
        fill(out, 64, [](int x, int y) {
            return (x % 32 < 2 || y % 32 < 2) ? Rgb{40, 40, 48} : Rgb{200, 205, 210};
        });
    } else if (name == "facade") {
        // A building's wall: a grid of windows, a few of them lit, over plaster.
        fill(out, 64, [](int x, int y) {
            // cell differs by column and row to scatter the lit windows: column 0, row 2 gives 6,
            // and 6 % 5 == 1 lights it. Three of the sixteen are lit.
            const int cx = x % 16, cy = y % 16, cell = (x / 16) * 7 + (y / 16) * 3;
            if (cx < 3 || cx > 12 || cy < 3 || cy > 12) return Rgb{236, 228, 214};
            // The plaster test has already returned, so this catches just the one-pixel frame and
            // leaves an 8 by 8 pane.
            if (cx == 3 || cx == 12 || cy == 3 || cy == 12) return Rgb{170, 165, 160};
            return cell % 5 == 1 ? Rgb{255, 222, 140} : Rgb{88, 118, 150};
        });
    } else if (name == "pavement") {
        fill(out, 64, [](int x, int y) {
            const int grain = ((x * 13 + y * 29) % 7) - 3;
            const bool joint = x % 32 == 0 || y % 32 == 0;
            const auto v = static_cast<std::uint8_t>((joint ? 150 : 196) + grain);
            return Rgb{v, static_cast<std::uint8_t>(v - 4), static_cast<std::uint8_t>(v - 10)};
        });
    } else if (name == "grass") {
        fill(out, 64, [](int x, int y) {
            // Ranges from -11 to 11; blue takes half of it, so the noise varies green and red more
            // than blue.
            const int n = ((x * 73 + y * 151 + (x * y) % 11) % 23) - 11;
            return Rgb{static_cast<std::uint8_t>(92 + n), static_cast<std::uint8_t>(150 + n),
                       static_cast<std::uint8_t>(70 + n / 2)};
        });
    } else if (name == "tiles") {
        // The garage floor: large light tiles with thin grout lines.
        fill(out, 64, [](int x, int y) {
            if (x % 32 < 1 || y % 32 < 1) return Rgb{120, 124, 130};
            const int shade = ((x / 32 + y / 32) % 2) * 10;
            return Rgb{static_cast<std::uint8_t>(196 - shade),
                       static_cast<std::uint8_t>(200 - shade),
                       static_cast<std::uint8_t>(206 - shade)};
        });
    } else if (!build_icon_texture(name, out)) {
        // Neither a pattern nor an icon: get() then looks for a file.
        return false;
    }
    return true;
}

TextureLibrary& TextureLibrary::shared() {
    static TextureLibrary library;
    return library;
}

const TextureData* TextureLibrary::get(std::string_view folder, std::string_view name,
                                       std::string* error) {
    const std::string key = std::string(folder) + "/" + std::string(name);
    // The folder is part of the key, so a built-in name asked for under two folders is stored
    // twice.
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    // A failed name is answered from here with its first message, without going to the disk again.
    if (auto it = failures_.find(key); it != failures_.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    auto tex = std::make_unique<TextureData>();
    // A built-in name wins over a PNG of the same name.
    if (!build_builtin_texture(name, *tex)) {
        const auto path = asset_file(folder, name, ".png");
        int w = 0, h = 0, n = 0;
        // The final 4 makes stb_image deliver four channels whatever the file holds, which the
        // size in the copy below relies on; n merely reports the file's own count.
        unsigned char* pixels = name.empty() ? nullptr : stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!pixels) {
            std::string why = "no texture \"" + std::string(name) + "\" (" + path.string();
            why +=
                std::filesystem::exists(path)
                    ? ": not a readable PNG)"
                    : " does not exist; built-in: checker, stripes, road, grid, facade, pavement, "
                      "grass, tiles, blob, round, shadow, coin, icon_...)";
            failures_.emplace(key, why);
            if (error) *error = why;
            return nullptr;
        }
        tex->width = w;
        tex->height = h;
        tex->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(pixels);
    }
    // Nothing erases entries, so the pointer stays valid as long as the library, however many
    // textures are added later.
    return textures_.emplace(key, std::move(tex)).first->second.get();
}

}  // namespace fb::media
