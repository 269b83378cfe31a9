// The driving screen as a player sees it: each control set drawn over the bus on its ground,
// saved as a test output. Checked for real content: the set's widgets are drawn where the
// layout puts them, and turning the wheel or tilting moves their marks on the screen.
#include <gtest/gtest.h>

#include "platform/ui/layout.h"
#include "tests/platform/render/render_test_support.h"
#include "tests/platform/vehicle/vehicle_scene.h"

namespace fb::vehicle::testing {
namespace {

constexpr int kW = 1280, kH = 720;

class DrivingScreens : public VehicleScene {
  public:
    render::Image frame() { return render::testing::renderer().render(engine, kW, kH); }
    ui::Rect rect_of(const std::string& path) {
        const ui::Layout layout = ui::Layout::compute(engine, {kW, kH});
        const ui::Rect* r = layout.rect_of(*engine.find(path));
        EXPECT_NE(r, nullptr) << path;
        return r ? *r : ui::Rect{};
    }
    /// Share of the rectangle's pixels that changed between two frames.
    static double changed(const render::Image& a, const render::Image& b, const ui::Rect& r) {
        int n = 0, all = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const auto *p = a.at_bottom_left(x, y), *q = b.at_bottom_left(x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
                ++all;
            }
        return all ? static_cast<double>(n) / all : 0;
    }
    /// The widget at `path` is drawn: hiding it changes most of its rectangle.
    void expect_drawn(const render::Image& with, const std::string& path) {
        const ui::Rect r = rect_of(path);
        engine.find(path)->set_active(false);
        const render::Image without = frame();
        engine.find(path)->set_active(true);
        EXPECT_GT(changed(with, without, r), 0.5) << path << " is not drawn where it lies";
    }
};

TEST_F(DrivingScreens, TouchButtons) {
    render::testing::renderer();
    const render::Image f = frame();
    render::testing::save_output(f, "driving_touch_buttons");
    EXPECT_GT(render::testing::distinct_colours(f), 20) << "a world, not a flat fill";
    for (const char* b : {"Left", "Right", "Brake", "Accelerate", "Handbrake"})
        expect_drawn(f, std::string("DrivingControls/TouchSet/") + b);
    expect_drawn(f, "DrivingControls/GearLever");
}

TEST_F(DrivingScreens, SteeringWheelTurnedByAFinger) {
    use_set("WheelSet", MobileInputMode::SteeringWheel);
    const render::Image before = frame();
    const ui::Rect knob_before = rect_of("DrivingControls/WheelSet/Wheel/Knob");
    run("touch 1 200 320 down");  // the top of the rim
    frames(1);
    for (int deg = 15; deg <= 90; deg += 15) {
        const float a = static_cast<float>(deg) * 3.14159265f / 180;
        run("touch 1 " + std::to_string(200 + 120 * std::sin(a)) + " " +
            std::to_string(200 + 120 * std::cos(a)) + " move");
        frames(1);
    }
    const render::Image turned = frame();
    render::testing::save_output(turned, "driving_steering_wheel");
    EXPECT_GT(changed(before, turned, knob_before), 0.5) << "the wheel's mark has moved round";
    expect_drawn(turned, "DrivingControls/WheelSet/Wheel");
    expect_drawn(turned, "DrivingControls/WheelSet/Accelerate");
}

TEST_F(DrivingScreens, TiltTiltedRight) {
    use_set("TiltSet", MobileInputMode::Gyro);
    const render::Image level = frame();
    const ui::Rect mark = rect_of("DrivingControls/TiltSet/Tilt/Indicator");
    run("device tilt 0.5 0 -0.85");
    frames(1);
    const render::Image tilted = frame();
    render::testing::save_output(tilted, "driving_tilt");
    EXPECT_GT(changed(level, tilted, mark), 0.5) << "the tilt mark has slid sideways";
    expect_drawn(tilted, "DrivingControls/TiltSet/Calibrate");
}

// On the city's streets behind the chase camera, driving through the touch buttons.
TEST_F(DrivingScreens, OnTheCityStreets) {
    ASSERT_TRUE(engine.load_scene("drive_city"));
    frames(30);
    const Vec3 start = bus().transform().position();
    run("touch 1 1180 140 down");  // accelerate
    frames(4 * 60);
    run("touch 1 1180 140 up");
    frames(30);
    EXPECT_GT(glm::distance(bus().transform().position(), start), 10) << "it drove off";
    const render::Image street = frame();
    render::testing::save_output(street, "driving_city_chase");
    EXPECT_GT(render::testing::distinct_colours(street), 60) << "a street, not a flat fill";
    expect_drawn(street, "DrivingControls/TouchSet/Accelerate");
}

}  // namespace
}  // namespace fb::vehicle::testing
