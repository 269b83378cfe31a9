#include "platform/media/bus_mesh.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/media/mesh_builder.h"

namespace fb::media {

namespace {

// Three buses that differ in length, height, roundness, windscreen rake and axle count.
const std::array<BusShape, 3> kShapes{{
    {"city", 11.6f, 2.5f, 3.05f, 1.15f, 2.55f, 0.5f, 0.14f, 0.06f, {3.75f, -2.85f}, 5.45f, 4.45f},
    {"midi", 8.6f, 2.4f, 2.95f, 1.1f, 2.45f, 0.46f, 0.3f, 0.32f, {2.45f, -2.2f}, 3.98f, 3.18f},
    {"coach",
     13.0f,
     2.55f,
     3.6f,
     1.6f,
     3.05f,
     0.53f,
     0.2f,
     0.45f,
     {4.35f, -2.75f, -4.05f},
     6.15f,
     5.2f},
}};

// Vertex tints: the body's material colour times these. The interior and the lamps have a
// white material, so their tints are their colours.
const Vec3 kPaint(1), kDark(0.13f), kTrim(0.32f), kWheelArch(0.07f);
const Vec3 kSeat(0.2f, 0.33f, 0.66f), kSkin(0.93f, 0.74f, 0.58f), kShirt(0.24f, 0.42f, 0.72f),
    kCap(0.16f, 0.2f, 0.3f), kPole(0.95f, 0.78f, 0.2f), kSign(1.0f, 0.62f, 0.08f),
    kSignFrame(0.08f), kInterior(0.55f, 0.56f, 0.6f);

/// A post between two heights whose top may lean back (the windscreen's corner posts).
void slanted_post(Builder& b, float x0, float x1, float y0, float y1, float z_bottom, float z_top,
                  float depth, Vec3 tint) {
    const Vec3 p[8] = {
        {x0, y0, z_bottom},      {x1, y0, z_bottom},         {x1, y1, z_top},
        {x0, y1, z_top},         {x0, y0, z_bottom - depth}, {x1, y0, z_bottom - depth},
        {x1, y1, z_top - depth}, {x0, y1, z_top - depth}};
    const Vec3 inside = (p[0] + p[6]) * 0.5f;
    b.face({p[0], p[1], p[2], p[3]}, inside, tint);
    b.face({p[4], p[5], p[6], p[7]}, inside, tint);
    b.face({p[0], p[4], p[7], p[3]}, inside, tint);
    b.face({p[1], p[5], p[6], p[2]}, inside, tint);
}

/// A flat panel in the plane x = `x` (facing away from the bus's middle).
void side_panel(Builder& b, float x, float y0, float y1, float z0, float z1, Vec3 tint) {
    b.face({Vec3{x, y0, z0}, Vec3{x, y0, z1}, Vec3{x, y1, z1}, Vec3{x, y1, z0}},
           {0, (y0 + y1) / 2, (z0 + z1) / 2}, tint);
}

void body(Builder& b, const BusShape& s) {
    const float w = s.width / 2, f = s.front(), bk = s.back(), r = s.wheel_radius;
    const float arch_top = 2 * r + 0.12f, arch_half = r + 0.15f;
    // Lower body above the wheel arches, and the skirt between them.
    b.bevel_box({-w, arch_top, bk}, {w, s.sill, f}, s.bevel, kPaint);
    std::vector<float> cuts{bk};
    for (auto it = s.axles.rbegin(); it != s.axles.rend(); ++it) {
        cuts.push_back(*it - arch_half);
        cuts.push_back(*it + arch_half);
    }
    cuts.push_back(f);
    for (std::size_t i = 0; i + 1 < cuts.size(); i += 2)
        if (cuts[i + 1] - cuts[i] > 0.05f)
            b.bevel_box({-w, 0.32f, cuts[i]}, {w, arch_top + 0.02f, cuts[i + 1]}, 0.06f, kPaint);
    for (float a : s.axles) {  // dark wheel wells, and an arch trim round each
        b.box({-w + 0.42f, 0.3f, a - arch_half}, {w - 0.42f, arch_top, a + arch_half}, kWheelArch);
        for (float side : {-1.0f, 1.0f})
            b.ring_x({side * (w + 0.004f), r, a}, r + 0.07f, r + 0.15f, 0, kPi, 8, side, kTrim);
    }
    if (s.model == "coach")  // luggage bay doors between the axles
        for (float z = s.axles.back() + arch_half + 0.25f; z < s.axles.front() - arch_half - 1.0f;
             z += 1.6f)
            for (float side : {-1.0f, 1.0f})
                side_panel(b, side * (w + 0.003f), 0.45f, s.sill - 0.2f, z, z + 0.04f, kTrim);

    // Pillars between the side windows; the door's frame on the right.
    const float post = 0.14f, win0 = bk + 0.3f, win1 = f - 0.9f;
    const int panes = std::max(2, static_cast<int>(std::lround((win1 - win0) / 1.75f)));
    for (int i = 0; i <= panes; ++i) {
        const float z = win0 + (win1 - win0) * static_cast<float>(i) / panes;
        for (float side : {-1.0f, 1.0f}) {
            if (side > 0 && z > s.door_back - 0.1f && z < s.door_front + 0.1f) continue;
            const float x0 = side > 0 ? w - 0.1f : -w, x1 = side > 0 ? w : -w + 0.1f;
            b.box({x0, s.sill, z - post / 2}, {x1, s.window_top, z + post / 2}, kPaint);
        }
    }
    for (float z : {s.door_back - 0.06f, s.door_front + 0.06f})
        b.box({w - 0.1f, s.sill - 0.8f, z - 0.06f}, {w, s.window_top, z + 0.06f}, kPaint);
    // Windscreen corner posts (leaning back with the rake) and the rear wall.
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side > 0 ? w - 0.12f : -w, x1 = side > 0 ? w : -w + 0.12f;
        slanted_post(b, x0, x1, s.sill, s.window_top, f, f - s.rake, 0.14f, kPaint);
    }
    b.box({-w, s.sill, bk}, {w, s.window_top, bk + 0.1f}, kPaint);
    // Roof, rounder than the rest, with a cooling pod (or a raised lip on the coach).
    b.bevel_box({-w, s.window_top, bk}, {w, s.height, f - s.rake}, s.bevel * 1.6f, kPaint);
    if (s.model == "coach")
        b.bevel_box({-w + 0.3f, s.height - 0.05f, bk + 0.6f}, {w - 0.3f, s.height + 0.12f, 2.5f},
                    0.1f, Vec3(0.9f));
    else
        b.bevel_box({-0.7f, s.height - 0.05f, bk + 1.2f}, {0.7f, s.height + 0.22f, bk + 3.2f},
                    0.08f, Vec3(0.88f));
    // Front and back: bumpers, a grille, a number plate.
    b.bevel_box({-w - 0.03f, 0.24f, f - 0.06f}, {w + 0.03f, 0.56f, f + 0.13f}, 0.06f, kDark);
    b.bevel_box({-w - 0.03f, 0.24f, bk - 0.13f}, {w + 0.03f, 0.56f, bk + 0.06f}, 0.06f, kDark);
    b.box({-w + 0.55f, 0.62f, f}, {w - 0.55f, 0.92f, f + 0.025f}, kTrim);
    b.box({-0.3f, 0.3f, f + 0.13f}, {0.3f, 0.46f, f + 0.15f}, Vec3(0.95f));
    b.box({-0.3f, 0.62f, bk - 0.025f}, {0.3f, 0.78f, bk}, Vec3(0.95f));
    // Mirrors on arms at the front corners.
    for (float side : {-1.0f, 1.0f}) {
        const float arm0 = side * w, arm1 = side * (w + 0.28f);
        b.box({std::min(arm0, arm1), s.window_top - 0.12f, f - 0.34f},
              {std::max(arm0, arm1), s.window_top - 0.06f, f - 0.28f}, kDark);
        const float m0 = side * (w + 0.2f), m1 = side * (w + 0.32f);
        b.bevel_box({std::min(m0, m1), s.window_top - 0.62f, f - 0.36f},
                    {std::max(m0, m1), s.window_top - 0.04f, f - 0.24f}, 0.03f, kDark);
    }
}

void livery(Builder& b, const BusShape& s) {
    // A stripe along both sides and across the front, with a rising sweep toward the back.
    const float w = s.width / 2 + 0.006f, f = s.front(), bk = s.back();
    const float y0 = s.sill - 0.34f, y1 = s.sill - 0.14f;
    side_panel(b, -w, y0, y1, bk + 0.1f, f - 0.1f, kPaint);
    side_panel(b, w, y0, y1, bk + 0.1f, s.door_back - 0.15f, kPaint);
    side_panel(b, w, y0, y1, s.door_front + 0.15f, f - 0.1f, kPaint);
    b.box({-s.width / 2 + 0.1f, y0, f}, {s.width / 2 - 0.1f, y1, f + 0.008f}, kPaint);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * w, z0 = bk + 0.3f, z1 = bk + 2.6f;
        b.face({Vec3{x, 0.45f, z0}, Vec3{x, 0.7f, z0}, Vec3{x, y0, z1}, Vec3{x, y0 - 0.25f, z1}},
               {0, y0, (z0 + z1) / 2}, kPaint);
    }
}

