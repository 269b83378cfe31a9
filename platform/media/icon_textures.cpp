/*
 * Rasterises small RGBA textures from formulas, choosing the recipe by name. Most icons combine
 * circles, segments, boxes and polygons into one signed distance, which draw samples at each pixel
 * centre and turns into alpha. The coin and the soft discs fill their pixels themselves, because
 * they need colour or a gradual falloff.
 */
#include "platform/media/icon_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/core/math.h"
#include "platform/media/texture_data.h"

namespace fb::media {

namespace {

constexpr float kPi = 3.14159265358979f;

// Shapes are signed distances in icon units: the square [-1, 1]², y up, negative inside.
using Shape = std::function<float(Vec2)>;

float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// Projects p onto the line through a and b and clamps to the ends, which gives round caps. The
// points must differ, or the division is by zero.
float segment(Vec2 p, Vec2 a, Vec2 b, float half_width) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - half_width;
}
// The rounding is taken off the half size first and given back at the end, so rounded corners
// leave the outer extents unchanged.
float box(Vec2 p, Vec2 c, Vec2 half, float round = 0) {
    const Vec2 d = glm::abs(p - c) - half + Vec2(round);
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}
/// A convex polygon given counter-clockwise.
float polygon(Vec2 p, std::initializer_list<Vec2> pts) {
    const std::vector<Vec2> v(pts);
    float inside = -1e9f, outside = 1e9f;
    bool out = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec2 a = v[i], b = v[(i + 1) % v.size()];
        // For counter-clockwise points (e.y, -e.x) faces outward, so d is positive outside that
        // edge. Clockwise points would turn the test inside out.
        const Vec2 e = b - a, n = glm::normalize(Vec2(e.y, -e.x));
        const float d = glm::dot(p - a, n);
        inside = std::max(inside, d);
        if (d > 0) out = true;
        // Outside, the nearest edge segment gives the true distance even past a corner, where the
        // largest plane distance would be too small.
        outside = std::min(outside, segment(p, a, b, 0));
    }
    return out ? outside : inside;
}
float unite(float a, float b) {
    return std::min(a, b);
}
// Keeps a where b is absent: negating b swaps its inside and outside, and the maximum intersects
// the two.
float cut(float a, float b) {
    return std::max(a, -b);
}

/// Fills `out` (size × size) with white whose alpha is the shape's coverage.
void draw(TextureData& out, int size, const Shape& shape) {
    out.width = out.height = size;
    out.rgba.assign(static_cast<std::size_t>(size) * size * 4, 255);
    // One pixel's width in icon units, as the square is 2 wide: 2 / 96 is about 0.021.
    const float px = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Row 0 is the top of the icon, so y is flipped here.
            const Vec2 p{(x + 0.5f) * px - 1, 1 - (y + 0.5f) * px};
            // Blends the edge over one pixel: a centre on the outline gets 0.5, stored as 128, and
            // half a pixel further out gets 0.
            const float coverage = std::clamp(0.5f - shape(p) / px, 0.0f, 1.0f);
            out.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
}

float speaker(Vec2 p) {
    // The box ends at x = -0.46 and the cone starts at -0.5, so they overlap without a seam.
    return unite(box(p, {-0.62f, 0}, {0.16f, 0.22f}, 0.04f),
                 polygon(p, {{-0.5f, -0.22f}, {-0.12f, -0.6f}, {-0.12f, 0.6f}, {-0.5f, 0.22f}}));
}
float waves(Vec2 p) {
    float d = 1e9f;
    for (float r : {0.32f, 0.6f}) {
        const Vec2 q = p - Vec2{-0.1f, 0};
        const float arc = std::abs(glm::length(q) - r) - 0.07f;
        // Intersects each ring with a wedge opening to the right: it keeps points where q.x
        // exceeds about 0.35 of the length, some 69 degrees either side of the axis.
        d = unite(d, std::max(arc, 0.3f * glm::length(q) - q.x * 0.85f));
    }
    return d;
}
float cross(Vec2 p, Vec2 c, float s) {
    return unite(segment(p, c - Vec2(s), c + Vec2(s), 0.07f),
                 segment(p, c + Vec2(-s, s), c + Vec2(s, -s), 0.07f));
}
float note(Vec2 p) {
    float d = unite(circle(p, {-0.38f, -0.45f}, 0.2f), circle(p, {0.42f, -0.3f}, 0.2f));
    // Each stem stands just inside the right edge of its head, here at -0.2 where the head reaches
    // -0.18.
    d = unite(d, segment(p, {-0.2f, -0.45f}, {-0.2f, 0.55f}, 0.06f));
    d = unite(d, segment(p, {0.6f, -0.3f}, {0.6f, 0.7f}, 0.06f));
    return unite(d, polygon(p, {{-0.26f, 0.4f}, {0.66f, 0.55f}, {0.66f, 0.78f}, {-0.26f, 0.63f}}));
}
float gear(Vec2 p) {
    const float r = glm::length(p), a = std::atan2(p.y, p.x);
    // The cosine runs through eight periods per turn, giving eight teeth. The radius jumps between
    // two values, so the teeth's flanks are hard steps while the rims are smoothed.
    const float teeth = std::cos(a * 8) > 0.2f ? 0.78f : 0.6f;
    return cut(std::max(r - teeth, -(r - 0.0f)), circle(p, {0, 0}, 0.26f));
}
float arrow_left(Vec2 p) {
    return unite(segment(p, {-0.55f, 0}, {0.6f, 0}, 0.11f),
                 unite(segment(p, {-0.6f, 0}, {-0.1f, 0.5f}, 0.11f),
                       segment(p, {-0.6f, 0}, {-0.1f, -0.5f}, 0.11f)));
}
float chevron(Vec2 p, float dir) {
    // Mirrors x when dir is -1, so the one shape with its tip at +0.25 serves both directions.
    const Vec2 q{p.x * dir, p.y};
    return unite(segment(q, {0.25f, 0}, {-0.25f, 0.55f}, 0.14f),
                 segment(q, {0.25f, 0}, {-0.25f, -0.55f}, 0.14f));
}
float power(Vec2 p) {
    const float ring = std::abs(circle(p, {0, -0.05f}, 0.58f)) - 0.1f;
    // A wedge from the ring's centre widening upward opens the ring's top, leaving room for the
    // bar.
    const float gap = polygon(p, {{0, -0.05f}, {0.45f, 0.9f}, {-0.45f, 0.9f}});
    return unite(cut(ring, gap), segment(p, {0, 0.1f}, {0, 0.78f}, 0.1f));
}

