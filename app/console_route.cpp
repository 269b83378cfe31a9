/*
 * Adds the route command, which reports the minimap route as JSON. It goes through
 * MinimapRoute::instance on each call and not through the console's engine, so it needs no
 * capture.
 */
#include "app/console_route.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/console.h"
#include "platform/minimap/route.h"

namespace fb {

void add_route_commands(Console& console) {
    console.add_command("route", "route", [](const std::vector<std::string>& words) -> std::string {
        if (!words.empty()) throw std::invalid_argument("route takes no arguments");
        using minimap::MinimapRoute;
        // Empty when no route object is registered, which is answered as an error and not as an
        // empty route.
        MinimapRoute* route = MinimapRoute::instance.get();
        if (!route) throw std::runtime_error("no MinimapRoute in the scene");
        using json = nlohmann::ordered_json;
        const auto point = [](Vec3 v) { return json::array({v.x, v.y, v.z}); };
        // An unset or dead reference gives JSON null, so start and destination are present as keys
        // in either case.
        const auto path_of = [](const Ref<GameObject>& r) {
            return r.get() ? json(r.get()->path()) : json(nullptr);
        };
        json points = json::array();
        // Keeps the order of the route, and gives an empty array when there are no waypoints.
        for (const Vec3& p : route->waypoints()) points.push_back(point(p));
        return json{{"shown", route->shown()},
                    {"start", path_of(route->startPoint)},
                    {"destination", path_of(route->destinationPoint)},
                    {"length", route->length()},
                    {"revision", route->revision()},
                    {"waypoints", std::move(points)}}
            .dump();
    });
}

}  // namespace fb
