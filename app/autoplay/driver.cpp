#include "app/autoplay/driver.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/autoplay/lane_path.h"
#include "platform/core/engine.h"
#include "platform/minimap/road_graph.h"
#include "platform/minimap/route.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/layout.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/input_mode.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::autoplay {

namespace {

using json = nlohmann::json;
using vehicle::MobileInputMode;

// Finger ids the driver uses, apart from any a script holds.
constexpr int kSteerFinger = 41, kThrottleFinger = 42, kBrakeFinger = 43, kRightFinger = 44;
// Stuck: wanting to go but standing this long; then it backs up for a while.
constexpr double kStuckAfter = 2.5, kBackUpFor = 3.0;
// How often it looks down the lane ahead for something standing in it (frames).
constexpr int kLookEvery = 6;
// How far ahead (seconds at its speed) the bend it steers for lies.
constexpr float kSteerPreview = 0.4f;
// About the speed (m/s) it takes a square corner at.
constexpr float kCornerPace = 2.5f;
// Farther than this (m) from its own line, the driver takes the minimap's new way.
constexpr float kOffLine = 8;
// The speed (m/s) it passes something standing in its lane at.
constexpr float kPastSomething = 6;

// A digital input held for a share of the frames: `duty` in [0, 1].
struct Pulse {
    float acc = 0;
    bool next(float duty) {
        acc += std::clamp(duty, 0.0f, 1.0f);
        if (acc >= 1) {
            acc -= 1;
            return true;
        }
        return false;
    }
};

Vec3 forward_of(const GameObject& o) {
    return o.transform().rotation() * Vec3(0, 0, 1);
}

// The bearing (degrees, right positive) from a heading to a direction, on the ground.
float bearing_to(Vec3 forward, Vec3 direction) {
    return std::atan2(direction.x * forward.z - direction.z * forward.x,
                      direction.x * forward.x + direction.z * forward.z) *
           57.29578f;
}

// Where the bus turns about (the middle of its rear wheels, m ahead of its origin) and its
// wheelbase, from the wheels a player sees; a bus without them keeps the settings' wheelbase.
struct Axles {
    float rear = 0, wheelbase = 0;
};
Axles axles_of(const GameObject& bus, float default_wheelbase) {
    float front = 0, rear = 0;
    int fronts = 0, rears = 0;
    for (const auto& child : bus.children()) {
        if (child->name().rfind("Wheel", 0) != 0) continue;
        const float z = child->transform().local_position().z;
        (z >= 0 ? front : rear) += z;
        ++(z >= 0 ? fronts : rears);
    }
    if (fronts == 0 || rears == 0) return {-default_wheelbase / 2, default_wheelbase};
    front /= static_cast<float>(fronts);
    rear /= static_cast<float>(rears);
    return {rear, front - rear};
}

// How far the front wheels turn on full lock at `speed` (m/s): less the faster it goes.
float lock_at(const vehicle::VehicleController& bus, float speed) {
    const float share = std::clamp(
        std::abs(speed) * 3.6f / std::max(bus.highSpeedSteerAngleAtSpeed, 1.0f), 0.0f, 1.0f);
    return bus.maxSteerAngle + (bus.highSpeedSteerAngle - bus.maxSteerAngle) * share;
}

// The route turns a corner closer ahead than a bus can turn it (as when it stands in a
// junction and the way on is round the corner).
// How far before the route's first corner the bus must be to turn it on an arc of `radius`.
float turn_room(const std::vector<Vec3>& route, float radius) {
    if (route.size() < 3) return 0;
    const float turn = std::abs(bearing_to(route[1] - route[0], route[2] - route[1]));
    if (turn < 30) return 0;
    return radius * std::tan(std::min(turn, 150.0f) * 3.14159265f / 360) + 3;
}

bool turns_too_soon(const std::vector<Vec3>& route, Vec3 position, Vec3 forward, float radius) {
    const float room = turn_room(route, radius);
    if (room == 0) return false;
    const Vec3 to = route[1] - position;
    return glm::dot(to, forward) <= 0 || std::hypot(to.x, to.z) < room;
}

// The route's way on from the bus lies behind it.
bool sets_off_behind(const std::vector<Vec3>& route, Vec3 position, Vec3 forward) {
    PathTracker path(route);
    const float s = path.update(position);
    const Vec3 aim = path.point_at(s + 10) - position;
    return std::hypot(aim.x, aim.z) > 3 && std::abs(bearing_to(forward, aim)) > 100;
}

}  // namespace

