// The game's own scenes (assets/scenes) drawn through the offscreen GL driver: the privacy
// screen, the home panel, the garage with each bus, the level selection and the settings panel.
// Each frame is saved as a test output and checked for real content: every visible button and
// text is drawn where the layout puts it (hiding it changes those pixels), and texts show
// pixels of their own colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/classes.h"
#include "platform/media/assets.h"
#include "platform/media/bus_mesh.h"
#include "platform/media/mesh_data.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/ui/pointer.h"
#include "render_test_support.h"
#include "state/saved_keys.h"

namespace fb::render::testing {
namespace {

// One size serves the device, the layout and the rendered frames, so a layout rectangle can be
// used directly as frame pixels.
constexpr int kW = 1280, kH = 720;
const Vec2 kScreen{kW, kH};

/// The game with its scene files and a fresh saved game.
struct Game {
    // Declared before the engine, which keeps a pointer to it: members are destroyed in reverse
    // order, so the store outlives the engine.
    MemoryStore store;
    Engine engine;
    explicit Game(bool privacy_accepted) {
        register_all_classes();
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
        engine.device().screen_width = kW;
        engine.device().screen_height = kH;
        // Written before any scene is loaded, so the first scene already finds it. Without
        // acceptance the key is simply left absent.
        if (privacy_accepted) store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    }
    void run(double seconds) {
        // Fixed steps of 1/30 s keep runs repeatable: 1.0 s is 30 steps, and a fraction of a step
        // is cut off, so 0.05 s is a single one.
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) engine.step(1.0 / 30);
    }
    /// Presses the visible button whose click calls `op`, as the console would.
    void press(const std::string& op) {
        // Doubles as the "not found yet" mark: the visit has no early exit here, so once a path is
        // set the callback returns at once and the first matching object wins.
        std::string path;
        engine.visit_active([&](GameObject& o) {
            if (!path.empty()) return;
            for (ui::Button* b : o.get_components<ui::Button>())
                for (const ActionCall& call : b->onClick.calls())
                    if (b->enabled() && call.op && call.op->name == op) path = o.path();
        });
        // ASSERT returns from press() only. The caller goes on, which is why the tests ask
        // HasFatalFailure() after reaching their screen.
        ASSERT_FALSE(path.empty()) << "no visible button calls " << op;
        // The press goes through the UI by path and screen size instead of invoking the found call
        // directly, so a press that the UI refuses fails the test with its reason.
        const ui::PressResult r = ui::press_by_path(engine, path, kScreen);
        ASSERT_TRUE(r.ok) << path << ": " << r.error;
    }
};

// Both files are needed, since the cases start from either scene; the gameplay scene has its own
// check in the test that loads it.
bool scenes_present() {
    const auto dir = media::assets_dir() / "scenes";
    return std::filesystem::exists(dir / "splash.json") &&
           std::filesystem::exists(dir / "MainMenu.json");
}

// The whole rectangle has to fit, edges included, with at least 100 square pixels: 10 by 10
// passes, 9 by 11 does not.
bool on_screen(const ui::Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= kW && r.y + r.height <= kH &&
           r.width * r.height >= 100;
}

/// Counts the pixels of `rect` that differ between two frames.
int changed(const Image& a, const Image& b, const ui::Rect& rect) {
    int n = 0;
    // The limits come from kW and kH, not from the images, so both frames must have at least that
    // size. Edges are truncated to whole pixels, so a fractional left or bottom edge takes in its
    // partly covered pixel.
    for (int y = std::max(0, static_cast<int>(rect.y));
         y < std::min(kH, static_cast<int>(rect.y + rect.height)); ++y)
        for (int x = std::max(0, static_cast<int>(rect.x));
             x < std::min(kW, static_cast<int>(rect.x + rect.width)); ++x) {
            const std::uint8_t *p = a.at_bottom_left(x, y), *q = b.at_bottom_left(x, y);
            // The comparison applies to the sum over red, green and blue: differences of 4, 4 and
            // 4 make 12 and are ignored, 5, 4 and 4 count as one changed pixel.
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 12;
        }
    return n;
}

bool descends_from(const GameObject& o, const GameObject& ancestor) {
    // The walk starts at `o` itself, so an object counts as its own descendant; covered() relies
    // on this to pass over other graphics on the same object.
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

/// Something opaque drawn later covers the item's centre (its own children, such as a
/// button's label, and texts do not count).
bool covered(const ui::Layout& layout, const ui::DrawItem& item) {
    const GameObject& owner = item.graphic->game_object();
    for (const ui::DrawItem& later : layout.draw_list()) {
        // The draw index stands for paint order, which also excludes the item itself. Anything
        // less than half opaque is taken to let the item show through.
        if (later.draw_index <= item.draw_index || later.color.a < 0.5f) continue;
        if (dynamic_cast<const ui::Text*>(later.graphic)) continue;
        if (descends_from(later.graphic->game_object(), owner)) continue;
        // Only the centre is tested, so an overlay that misses it leaves the item to be checked in
        // full.
        if (later.rect.contains(item.rect.center())) return true;
    }
    return false;
}

/// Checks a frame of the current screen; returns how many widgets it checked.
int check_screen_of(Engine& engine, const std::string& name) {
    // This frame is the reference: each widget is then hidden in turn and the screen drawn again.
    // The engine is never stepped in between, so animations cannot add differences of their own.
    const Image frame = renderer().render(engine, kW, kH);
    save_output(frame, "screen_" + name);
    EXPECT_GT(distinct_colours(frame), 20) << name << ": a blank or flat frame";
    // Computed once, with every graphic in its original state; the loop restores each one it
    // hides, so the list keeps matching the reference frame.
    const ui::Layout layout = ui::Layout::compute(engine, kScreen);
    int checked = 0;
    for (const ui::DrawItem& item : layout.draw_list()) {
        ui::Graphic& graphic = *item.graphic;
        GameObject& owner = graphic.game_object();
        const auto* text = dynamic_cast<const ui::Text*>(&graphic);
        // The button is recognised through its object, so the item checked is the graphic that
        // sits beside the Button component. Whether it is interactable plays no part.
        const bool is_button = owner.get_component<ui::Button>() != nullptr;
        // Plain panels and pictures are skipped, as are empty texts, faint items and those partly
        // off screen; none of them adds to the returned count.
        if (!(is_button || (text && !text->text.empty())) || item.color.a < 0.5f ||
            !on_screen(item.rect))
            continue;
        // Only what is on top at its centre: a widget under a panel is rightly not seen.
        if (covered(layout, item)) continue;
        const std::string what = name + ": " + owner.path();
        graphic.set_enabled(false);
        const Image without = renderer().render(engine, kW, kH);
        // Restored before anything is compared, so the next widget is judged against a complete
        // screen.
        graphic.set_enabled(true);
        const int differ = changed(frame, without, item.rect);
        if (text) {
            EXPECT_GT(differ, 20) << what << " (text \"" << text->text << "\") is not drawn";
            // Grown by 4 pixels on each side, so glyph pixels just outside the rectangle count
            // too: 100 by 40 becomes 108 by 48.
            const ui::Rect around{item.rect.x - 4, item.rect.y - 4, item.rect.width + 8,
                                  item.rect.height + 8};
            // The wide tolerance of 70 steps also accepts glyph edges partly blended with what
            // lies behind them.
            EXPECT_GT(count_near(frame, around, item.color, 70), 10)
                << what << ": no pixels of its text colour";
        } else {
            // Only 30% of the area has to change, because pixels under a label drawn on top may
            // look the same either way. A 300 by 100 button needs more than 9000 changed pixels.
            EXPECT_GT(differ, item.rect.width * item.rect.height * 0.3f)
                << what << ": the button is not drawn in its rectangle";
        }
        ++checked;
    }
    return checked;
}

int check_screen(Game& g, const std::string& name) {
    return check_screen_of(g.engine, name);
}

TEST(ScreenChecks, FindEveryWidgetOfAMenuBuiltInCode) {
    // The same checks on a small menu made in code, so they are known to see widgets.
    Scene s;
    s.camera({0, 3, -10}, {10, 0, 0});
    s.sun({50, 30, 0});
    s.mesh("bus", {0, 0, 0}, {0.9f, 0.2f, 0.2f, 1});
    GameObject& ui = s.canvas("Canvas");
    // Neither a button nor a text, so the bar must not add to the count; it is here as the parent
    // and background of the coin text.
    s.panel(ui, "Bar", {0, 620, 1280, 100}, {0.1f, 0.1f, 0.1f, 1});
    // The rectangle is relative to the bar, so the text spans 630 to 710 on the screen and stays
    // inside its 720 rows.
    s.text(*s.engine.find("Canvas/Bar"), "Coins", {20, 10, 400, 80}, "1000", {1, 0.85f, 0.2f, 1});
    s.button(ui, "Play", {490, 60, 300, 100}, {0.2f, 0.7f, 0.3f, 1}, "PLAY", {1, 1, 1, 1});
    // A locked button is still drawn, so it has to be counted like the open one.
    s.button(ui, "Locked", {890, 60, 300, 100}, {0.2f, 0.7f, 0.3f, 1}, "LEVEL 4", {1, 1, 1, 1})
        .get_component<ui::Button>()
        ->interactable = false;
    // Two buttons, their two labels and the coin text.
    EXPECT_EQ(check_screen_of(s.engine, "code_menu"), 5);
}

// `reach` gets a new Game with no scene loaded and must leave it on the screen to check. `name`
// goes into the saved frame's file name and the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct ScreenCase {
    const char* name;
    bool privacy_accepted;
    std::function<void(Game&)> reach;
};

// GoogleTest finds this by argument type and prints the name in reports instead of the raw bytes
// of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class GameScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(GameScreens, AreDrawnWithTheirWidgetsWhereTheSceneSaysThey) {
    if (!scenes_present())
        GTEST_SKIP() << "the menu scenes (assets/scenes/splash.json, MainMenu.json) are not in "
                        "the tree yet";
    const ScreenCase& c = GetParam();
    Game g(c.privacy_accepted);
    c.reach(g);
    // A failed ASSERT inside `reach` leaves only that function; without this test a half-reached
    // screen would be checked and add misleading failures.
    if (::testing::Test::HasFatalFailure()) return;
    // Guards against every widget being filtered out, in which case the checks inside would pass
    // without having looked at anything.
    EXPECT_GT(check_screen(g, c.name), 0) << "a screen without a single visible widget";
}

