#include "app/autoplay/mission.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "level/gamemanager.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "platform/core/engine.h"
#include "platform/minimap/route.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/store.h"
#include "platform/ui/pointer.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::autoplay {

namespace {

using json = nlohmann::ordered_json;

// Seconds the player looks at the level-complete panel before the keys are read: the last
// passengers' steps have all run by then.
constexpr double kStayOnPanel = 6;

// What the player watches on the driving screen.
constexpr const char* kPanels[] = {
    "Canvas/Briefing",      "Canvas/Controls",      "Canvas/FuelPanel",  "Canvas/VictoryPanel",
    "Canvas/CompletePanel", "Canvas/GameEndPanel",  "Canvas/FailedPanel",
    "Canvas/Messages/Toll", "Canvas/Messages/TollPaid", "Canvas/Messages/WrongWay"};
// The buttons the mission asks for, in the order a player would answer them.
constexpr const char* kButtons[] = {"Canvas/StartButton", "Canvas/OpenDoor", "Canvas/CloseDoor",
                                    "Canvas/FuelPanel/Frame/Fill"};

bool shown(Engine& engine, const char* path) {
    GameObject* o = engine.find(path);
    return o && o->active_in_hierarchy();
}

Vec2 screen(Engine& engine) {
    return {static_cast<float>(engine.device().screen_width),
            static_cast<float>(engine.device().screen_height)};
}

}  // namespace

class MissionPlayer::Eyes {
  public:
    Eyes(Engine& engine, KeyValueStore& store, const MissionOptions& options, std::ostream& out)
        : engine_(engine), store_(store), options_(options), out_(out) {}

    /// One look and act before a frame; false once the level is complete.
    bool before_frame() {
        watch_panels();
        watch_zones();
        watch_placements();
        // Nothing has run since the panels were looked at: their states hold for this look.
        if (panel_shown("Canvas/CompletePanel")) return false;
        for (const char* path : kButtons) {
            if (!shown(engine_, path)) continue;
            const ui::PressResult r = ui::press_by_path(engine_, path, screen(engine_));
            emit({{"event", "press"}, {"button", path}, {"ok", r.ok}});
            return true;  // one press a frame, as a thumb would
        }
        drive();
        return true;
    }

    void finish(bool complete) {
        driver_.reset();
        json keys = json::object();
        for (const auto& e : store_.entries())
            keys[e.key] = e.is_text ? json(e.text_value) : json(e.int_value);
        emit({{"event", complete ? "complete" : "timeout"},
              {"level", options_.level},
              {"coins", store_.get_int("Coins")},
              {"keys", keys}});
    }

  private:
    void emit(json e) {
        e["time"] = engine_.time();
        out_ << e.dump() << '\n';
        out_.flush();
    }

    void watch_panels() {
        for (std::size_t i = 0; i < std::size(kPanels); ++i) {
            const bool now = shown(engine_, kPanels[i]);
            if (now == panel_state_[i]) continue;
            panel_state_[i] = now;
            emit({{"event", now ? "panel_shown" : "panel_hidden"}, {"panel", kPanels[i]}});
        }
    }

    /// A watched panel as watch_panels() last saw it.
    bool panel_shown(std::string_view path) const {
        for (std::size_t i = 0; i < std::size(kPanels); ++i)
            if (kPanels[i] == path) return panel_state_[i];
        return false;
    }

    void watch_zones() {
        auto* world = engine_.find_service<physics::PhysicsWorld>();
        if (!world) return;
        for (const auto& c : world->contacts_since(next_contact_)) {
            next_contact_ = c.serial + 1;
            if (!c.trigger) continue;
            const bool bus_first = bus_path_.empty() || c.a == bus_path_;
            const std::string& zone = bus_first ? c.b : c.a;
            const std::string& tag = bus_first ? c.b_tag : c.a_tag;
            float speed = 0;
            if (auto* v = bus()) speed = v->forward_speed();
            emit({{"event", "zone"}, {"zone", zone}, {"tag", tag}, {"speed", speed},
                  {"coins", store_.get_int("Coins")}});
        }
    }

    // Every time game code put the bus somewhere (rather than the bus driving there), with the
    // level's own poses once, so a reader can tell a staged stop from a jump.
    void watch_placements() {
        vehicle::VehicleController* v = bus();
        physics::Rigidbody* body = v ? v->game_object().get_component<physics::Rigidbody>() : nullptr;
        if (!body) return;
        if (!poses_told_) {
            poses_told_ = true;
            emit({{"event", "poses"}, {"start", pose_of_level(gm_pose_list())},
                  {"pick", pose_of_level(player_pose_list(true))},
                  {"drop", pose_of_level(player_pose_list(false))}});
        }
        const int count = body->placed_count();
        if (count == placed_) return;
        placed_ = count;
        const Vec3 p = v->game_object().transform().position();
        emit({{"event", "placed"}, {"count", count}, {"position", {p.x, p.y, p.z}}});
    }