std::optional<DriverMode> driver_mode_named(const std::string& n) {
    if (n == "touch" || n == "TouchScreen") return DriverMode::Touch;
    if (n == "wheel" || n == "SteeringWheel") return DriverMode::Wheel;
    if (n == "tilt" || n == "Gyro") return DriverMode::Tilt;
    if (n == "keyboard" || n == "keys") return DriverMode::Keyboard;
    if (n == "current" || n.empty()) return DriverMode::Current;
    return std::nullopt;
}

// What the driver's hands hold: which fingers are down where, which keys, and the pulses.
struct Driver::Hands {
    Pulse throttle, brake, left, right;
    // The steering finger is the left button's in the touch mode, the wheel's in the wheel mode.
    bool steer_finger = false, right_finger = false, throttle_finger = false, brake_finger = false;
    Vec2 steer_at{0, 0}, right_at{0, 0}, throttle_at{0, 0}, brake_at{0, 0};
    float wheel_bearing = 0;                      // degrees, where its finger is on the wheel's rim
    bool keys[4] = {false, false, false, false};  // up, down, left, right
};

Driver::Driver(Engine& engine, DriverOptions options)
    : engine_(engine), options_(std::move(options)), hands_(std::make_unique<Hands>()) {}

Driver::~Driver() {
    if (began_) let_go();
}

vehicle::VehicleController* Driver::bus() const {
    return bus_.get();
}

void Driver::event(const std::string& name, const std::string& extra) {
    json e{{"event", name}, {"time", engine_.time() - started_}};
    if (vehicle::VehicleController* v = bus_.get()) {
        const Vec3 p = v->transform().position();
        e["position"] = {p.x, p.y, p.z};
        e["speed"] = v->forward_speed();
        e["odometer"] = v->odometer();
    }
    e["remaining"] = path_.remaining();
    if (!extra.empty()) e.update(json::parse(extra));
    events_.push_back(e.dump());
}

std::vector<std::string> Driver::take_events() {
    return std::exchange(events_, {});
}

Vec3 Driver::destination_point() const {
    if (GameObject* d = destination_.get()) return d->transform().position();
    return fixed_destination_;
}

