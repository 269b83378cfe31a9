// The driver: drives the bus that is out to a destination as a player would. It sees what a
// player sees (the minimap route, the bus's pose and speed, the controls on the screen and where
// they are) and acts only through the player's inputs for its mode: fingers on the touch
// buttons, a finger turning the on-screen wheel, the phone's tilt with fingers on the pedals,
// or the keyboard. It never writes a transform. The headless `--autoplay --drive-to` loop and
// the console's `drive-to` own one each; it lives for one drive.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/lane_path.h"
#include "app/autoplay/pursuit.h"
#include "platform/core/handle.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb
namespace fb::vehicle {
class VehicleController;
}

namespace fb::autoplay {

enum class DriverMode { Current, Touch, Wheel, Tilt, Keyboard };
/// "touch", "wheel", "tilt", "keyboard" (or the input mode's own names); nullopt otherwise.
std::optional<DriverMode> driver_mode_named(const std::string& name);

struct DriverOptions {
    std::string destination;  ///< an object path, or "X,Z" in metres
    int bus = -1;             ///< which of the buses out to drive (-1: the first)
    DriverMode mode = DriverMode::Current;
    double timeout = 600;     ///< seconds of game time
    float arrive_radius = 3;  ///< metres from the destination
    /// Keeps its feet off the pedals all the way (it still steers; the brake would back the bus
    /// up from a standstill): a bus that should get nowhere.
    bool no_throttle = false;
};

class Driver {
  public:
    Driver(Engine& engine, DriverOptions options);
    ~Driver();

    /// Finds the bus and the destination and asks the minimap for the route. Returns an error
    /// text, empty when driving can begin.
    std::string begin();
    /// Looks and acts, before each frame. False once arrived or timed out (inputs let go).
    bool before_frame();
    bool arrived() const { return arrived_; }
    bool timed_out() const { return timed_out_; }
    /// The event lines (one JSON object each) since the last call.
    std::vector<std::string> take_events();
    vehicle::VehicleController* bus() const;

  private:
    struct Hands;  // the fingers and keys it holds
    void event(const std::string& name, const std::string& extra_json = "");
    void act(float throttle, float brake, float steer);
    void let_go();
    void refresh_route();
    /// Makes room to turn the route's first corner, if the bus stands too near it.
    void plan_room(std::vector<Vec3>& corners);
    Vec3 destination_point() const;
    /// Something solid lies within `within` metres along `direction` from the bus.
    bool blocked(Vec3 pos, Vec3 direction, float within) const;
    /// The steering (-1..1) that backs the rear axle onto the line behind `s`.
    float reverse_steer(Vec3 rear, float s, float lock) const;
    /// The point `s` metres along the line, moved `shift_` to its right.
    Vec3 shifted(float s) const;
    /// Nothing stands within the bus's width of the line, moved `shift` to its right, from `s`
    /// to `s + ahead`.
    bool lane_clear(float s, float ahead, float shift) const;
    /// How far right of the line to drive to get past what stands in the lane ahead.
    float clear_shift(float s, float speed);

    Engine& engine_;
    DriverOptions options_;
    Weak<vehicle::VehicleController> bus_;
    Weak<GameObject> destination_;
    Vec3 fixed_destination_{0, 0, 0};
    bool has_fixed_destination_ = false;
    PathTracker path_;
    std::uint64_t route_revision_ = ~0ull;
    PursuitSettings settings_;
    double started_ = 0;
    double stuck_since_ = -1, backing_until_ = -1;
    float last_steer_ = 0;
    bool on_roads_ = false;      // following the minimap's route over the road graph
    Vec3 road_end_{0, 0, 0};     // where that route ends, on the road
    std::vector<Vec3> corners_;  // its corners, as the line was last drawn along them
    float rear_axle_ = -3;       // m ahead of the bus's origin: the point it turns about
    BusShape shape_;
    float shift_ = 0;      // m right of the line, round something standing in the lane
    float room_left_ = 0;  // m still to back up before turning the first corner
    Vec3 room_from_{0, 0, 0};
    double room_since_ = 0;
    int frames_since_look_ = 0;
    bool lane_blocked_ = false;  // something stands in the lane ahead
    bool turning_ = false, turn_forward_ = true;
    float turn_side_ = 1;
    double phase_since_ = 0;
    bool arrived_ = false, timed_out_ = false, began_ = false;
    std::vector<std::string> events_;
    std::unique_ptr<Hands> hands_;
};

/// Drives until arrived or timed out, running frames with `run_frame`, and writes each event
/// line to `out` (an "error" event when it cannot begin). Returns 0 when it arrived, 1 on a
/// timeout or a lost bus, 2 when it could not begin.
int drive_to(Engine& engine, const DriverOptions& options, const std::function<void()>& run_frame,
             std::ostream& out);

}  // namespace fb::autoplay
