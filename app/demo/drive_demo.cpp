/*
 * Builds a repeatable city from a few sizes: ground, streets, buildings and a sun, then a bus with
 * a chase camera and, if asked for, a minimap with a route. Streets, lots, road graph and bus
 * start are all reckoned from the same origin and block pitch, which is what makes them line up.
 * The city and the route object stay inactive while they are filled and are switched on when
 * complete. Afterwards the caller moves the bus by way of the start point kept in the result.
 */
#include "app/demo/drive_demo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/cameras/chase_camera.h"
#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/static_batch.h"
#include "platform/minimap/display.h"
#include "platform/minimap/road_graph.h"
#include "platform/minimap/route.h"
#include "platform/ui/widgets.h"

namespace fb::demo {

namespace {

// Metres across a street. The building lots and the road texture's repeat are derived from it too,
// so a change moves them all.
constexpr float kRoadWidth = 11;

/// A repeatable pseudo-random number in [0, 1) for a building.
float hash01(int a, int b, int c) {
    // Unsigned products wrap on overflow instead of being undefined, so the same three inputs give
    // the same value on each run. Three zeros give 0.
    std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^
                      static_cast<std::uint32_t>(b) * 19349663u ^
                      static_cast<std::uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Keeps the low 24 bits and divides by 2 to the power 24. A float holds whole numbers of that
    // size exactly, so the largest result stays just below 1.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

const Color kWalls[] = {{0.93f, 0.78f, 0.62f, 1}, {0.80f, 0.55f, 0.45f, 1},
                        {0.95f, 0.90f, 0.75f, 1}, {0.62f, 0.70f, 0.78f, 1},
                        {0.88f, 0.66f, 0.40f, 1}, {0.75f, 0.80f, 0.66f, 1}};

// The position and scale are local to the parent. The renderer is returned so that the caller can
// add a texture, or reach the object to turn it.
media::MeshRenderer& piece(Engine& engine, GameObject& parent, const std::string& name,
                           const char* mesh, Vec3 at, Vec3 scale, Color colour) {
    GameObject& o = parent.add_child(engine.make_detached(name));
    o.transform().set_local_position(at);
    o.transform().set_local_scale(scale);
    auto* r = o.add_component<media::MeshRenderer>();
    r->mesh = mesh;
    r->color = colour;
    return *r;
}

/// The road graph of the street grid, as the JSON a road file holds.
std::string grid_graph(int nx, int nz, float pitch, Vec3 origin) {
    std::string nodes, roads;
    // The id comes with its quotes, as "n3_2" for column 3 and row 2. Nodes and road ends both use
    // it, so they cannot disagree.
    auto id = [&](int i, int k) {
        return "\"n" + std::to_string(i) + "_" + std::to_string(k) + "\"";
    };
    // Both loops include their upper bound, since n blocks lie between n + 1 streets. The default
    // 30 by 25 blocks give 31 * 26 = 806 junctions.
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const Vec3 p = origin + Vec3(i * pitch, 0, k * pitch);
            nodes += (nodes.empty() ? "" : ",") + std::string("{\"id\":") + id(i, k) +
                     ",\"position\":[" + std::to_string(p.x) + "," + std::to_string(p.z) + "]}";
            // A junction adds only the roads to its next neighbours in x and z, so each road is
            // written once and none leaves the grid.
            if (i < nx)
                roads += (roads.empty() ? "" : ",") + std::string("{\"from\":") + id(i, k) +
                         ",\"to\":" + id(i + 1, k) + "}";
            if (k < nz)
                roads += (roads.empty() ? "" : ",") + std::string("{\"from\":") + id(i, k) +
                         ",\"to\":" + id(i, k + 1) + "}";
        }
    return "{\"name\":\"demo\",\"nodes\":[" + nodes + "],\"roads\":[" + roads + "]}";
}

}  // namespace

DriveDemo build_drive_demo(Engine& engine, const DriveDemoOptions& o) {
    DriveDemo demo;
    const float pitch = demo.block_pitch;
    // Counts of zero or less become 1. With the default 30 by 25 blocks and a pitch of 40, the
    // origin below is x = -600, z = -500.
    const int nx = std::max(o.blocks_x, 1), nz = std::max(o.blocks_z, 1);
    // Streets on every multiple of the pitch; the city centred on the origin.
    const Vec3 origin(-nx * pitch / 2, 0, -nz * pitch / 2);

    GameObject& sun = engine.create_object("Sun");
    sun.transform().set_local_euler_angles({48, -35, 0});
    sun.add_component<media::Light>()->intensity = 1.05f;
    auto* settings = engine.create_object("Render Settings").add_component<media::RenderSettings>();
    settings->fogEnabled = o.fog;
    settings->fogDensity = 0.0045f;
    settings->fogColor = {0.72f, 0.82f, 0.92f, 1};

    GameObject& city = engine.create_object("City");
    city.set_active(false);  // built whole, then brought in
    demo.city = &city;
    // The ground and the streets in pieces a block long, so each is culled on its own and none
    // is so large that the fog, reckoned at its corners, covers it.
    const int margin = 4;  // blocks of open ground around the city
    // Negative indexes and those past the last block are the open margin. The defaults make 38 *
    // 33 = 1254 pieces.
    for (int i = -margin; i < nx + margin; ++i)
        for (int k = -margin; k < nz + margin; ++k) {
            const bool in_city = i >= 0 && i < nx && k >= 0 && k < nz;
            // The ground lies 2 cm below street level, so that the two surfaces do not compete for
            // the same depth.
            auto& g =
                piece(engine, city, "Ground", "plane",
                      origin + Vec3(i * pitch + pitch / 2, -0.02f, k * pitch + pitch / 2),
                      {pitch / 10, 1, pitch / 10},
                      in_city ? Color{0.82f, 0.80f, 0.76f, 1} : Color{0.55f, 0.72f, 0.42f, 1});
            g.texture = in_city ? "pavement" : "grass";
            // One texture repeat for every 8 metres, so 5 along a block of 40.
            g.textureScale = {pitch / 8, pitch / 8};
        }
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const Vec3 corner = origin + Vec3(i * pitch, 0, k * pitch);
            if (k < nz) {  // north
                // Scales are a tenth of the length wanted, which takes the plane as 10 units a
                // side: 40 metres becomes 4. The piece is placed by its centre, hence half a pitch
                // beyond the corner.
                auto& r = piece(engine, city, "Street", "plane", corner + Vec3(0, 0, pitch / 2),
                                {kRoadWidth / 10, 1, pitch / 10}, {1, 1, 1, 1});
                r.texture = "road";
                r.textureScale = {1, pitch / (2 * kRoadWidth)};
            }
            if (i < nx) {  // east
                // Lies 1 cm above the streets it crosses, which keeps the overlap at a junction
                // from flickering.
                auto& r = piece(engine, city, "Street", "plane", corner + Vec3(pitch / 2, 0.01f, 0),
                                {kRoadWidth / 10, 1, pitch / 10}, {1, 1, 1, 1});
                // The piece is long in z as scaled, so a quarter turn lays it along x.
                r.game_object().transform().set_local_euler_angles({0, 90, 0});
                r.texture = "road";
                r.textureScale = {1, pitch / (2 * kRoadWidth)};
            }
        }
    // Four buildings a block, of varied height and colour, windows on their walls.
    const float inner = pitch - kRoadWidth - 4;  // pavement on every side
    // At a pitch of 40, inner is 40 - 11 - 4 = 25 and a lot is 12.5 metres wide.
    const float lot = inner / 2;
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k)
            for (int q = 0; q < 4; ++q) {
                // Heights run from 8 to just under 42. Multiplying two hashes makes low buildings
                // commoner than tall ones.
                const float h = 8 + 34 * hash01(i, k, q) * hash01(k, q, i);
                // At the default pitch widths lie between 8 and 11 in a lot of 12.5, so neighbours
                // stand at least 1.5 apart. The first building, with all indexes 0, is 8 high and
                // 11 wide.
                const float w = lot - 1.5f - 3 * hash01(q, i, k);
                // The low bit of q picks the side in x and the high bit the side in z, so q = 2
                // sits at -6.25, +6.25 from the block's centre. Half the height in y rests the
                // base on street level.
                const Vec3 centre =
                    origin + Vec3(i * pitch + pitch / 2, 0, k * pitch + pitch / 2) +
                    Vec3((q % 2 ? 0.5f : -0.5f) * lot, h / 2, (q / 2 ? 0.5f : -0.5f) * lot);
                auto& b = piece(engine, city, "B" + std::to_string(demo.buildings), "cube", centre,
                                {w, h, w}, kWalls[static_cast<int>(hash01(i, q, k) * 6) % 6]);
                b.texture = "facade";
                b.textureScale = {w / 6, h / 6};
                ++demo.buildings;
            }
    // Added after the last piece and while the city is still inactive, so every piece is in place
    // when the city is switched on.
    if (o.batched) city.add_component<media::StaticBatch>();

    // The bus on the street through the middle, heading north.
    demo.start = origin + Vec3((nx / 2) * pitch + 2.5f, 0, pitch * 1.5f);
    // The bus waits at its default position until the last call of this function moves it to
    // demo.start, by default x = 2.5, z = -440. The whole-number nx / 2 there keeps it on a street
    // for odd counts too, 2.5 metres off the centre line.
    GameObject& bus = engine.create_object("Bus");
    demo.bus = &bus;
    auto* body = bus.add_component<media::MeshRenderer>();
    body->mesh = "bus";
    body->color = {0.95f, 0.75f, 0.1f, 1};

    GameObject& cam = engine.create_object("Driving Camera");
    cam.set_tag("MainCamera");
    auto* camera = cam.add_component<media::Camera>();
    camera->fieldOfView = 60;
    camera->farClipPlane = 450;
    camera->clearFlags = media::ClearFlags::Skybox;
    auto* chase = cam.add_component<cameras::ChaseCamera>();
    chase->target = &bus;
    demo.driving_camera = &cam;

    if (o.minimap) {
        // A child of the bus, so the map camera travels with it and needs no code to follow.
        GameObject& map_cam = bus.add_child(engine.make_detached("Minimap Camera"));
        auto* mc = map_cam.add_component<media::Camera>();
        mc->clearFlags = media::ClearFlags::SolidColor;
        mc->backgroundColor = {0.45f, 0.6f, 0.4f, 1};

        GameObject& canvas = engine.create_object("Canvas");
        canvas.add_component<ui::Canvas>()->sortingOrder = 1;
        auto* scaler = canvas.add_component<ui::CanvasScaler>();
        scaler->referenceResolution = {1280, 720};
        scaler->matchWidthOrHeight = 1;
        GameObject& frame = canvas.add_child(engine.make_detached("Minimap Frame"));
        auto* frt = frame.add_component<ui::RectTransform>();
        frt->anchorMin = frt->anchorMax = frt->pivot = {1, 1};
        frt->anchoredPosition = {-20, -20};
        frt->sizeDelta = {268, 268};
        frame.add_component<ui::Image>()->color = {1, 1, 1, 0.9f};
        GameObject& map = frame.add_child(engine.make_detached("Minimap"));
        auto* rt = map.add_component<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
        // 256 inside a frame of 268 leaves a border of 6 units on each side.
        rt->sizeDelta = {256, 256};
        auto* display = map.add_component<minimap::MinimapDisplay>();
        display->show_camera(mc);

        GameObject& goal = engine.create_object("Destination");
        // With the defaults this is the junction at x = 120, z = -300, three streets across from
        // the bus's own.
        goal.transform().set_local_position(origin + Vec3((nx / 2 + 3) * pitch, 0, pitch * 5));
        GameObject& r = engine.create_object("Route");
        // Kept inactive until the graph and both end points are set, so that the route does not
        // begin without them.
        r.set_active(false);
        auto* route = r.add_component<minimap::MinimapRoute>();
        std::string error;
        // If the graph cannot be parsed, the reason is logged and the rest of the scene is still
        // built.
        if (auto g = minimap::RoadGraph::parse(grid_graph(nx, nz, pitch, origin), "demo", error))
            route->set_graph(std::move(*g));
        else
            engine.log().error("drive demo road graph: " + error);
        route->startPoint = &bus;
        route->destinationPoint = &goal;
        r.set_active(true);
    }
    city.set_active(true);
    place_bus_along_street(demo, 0);
    return demo;
}

// The distance counts from demo.start, not from where the bus is now, so repeated calls do not add
// up. By default 100 metres gives z = -340. The demo must come from build_drive_demo, since
// demo.bus is used without a test.
void place_bus_along_street(const DriveDemo& demo, float metres) {
    demo.bus->transform().set_local_position(demo.start + Vec3(0, 0, metres));
    demo.bus->transform().set_local_euler_angles({0, 0, 0});
}

}  // namespace fb::demo