std::string Driver::begin() {
    auto buses = vehicle::live_vehicles(engine_);
    if (buses.empty()) return "no bus is out to drive";
    // One bus out is the one the garage chose; among several, the option picks.
    const int chosen = options_.bus < 0 || buses.size() == 1 ? 0 : options_.bus;
    if (chosen >= static_cast<int>(buses.size()))
        return "no bus " + std::to_string(chosen) + " (" + std::to_string(buses.size()) + " out)";
    bus_ = buses[static_cast<std::size_t>(chosen)];
    // The others are parked out of the way, as the garage leaves only the chosen one out.
    for (std::size_t i = 0; i < buses.size(); ++i)
        if (static_cast<int>(i) != chosen) buses[i]->game_object().set_active(false);

    const std::string& d = options_.destination;
    if (const auto comma = d.find(','); comma != std::string::npos && !engine_.find(d)) {
        try {
            std::size_t used_x = 0, used_z = 0;
            const float x = std::stof(d.substr(0, comma), &used_x);
            const float z = std::stof(d.substr(comma + 1), &used_z);
            if (used_x != comma || used_z != d.size() - comma - 1 || !std::isfinite(x) ||
                !std::isfinite(z))
                throw std::invalid_argument("");
            fixed_destination_ = {x, 0, z};
            has_fixed_destination_ = true;
        } catch (const std::exception&) {
            return "destination \"" + d + "\" is neither an object path nor X,Z";
        }
    } else if (GameObject* o = engine_.find(d)) {
        destination_ = o;
    } else {
        return "no object at \"" + d + "\" to drive to";
    }

    switch (options_.mode) {
        case DriverMode::Touch:
            vehicle::set_mobile_input_mode(MobileInputMode::TouchScreen);
            break;
        case DriverMode::Wheel:
            vehicle::set_mobile_input_mode(MobileInputMode::SteeringWheel);
            break;
        case DriverMode::Tilt:
            vehicle::set_mobile_input_mode(MobileInputMode::Gyro);
            break;
        case DriverMode::Current:
        case DriverMode::Keyboard:
            break;
    }
    if (minimap::MinimapRoute* route = minimap::MinimapRoute::instance.get()) {
        // The minimap shows the way to where the driver was sent, as the level would set it.
        if (!destination_) {
            // One marker per scene, moved for each drive: a session of drives leaves no trail.
            GameObject* marker = engine_.find("DriveTo");
            if (!marker) marker = &engine_.create_object("DriveTo");
            marker->transform().set_position(fixed_destination_);
            destination_ = marker;
        }
        route->startPoint = &bus_->game_object();
        route->destinationPoint = destination_.get();
        route->CalculateAndShow();
    }
    const Axles axles = axles_of(bus_->game_object(), settings_.wheelbase);
    rear_axle_ = axles.rear;
    settings_.wheelbase = axles.wheelbase;
    if (const auto* box = bus_->game_object().get_component<physics::BoxCollider>()) {
        shape_.half_width = box->size.x / 2;
        shape_.front = box->center.z + box->size.z / 2 - rear_axle_;
        shape_.back = rear_axle_ - (box->center.z - box->size.z / 2);
    }
    // The tightest circle is on full lock at the pace it takes corners at.
    const float lock = std::max(lock_at(*bus_.get(), kCornerPace), 10.0f) * 3.14159265f / 180;
    shape_.min_radius = settings_.wheelbase / std::tan(lock);
    started_ = engine_.time();
    began_ = true;
    refresh_route();
    event("start", json{{"bus", bus_->game_object().path()},
                        {"destination", {destination_point().x, destination_point().z}},
                        {"route_length", path_.length()}}
                       .dump());
    return {};
}

void Driver::plan_room(std::vector<Vec3>& corners) {
    // Standing too near the first corner to turn it (stopped at a dead end's corner, say):
    // back up along the road first, and start the line from where the bus is.
    if (corners.size() < 3) return;
    const Vec3 pos = bus_->transform().position(), fwd = forward_of(bus_->game_object());
    Vec3 d = corners[1] - corners[0];
    d.y = 0;
    if (glm::length(d) < 1e-3f) return;
    d = glm::normalize(d);
    const float room = turn_room(corners, 1.2f * shape_.min_radius);
    const float before = glm::dot(corners[1] - pos, d);
    const float across = std::abs(bearing_to(fwd, d));
    if (across > 45 && across < 135) {
        // Standing across the road it is to take (at the top of a T): back up the way it
        // came, to turn into it from there.
        room_left_ = 1.2f * shape_.min_radius;
        room_from_ = pos;
        room_since_ = engine_.time();
    } else if (room > 0 && before < room && glm::dot(fwd, d) > 0.7f) {
        room_left_ = room - before + 2;
        room_from_ = pos;
        room_since_ = engine_.time();
    }
    const float behind = glm::dot(pos - corners[0], d);
    if (behind < 0) corners[0] += d * behind;
}

