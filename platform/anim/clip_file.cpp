// The JSON side of clips and controllers: parsing and loading files. The one translation unit
// of platform/anim that includes nlohmann-json.
#include <nlohmann/json.hpp>

#include "platform/anim/clip.h"
#include "platform/json/json_text.h"
#include "platform/media/assets.h"

namespace fb::anim {

namespace {

using nlohmann::json;

// Throwing ClipError and nothing else keeps every fault inside what find_or_load catches, and the
// noreturn mark lets property_of end without a return value.
[[noreturn]] void fail(const std::string& what, const std::string& message) {
    throw ClipError(what + ": " + message);
}

// The match is exact and case-sensitive, so "Position" is refused.
Property property_of(const std::string& what, const std::string& name) {
    if (name == "position") return Property::Position;
    if (name == "euler") return Property::Euler;
    if (name == "scale") return Property::Scale;
    if (name == "anchoredPosition") return Property::AnchoredPosition;
    fail(what,
         "unknown property \"" + name + "\" (expected position, euler, scale or anchoredPosition)");
}

Keyframe key_of(const std::string& what, const json& k) {
    // The size is checked before any element is read: [0.5, 1, 2, 3] becomes time 0.5 with the
    // value (1, 2, 3).
    if (!k.is_array() || k.size() != 4) fail(what, "a key is [time, x, y, z], got " + json_for_message(k));
    // Text would make get<float> throw the JSON library's own exception, which find_or_load does
    // not catch, so types are tested first.
    for (const auto& n : k)
        if (!n.is_number()) fail(what, "a key holds numbers only, got " + json_for_message(k));
    return {k[0].get<float>(), {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}};
}

json parse_json(const std::string& what, std::string_view text) {
    json doc;
    std::string error;
    // The parser was given `what` and writes the whole message itself, so this bypasses fail,
    // which would add the prefix again.
    if (!parse_json_text(text, what, doc, error)) throw ClipError(error);
    return doc;
}

// Clips and controllers load the same way: the cached one, else `folder`/<name>.json parsed
// once and kept. Faults name the kind ("clip", "controller"), the name and the file.
template <class T, class Parse>
const T* find_or_load(std::map<std::string, std::unique_ptr<T>, std::less<>>& cache,
                      const char* kind, std::string_view name, const std::filesystem::path& folder,
                      Parse parse, std::string& error) {
    // A hit skips the name check because a name enters the cache only after passing it. Failures
    // are not cached, so a file that was missing or faulty is read again on the next call.
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    const std::string what = std::string(kind) + " \"" + std::string(name) + "\"";
    // This must come before the path is built: it keeps separators and ".." out, so the file stays
    // directly in `folder`.
    if (std::string bad = check_asset_name(name); !bad.empty()) {
        error = what + ": " + bad;
        return nullptr;
    }
    const auto path = folder / (std::string(name) + ".json");
    std::string text;
    if (!media::read_file(path, text)) {
        error = "no " + what + " (cannot read " + path.string() + ")";
        return nullptr;
    }
    try {
        auto item = std::make_unique<T>(parse(std::string(name), text));
        // The pointer is taken before the move. Moving a unique_ptr leaves the object where it is,
        // so the pointer holds for as long as the cache entry does.
        const T* found = item.get();
        cache.emplace(std::string(name), std::move(item));
        return found;
    } catch (const ClipError& e) {
        error = std::string(e.what()) + " in " + path.string();
        return nullptr;
    }
}

}  // namespace

// Returns the reason for a refusal, or an empty string when the name is acceptable.
std::string check_asset_name(std::string_view name) {
    if (name.empty()) return "the name is empty";
    // Single dots pass, so "walk.v2" leads to walk.v2.json, while "a..b" is refused even though it
    // has no slash.
    if (name.find("..") != std::string_view::npos) return "a name may not hold \"..\"";
    for (char ch : name) {
        // Explicit ranges do not depend on the locale. Bytes outside ASCII fail them, and so do
        // both kinds of slash.
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= '0' && ch <= '9') || ch == ' ' || ch == '_' || ch == '-' ||
                        ch == '.';
        if (!ok) return "a name holds letters, digits, space, '_', '-' and '.' only";
    }
    return {};
}

