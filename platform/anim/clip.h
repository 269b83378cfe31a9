// Animation clips: keyframed curves (local position, Euler angles, scale, a widget's anchored
// position) for an object and, by relative path, its children. Clips are plain data; the
// ClipLibrary loads each one once from assets/anim/<name>.json and keeps it for the process.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace fb {
class GameObject;
}

namespace fb::anim {

/// A clip or controller file that cannot be read or is malformed.
class ClipError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Local position, Euler angles and scale of the transform; the anchored position (x, y) of a
/// user-interface RectTransform.
enum class Property { Position, Euler, Scale, AnchoredPosition };

struct Keyframe {
    float time = 0;
    Vec3 value{0, 0, 0};
};

/// One animated property of one object; keys sorted by time, sampled linearly and held
/// constant before the first and after the last key.
struct Curve {
    std::string path;  ///< "" for the animated object itself, else a child path "Door/Left"
    Property property = Property::Position;
    std::vector<Keyframe> keys;

    Vec3 sample(float time) const;
};

struct Clip {
    std::string name;
    float length = 0;   ///< seconds
    bool loop = false;  ///< wraps at the end instead of stopping on the last pose
    std::vector<Curve> curves;

    /// Poses `root` (and the children the curves name) at `time` seconds into the clip. A curve
    /// whose path names no child is skipped.
    void apply(GameObject& root, float time) const;
};

/// A move between animator states: when boolean `parameter` reads `value`, go to state `to`.
struct Transition {
    std::string parameter;
    bool value = true;
    std::string to;
};

/// An animator's states (each plays the clip of its own name), its boolean parameters and the
/// transitions between states; read from assets/anim/controllers/<name>.json or written inline.
struct Controller {
    std::string name;
    std::vector<std::string> states;
    std::string default_state;  ///< "" for the first state
    std::vector<std::string> parameters;
    std::vector<Transition> transitions;
};

/// Parses the JSON text of a clip file. Throws ClipError naming what is wrong.
Clip parse_clip(std::string name, std::string_view json_text);
/// Parses the JSON text of a controller file. Throws ClipError naming what is wrong.
Controller parse_controller(std::string name, std::string_view json_text);
/// Parses an inline transition "Close=true>closing". Throws ClipError when malformed.
Transition parse_transition(std::string_view text);
/// Clip and controller names are plain words (letters, digits, space, '_', '-', '.'), never
/// paths; returns what is wrong with `name`, or "" when it is fine.
std::string check_asset_name(std::string_view name);

/// Where clips come from: assets/anim/<name>.json, or clips added in code (tests).
class ClipLibrary {
  public:
    static ClipLibrary& global();

    /// The folder clip files are read from (default: the assets folder's anim/).
    void set_directory(std::filesystem::path dir);
    std::filesystem::path directory() const;

    /// The clip of that name, loading it on first use; nullptr with `error` set when there is no
    /// such clip or its file is malformed.
    const Clip* find(std::string_view name, std::string& error);
    /// The controller of that name (controllers/<name>.json), loading it on first use.
    const Controller* find_controller(std::string_view name, std::string& error);
    /// Adds (or replaces) a clip made in code.
    void add(Clip clip);
    /// Forgets every loaded and added clip.
    void clear();

  private:
    std::filesystem::path dir_;
    std::map<std::string, std::unique_ptr<Clip>, std::less<>> clips_;
    std::map<std::string, std::unique_ptr<Controller>, std::less<>> controllers_;
};

}  // namespace fb::anim