void Driver::refresh_route() {
    vehicle::VehicleController* v = bus_.get();
    if (!v) return;
    if (minimap::MinimapRoute* route = minimap::MinimapRoute::instance.get();
        route && route->waypoints().size() >= 2) {
        if (route->revision() == route_revision_) return;
        route_revision_ = route->revision();
        // The route ends at the road point nearest the destination: a bus pulls up at the kerb
        // there rather than drive onto the pavement. A route that sets off behind the bus is
        // taken the way it faces instead, round the block, as turning a bus in a street is not.
        std::vector<Vec3> corners = route->waypoints();
        const Vec3 fwd = forward_of(v->game_object());
        if (route->graph() &&
            (sets_off_behind(corners, v->transform().position(), fwd) ||
             turns_too_soon(corners, v->transform().position(), fwd, 1.2f * shape_.min_radius))) {
            auto ahead =
                forward_route(*route->graph(), v->transform().position(), fwd, destination_point(),
                              turn_room(corners, 1.2f * shape_.min_radius));
            if (!ahead.empty()) corners = std::move(ahead);
        }
        // The same way on as before (the route is worked out again as the bus moves): keep the
        // line it is on, rather than round the next corner again from where it is now.
        auto same_way = [&](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
            if (a.size() != b.size() || a.size() < 2) return false;
            for (std::size_t i = 1; i < a.size(); ++i)
                if (glm::distance(a[i], b[i]) > 0.5f) return false;
            return true;
        };
        // Worked out again because the bus left the minimap's way for its own (round the
        // block): the line it is on still leads there.
        const bool on_own_line = !path_.empty() && glm::distance(corners.back(), road_end_) < 1 &&
                                 path_.off_route() < kOffLine;
        if (!path_.empty() && (same_way(corners, corners_) || on_own_line)) return;
        corners_ = corners;
        plan_room(corners);
        // How wide each piece of road is, as the kerbs show it.
        std::vector<float> widths;
        if (const minimap::RoadGraph* graph = route->graph())
            for (std::size_t i = 0; i + 1 < corners.size(); ++i)
                if (const auto at = graph->nearest((corners[i] + corners[i + 1]) * 0.5f))
                    widths.push_back(graph->roads()[at->road].width);
        path_ = PathTracker(lane_path(corners, widths, shape_));
        road_end_ = corners.back();
        on_roads_ = true;
        return;
    }
    if (path_.empty())  // no minimap: straight there, as a player would on open ground
        path_ = PathTracker({v->transform().position(), destination_point()});
}