void windows(Builder& b, const BusShape& s) {
    // One tinted glass surface: side windows, windscreen, rear window (the door has its own).
    const float w = s.width / 2, f = s.front(), bk = s.back(), gw = w - 0.05f;
    side_panel(b, -gw, s.sill, s.window_top, bk + 0.1f, f - 0.05f, Vec3(1));
    side_panel(b, gw, s.sill, s.window_top, bk + 0.1f, s.door_back - 0.1f, Vec3(1));
    side_panel(b, gw, s.sill, s.window_top, s.door_front + 0.1f, f - 0.05f, Vec3(1));
    const float zb = f - 0.04f, zt = f - s.rake - 0.04f;
    b.face({Vec3{-w + 0.06f, s.sill - 0.2f, zb}, Vec3{w - 0.06f, s.sill - 0.2f, zb},
            Vec3{w - 0.06f, s.window_top, zt}, Vec3{-w + 0.06f, s.window_top, zt}},
           {0, s.sill, 0}, Vec3(1));
    b.box({-w + 0.35f, s.sill + 0.2f, bk - 0.012f}, {w - 0.35f, s.window_top - 0.08f, bk}, Vec3(1));
}

void door(Builder& b, const BusShape& s) {
    // Origin at the front hinge on the bus's right side; the leaf extends toward -Z and opens
    // by turning about Y. Two glazed leaves with a frame in the body colour.
    const float len = s.door_front - s.door_back, y0 = 0.36f, y1 = s.window_top - 0.02f;
    const Vec3 glass(0.16f, 0.23f, 0.3f);
    b.box({0, y0, -len}, {0.05f, y1, 0}, kPaint);
    const float half = len / 2;
    for (float z0 : {-len + 0.07f, -half + 0.04f}) {
        const float z1 = z0 + half - 0.11f;
        side_panel(b, 0.052f, y0 + 0.12f, y1 - 0.1f, z0, z1, glass);
        b.box({0.05f, (y0 + y1) / 2 - 0.05f, z0}, {0.07f, (y0 + y1) / 2 + 0.02f, z1}, kDark);
    }
}

