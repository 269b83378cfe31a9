// MinimapRoute: the route the minimap draws, from the start point (the bus) to the destination
// point along the road graph. One per gameplay scene, reached through `instance` (set when its
// object is created); created and destroyed with its scene. The minimap display draws
// waypoints(); the level sets the destination and asks for the route.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/minimap/road_graph.h"

namespace fb::minimap {

class MinimapRoute : public Behaviour {
  public:
    inline static Weak<MinimapRoute> instance;

    Ref<GameObject> startPoint;        ///< where the route begins: the bus
    Ref<GameObject> destinationPoint;  ///< where it ends
    bool showRoutesOnStart = true;     ///< calculate and show at start
    std::string roadGraph = "city";    ///< file of assets/roads
    /// The route is found again when the start point is farther than this from it (metres).
    float offRouteDistance = 12;

    /// Reads the road graph again (a fault is logged and leaves no route).
    void RefreshWaypoints();
    /// Finds the shortest route now and shows it; it follows the destination and the bus from
    /// then on.
    void CalculateAndShow();

    /// World points of the current route, start first (empty before the first calculation).
    const std::vector<Vec3>& waypoints() const { return waypoints_; }
    /// Length of the current route in metres.
    float length() const { return length_; }
    /// Changes every time the route is calculated.
    std::uint64_t revision() const { return revision_; }
    bool shown() const { return shown_; }
    const RoadGraph* graph() const { return graph_ ? &*graph_ : nullptr; }
    /// Uses `graph` instead of reading the file (tests and tools).
    void set_graph(RoadGraph graph) { graph_ = std::move(graph); }

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    static void describe(ClassBuilder<MinimapRoute>& c);

  private:
    void calculate();

    std::optional<RoadGraph> graph_;
    std::vector<Vec3> waypoints_;
    float length_ = 0;
    std::uint64_t revision_ = 0;
    bool shown_ = false;
    const GameObject* routed_from_ = nullptr;  // the start the route was found for
    const GameObject* routed_to_ = nullptr;    // the destination it was found for
    Vec3 routed_to_position_{0, 0, 0};
};

}  // namespace fb::minimap