bool Driver::before_frame() {
    if (!began_ || arrived_ || timed_out_) return false;
    vehicle::VehicleController* v = bus_.get();
    if (!v || !v->game_object().active_in_hierarchy()) {
        timed_out_ = true;
        event("lost", R"({"reason":"the bus is gone"})");
        let_go();
        return false;
    }
    refresh_route();
    const Vec3 pos = v->transform().position();
    const float speed = v->forward_speed();
    const Vec3 goal = on_roads_ ? road_end_ : destination_point();
    const Vec3 to_goal = goal - pos;
    // There: within reach of the point and stopped, or slowly rolling onto or past it.
    const float gap = std::hypot(to_goal.x, to_goal.z);
    const bool passed = glm::dot(to_goal, forward_of(v->game_object())) < 0;
    if (gap <= options_.arrive_radius &&
        (std::abs(speed) < 0.5f || (std::abs(speed) < 2.0f && (gap <= 1.0f || passed)))) {
        arrived_ = true;
        let_go();
        event("arrived",
              json{{"distance", std::hypot(to_goal.x, to_goal.z)}, {"placed", v->placed_count()}}
                  .dump());
        return false;
    }
    const double now = engine_.time() - started_;
    if (now > options_.timeout) {
        timed_out_ = true;
        let_go();
        event("timeout", json{{"distance", std::hypot(to_goal.x, to_goal.z)}}.dump());
        return false;
    }

    // Pure pursuit steers the rear axle along the line; the bus turns about it.
    const Vec3 rear = pos + forward_of(v->game_object()) * rear_axle_;
    float s = path_.update(rear);
    if (path_.remaining() < 1 && std::hypot(to_goal.x, to_goal.z) > 2 * options_.arrive_radius) {
        // Past the route's end (or off it) and not there: head straight for the point.
        path_ = PathTracker({rear, goal});
        s = path_.update(rear);
    }
    const float look = settings_.lookahead_min + settings_.lookahead_per_speed * std::abs(speed);
    if (on_roads_ && ++frames_since_look_ >= kLookEvery) {
        frames_since_look_ = 0;
        shift_ = clear_shift(s, speed);
    }
    // Steering: the bend of the road just ahead (the wheels take a moment to turn), plus pure
    // pursuit of a point ahead along the road's direction here, which takes out any drift.
    Vec3 target = shifted(s + look);
    float bend = 0;
    if (on_roads_ && s + look < path_.length()) {
        const Vec3 along = path_.direction_at(s);
        target = path_.point_at(s) + along * look + Vec3(along.z, 0, -along.x) * shift_;
        bend = path_.curvature_at(s + 1 + kSteerPreview * std::abs(speed));
    }
    float wheel =
        pursuit_wheel_angle(rear, forward_of(v->game_object()), target, settings_.wheelbase);
    if (bend != 0) {
        const float drift = std::tan(wheel * 3.14159265f / 180) / settings_.wheelbase;
        wheel = std::atan((drift + bend) * settings_.wheelbase) * 180 / 3.14159265f;
    }
    const float lock = std::max(lock_at(*v, speed), 1.0f);
    float steer = std::clamp(wheel / lock, -1.0f, 1.0f);
    const float left = std::hypot(to_goal.x, to_goal.z);
    const float want = std::min(target_speed(path_, s, settings_),
                                std::sqrt(settings_.braking * std::max(left - 0.5f, 0.0f)) + 0.3f);
    // Something stands in the lane ahead: slow while steering round it.
    Pedals p = speed_pedals(speed, lane_blocked_ ? std::min(want, kPastSomething) : want);
    if (left <= std::min(0.8f, options_.arrive_radius)) p = {0, 1};  // there: stop
    if (options_.no_throttle) p.throttle = 0;

    // The way on lies behind (a route that starts the other way): turn round in a few goes,
    // forward on full lock until the way ahead is blocked, then back on the other lock.
    const Vec3 fwd = forward_of(v->game_object());
    const Vec3 aim = shifted(s + look) - pos;
    const float bearing =
        std::atan2(aim.x * fwd.z - aim.z * fwd.x, aim.x * fwd.x + aim.z * fwd.z) * 57.29578f;
    if (!turning_ && std::abs(bearing) > 110 && left > 3 * options_.arrive_radius) {
        turning_ = true;
        turn_side_ = bearing > 0 ? 1.0f : -1.0f;
        turn_forward_ = true;
        phase_since_ = now;
        event("turning_round");
    }
    if (turning_ && std::abs(bearing) < 45) turning_ = false;
    if (turning_) {
        const double in_phase = now - phase_since_;
        if (turn_forward_) {
            const bool stalled = in_phase > 2 && std::abs(speed) < 0.2f;
            if (blocked(pos, fwd, 8.5f) || stalled || in_phase > 10) {
                turn_forward_ = false;
                phase_since_ = now;
            } else {
                const Pedals slow = speed_pedals(speed, 2.0f);
                act(slow.throttle, slow.brake, turn_side_);
                return true;
            }
        }
        if (!turn_forward_) {
            if ((in_phase > 4 || blocked(pos, -fwd, 8.0f)) && now - phase_since_ > 0.5) {
                turn_forward_ = true;
                phase_since_ = now;
            } else {
                act(0, 1, -turn_side_);  // held at a standstill, the brake backs up
                return true;
            }
        }
    }

    if (room_left_ > 0) {
        const Vec3 moved = pos - room_from_;
        if (std::hypot(moved.x, moved.z) >= room_left_ || blocked(pos, -fwd, 7.0f) ||
            engine_.time() - room_since_ > 15) {
            room_left_ = 0;  // room enough: the line again, from here
            path_ = PathTracker();
            corners_.clear();
            route_revision_ = ~0ull;
            refresh_route();
        } else {
            act(0, 1, 0);  // held at a standstill, the brake backs up
            return true;
        }
    }

    // Stuck against something: back up a little, steering the other way, then try again.
    if (backing_until_ > now) {
        act(0, 1, on_roads_ ? reverse_steer(rear, s, lock) : -last_steer_);
        return true;
    }
    if (p.throttle > 0.3f && std::abs(speed) < 0.3f) {
        if (stuck_since_ < 0) stuck_since_ = now;
        if (now - stuck_since_ > kStuckAfter) {
            backing_until_ = now + kBackUpFor;
            stuck_since_ = -1;
            event("backing_up");
            act(0, 1, on_roads_ ? reverse_steer(rear, s, lock) : -steer);
            return true;
        }
    } else {
        stuck_since_ = -1;
    }
    last_steer_ = steer;
    act(p.throttle, p.brake, steer);
    return true;
}