    const SceneList<Ref<GameObject>>* gm_pose_list() {
        Gamemanager* gm = Gamemanager::instance.get();
        return gm ? &gm->Pos : nullptr;
    }
    const SceneList<Ref<GameObject>>* player_pose_list(bool pick) {
        Player* p = Player::instance.get();
        if (!p) return nullptr;
        return pick ? &p->secondarystartpos : &p->secodaryendpos;
    }
    json pose_of_level(const SceneList<Ref<GameObject>>* list) {
        const auto level = static_cast<std::size_t>(options_.level);
        if (!list || level >= list->size() || !(*list)[level]) return nullptr;
        const Vec3 p = (*list)[level]->transform().position();
        return json::array({p.x, p.y, p.z});
    }

    // The bus that is out: looked for once (a walk over the whole scene), then held weakly.
    vehicle::VehicleController* bus() {
        if (driver_ && driver_->bus()) return driver_->bus();
        if (!bus_.get()) bus_ = engine_.find_object_of_type<vehicle::VehicleController>();
        return bus_.get();
    }

    // Drives while the controls are shown and the route leads somewhere; stands at a toll.
    void drive() {
        const bool may_drive = panel_shown("Canvas/Controls") &&
                               !panel_shown("Canvas/Messages/Toll") &&
                               !panel_shown("Canvas/Messages/TollPaid");
        minimap::MinimapRoute* route = minimap::MinimapRoute::instance.get();
        GameObject* goal = route ? route->destinationPoint.get() : nullptr;
        if (!may_drive || !goal) {
            driver_.reset();
            return;
        }
        const std::string target = goal->path();
        if (!driver_ || target != target_) {
            if (target == arrived_at_) return;  // already there: the stop takes over
            DriverOptions d;
            d.destination = target;
            d.mode = options_.mode;
            d.timeout = options_.timeout;
            d.no_throttle = options_.no_throttle;
            driver_ = std::make_unique<Driver>(engine_, d);
            target_ = target;
            if (const std::string error = driver_->begin(); !error.empty()) {
                emit({{"event", "error"}, {"error", error}});
                driver_.reset();
                return;
            }
            if (auto* v = driver_->bus()) bus_path_ = v->game_object().path();
        }
        const bool going = driver_->before_frame();
        for (const auto& line : driver_->take_events()) out_ << line << '\n';
        if (!going) {
            if (driver_->arrived()) arrived_at_ = target_;
            driver_.reset();
        }
    }

    Engine& engine_;
    KeyValueStore& store_;
    MissionOptions options_;
    std::ostream& out_;
    std::unique_ptr<Driver> driver_;
    Weak<vehicle::VehicleController> bus_;
    std::string target_, arrived_at_, bus_path_;
    bool panel_state_[std::size(kPanels)] = {};
    std::uint64_t next_contact_ = 0;
    int placed_ = 0;
    bool poses_told_ = false;
};

MissionPlayer::MissionPlayer(Engine& engine, KeyValueStore& store, MissionOptions options,
                             std::ostream& out)
    : engine_(engine), store_(store), options_(options), out_(out) {}

MissionPlayer::~MissionPlayer() = default;

bool MissionPlayer::begin() {
    LevelSelection::Levelno = options_.level;
    if (!engine_.load_scene("Gamescene")) {
        out_ << json{{"event", "error"}, {"error", "cannot load scene \"Gamescene\""}}.dump()
             << std::endl;
        exit_code_ = 2;
        return false;
    }
    eyes_ = std::make_unique<Eyes>(engine_, store_, options_, out_);
    started_ = -1;  // the scene switches at the end of the next frame
    return true;
}

bool MissionPlayer::before_frame() {
    if (!eyes_) return false;
    if (started_ < 0) {  // the level's first frame has not run yet
        if (engine_.active_scene_name() != "Gamescene") return true;
        started_ = engine_.time();
    }
    if (completed_at_ >= 0) {
        // The player stays on the panel while the alighting passengers finish.
        if (engine_.time() - completed_at_ < kStayOnPanel) return true;
        eyes_->finish(true);
        eyes_.reset();
        exit_code_ = 0;
        return false;
    }
    if (engine_.time() - started_ >= options_.timeout) {
        eyes_->finish(false);
        eyes_.reset();
        exit_code_ = 1;
        return false;
    }
    if (!eyes_->before_frame()) completed_at_ = engine_.time();
    return true;
}

int play_mission(Engine& engine, KeyValueStore& store, const MissionOptions& options,
                 const std::function<void()>& run_frame, std::ostream& out) {
    MissionPlayer player(engine, store, options, out);
    if (!player.begin()) return player.exit_code();
    while (player.before_frame()) run_frame();
    return player.exit_code();
}

}  // namespace fb::autoplay
