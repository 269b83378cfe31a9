// A mouse click in the game window lands where the console's press does: the same raycast
// decides what is hit, so both run the same operation (or both refuse).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/ui/pointer.h"
#include "platform/window/window.h"
#include "tests/platform/render/render_test_support.h"

namespace fb::window {
namespace {

using namespace render::testing;  // the render tests' scenes and offscreen drivers

/// Buttons in every condition a press can meet.
struct ClickScene : Scene {
    ClickScene() {
        use_offscreen_drivers();
        camera({0, 0, -10}, {0, 0, 0});
        GameObject& ui = canvas("Canvas");
        button(ui, "Open", {100, 100, 300, 120}, {1, 1, 1, 1}, "OPEN", {0, 0, 0, 1});
        // This button is laid out like the others and differs only in being not interactable, so a
        // refused press can only come from that flag.
        button(ui, "Locked", {500, 100, 300, 120}, {1, 1, 1, 1}, "LOCKED", {0, 0, 0, 1})
            .get_component<ui::Button>()
            ->interactable = false;
        button(ui, "Covered", {900, 100, 300, 120}, {1, 1, 1, 1}, "COVERED", {0, 0, 0, 1});
        // The shade spans x 850 to 1250 and y 50 to 300, which covers all of "Covered" (900 to
        // 1200, 100 to 220) but stops short of "Locked", which ends at x 800. It is half
        // transparent and must still block the press.
        panel(canvas("Overlay", 10), "Shade", {850, 50, 400, 250}, {0, 0, 0, 0.5f});
    }
};

struct ClickCase {
    // The name of the button under "Canvas". It also becomes the test's name, so it must stay
    // unique and free of characters GoogleTest rejects.
    const char* path;
    int clicks;  // what both the console and the mouse must do
};

// GoogleTest finds this by argument lookup, so it has to live in the same namespace as ClickCase.
// Failures then show the button's name instead of raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.path;
}

class MouseAndConsole : public ::testing::TestWithParam<ClickCase> {};

// Puts a left-button event in SDL's queue, so the click takes the same road as a real one.
// Coordinates are window ones, with y counted from the top. Nothing happens until the window next
// processes its events.
void push_button(unsigned window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST_P(MouseAndConsole, AgreeOnWhatAPressAtAButtonRuns) {
    const ClickCase& c = GetParam();
    const Vec2 screen{1280, 720};

    ClickScene console;
    ui::press_by_path(console.engine, std::string("Canvas/") + c.path, screen);
    EXPECT_EQ(console.recorder->clicks, c.clicks) << "console";

    // A second scene keeps the two recorders apart, so the console's click can't be counted as the
    // mouse's.
    ClickScene mouse;
    std::string error;
    WindowOptions options;
    auto window = GameWindow::open(mouse.engine, options, error);
    ASSERT_TRUE(window) << error;
    // The drawable is as wide as the screen used for the layout, so layout positions can be used
    // as window positions without scaling.
    ASSERT_EQ(window->drawable_width(), 1280);
    ASSERT_TRUE(window->frame(1.0 / 60));
    // The button's centre in window coordinates (origin top-left).
    const ui::Rect r = mouse.rect_of(std::string("Canvas/") + c.path, screen);
    // The layout counts y from the bottom and SDL from the top, so y is flipped: a centre at 160
    // becomes 560.
    const int x = static_cast<int>(r.center().x), y = static_cast<int>(720 - r.center().y);
    push_button(window->window_id(), SDL_MOUSEBUTTONDOWN, x, y);
    // Press and release go into separate frames so that the held state between them can be
    // checked.
    ASSERT_TRUE(window->frame(1.0 / 60));
    // The pointer counts as held in every row, including those where no button accepts the press.
    EXPECT_TRUE(mouse.engine.input().pointer_held());
    push_button(window->window_id(), SDL_MOUSEBUTTONUP, x, y);
    ASSERT_TRUE(window->frame(1.0 / 60));
    EXPECT_EQ(mouse.recorder->clicks, c.clicks) << "mouse";
    EXPECT_FALSE(mouse.engine.input().pointer_held());
}

INSTANTIATE_TEST_SUITE_P(Buttons, MouseAndConsole,
                         ::testing::Values(ClickCase{"Open", 1}, ClickCase{"Locked", 0},
                                           ClickCase{"Covered", 0}),
                         [](const auto& param_info) { return std::string(param_info.param.path); });

TEST(GameWindowInput, MouseDragIsThePointerAxesAndOneTouch) {
    ClickScene s;
    std::string error;
    auto window = GameWindow::open(s.engine, WindowOptions{}, error);
    ASSERT_TRUE(window) << error;
    // The press and the move are both queued before events are processed, so they reach the input
    // as a single batch.
    push_button(window->window_id(), SDL_MOUSEBUTTONDOWN, 640, 400);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = window->window_id();
    move.motion.state = SDL_BUTTON_LMASK;
    move.motion.x = 650;
    move.motion.y = 380;
    move.motion.xrel = 10;
    move.motion.yrel = -20;
    ASSERT_EQ(SDL_PushEvent(&move), 1);
    // Only events are processed here, with no full frame, so the input is read just as the batch
    // left it.
    ASSERT_TRUE(window->process_events(1.0 / 60));
    const Input& in = s.engine.input();
    // Ten pixels give 1.0, so one pixel is worth 0.1. The vertical axis is also flipped: -20
    // pixels, upwards in the window, gives +2.0.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 2.0f) << "moving up the screen is positive";
    ASSERT_EQ(in.touch_count(), 1u);
    // The touch began in this same batch, so it still reports Began although it has already moved
    // to the later position.
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Began);
    EXPECT_EQ(in.touches()[0].position, Vec2(650, 720 - 380)) << "origin bottom-left";
    EXPECT_TRUE(in.pointer_held());
}

TEST(GameWindowInput, EscapeIsTheBackKey) {
    ClickScene s;
    std::string error;
    auto window = GameWindow::open(s.engine, WindowOptions{}, error);
    ASSERT_TRUE(window) << error;
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.windowID = window->window_id();
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    // The press is a copy of the release with only its type changed. It is queued first so that
    // the key goes down before it comes up.
    SDL_Event down = key;
    down.type = SDL_KEYDOWN;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_TRUE(window->process_events(1.0 / 60));
    EXPECT_TRUE(s.engine.input().key_up(Key::Back));
}

TEST(GameWindowInput, F12SavesTheShownFrameIntoTheDataFolder) {
    ClickScene s;
    WindowOptions options;
    options.data_dir = std::filesystem::path(::testing::TempDir()) / "farebox-f12";
    // A folder left by an earlier run would add its pictures to the count and break the check for
    // exactly one file.
    std::filesystem::remove_all(options.data_dir);
    std::string error;
    auto window = GameWindow::open(s.engine, options, error);
    ASSERT_TRUE(window) << error;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->window_id();
    key.key.keysym.sym = SDLK_F12;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_TRUE(window->frame(1.0 / 60));
    std::vector<std::filesystem::path> shots;
    for (const auto& e : std::filesystem::directory_iterator(options.data_dir / "screenshots"))
        shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    // The size check catches a file that was created but holds no real picture.
    EXPECT_GT(std::filesystem::file_size(shots[0]), 1000u);
}

TEST(GameWindowInput, F3ShowsAndHidesTheFrameTimeOverlay) {
    ClickScene s;
    std::string error;
    auto window = GameWindow::open(s.engine, WindowOptions{}, error);
    ASSERT_TRUE(window) << error;
    const auto press_f3 = [&] {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = window->window_id();
        key.key.keysym.sym = SDLK_F3;
        ASSERT_EQ(SDL_PushEvent(&key), 1);
    };
    press_f3();
    for (int i = 0; i < 20; ++i) {
        // Identical samples make the text predictable: 1/60 s is 16.7 ms, and with no spread the
        // 99th percentile is the same as the average.
        window->stats().add(1.0 / 60, 7);
        ASSERT_TRUE(window->frame(1.0 / 60));
    }
    EXPECT_TRUE(window->overlay().shown());
    GameObject* line = s.engine.find("FrameStatsOverlay/Line");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->active_in_hierarchy());
    EXPECT_EQ(line->get_component<ui::Text>()->text, "60 fps  16.7 ms  p99 16.7 ms  7 draws");
    // Setting this variable to a file path saves a picture of the overlay for a person to look at.
    // The result of saving doesn't affect the test.
    if (const char* shot = std::getenv("FAREBOX_OVERLAY_SHOT")) {
        std::string ignored;
        render::save_png(window->capture(), shot, ignored);
    }

    press_f3();
    ASSERT_TRUE(window->frame(1.0 / 60));
    EXPECT_FALSE(window->overlay().shown());
    // The pointer found earlier is used again here, so hiding the overlay must deactivate its line
    // and not destroy it.
    EXPECT_FALSE(line->active_in_hierarchy());
}

}  // namespace
}  // namespace fb::window