float Driver::reverse_steer(Vec3 rear, float s, float lock) const {
    // Backing up, the rear leads: steer it back onto the line some way behind. Facing backwards
    // the wheels turn the bus the other way round.
    const Vec3 back = -forward_of(bus_->game_object());
    if (s < 8) return -last_steer_;  // nothing behind to back onto: the other lock
    const Vec3 target = shifted(s - 8);
    const float wheel = pursuit_wheel_angle(rear, back, target, settings_.wheelbase);
    return std::clamp(-wheel / lock, -1.0f, 1.0f);
}

Vec3 Driver::shifted(float s) const {
    const Vec3 p = path_.point_at(s);
    if (shift_ == 0) return p;
    const Vec3 d = path_.point_at(s + 1) - path_.point_at(s - 1);
    const float len = std::hypot(d.x, d.z);
    if (len < 1e-3f) return p;
    return p + Vec3(d.z, 0, -d.x) * (shift_ / len);  // to the right of the way on
}

bool Driver::lane_clear(float s, float ahead, float shift) const {
    // Low down, above the kerbs but below a toll booth's island, and across the bus's width.
    physics::RayFilter filter;
    filter.ignore = bus_ ? &bus_->game_object() : nullptr;
    auto& world = physics::PhysicsWorld::of(engine_);
    const float side = shape_.half_width + 0.3f;
    auto at = [&](float along, float across) {
        const Vec3 p = path_.point_at(along);
        const Vec3 d = path_.point_at(along + 1) - path_.point_at(along - 1);
        const float len = std::max(std::hypot(d.x, d.z), 1e-3f);
        return p + Vec3(d.z, 0, -d.x) * ((shift + across) / len) + Vec3(0, 0.22f, 0);
    };
    constexpr float kStep = 3;
    for (float a = s; a < s + ahead; a += kStep)
        for (const float across : {-side, 0.0f, side})
            if (world.raycast(at(a, across), at(a + kStep, across), filter)) return false;
    return true;
}

float Driver::clear_shift(float s, float speed) {
    // Only on the straight: in a corner the line already swings as wide as the road allows.
    const float ahead = shape_.front + std::max(40.0f, 4.0f * std::abs(speed));
    if (speed < -0.1f || path_.max_curvature(s, ahead) > 1.0f / 30) return shift_;
    lane_blocked_ = false;
    // Back into the lane only once it is clear well ahead, so as not to weave.
    if (lane_clear(s, shift_ == 0 ? ahead : ahead + 15, 0)) return 0;
    lane_blocked_ = true;
    if (shift_ != 0 && lane_clear(s, ahead, shift_)) return shift_;
    // Something stands in the lane ahead (a toll booth's island): the nearest way past it.
    for (float step = 0.5f; step <= 6; step += 0.5f)
        for (const float x : {-step, step})
            if (lane_clear(s, ahead, x)) return x;
    return shift_;
}