// The clip's name comes from the caller, not from the JSON. The first fault throws, so no
// half-filled clip is ever returned.
Clip parse_clip(std::string name, std::string_view json_text) {
    // Built before `name` is moved into the clip, since later messages still need it.
    const std::string what = "clip \"" + name + "\"";
    const json doc = parse_json(what, json_text);
    if (!doc.is_object()) fail(what, "the file must hold a JSON object");
    Clip clip;
    clip.name = std::move(name);
    // `doc` is const, and operator[] on a const object needs the key to exist, so contains must
    // come first here and in the checks below.
    if (!doc.contains("length") || !doc["length"].is_number())
        fail(what, "\"length\" (seconds) is required");
    clip.length = doc["length"].get<float>();
    // Zero is accepted as a length.
    if (clip.length < 0) fail(what, "\"length\" may not be negative");
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) fail(what, "\"loop\" must be true or false");
        clip.loop = doc["loop"].get<bool>();
    }
    // The array must be present but may be empty, which gives a clip without curves.
    if (!doc.contains("curves") || !doc["curves"].is_array())
        fail(what, "\"curves\" (an array) is required");
    for (const auto& c : doc["curves"]) {
        if (!c.is_object()) fail(what, "a curve must be an object");
        Curve curve;
        if (c.contains("path")) {
            if (!c["path"].is_string()) fail(what, "a curve's \"path\" must be text");
            curve.path = c["path"].get<std::string>();
        }
        if (!c.contains("property") || !c["property"].is_string())
            fail(what, "a curve needs a \"property\"");
        curve.property = property_of(what, c["property"].get<std::string>());
        // Requiring a key here means every curve in a parsed clip has a first and a last key.
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
            fail(what, "a curve needs at least one key");
        for (const auto& k : c["keys"]) {
            Keyframe key = key_of(what, k);
            // Equal times are allowed: 0, 1, 1 passes and 0, 1, 0.5 is refused. The empty test
            // guards back() on the first key.
            if (!curve.keys.empty() && key.time < curve.keys.back().time)
                fail(what, "keys must be in time order");
            curve.keys.push_back(key);
        }
        clip.curves.push_back(std::move(curve));
    }
    return clip;
}

// "Open=true>Walk" has '=' at 4 and '>' at 9, so the value is the 4 characters from 5, giving
// Open, true and Walk.
Transition parse_transition(std::string_view text) {
    const auto eq = text.find('=');
    const auto arrow = text.find('>');
    // Besides missing marks, this refuses an empty parameter ("=true>Walk"), an empty state
    // ("Open=true>") and marks in the wrong order.
    if (eq == std::string_view::npos || arrow == std::string_view::npos || eq == 0 || arrow < eq ||
        arrow + 1 >= text.size())
        throw ClipError("transition \"" + std::string(text) +
                        "\": write it as Parameter=true>State or Parameter=false>State");
    // Nothing is trimmed, so "Open= true>Walk" fails the comparison below because of its space.
    const std::string_view value = text.substr(eq + 1, arrow - eq - 1);
    if (value != "true" && value != "false")
        throw ClipError("transition \"" + std::string(text) + "\": the value is true or false");
    return {std::string(text.substr(0, eq)), value == "true", std::string(text.substr(arrow + 1))};
}

Controller parse_controller(std::string name, std::string_view json_text) {
    const std::string what = "controller \"" + name + "\"";
    const json doc = parse_json(what, json_text);
    if (!doc.is_object()) fail(what, "the file must hold a JSON object");
    Controller c;
    c.name = std::move(name);
    // A missing key leaves `out` untouched, which makes each list optional unless a later check
    // demands it.
    auto texts = [&](const char* key, std::vector<std::string>& out) {
        if (!doc.contains(key)) return;
        if (!doc[key].is_array()) fail(what, std::string("\"") + key + "\" must be an array");
        for (const auto& s : doc[key]) {
            if (!s.is_string()) fail(what, std::string("\"") + key + "\" holds texts only");
            out.push_back(s.get<std::string>());
        }
    };
    texts("states", c.states);
    texts("parameters", c.parameters);
    // Catches a missing "states" as well as an empty one.
    if (c.states.empty()) fail(what, "\"states\" must name at least one state");
    if (doc.contains("default")) {
        if (!doc["default"].is_string()) fail(what, "\"default\" must be text");
        c.default_state = doc["default"].get<std::string>();
    }
    std::vector<std::string> transitions;
    texts("transitions", transitions);
    for (const auto& t : transitions) {
        try {
            c.transitions.push_back(parse_transition(t));
        } catch (const ClipError& e) {
            // Thrown again so the message also names the controller, ahead of the transition's own
            // text.
            fail(what, e.what());
        }
    }
    return c;
}

const Clip* ClipLibrary::find(std::string_view name, std::string& error) {
    return find_or_load(clips_, "clip", name, directory(), parse_clip, error);
}

// Controllers have their own subfolder and cache, so one may share its name with a clip.
const Controller* ClipLibrary::find_controller(std::string_view name, std::string& error) {
    return find_or_load(controllers_, "controller", name, directory() / "controllers",
                        parse_controller, error);
}

}  // namespace fb::anim
