/*
 * Keeps the shortest way from the start object to the destination object up to date. The road
 * graph is loaded when none is held, and each calculation stores the points, their length and the
 * objects they were found for. Once a route has been asked for, the frame update compares that
 * record with the present objects and calculates again when they no longer match or the start has
 * strayed from the path.
 */
#include "platform/minimap/route.h"

#include "platform/core/engine.h"

namespace fb::minimap {

namespace {
// A destination that moves less than this keeps its route.
constexpr float kDestinationMoved = 0.5f;
}  // namespace

void MinimapRoute::describe(ClassBuilder<MinimapRoute>& c) {
    c.field("startPoint", &MinimapRoute::startPoint);
    c.field("destinationPoint", &MinimapRoute::destinationPoint);
    c.field("showRoutesOnStart", &MinimapRoute::showRoutesOnStart);
    c.field("roadGraph", &MinimapRoute::roadGraph);
    c.field("offRouteDistance", &MinimapRoute::offRouteDistance);
    c.op("RefreshWaypoints", &MinimapRoute::RefreshWaypoints);
    c.op("CalculateAndShow", &MinimapRoute::CalculateAndShow);
}

void MinimapRoute::awake() {
    instance = this;
}

void MinimapRoute::on_destroy() {
    // Another route may have taken over the instance in its own awake, so only the current holder
    // clears it.
    if (instance.same(this)) instance = nullptr;
}

void MinimapRoute::start() {
    if (!graph_) RefreshWaypoints();
    if (showRoutesOnStart) CalculateAndShow();
}

void MinimapRoute::RefreshWaypoints() {
    std::string error;
    auto loaded = RoadGraph::load(roadGraph, error);
    if (!loaded) {
        engine().log().error("MinimapRoute on \"" + game_object().path() + "\": " + error);
        graph_.reset();
        return;
    }
    graph_ = std::move(*loaded);
}

void MinimapRoute::CalculateAndShow() {
    if (!graph_) RefreshWaypoints();
    shown_ = true;
    calculate();
}

void MinimapRoute::calculate() {
    const GameObject* start = startPoint.get();
    const GameObject* destination = destinationPoint.get();
    // Recorded even when no route can be found; otherwise update would see a difference and
    // calculate again every frame.
    routed_from_ = start;
    routed_to_ = destination;
    waypoints_.clear();
    if (graph_ && start && destination) {
        routed_to_position_ = destination->transform().position();
        waypoints_ = graph_->shortest_path(start->transform().position(), routed_to_position_);
    }
    length_ = path_length(waypoints_);
    // Also raised for an empty result, so a reader comparing revisions learns that the old route
    // is gone.
    ++revision_;
}

void MinimapRoute::update() {
    if (!shown_) return;
    const GameObject* destination = destinationPoint.get();
    if (destination != routed_to_ || startPoint.get() != routed_from_ ||
        (destination && glm::length(destination->transform().position() - routed_to_position_) >
                            kDestinationMoved)) {
        calculate();
        return;
    }
    const GameObject* start = startPoint.get();
    // An empty route is infinitely far away and would start a new search every frame, so it is
    // left out.
    if (start && !waypoints_.empty() &&
        distance_to_path(waypoints_, start->transform().position()) > offRouteDistance)
        calculate();
}

}  // namespace fb::minimap
