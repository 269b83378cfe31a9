// Screens of the gameplay scene while the mission autopilot plays a level: the briefing, the
// passengers walking in at the stop, the toll gate, the fuel panel, the level-complete panel and
// each control set on the driving screen. Each frame is saved beside the other test frames
// (test-output/render/level_*.png) and checked for what it must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "app/autoplay/mission.h"
#include "app/classes.h"
#include "level/gamemanager.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/ui/pointer.h"
#include "platform/vehicle/input_mode.h"
#include "render_test_support.h"
#include "state/saved_keys.h"

namespace fb::render::testing {
namespace {

constexpr int kW = 1280, kH = 720;
const Vec2 kScreen{kW, kH};

bool shown(Engine& engine, const std::string& path) {
    GameObject* o = engine.find(path);
    return o && o->active_in_hierarchy();
}

/// The game with its scene files and a fresh saved game, played by the autopilot.
struct Level {
    MemoryStore store;
    Engine engine;
    std::ostringstream events;
    Level() {
        register_all_classes();
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
        engine.device().screen_width = kW;
        engine.device().screen_height = kH;
    }
    /// Plays `level`; after every frame `look` may take a picture. Returns the autopilot's code.
    int play(int level, const std::function<void()>& look) {
        autoplay::MissionOptions options;
        options.level = level;
        return autoplay::play_mission(
            engine, store, options,
            [&] {
                engine.step(1.0 / 60);
                look();
            },
            events);
    }
    ui::Rect rect_of(const std::string& path) {
        const ui::Layout layout = ui::Layout::compute(engine, kScreen);
        const GameObject* o = engine.find(path);
        if (!o) throw std::logic_error("no object " + path);
        const ui::Rect* r = layout.rect_of(*o);
        if (!r) throw std::logic_error("no rectangle for " + path);
        return *r;
    }
};

bool scenes_present() {
    return std::filesystem::exists(media::assets_dir() / "scenes" / "Gamescene.json");
}

/// The panel lies on the screen and is drawn: at least `share` of it differs from the street
/// behind it (the same frame with the panel hidden).
void expect_panel_drawn(Level& l, const Image& frame, const std::string& path,
                        double share = 1.0 / 3) {
    const ui::Rect r = l.rect_of(path);
    EXPECT_GE(r.x, 0) << path;
    EXPECT_GE(r.y, 0) << path;
    EXPECT_LE(r.x + r.width, kW) << path;
    EXPECT_LE(r.y + r.height, kH) << path;
    GameObject* o = l.engine.find(path);
    o->set_active(false);
    const Image without = renderer().render(l.engine, kW, kH);
    o->set_active(true);
    int differ = 0, total = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); y += 2)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); x += 2) {
            const std::uint8_t *p = frame.at_bottom_left(x, y), *q = without.at_bottom_left(x, y);
            differ += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 12;
            ++total;
        }
    EXPECT_GT(differ, total * share) << path << " is not drawn where the layout puts it";
}

/// Takes one picture when `when` first holds, then checks it with `check`.
struct Shot {
    std::string name;
    std::function<bool()> when;
    std::function<void(const Image&)> check;
    bool taken = false;
    void look(Level&) {
        if (taken || !when()) return;
        taken = true;
        const Image frame = renderer().render(*engine_of, kW, kH);
        save_output(frame, "level_" + name);
        EXPECT_GT(distinct_colours(frame), 200)
            << name << ": the street and the city, not a flat frame";
        check(frame);
    }
    Engine* engine_of = nullptr;
};

int play_with_shots(Level& l, int level, std::vector<Shot>& shots) {
    for (Shot& s : shots) s.engine_of = &l.engine;
    const int code = l.play(level, [&] {
        for (Shot& s : shots) s.look(l);
    });
    for (const Shot& s : shots) EXPECT_TRUE(s.taken) << "never saw " << s.name;
    return code;
}

TEST(LevelScreens, BriefingBoardingAndLevelComplete) {
    if (!scenes_present()) GTEST_SKIP() << "no scene files";
    renderer();
    Level l;
    double walking_since = -1;
    std::vector<Shot> shots = {
        {"briefing", [&] { return shown(l.engine, "Canvas/Briefing"); },
         [&](const Image& f) {
             expect_panel_drawn(l, f, "Canvas/Briefing");
             EXPECT_FALSE(shown(l.engine, "Canvas/Controls")) << "no controls under the briefing";
         }},
        {"boarding",
         [&] {
             Player* p = Player::instance.get();
             if (!p || !p->MovingMen[1]->active_in_hierarchy()) return false;
             if (walking_since < 0) walking_since = l.engine.time();
             return l.engine.time() - walking_since > 0.8;  // half way to the door
         },
         [&](const Image&) {
             Player& p = *Player::instance.get();
             EXPECT_TRUE(p.MovingMen[1]->active_in_hierarchy());
             EXPECT_FALSE(shown(l.engine, "Canvas/CloseDoor")) << "not before they sit";
         }},
        {"complete", [&] { return shown(l.engine, "Canvas/CompletePanel"); },
         [&](const Image& f) { expect_panel_drawn(l, f, "Canvas/CompletePanel"); }},
    };
    EXPECT_EQ(play_with_shots(l, 2, shots), 0) << l.events.str();
}