void coin(TextureData& out) {
    // Gold with a darker rim and a raised bar, lit from the top left.
    const int size = 64;
    out.width = out.height = size;
    out.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    const float px = 2.0f / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Vec2 p{(x + 0.5f) * px - 1, 1 - (y + 0.5f) * px};
            const float r = glm::length(p);
            const float coverage = std::clamp(0.5f - (r - 0.94f) / px, 0.0f, 1.0f);
            // Runs from about 1.18 at the upper left (-0.7, 0.7) to 0.82 at the lower right, so
            // channels can pass 1 and are clamped before conversion.
            float shade = 1.0f - 0.25f * (p.x - p.y) * 0.5f;
            Vec3 c = Vec3(1.0f, 0.78f, 0.18f) * shade;
            if (r > 0.74f) c = Vec3(0.86f, 0.58f, 0.1f) * shade;
            // Tested after the rim and left unshaded, so the bar keeps one flat bright colour.
            if (box(p, {0, 0}, {0.12f, 0.42f}, 0.05f) < 0) c = Vec3(1.0f, 0.93f, 0.55f);
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
            o[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
}

/// White with a radial alpha falloff from the centre (1 - r)^power, r in 0..1 to the edge.
void soft_disc(TextureData& out, int size, float start, float power) {
    out.width = out.height = size;
    out.rgba.assign(static_cast<std::size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Alpha stays full up to start, which must be below 1, and the clamp makes the corners
            // beyond r = 1 transparent. With start 0.2 and power 1.6, r = 0.6 gives t = 0.5 and
            // alpha 84.
            const float t = std::clamp((r - start) / (1 - start), 0.0f, 1.0f);
            out.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(std::pow(1 - t, power) * 255));
        }
}

}  // namespace

// An unknown name returns false before out is touched; a known one replaces its size and pixels.
bool build_icon_texture(std::string_view name, TextureData& out) {
    constexpr int kIcon = 96;
    if (name == "blob") {
        soft_disc(out, 64, 0.2f, 1.6f);
    } else if (name == "shadow") {
        soft_disc(out, 64, 0.0f, 1.5f);
    } else if (name == "round") {
        // The radius stops half a pixel short of the border, so the smoothed edge reaches zero
        // alpha exactly at 1.
        draw(out, 64, [](Vec2 p) { return circle(p, {0, 0}, 1.0f - 1.0f / 64); });
    } else if (name == "coin") {
        coin(out);
    } else if (name == "icon_back") {
        draw(out, kIcon, arrow_left);
    } else if (name == "icon_left") {
        draw(out, kIcon, [](Vec2 p) { return chevron(p, -1); });
    } else if (name == "icon_right") {
        draw(out, kIcon, [](Vec2 p) { return chevron(p, 1); });
    } else if (name == "icon_settings") {
        draw(out, kIcon, gear);
    } else if (name == "icon_sound_on") {
        draw(out, kIcon, [](Vec2 p) { return unite(speaker(p), waves(p)); });
    } else if (name == "icon_sound_off") {
        draw(out, kIcon, [](Vec2 p) { return unite(speaker(p), cross(p, {0.45f, 0}, 0.25f)); });
    } else if (name == "icon_music_on") {
        draw(out, kIcon, note);
    } else if (name == "icon_music_off") {
        draw(out, kIcon, [](Vec2 p) {
            const float slash = segment(p, {-0.8f, -0.8f}, {0.8f, 0.8f}, 0.07f);
            // Cuts a band wider than the slash from the note first, leaving a clear margin of 0.1
            // on either side of the stroke.
            return unite(cut(note(p), segment(p, {-0.8f, -0.8f}, {0.8f, 0.8f}, 0.17f)), slash);
        });
    } else if (name == "icon_exit") {
        draw(out, kIcon, power);
    } else if (name == "icon_pause") {
        draw(out, kIcon, [](Vec2 p) {
            return unite(box(p, {-0.3f, 0}, {0.14f, 0.6f}, 0.05f),
                         box(p, {0.3f, 0}, {0.14f, 0.6f}, 0.05f));
        });
    } else if (name == "icon_play") {
        draw(out, kIcon, [](Vec2 p) {
            return polygon(p, {{-0.4f, -0.6f}, {0.6f, 0}, {-0.4f, 0.6f}});
        });
    } else {
        return false;
    }
    return true;
}

}  // namespace fb::media