void home(Game& g) {
    ASSERT_TRUE(g.engine.load_scene("MainMenu"));
    g.run(1.0);
}

// `bus` is the number of presses on "nextCar". For 2 that makes three waits of 3 s, 270 steps in
// all.
void garage(Game& g, int bus) {
    home(g);
    g.press("play");
    g.run(3.0);  // the bus drives in; the garage's buttons unlock after 2.5 s
    for (int i = 0; i < bus; ++i) {
        g.press("nextCar");
        // The same wait follows each change, so the next press, or the frame, comes after the new
        // bus has settled.
        g.run(3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, GameScreens,
    ::testing::Values(ScreenCase{"privacy", false,
                                 [](Game& g) {
                                     // The one case that starts without the stored acceptance,
                                     // since it wants the privacy screen itself.
                                     ASSERT_TRUE(g.engine.load_scene("splash"));
                                     g.run(1.0);
                                 }},
                      ScreenCase{"home", true, home},
                      ScreenCase{"garage_bus0", true, [](Game& g) { garage(g, 0); }},
                      ScreenCase{"garage_bus1", true, [](Game& g) { garage(g, 1); }},
                      ScreenCase{"garage_bus2", true, [](Game& g) { garage(g, 2); }},
                      ScreenCase{"level_selection", true,
                                 [](Game& g) {
                                     // Two levels done: levels 1-3 open, the rest locked.
                                     g.store.set_int(state::level_key(0), 1);
                                     // Keys count from 0, so 0 and 1 are levels 1 and 2. Both are
                                     // stored before garage() loads the menu.
                                     g.store.set_int(state::level_key(1), 1);
                                     garage(g, 0);
                                     g.press("selectCar");
                                     g.run(2.0);
                                     int locked = 0, open = 0;
                                     const ui::Layout layout =
                                         ui::Layout::compute(g.engine, kScreen);
                                     // Level buttons are recognised by the operation they call.
                                     // Each matching call adds one, to `open` or `locked`, and
                                     // buttons without a rectangle in the layout are left out.
                                     g.engine.visit_active([&](GameObject& o) {
                                         for (ui::Button* b : o.get_components<ui::Button>())
                                             for (const ActionCall& call : b->onClick.calls())
                                                 if (call.op && call.op->name == "Selectlevel" &&
                                                     layout.rect_of(o))
                                                     (b->interactable ? open : locked) += 1;
                                     });
                                     // EXPECT and not ASSERT, so a wrong count still lets the
                                     // caller draw, save and check the screen.
                                     EXPECT_EQ(open, 3)
                                         << "level buttons open after two completed levels";
                                     EXPECT_GT(locked, 0) << "locked level buttons shown";
                                 }},
                      ScreenCase{"settings", true,
                                 [](Game& g) {
                                     home(g);
                                     g.press("SettingButton");
                                     g.run(1.0);
                                 }},
                      ScreenCase{"exit", true,
                                 [](Game& g) {
                                     home(g);
                                     g.press("ExitButton");
                                     g.run(1.0);
                                 }},
                      ScreenCase{"cross_promotion", true,
                                 [](Game& g) {
                                     home(g);
                                     // press() takes the first visible button with this operation,
                                     // so another one calling SetActive earlier in the scene would
                                     // be pressed instead.
                                     g.press("SetActive");  // "Our games"
                                     g.run(1.0);
                                 }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The garage's buses are built from separate objects that level play and the vehicle
// controller reach by path: a wheel turns, a door opens, a lamp lights on its own.
struct BusCase {
    // The index picks the object Garage/Bus<index> and the number of presses, the model picks the
    // shape to compare with; the two must describe the same bus.
    int index;
    const char* model;
};

class GarageBuses : public ::testing::TestWithParam<BusCase> {};

TEST_P(GarageBuses, AreMadeOfPartsReachableByPathThatChangeThePictureWhenMoved) {
    if (!scenes_present()) GTEST_SKIP() << "the menu scenes are not in the tree yet";
    const BusCase& c = GetParam();
    Game g(true);
    garage(g, c.index);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string bus = "Garage/Bus" + std::to_string(c.index);
    const media::BusShape* shape = media::bus_shape(c.model);
    // Fatal because the shape is dereferenced from here on.
    ASSERT_NE(shape, nullptr);
    std::vector<std::string> parts{"Body",       "Door",       "Windows",    "Interior",
                                   "HeadlightL", "HeadlightR", "TaillightL", "TaillightR",
                                   "IndicatorL", "IndicatorR", "WheelFL",    "WheelFR",
                                   "WheelRL",    "WheelRR",    "WheelFL/Hub"};
    // Only a bus with three axles has the second rear pair.
    if (shape->axles.size() == 3) parts.insert(parts.end(), {"WheelRL2", "WheelRR2"});
    for (const std::string& part : parts) {
        GameObject* o = g.engine.find(bus + "/" + part);
        ASSERT_NE(o, nullptr) << bus << "/" << part;
        EXPECT_NE(o->get_component<media::MeshRenderer>(), nullptr) << part << " draws nothing";
    }
    // Each wheel sits where the body's wheel arch is (the meshes and the scene agree).
    const char* left[] = {"WheelFL", "WheelRL", "WheelRL2"};
    // `left` follows the order of `axles`, front to rear, and has three entries, so a shape with a
    // fourth axle would need another name here. The lookups below can be dereferenced because the
    // loop above has asserted these parts.
    for (std::size_t axle = 0; axle < shape->axles.size(); ++axle) {
        const Vec3 p = g.engine.find(bus + "/" + left[axle])->transform().local_position();
        // Left wheels lie on negative x, and a centre one radius up puts the tyre's lowest point
        // at height 0 of the parent.
        EXPECT_NEAR(p.x, -shape->wheel_x(), 1e-3) << left[axle];
        EXPECT_NEAR(p.y, shape->wheel_radius, 1e-3) << left[axle];
        EXPECT_NEAR(p.z, shape->axles[axle], 1e-3) << left[axle];
    }

    // Reference for all the moves below. The engine is not stepped after this, so a moved part is
    // the only thing that can change the picture.
    const Image before = renderer().render(g.engine, kW, kH);
    save_output(before, std::string("bus_parts_") + c.model);
    // Turning one wheel a fifth of a slot shows; so does opening the door and lighting a lamp.
    auto changed_by = [&](const std::string& part, auto&& move, auto&& undo) {
        GameObject& o = *g.engine.find(bus + "/" + part);
        move(o);
        const Image after = renderer().render(g.engine, kW, kH);
        // Undone as soon as the frame is taken, so each move starts from the reference pose and
        // not on top of the last one.
        undo(o);
        return changed(before, after, {0, 0, kW, kH});
    };
    const int wheel = changed_by(
        "WheelFR",
        [](GameObject& o) { o.transform().rotate(Vec3(1, 0, 0), 36, Transform::Space::Self); },
        [](GameObject& o) { o.transform().rotate(Vec3(1, 0, 0), -36, Transform::Space::Self); });
    // The limits follow the size of the part: 30 pixels for a wheel, 300 for the door, 1000 for
    // the windows.
    EXPECT_GT(wheel, 30) << "turning the front wheel does not change the picture";
    const int door = changed_by(
        "Door",
        [](GameObject& o) {
            o.transform().set_local_euler_angles({0, 80, 0});
        },
        [](GameObject& o) {
            // Sets zero instead of a remembered angle, so it relies on the door being closed at
            // zero; the last comparison in this test would show otherwise.
            o.transform().set_local_euler_angles({0, 0, 0});
        });
    EXPECT_GT(door, 300) << "opening the door does not change the picture";
    const int hidden_windows = changed_by(
        "Windows", [](GameObject& o) { o.set_active(false); },
        [](GameObject& o) { o.set_active(true); });
    EXPECT_GT(hidden_windows, 1000) << "the windows are not their own object";
    // Zero is possible despite float rounding from turning the wheel by 36 degrees and back,
    // because changed() ignores a summed difference of up to 12.
    EXPECT_EQ(changed(before, renderer().render(g.engine, kW, kH), {0, 0, kW, kH}), 0)
        << "putting every part back gives the same picture";
}

INSTANTIATE_TEST_SUITE_P(Garage, GarageBuses,
                         ::testing::Values(BusCase{0, "city"}, BusCase{1, "midi"},
                                           BusCase{2, "coach"}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.model);
                         });

TEST(GameplayBuses, AreTheDetailedModelsInTheCity) {
    // The driving scene builds its buses from the same model files as the garage.
    const auto scene = media::assets_dir() / "scenes" / "Gamescene.json";
    if (!std::filesystem::exists(scene)) GTEST_SKIP() << "no gameplay scene in the tree yet";
    // A new Game each time keeps one bus's saved state away from the next. A failed ASSERT ends
    // the whole test, so the buses after it are not tried.
    for (int bus : {0, 1, 2}) {
        SCOPED_TRACE(bus);
        Game g(true);
        // The choice has to be in the store before the scene loads, as the scene is expected to
        // show this bus as active.
        g.store.set_int(state::kCurrentPlayer, bus);
        ASSERT_TRUE(g.engine.load_scene("Gamescene"));
        g.run(2.0);
        // Here the bus is a root object with its parts under Model, as in "Bus1/Model/Door",
        // unlike the garage's "Garage/Bus1/Door".
        const std::string path = "Bus" + std::to_string(bus);
        GameObject* o = g.engine.find(path);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->active_in_hierarchy()) << "the chosen bus is the one driven";
        for (const char* part : {"Model/Body", "Model/Door", "Model/Windows", "Model/WheelFL/Hub",
                                 "Model/HeadlightL", "Model/TaillightR", "Model/IndicatorL"})
            EXPECT_NE(g.engine.find(path + "/" + part), nullptr) << part;
        const Image frame = renderer().render(g.engine, kW, kH);
        save_output(frame, "screen_gameplay_bus" + std::to_string(bus));
        // Twice the limit used for the menu screens.
        EXPECT_GT(distinct_colours(frame), 40);
    }
}

TEST(BusMeshes, TheThreeBusesDifferInShapeNotOnlyInColour) {
    std::vector<Vec3> sizes;
    for (const char* model : {"city", "midi", "coach"}) {
        // The name is assembled from the model, for example "bus_city_body".
        const media::MeshData* body =
            media::MeshLibrary::shared().get(std::string("bus_") + model + "_body");
        ASSERT_NE(body, nullptr) << model;
        sizes.push_back(body->bounds_max - body->bounds_min);
    }
    // Compares each pair once: 0-1, 0-2 and 1-2. Being more than 1 unit apart in length (z) or
    // more than 0.3 in height (y) is enough; width is not considered.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        for (std::size_t j = i + 1; j < sizes.size(); ++j)
            EXPECT_TRUE(std::abs(sizes[i].z - sizes[j].z) > 1 ||
                        std::abs(sizes[i].y - sizes[j].y) > 0.3f)
                << "buses " << i << " and " << j << " have the same length and height";
}

}  // namespace
}  // namespace fb::render::testing