TEST(LevelScreens, TollGate) {
    if (!scenes_present()) GTEST_SKIP() << "no scene files";
    renderer();
    Level l;
    std::vector<Shot> shots = {
        {"toll_gate", [&] { return shown(l.engine, "Canvas/Messages/Toll"); },
         [&](const Image& f) { expect_panel_drawn(l, f, "Canvas/Messages/Toll"); }},
    };
    EXPECT_EQ(play_with_shots(l, 4, shots), 0) << l.events.str();
}

TEST(LevelScreens, FuelPanel) {
    if (!scenes_present()) GTEST_SKIP() << "no scene files";
    renderer();
    Level l;
    std::vector<Shot> shots = {
        {"fuel_panel", [&] { return shown(l.engine, "Canvas/FuelPanel"); },
         [&](const Image& f) {
             expect_panel_drawn(l, f, "Canvas/FuelPanel");
             expect_panel_drawn(l, f, "Canvas/FuelPanel/Frame/Fill");
         }},
    };
    EXPECT_EQ(play_with_shots(l, 3, shots), 0) << l.events.str();
}

// The passengers walking in at the pick-up stop walk from the kerb to the bus's door. Their
// paths are written in the bus's own space in the scene, but the path follower reads its points
// as world points, so they walk near the middle of the city instead: this stays off until the
// scene gives each walker a path under its bus.
TEST(LevelScreens, PassengersWalkBesideTheBus) {
    if (!scenes_present()) GTEST_SKIP() << "no scene files";
    Level l;
    double walking_since = -1;
    bool seen = false;
    l.play(2, [&] {
        Player* p = Player::instance.get();
        if (seen || !p || !p->MovingMen[1]->active_in_hierarchy()) return;
        if (walking_since < 0) walking_since = l.engine.time();
        if (l.engine.time() - walking_since < 0.8) return;
        seen = true;
        const Vec3 bus = p->game_object().transform().position();
        const Vec3 man = p->MovingMen[1]->transform().position();
        EXPECT_NEAR(man.y, bus.y, 0.4) << "on the ground";
        EXPECT_LT(std::hypot(man.x - bus.x, man.z - bus.z), 12) << "beside the bus";
    });
    EXPECT_TRUE(seen);
}

// Each saved control mode shows its own control set on the driving screen.
TEST(LevelScreens, EachControlSetInALevel) {
    if (!scenes_present()) GTEST_SKIP() << "no scene files";
    renderer();
    const struct {
        int my_control;
        const char* name;
        const char* set;
        vehicle::MobileInputMode mode;
    } cases[] = {{0, "touch", "Canvas/Controls/TouchSet", vehicle::MobileInputMode::TouchScreen},
                 {1, "wheel", "Canvas/Controls/WheelSet", vehicle::MobileInputMode::SteeringWheel},
                 {2, "tilt", "Canvas/Controls/TiltSet", vehicle::MobileInputMode::Gyro}};
    for (const auto& c : cases) {
        Level l;
        l.store.set_int(state::kMyControl, c.my_control);
        vehicle::set_mobile_input_mode(c.mode);
        LevelSelection::Levelno = 2;
        ASSERT_TRUE(l.engine.load_scene("Gamescene"));
        l.engine.step(1.0 / 60);
        ASSERT_TRUE(ui::press_by_path(l.engine, "Canvas/StartButton", kScreen).ok);
        for (int i = 0; i < 120; ++i) l.engine.step(1.0 / 60);
        ASSERT_TRUE(shown(l.engine, "Canvas/Controls")) << c.name;
        const Image frame = renderer().render(l.engine, kW, kH);
        save_output(frame, std::string("level_controls_") + c.name);
        for (const auto& other : cases)
            EXPECT_EQ(shown(l.engine, other.set), &other == &c) << c.name << ": " << other.set;
        // A set is a screen-wide holder of a few controls: a twentieth of it is drawn.
        expect_panel_drawn(l, frame, c.set, 0.05);
    }
    vehicle::set_mobile_input_mode(vehicle::MobileInputMode::TouchScreen);
}

}  // namespace
}  // namespace fb::render::testing