bool Driver::blocked(Vec3 pos, Vec3 direction, float within) const {
    // What is ahead of it at the height of its windscreen, as the driver would see it.
    physics::RayFilter filter;
    filter.ignore = bus_ ? &bus_->game_object() : nullptr;
    const Vec3 from = pos + Vec3(0, 1.2f, 0);
    const auto hit =
        physics::PhysicsWorld::of(engine_).raycast(from, from + direction * within, filter);
    return hit.has_value();
}

void Driver::act(float throttle, float brake, float steer) {
    if (options_.no_throttle) throttle = brake = 0;
    Input& in = engine_.input();
    Hands& h = *hands_;
    const bool go = h.throttle.next(throttle);
    const bool stop = h.brake.next(brake);
    // Keys and touch buttons only steer full left or right, and the front wheels turn at their
    // own pace: hold the key while the wheels (which a player sees) are short of the angle wanted,
    // let go when they are there, and they come back toward straight by themselves.
    bool turn_left = false, turn_right = false;
    if (vehicle::VehicleController* v = bus_.get()) {
        const float wanted = steer * v->maxSteerAngle, now = v->steer_angle();
        const float slack = 0.75f;
        if (wanted > slack)
            turn_right = now < wanted - slack;
        else if (wanted < -slack)
            turn_left = now > wanted + slack;
        h.left.acc = h.right.acc = 0;
    }
    const Vec2 screen{static_cast<float>(engine_.device().screen_width),
                      static_cast<float>(engine_.device().screen_height)};
    // The controls shown on the screen now, and where one is for a finger.
    const std::vector<vehicle::DriveControl*> shown = vehicle::live_controls(engine_);
    auto place_of = [&](auto pick) -> std::optional<Vec2> {
        for (vehicle::DriveControl* c : shown)
            if (pick(c))
                if (const auto r = ui::rect_on_screen(c->game_object(), screen)) return r->center();
        return std::nullopt;
    };
    auto button = [&](vehicle::DriveAction a, bool pedal) {
        return place_of([&](Component* c) {
            auto* b = dynamic_cast<vehicle::DriveButton*>(c);
            return b && b->action == a && (dynamic_cast<vehicle::Pedal*>(c) != nullptr) == pedal;
        });
    };
    auto finger = [&](int id, bool& down, Vec2& at, std::optional<Vec2> where, bool want) {
        if (down && (!want || !where)) {
            in.finger_up(id, at);
            down = false;
        }
        if (!down && want && where) {
            at = *where;
            in.finger_down(id, at);
            down = true;
        }
    };
    auto key = [&](int slot, Key k, bool want) {
        if (want != h.keys[slot]) want ? in.press_key(k) : in.release_key(k);
        h.keys[slot] = want;
    };

    DriverMode mode = options_.mode;
    if (mode == DriverMode::Current) {
        switch (vehicle::mobile_input_mode()) {
            case MobileInputMode::TouchScreen:
                mode = DriverMode::Touch;
                break;
            case MobileInputMode::SteeringWheel:
                mode = DriverMode::Wheel;
                break;
            case MobileInputMode::Gyro:
                mode = DriverMode::Tilt;
                break;
        }
    }
    if (mode == DriverMode::Keyboard) {
        key(0, Key::Up, go);
        key(1, Key::Down, stop);
        key(2, Key::Left, turn_left);
        key(3, Key::Right, turn_right);
        return;
    }
    const bool pedals = mode != DriverMode::Touch;
    finger(kThrottleFinger, h.throttle_finger, h.throttle_at,
           button(vehicle::DriveAction::Accelerate, pedals), go);
    finger(kBrakeFinger, h.brake_finger, h.brake_at, button(vehicle::DriveAction::Brake, pedals),
           stop);
    if (mode == DriverMode::Touch) {
        finger(kSteerFinger, h.steer_finger, h.steer_at, button(vehicle::DriveAction::Left, false),
               turn_left);
        finger(kRightFinger, h.right_finger, h.right_at, button(vehicle::DriveAction::Right, false),
               turn_right);
        return;
    }
    if (mode == DriverMode::Tilt) {
        const vehicle::TiltSteering* tilt = nullptr;
        for (vehicle::DriveControl* c : shown)
            if (!tilt) tilt = dynamic_cast<vehicle::TiltSteering*>(c);
        const float zone = tilt ? tilt->neutralZone : 4, full = tilt ? tilt->fullTiltAngle : 25;
        const float deg = std::abs(steer) < 0.02f
                              ? 0
                              : std::copysign(zone + 0.5f + std::abs(steer) * (full - zone), steer);
        const float a = deg * 3.14159265f / 180;
        engine_.device().acceleration = Vec3(std::sin(a), 0, -std::cos(a));
        return;
    }
    // The wheel: one finger stays on its rim and moves round until the wheel shows the angle.
    vehicle::SteeringWheel* wheel = nullptr;
    for (vehicle::DriveControl* c : shown)
        if (!wheel) wheel = dynamic_cast<vehicle::SteeringWheel*>(c);
    const auto r = wheel ? ui::rect_on_screen(wheel->game_object(), screen) : std::nullopt;
    if (!r) return;
    const float radius = std::min(r->width, r->height) * 0.4f;
    auto rim = [&](float bearing) {
        const float b = bearing * 3.14159265f / 180;
        return r->center() + Vec2(std::sin(b), std::cos(b)) * radius;
    };
    if (!h.steer_finger) {
        h.wheel_bearing = 0;
        h.steer_at = rim(0);
        in.finger_down(kSteerFinger, h.steer_at);
        h.steer_finger = true;
        return;
    }
    const float wanted = steer * wheel->maximumSteeringAngle;
    h.wheel_bearing += std::clamp(wanted - wheel->angle(), -60.0f, 60.0f);
    h.wheel_bearing = std::remainder(h.wheel_bearing, 360.0f);
    h.steer_at = rim(h.wheel_bearing);
    in.finger_move(kSteerFinger, h.steer_at);
}

