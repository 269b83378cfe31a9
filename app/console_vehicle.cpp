/*
 * Turns typed words into actions on the buses, the touch input, the driver and the audio report,
 * and answers each command with JSON text. A command checks its words first, through shared
 * helpers that throw a usage or range message, and only then acts, so a mistyped value changes
 * nothing. The handlers keep references to the console or its engine, and look buses and objects
 * up afresh on each call.
 */
#include "app/console_vehicle.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/autoplay/driver.h"
#include "app/console.h"
#include "platform/core/engine.h"
#include "platform/media/audio_source.h"
#include "platform/vehicle/input_mode.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb {

namespace {

using json = nlohmann::json;
using Words = std::vector<std::string>;

// w holds only the words after the command name, so "drive 1 0 0" arrives here as three. Too many
// words fail just as too few do.
void expect(const Words& w, std::size_t n, const char* usage) {
    if (w.size() != n) throw std::runtime_error(std::string("usage: ") + usage);
}

// Reads w[i] as a finite number in lo..hi, both ends included. The caller must already know that w
// has more than i words, as the index is not tested here. With limits 0 and 1, "0.5" gives 0.5 and
// "2" throws with the range written as 0.0..1.0.
double number(const Words& w, std::size_t i, double lo, double hi, const char* what) {
    const std::string& s = w[i];
    std::size_t used = 0;
    double v = 0;
    try {
        // stod stops at the first character it cannot use and stores how many it read: "1x" sets
        // used to 1 of 2 characters. It throws on text that does not begin with a number and on a
        // value too large for a double, such as "1e999".
        v = std::stod(s, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The empty test is needed because "" has size 0 and used is 0 as well. stod accepts "nan" and
    // "inf" too, and a NaN would pass both range comparisons below, hence isfinite.
    if (used != s.size() || s.empty() || !std::isfinite(v))
        throw std::runtime_error(std::string(what) + ": expected a number, got \"" + s + "\"");
    if (v < lo || v > hi)
        throw std::runtime_error(std::string(what) + ": " + s + " is out of range " +
                                 json(lo).dump() + ".." + json(hi).dump());
    return v;
}

// Joins the words with single spaces, so that a path may contain them: Driving and Camera become
// "Driving Camera".
std::string path_of(const Words& w) {
    std::string p;
    for (const auto& word : w) p += (p.empty() ? "" : " ") + word;
    return p;
}

// Reads one vehicle's state without changing it. The factor 3.6 turns metres per second into
// kilometres per hour, so 10 becomes 36. The input mode is one global setting, not the vehicle's
// own.
json status(const vehicle::VehicleController& v) {
    const auto& in = v.input();
    return json{
        {"path", v.game_object().path()},
        {"speed", v.forward_speed()},
        {"speed_kmh", v.forward_speed() * 3.6f},
        {"rpm", v.rpm()},
        {"gear", v.gear()},
        {"steer_angle", v.steer_angle()},
        {"input_mode", vehicle::input_mode_name(vehicle::mobile_input_mode())},
        {"input",
         {{"throttle", in.throttle},
          {"brake", in.brake},
          {"steer", in.steer},
          {"handbrake", in.handbrake}}},
        {"controls_shown", v.controls_shown()},
        {"wheels", v.wheel_count()},
        {"wheels_on_ground", v.wheels_on_ground()},
        {"odometer", v.odometer()},
        {"placed", v.placed_count()},
        {"engine_sound",
         {{"volume", v.engine_sound_level().volume}, {"pitch", v.engine_sound_level().pitch}}}};
}

// Throws instead of returning an empty list, so drive and gear fail when there is nothing to act
// on and their loops run at least once.
std::vector<vehicle::VehicleController*> buses(Engine& e) {
    auto all = vehicle::live_vehicles(e);
    if (all.empty()) throw std::runtime_error("no bus is out: no active VehicleController");
    return all;
}

}  // namespace

void add_vehicle_commands(Console& console) {
    Engine& e = console.engine();
    console.add_command("drive", "drive THROTTLE BRAKE STEER", [&e](const Words& w) {
        constexpr const char* usage = "drive THROTTLE BRAKE STEER";
        expect(w, 3, usage);
        const auto throttle = static_cast<float>(number(w, 0, 0, 1, "THROTTLE"));
        const auto brake = static_cast<float>(number(w, 1, 0, 1, "BRAKE"));
        const auto steer = static_cast<float>(number(w, 2, -1, 1, "STEER"));
        json out = json::array();
        // Every bus in the list gets the same pedals and steering, and the answer names the buses
        // that were driven.
        for (auto* v : buses(e)) {
            v->drive(throttle, brake, steer);
            out.push_back(v->game_object().path());
        }
        return out.dump();
    });
    console.add_command("gear", "gear N (-1 reverse, 0 neutral, 1.. forward)",
                        [&e](const Words& w) {
                            expect(w, 1, "gear N");
                            const double n = number(w, 0, -1, 9, "N");
                            if (n != std::floor(n))
                                throw std::runtime_error("N: expected a whole number");
                            // The answer is read back from the vehicle after the change rather
                            // than echoing N. With several buses it is the gear of the last one in
                            // the list.
                            int gear = 0;
                            for (auto* v : buses(e)) {
                                v->select_gear(static_cast<int>(n));
                                gear = v->gear();
                            }
                            return json(gear).dump();
                        });
    console.add_command("touch", "touch ID X Y down|move|up", [&e](const Words& w) {
        expect(w, 4, "touch ID X Y down|move|up");
        const double id = number(w, 0, 0, 1000, "ID");
        // The cast to int below would silently turn 2.5 into finger 2.
        if (id != std::floor(id)) throw std::runtime_error("ID: expected a whole number");
        const Vec2 at{static_cast<float>(number(w, 1, -1e6, 1e6, "X")),
                      static_cast<float>(number(w, 2, -1e6, 1e6, "Y"))};
        Input& in = e.input();
        const int finger = static_cast<int>(id);
        if (w[3] == "down")
            in.finger_down(finger, at);
        else if (w[3] == "move")
            in.finger_move(finger, at);
        else if (w[3] == "up")
            in.finger_up(finger, at);
        else
            throw std::runtime_error("expected down, move or up, got \"" + w[3] + "\"");
        // Made an array from the start, because a default json value is null and would print as
        // null when there are no touches.
        json fingers = json::array();
        for (const Touch& t : in.touches())
            fingers.push_back({{"id", t.finger_id}, {"x", t.position.x}, {"y", t.position.y}});
        return fingers.dump();
    });
    console.add_command("vehicle", "vehicle PATH", [&e](const Words& w) {
        if (w.empty()) throw std::runtime_error("usage: vehicle PATH");
        const std::string path = path_of(w);
        GameObject* o = e.find(path);
        if (!o) throw std::runtime_error("no object at \"" + path + "\"");
        auto* v = o->get_component<vehicle::VehicleController>();
        if (!v) throw std::runtime_error("\"" + path + "\" has no VehicleController");
        return status(*v).dump();
    });
    console.add_command(
        "drive-to", "drive-to PATH|X,Z [touch|wheel|tilt|keyboard] [TIMEOUT]",
        [&console](const Words& w) {
            // Words are told apart by position alone: destination, mode, timeout. A timeout
            // therefore needs a mode before it, and the destination has to be a single word.
            if (w.empty() || w.size() > 3)
                throw std::runtime_error(
                    "usage: drive-to PATH|X,Z [touch|wheel|tilt|keyboard] [TIMEOUT]");
            autoplay::DriverOptions o;
            o.destination = w[0];
            if (w.size() > 1) {
                const auto mode = autoplay::driver_mode_named(w[1]);
                if (!mode)
                    throw std::runtime_error("unknown driving mode \"" + w[1] +
                                             "\" (touch, wheel, tilt, keyboard)");
                o.mode = *mode;
            }
            if (w.size() > 2) o.timeout = number(w, 2, 1, 86400, "TIMEOUT");
            // The driver writes its events as JSON lines. They are caught here and parsed back, so
            // that the command answers with one array. The console's own run_frame is handed over
            // as the step that advances the game meanwhile.
            std::ostringstream lines;
            const int code = autoplay::drive_to(
                console.engine(), o, [&console] { console.run_frame(); }, lines);
            json events = json::array();
            std::istringstream in(lines.str());
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) events.push_back(json::parse(line));
            // A nonzero code fails the command. The message carries the last event as the nearest
            // thing to a reason, or "?" when no event was written.
            if (code != 0)
                throw std::runtime_error("the bus did not arrive: " + (events.empty()
                                                                           ? std::string("?")
                                                                           : events.back().dump()));
            return events.dump();
        });
    console.add_command("audio", "audio", [&e](const Words& w) {
        expect(w, 0, "audio");
        json sources = json::array();
        e.visit_all([&](GameObject& o) {
            // Each component is tested by type, so an object with two playing sources gives two
            // entries. A muted source that is playing is still listed, marked by its mute field.
            for (const auto& c : o.components())
                if (auto* s = dynamic_cast<media::AudioSource*>(c.get()); s && s->is_playing())
                    sources.push_back({{"path", o.path()},
                                       {"clip", s->clip},
                                       {"volume", s->volume},
                                       {"pitch", s->effective_pitch()},
                                       {"mute", s->mute},
                                       {"loop", s->loop}});
        });
        return json{{"master_volume", e.listener_volume()}, {"sources", sources}}.dump();
    });
}

}  // namespace fb
