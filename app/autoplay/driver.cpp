#include "app/autoplay/driver.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/core/engine.h"
#include "platform/minimap/route.h"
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
            GameObject& marker = engine_.create_object("DriveTo");
            marker.transform().set_position(fixed_destination_);
            destination_ = &marker;
        }
        route->startPoint = &bus_->game_object();
        route->destinationPoint = destination_.get();
        route->CalculateAndShow();
    }
    started_ = engine_.time();
    began_ = true;
    refresh_route();
    event("start", json{{"bus", bus_->game_object().path()},
                        {"destination", {destination_point().x, destination_point().z}},
                        {"route_length", path_.length()}}
                       .dump());
    return {};
}

void Driver::refresh_route() {
    vehicle::VehicleController* v = bus_.get();
    if (!v) return;
    if (minimap::MinimapRoute* route = minimap::MinimapRoute::instance.get();
        route && route->waypoints().size() >= 2) {
        if (route->revision() == route_revision_) return;
        route_revision_ = route->revision();
        // The route ends at the road point nearest the destination: a bus pulls up at the kerb
        // there rather than drive onto the pavement.
        path_ = PathTracker(route->waypoints());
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
    const Vec3 goal = on_roads_ && !path_.empty() ? path_.points().back() : destination_point();
    const Vec3 to_goal = goal - pos;
    if (std::hypot(to_goal.x, to_goal.z) <= options_.arrive_radius && std::abs(speed) < 2.0f) {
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

    float s = path_.update(pos);
    if (path_.remaining() < 1 && std::hypot(to_goal.x, to_goal.z) > 2 * options_.arrive_radius) {
        // Past the route's end (or off it) and not there: head straight for the point.
        path_ = PathTracker({pos, goal});
        s = path_.update(pos);
    }
    const float look = settings_.lookahead_min + settings_.lookahead_per_speed * std::abs(speed);
    const float wheel = pursuit_wheel_angle(pos, forward_of(v->game_object()),
                                            path_.point_at(s + look), settings_.wheelbase);
    const float lock = std::max(v->maxSteerAngle, 1.0f);
    float steer = std::clamp(wheel / lock, -1.0f, 1.0f);
    const float left = std::hypot(to_goal.x, to_goal.z);
    const float want = std::min(target_speed(path_, s, settings_),
                                std::sqrt(settings_.braking * std::max(left - 1.5f, 0.0f)) + 0.2f);
    Pedals p = speed_pedals(speed, want);
    if (left <= options_.arrive_radius) p = {0, 1};  // there: stop
    if (options_.no_throttle) p.throttle = 0;

    // The way on lies behind (a route that starts the other way): turn round in a few goes,
    // forward on full lock until the way ahead is blocked, then back on the other lock.
    const Vec3 fwd = forward_of(v->game_object());
    const Vec3 aim = path_.point_at(s + look) - pos;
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

    // Stuck against something: back up a little, steering the other way, then try again.
    if (backing_until_ > now) {
        act(0, 1, -last_steer_);
        return true;
    }
    if (p.throttle > 0.3f && std::abs(speed) < 0.3f) {
        if (stuck_since_ < 0) stuck_since_ = now;
        if (now - stuck_since_ > kStuckAfter) {
            backing_until_ = now + kBackUpFor;
            stuck_since_ = -1;
            event("backing_up");
            act(0, 1, -steer);
            return true;
        }
    } else {
        stuck_since_ = -1;
    }
    last_steer_ = steer;
    act(p.throttle, p.brake, steer);
    return true;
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