void Driver::let_go() {
    Input& in = engine_.input();
    Hands& h = *hands_;
    if (h.steer_finger) in.finger_up(kSteerFinger, h.steer_at);
    if (h.right_finger) in.finger_up(kRightFinger, h.right_at);
    if (h.throttle_finger) in.finger_up(kThrottleFinger, h.throttle_at);
    if (h.brake_finger) in.finger_up(kBrakeFinger, h.brake_at);
    h.steer_finger = h.right_finger = h.throttle_finger = h.brake_finger = false;
    const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right};
    for (int i = 0; i < 4; ++i)
        if (h.keys[i]) in.release_key(keys[i]);
    std::fill(std::begin(h.keys), std::end(h.keys), false);
}

int drive_to(Engine& engine, const DriverOptions& options, const std::function<void()>& run_frame,
             std::ostream& out) {
    Driver driver(engine, options);
    if (const std::string error = driver.begin(); !error.empty()) {
        out << json{{"event", "error"}, {"error", error}}.dump() << std::endl;
        return 2;
    }
    auto flush = [&] {
        for (const auto& line : driver.take_events()) out << line << '\n';
        out.flush();
    };
    while (driver.before_frame()) {
        flush();
        run_frame();
    }
    flush();
    return driver.arrived() ? 0 : 1;
}

}  // namespace fb::autoplay
