/*
 * Models street props from simple Builder shapes, coloured by vertex tints and standing on y = 0.
 * build_scenery_mesh picks one by exact name and appends it to the mesh it is given; clearing that
 * mesh and computing its bounds are left to build_builtin_mesh. Parts mostly overlap instead of
 * being joined, which hides the seams.
 */
#include "platform/media/scenery_mesh.h"

#include <cmath>

#include "platform/media/mesh_builder.h"

namespace fb::media {

namespace {

void tree(Builder& b) {
    const Vec3 bark(0.45f, 0.3f, 0.18f);
    // The trunk reaches 2.2 while the main canopy starts at 1.5 (2.6 less 1.1), so its top is
    // buried in the leaves.
    b.cylinder({0, 1.1f, 0}, 1, 0.16f, 2.2f, 7, bark, bark);
    b.sphere({0, 2.6f, 0}, {1.25f, 1.1f, 1.25f}, 9, 6, Vec3(0.3f, 0.62f, 0.25f));
    b.sphere({0.55f, 3.25f, 0.2f}, {0.8f, 0.75f, 0.8f}, 8, 5, Vec3(0.38f, 0.7f, 0.28f));
    b.sphere({-0.5f, 3.05f, -0.35f}, {0.75f, 0.7f, 0.75f}, 8, 5, Vec3(0.25f, 0.54f, 0.22f));
}

void street_lamp(Builder& b) {
    const Vec3 metal(0.3f, 0.32f, 0.35f);
    b.cylinder({0, 2.5f, 0}, 1, 0.07f, 5.0f, 8, metal, metal);
    b.box({-0.05f, 4.9f, 0}, {0.05f, 5.0f, 1.2f}, metal);
    b.bevel_box({-0.18f, 4.8f, 0.9f}, {0.18f, 4.95f, 1.5f}, 0.04f, metal);
    // The pale panel hangs 0.02 below the underside of the lamp head, so it is visible from the
    // street.
    b.box({-0.14f, 4.78f, 0.95f}, {0.14f, 4.8f, 1.45f}, Vec3(1.0f, 0.95f, 0.75f));
}

void person(Builder& b) {
    const Vec3 legs(0.22f, 0.25f, 0.35f), coat(0.75f, 0.35f, 0.25f), skin(0.9f, 0.72f, 0.56f);
    b.bevel_box({-0.18f, 0, -0.1f}, {-0.02f, 0.85f, 0.1f}, 0.04f, legs);
    b.bevel_box({0.02f, 0, -0.1f}, {0.18f, 0.85f, 0.1f}, 0.04f, legs);
    // The coat starts at 0.82, just below the leg tops at 0.85, so no gap shows at the waist.
    b.bevel_box({-0.24f, 0.82f, -0.14f}, {0.24f, 1.45f, 0.14f}, 0.07f, coat);
    b.bevel_box({-0.32f, 0.9f, -0.08f}, {-0.24f, 1.4f, 0.08f}, 0.03f, coat);
    b.bevel_box({0.24f, 0.9f, -0.08f}, {0.32f, 1.4f, 0.08f}, 0.03f, coat);
    b.sphere({0, 1.6f, 0}, {0.13f, 0.15f, 0.13f}, 8, 6, skin);
}

void turntable(Builder& b) {
    // A dark disc with a lighter rim and spokes, so its turning shows.
    b.cylinder({0, 0.05f, 0}, 1, 1.0f, 0.1f, 32, Vec3(0.5f), Vec3(0.36f));
    for (int i = 0; i < 32; ++i) {
        const float a0 = 2 * kPi * i / 32, a1 = 2 * kPi * (i + 1) / 32;
        // The disc's top is at 0.1; the rim lies 0.001 above it and the spokes 0.002, since faces
        // in the same plane would flicker.
        auto at = [](float a, float r) { return Vec3{std::cos(a) * r, 0.101f, std::sin(a) * r}; };
        // The origin serves as the inside point: it lies below the face, so the normal is turned
        // up whatever the corner order.
        b.face({at(a0, 0.9f), at(a1, 0.9f), at(a1, 0.97f), at(a0, 0.97f)}, {0, 0, 0},
               Vec3(0.85f, 0.7f, 0.2f));
    }
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * i / 8;
        const Vec3 d{std::cos(a), 0, std::sin(a)}, across{-std::sin(a), 0, std::cos(a)};
        // Each spoke runs from 0.15 to 0.85, stopping short of the rim at 0.9, and is 0.04 wide.
        const Vec3 lo = d * 0.15f + Vec3(0, 0.102f, 0), hi = d * 0.85f + Vec3(0, 0.102f, 0);
        b.face({lo - across * 0.02f, hi - across * 0.02f, hi + across * 0.02f, lo + across * 0.02f},
               {0, 0, 0}, Vec3(0.45f));
    }
}

void building(Builder& b) {
    // Walls of a unit block standing on the ground (scaled by its object to the building's size,
    // the facade texture tiled by textureScale), under a darker roof slab that overhangs a
    // little; the roof samples one plaster texel, so it shows no windows.
    b.box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, Vec3(1));
    const Vec3 roof(0.42f, 0.43f, 0.47f);
    // These sizes are scaled with the object: on a building 20 high, the 0.025 slab becomes 0.5
    // thick.
    const Vec3 lo{-0.52f, 1.0f, -0.52f}, hi{0.52f, 1.025f, 0.52f};
    b.quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
           {0, 1, 0}, {0, 0}, roof);
    b.quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
           {0, -1, 0}, {0, 0}, roof);
    // Sides 0 and 1 face -X and +X, sides 2 and 3 face -Z and +Z. The corners need only go around
    // the edge, as quad flips the triangles to match n.
    for (int side = 0; side < 4; ++side) {
        const float s = side % 2 ? 1.0f : -1.0f;
        const bool along_x = side < 2;
        const Vec3 n = along_x ? Vec3{s, 0, 0} : Vec3{0, 0, s};
        Vec3 p0, p1, p2, p3;
        if (along_x) {
            const float x = s > 0 ? hi.x : lo.x;
            p0 = {x, lo.y, lo.z}, p1 = {x, lo.y, hi.z}, p2 = {x, hi.y, hi.z}, p3 = {x, hi.y, lo.z};
        } else {
            const float z = s > 0 ? hi.z : lo.z;
            p0 = {lo.x, lo.y, z}, p1 = {hi.x, lo.y, z}, p2 = {hi.x, hi.y, z}, p3 = {lo.x, hi.y, z};
        }
        b.quad(p0, p1, p2, p3, n, {0, 0}, roof);
    }
}

void bench(Builder& b) {
    const Vec3 wood(0.6f, 0.42f, 0.25f), metal(0.25f);
    b.box({-0.9f, 0.42f, -0.2f}, {0.9f, 0.48f, 0.2f}, wood);
    b.box({-0.9f, 0.55f, 0.18f}, {0.9f, 0.85f, 0.24f}, wood);
    // Each end is one solid panel from the ground to the top of the backrest, deep enough to run
    // into both the seat and the back plank.
    for (float x : {-0.8f, 0.8f}) b.box({x - 0.04f, 0, -0.18f}, {x + 0.04f, 0.85f, 0.22f}, metal);
}

}  // namespace

// An unknown name returns false with `out` untouched.
bool build_scenery_mesh(std::string_view name, MeshData& out) {
    Builder b(out);
    if (name == "tree")
        tree(b);
    else if (name == "street_lamp")
        street_lamp(b);
    else if (name == "person")
        person(b);
    else if (name == "turntable")
        turntable(b);
    else if (name == "bench")
        bench(b);
    else if (name == "building")
        building(b);
    else
        return false;
    return true;
}

}  // namespace fb::media