void interior(Builder& b, const BusShape& s) {
    // Seen through the windows: rows of seats, hand poles, the driver at the wheel and the lit
    // route sign behind the windscreen's top.
    const float w = s.width / 2, f = s.front(), bk = s.back(), floor = s.sill;
    b.box({-w + 0.1f, floor - 0.02f, bk + 0.1f}, {w - 0.1f, floor, f - 0.2f}, kInterior);
    for (float z = s.door_back - 0.5f; z > bk + 0.5f; z -= 0.9f)
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = side > 0 ? 0.25f : -w + 0.15f, x1 = side > 0 ? w - 0.15f : -0.25f;
            b.box({x0, floor + 0.32f, z - 0.22f}, {x1, floor + 0.44f, z + 0.2f}, kSeat);
            b.box({x0, floor + 0.44f, z - 0.24f}, {x1, floor + 1.0f, z - 0.13f}, kSeat);
            b.box({x0, floor, z - 0.05f}, {x1, floor + 0.32f, z + 0.05f}, kDark);
        }
    for (float z = s.door_back - 1.4f; z > bk + 1.0f; z -= 2.7f)
        b.cylinder({0.2f, (floor + s.window_top + 0.3f) / 2, z}, 1, 0.03f,
                   s.window_top + 0.3f - floor, 6, kPole, kPole);
    // The driver, on the left at the front.
    const float dx = -w + 0.65f, dz = f - 1.0f;
    b.box({dx - 0.25f, floor + 0.32f, dz - 0.25f}, {dx + 0.25f, floor + 0.44f, dz + 0.2f}, kDark);
    b.box({dx - 0.25f, floor + 0.44f, dz - 0.3f}, {dx + 0.25f, floor + 1.1f, dz - 0.18f}, kDark);
    b.bevel_box({dx - 0.2f, floor + 0.44f, dz - 0.18f}, {dx + 0.2f, floor + 1.05f, dz + 0.08f},
                0.06f, kShirt);
    b.sphere({dx, floor + 1.22f, dz - 0.02f}, {0.13f, 0.15f, 0.14f}, 8, 6, kSkin);
    b.bevel_box({dx - 0.14f, floor + 1.3f, dz - 0.17f}, {dx + 0.14f, floor + 1.4f, dz + 0.16f},
                0.03f, kCap);
    b.cylinder({dx, floor + 0.85f, dz + 0.38f}, 2, 0.2f, 0.04f, 10, kDark, kDark);
    // The route sign: a dark panel with a lit amber face just inside the windscreen's top.
    const float zs = f - s.rake + 0.015f, ys0 = s.window_top + 0.06f, ys1 = s.height - 0.12f;
    b.box({-w + 0.25f, ys0, zs - 0.04f}, {w - 0.25f, ys1, zs}, kSignFrame);
    b.box({-w + 0.35f, ys0 + 0.05f, zs}, {w - 0.65f, ys1 - 0.05f, zs + 0.01f}, kSign);
    b.box({w - 0.6f, ys0 + 0.05f, zs}, {w - 0.35f, ys1 - 0.05f, zs + 0.01f},
          Vec3(1.0f, 0.85f, 0.3f));
}

