/*
 * Registers console commands that inspect a rigid body, list recorded physics contacts, and run
 * frames until a condition holds. The first two only read state, while until advances the game
 * through Console::run_frame. Object paths and log texts may contain blanks, so the words that
 * make them up are joined again before use. Errors are thrown as exceptions and become ok:false
 * answers.
 */
#include "app/console_physics.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/console.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace fb {

namespace {

using json = nlohmann::json;
using Words = std::vector<std::string>;

json vec(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// For error messages only: it does not escape anything, so JSON answers go through the json type
// instead.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

/// Words from `first` to `last` (inclusive) joined by spaces: a path or text with blanks.
std::string joined(const Words& w, std::size_t first, std::size_t last) {
    std::string out;
    // For the words active, Bus, Stop, 5 the range 1 to 2 gives "Bus Stop".
    for (std::size_t i = first; i <= last && i < w.size(); ++i)
        out += (i > first ? " " : "") + w[i];
    return out;
}

// Throws instead of returning null, so body can use the result directly.
GameObject& object_at(Engine& e, const std::string& path) {
    GameObject* o = e.find(path);
    if (!o) throw std::runtime_error("no object at " + quoted(path));
    return *o;
}

double seconds_word(const std::string& word) {
    std::size_t used = 0;
    double s = 0;
    try {
        s = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Refuses words with a tail, such as "5s", where stod uses 1 of 2 characters, and also "inf"
    // and "nan", which stod accepts.
    if (used != word.size() || !std::isfinite(s))
        throw std::runtime_error("expected a number of seconds, got " + quoted(word));
    if (s < 0 || s > 86400)
        throw std::runtime_error("seconds " + word + " are out of range 0..86400");
    return s;
}

std::string body(Console& c, const Words& w) {
    // Must come first: w.size() - 1 on the next line is unsigned and would wrap around for an
    // empty list.
    if (w.empty()) throw std::runtime_error("usage: body PATH");
    GameObject& o = object_at(c.engine(), joined(w, 0, w.size() - 1));
    auto* rb = o.get_component<physics::Rigidbody>();
    if (!rb) throw std::runtime_error("object " + quoted(o.path()) + " has no Rigidbody");
    int colliders = 0, in_world = 0;
    // An explicit stack walks the object and its descendants; the order does not matter because
    // the loop only counts.
    std::vector<GameObject*> todo{&o};
    while (!todo.empty()) {  // its colliders: its own and those below it
        GameObject* g = todo.back();
        todo.pop_back();
        for (auto* col : g->get_components<physics::Collider>()) {
            ++colliders;
            in_world += col->in_world() ? 1 : 0;
        }
        // A child with its own Rigidbody is not entered, so neither its colliders nor those below
        // it count here. With 2 colliders on the object, 1 on a plain child and 3 on a child with
        // a body, the answer is 3.
        for (auto& ch : g->children())
            if (!ch->get_component<physics::Rigidbody>()) todo.push_back(ch.get());
    }
    const Vec3 v = rb->velocity();
    return json{{"path", o.path()},
                {"in_world", rb->in_world()},
                {"kinematic", rb->isKinematic},
                {"mass", rb->mass},
                {"drag", rb->drag},
                {"angular_drag", rb->angularDrag},
                {"use_gravity", rb->useGravity},
                {"freeze_rotation",
                 json::array({rb->freezeRotationX, rb->freezeRotationY, rb->freezeRotationZ})},
                {"position", vec(o.transform().position())},
                {"euler", vec(o.transform().euler_angles())},
                {"velocity", vec(v)},
                {"speed", glm::length(v)},
                {"angular_velocity", vec(rb->angular_velocity())},
                {"placed", rb->placed_count()},
                {"colliders", colliders},
                {"colliders_in_world", in_world}}
        .dump();
}

std::string contacts(Console& c, const Words& w) {
    if (w.size() > 1) throw std::runtime_error("usage: contacts [SINCE]");
    std::uint64_t since = 0;
    if (!w.empty()) {
        std::size_t used = 0;
        // Starting at -1 means that a word stoll cannot parse is refused by the n < 0 test below.
        long long n = -1;
        try {
            n = std::stoll(w[0], &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != w[0].size() || n < 0)
            throw std::runtime_error("expected a contact serial (a whole number >= 0), got " +
                                     quoted(w[0]));
        since = static_cast<std::uint64_t>(n);
    }
    auto& world = physics::PhysicsWorld::of(c.engine());
    json list = json::array();
    for (const auto& r : world.contacts_since(since))
        list.push_back({{"serial", r.serial},
                        {"time", r.time},
                        {"kind", r.trigger ? "trigger" : "collision"},
                        {"a", r.a},
                        {"a_tag", r.a_tag},
                        {"b", r.b},
                        {"b_tag", r.b_tag}});
    // The next serial comes back with the list so that a script can pass it as SINCE in a later
    // call.
    return json{{"contacts", list}, {"next", world.next_contact_serial()}}.dump();
}

std::string until(Console& c, const Words& w) {
    const char* usage = "usage: until active|inactive PATH TIMEOUT, or until log TEXT TIMEOUT";
    if (w.size() < 3) throw std::runtime_error(usage);
    const std::string& kind = w[0];
    // The first word is the condition and the last the timeout, so everything between belongs to
    // the path or text. The size check above guarantees at least one such word.
    const std::string what = joined(w, 1, w.size() - 2);
    const double timeout = seconds_word(w.back());
    Engine& e = c.engine();
    std::function<bool()> holds;
    std::string still;
    if (kind == "active" || kind == "inactive") {
        const bool want = kind == "active";
        // Looks the object up again on every check, as it may appear or vanish between frames. A
        // missing object counts as inactive, so until inactive holds for a path that does not
        // exist.
        holds = [&e, what, want] {
            GameObject* o = e.find(what);
            const bool active = o && o->active_in_hierarchy();
            return active == want;
        };
        still = quoted(what) + (want ? " is still not active" : " is still active");
    } else if (kind == "log") {
        // Any kept line counts, as for assert-log: a line logged before the wait began holds.
        holds = [&e, what] { return e.log().contains(what); };
        still = "no log line containing " + quoted(what);
    } else {
        throw std::runtime_error("unknown condition " + quoted(kind) + "; " + usage);
    }
    // Rounds up to whole frames: 0.51 s is 30.6 frames and becomes 31. The small subtraction keeps
    // a quotient that lands a hair above 30 through floating-point error from becoming 31 as well.
    const auto frames = static_cast<long long>(std::ceil(timeout / Console::kFrameSeconds - 1e-9));
    long long ran = 0;
    // The condition is tested before the limit, so one that already holds answers with 0 frames,
    // and one that comes true in the last allowed frame still counts. A timeout of 0 tests once
    // without running a frame.
    while (!holds()) {
        // A finished session also ends the wait, with the same timed-out message, since the
        // condition was not met.
        if (ran >= frames || c.finished())
            throw std::runtime_error("timed out after " + w.back() + " s: " + still);
        c.run_frame();
        ++ran;
    }
    return json{{"frames", ran}, {"seconds", ran * Console::kFrameSeconds}}.dump();
}

}  // namespace

// The handlers copy this pointer, so the console has to outlive them.
void add_physics_commands(Console& console) {
    Console* c = &console;
    console.add_command("body", "body PATH", [c](const Words& w) { return body(*c, w); });
    console.add_command("contacts", "contacts [SINCE]",
                        [c](const Words& w) { return contacts(*c, w); });
    console.add_command("until", "until active|inactive PATH TIMEOUT | until log TEXT TIMEOUT",
                        [c](const Words& w) { return until(*c, w); });
}

}  // namespace fb