void tyre(Builder& b, const BusShape& s) {
    b.cylinder({0, 0, 0}, 0, s.wheel_radius, 0.3f, 14, Vec3(0.12f), Vec3(0.17f));
}

void hub(Builder& b, const BusShape& s) {
    // A rim with five dark slots on each face, so a turning wheel shows that it turns.
    const float r = s.wheel_radius * 0.62f;
    b.cylinder({0, 0, 0}, 0, r, 0.32f, 12, Vec3(0.7f), Vec3(0.82f));
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 0.163f;
        for (int i = 0; i < 5; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 5;
            const Vec3 dir{0, std::sin(a), std::cos(a)}, across{0, std::cos(a), -std::sin(a)};
            const Vec3 p0 = Vec3{x, 0, 0} + dir * (r * 0.3f),
                       p1 = Vec3{x, 0, 0} + dir * (r * 0.85f);
            b.face({p0 - across * 0.05f, p1 - across * 0.07f, p1 + across * 0.07f,
                    p0 + across * 0.05f},
                   {0, 0, 0}, Vec3(0.25f));
        }
        b.ring_x({x * 1.01f, 0, 0}, 0, r * 0.22f, 0, 2 * kPi, 8, side, Vec3(0.45f));
    }
}

}  // namespace

const BusShape* bus_shape(std::string_view model) {
    for (const BusShape& s : kShapes)
        if (s.model == model) return &s;
    return nullptr;
}

bool build_bus_mesh(std::string_view name, MeshData& out) {
    Builder b(out);
    // Lamps: a rounded lens facing +Z, centred on the object (white material tints them).
    if (name == "bus_headlight" || name == "bus_taillight") {
        b.bevel_box({-0.18f, -0.09f, -0.03f}, {0.18f, 0.09f, 0.03f}, 0.04f, Vec3(1));
        return true;
    }
    if (name == "bus_indicator") {
        b.bevel_box({-0.07f, -0.05f, -0.03f}, {0.07f, 0.05f, 0.03f}, 0.02f, Vec3(1));
        return true;
    }
    if (name.substr(0, 4) != "bus_") return false;
    const std::string_view rest = name.substr(4);
    const std::size_t cut = rest.find('_');
    if (cut == std::string_view::npos) return false;
    const BusShape* s = bus_shape(rest.substr(0, cut));
    if (!s) return false;
    const std::string_view part = rest.substr(cut + 1);
    if (part == "body")
        body(b, *s);
    else if (part == "livery")
        livery(b, *s);
    else if (part == "windows")
        windows(b, *s);
    else if (part == "door")
        door(b, *s);
    else if (part == "interior")
        interior(b, *s);
    else if (part == "tyre")
        tyre(b, *s);
    else if (part == "hub")
        hub(b, *s);
    else
        return false;
    return true;
}

}  // namespace fb::media
