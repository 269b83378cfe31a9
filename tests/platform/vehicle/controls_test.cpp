// Each control set of the driving screen steers the right way through its own widgets: held
// touch buttons, the steering wheel turned by a finger, tilt; the gear lever shifts and its
// hooks fire; input counts only while the driving controls are shown.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/layout.h"
#include "platform/vehicle/controls.h"
#include "tests/platform/vehicle/vehicle_scene.h"

namespace fb::vehicle::testing {
namespace {

using Controls = VehicleScene;

// Centres of the widgets of vehicle_test.json, in screen pixels (origin bottom-left).
constexpr float kWheelX = 200, kWheelY = 200;

// One button and the input expected while it is held. The comparisons are exact, so a button must
// give the full 1 or -1 and leave the other fields at rest.
struct ButtonCase {
    const char* name;
    const char* path;  // under DrivingControls/TouchSet
    bool by_touch;     // a finger (`touch`), or the pointer's press (`down`)
    float throttle, brake, steer;
    bool handbrake;
};

class TouchButtons : public VehicleScene, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TouchButtons, HeldButtonsDriveWhileHeldAndLetGoWhenReleased) {
    const ButtonCase& c = GetParam();
    const std::string path = std::string("DrivingControls/TouchSet/") + c.path;
    if (c.by_touch) {
        // The anchored position is used as the screen point, which hits the button only while that
        // point lies inside it on the screen, as with a bottom-left anchor under an unscaled
        // canvas.
        const auto* t = engine.find(path)->get_component<ui::RectTransform>();
        run("touch 3 " + std::to_string(t->anchoredPosition.x) + " " +
            std::to_string(t->anchoredPosition.y) + " down");
    } else {
        run("down " + path);
    }
    frames(3);
    const DrivingInput& in = bus().input();
    EXPECT_EQ(in.throttle, c.throttle);
    EXPECT_EQ(in.brake, c.brake);
    EXPECT_EQ(in.steer, c.steer);
    EXPECT_EQ(in.handbrake, c.handbrake);
    if (c.by_touch)
        run("touch 3 0 0 up");
    else
        run("up " + path);
    frames(1);
    EXPECT_FALSE(bus().input().any()) << "a released button lets go";
}

INSTANTIATE_TEST_SUITE_P(
    Set, TouchButtons,
    ::testing::Values(ButtonCase{"RightByFinger", "Right", true, 0, 0, 1, false},
                      ButtonCase{"LeftByFinger", "Left", true, 0, 0, -1, false},
                      ButtonCase{"RightByPointer", "Right", false, 0, 0, 1, false},
                      ButtonCase{"LeftByPointer", "Left", false, 0, 0, -1, false},
                      ButtonCase{"Accelerate", "Accelerate", true, 1, 0, 0, false},
                      ButtonCase{"Brake", "Brake", false, 0, 1, 0, false},
                      ButtonCase{"Handbrake", "Handbrake", true, 0, 0, 0, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A control asks only for its own rectangle each frame; it is the one the full layout gives.
TEST_F(Controls, OwnRectanglesAreTheLayoutsRectangles) {
    // These sets are switched on because visit_active passes over inactive objects, and their
    // rectangles would go unchecked.
    engine.find("DrivingControls/WheelSet")->set_active(true);
    engine.find("DrivingControls/TiltSet")->set_active(true);
    frames(1);
    for (const Vec2 screen : {Vec2(1280, 720), Vec2(800, 600)}) {
        const ui::Layout layout = ui::Layout::compute(engine, screen);
        int compared = 0;
        engine.visit_active([&](GameObject& o) {
            const ui::Rect* full = layout.rect_of(o);
            const auto own = ui::rect_on_screen(o, screen);
            // Both ways must agree on whether the object has a rectangle at all. A failed ASSERT
            // leaves just this call of the lambda, so the visit can go on to the next object.
            ASSERT_EQ(full != nullptr, own.has_value()) << o.path();
            if (!full) return;
            EXPECT_NEAR(own->x, full->x, 1e-3) << o.path();
            EXPECT_NEAR(own->y, full->y, 1e-3) << o.path();
            EXPECT_NEAR(own->width, full->width, 1e-3) << o.path();
            EXPECT_NEAR(own->height, full->height, 1e-3) << o.path();
            ++compared;
        });
        EXPECT_GT(compared, 20);
    }
}

TEST_F(Controls, OneFingerHoldsThePedalWhileAnotherSteers) {
    run("touch 1 1180 140 down");  // accelerate
    frames(1);
    run("touch 2 290 120 down");  // right
    frames(1);
    EXPECT_EQ(bus().input().throttle, 1);
    EXPECT_EQ(bus().input().steer, 1);
    run("touch 1 1180 140 up");
    frames(1);
    EXPECT_EQ(bus().input().throttle, 0);
    EXPECT_EQ(bus().input().steer, 1) << "the other finger still holds right";
    run("touch 2 290 120 move");
    // Finger 2 is still down when it leaves the button, so steering must end by its position
    // alone, with no release sent.
    run("touch 2 700 400 move");  // slides off the button
    frames(1);
    EXPECT_EQ(bus().input().steer, 0);
}

TEST_F(Controls, TouchButtonsSteerOnlyInTheTouchScreenMode) {
    set_mobile_input_mode(MobileInputMode::SteeringWheel);
    run("touch 1 290 120 down");
    frames(2);
    EXPECT_EQ(bus().input().steer, 0);
}

// A finger goes down on the wheel's rim at the top and moves round it.
void turn_wheel(VehicleScene& s, float to_degrees, float from_degrees = 0) {
    const float r = 120;
    // Angles run clockwise from the top, hence sine for x and cosine for y: 0 is (200, 320) and 90
    // is (320, 200).
    auto at = [&](float deg) {
        const float a = deg * 3.14159265f / 180;
        return std::to_string(kWheelX + r * std::sin(a)) + " " +
               std::to_string(kWheelY + r * std::cos(a));
    };
    auto line = [&](float deg, const char* phase) { return "touch 5 " + at(deg) + " " + phase; };
    // Nothing in this function lifts the finger again; the caller does that when the wheel should
    // spring back.
    s.console.execute(line(from_degrees, "down"));
    s.frames(1);
    // Small steps, one a frame, keep the direction of turn plain: a single jump past half a circle
    // could equally be read as a shorter turn the other way.
    const float step = to_degrees > from_degrees ? 15.0f : -15.0f;
    for (float d = from_degrees; std::abs(d - to_degrees) > 1e-3f;) {
        // The last step lands exactly on the target: towards -200 the angles go -15, -30 and so on
        // to -195, then -200. This also ends the loop, whose test allows just 0.001 degrees of
        // difference.
        d = std::abs(to_degrees - d) < 15 ? to_degrees : d + step;
        s.console.execute(line(d, "move"));
        s.frames(1);
    }
}

TEST_F(Controls, TheWheelSteersTheWayAFingerTurnsItAndSpringsBack) {
    use_set("WheelSet", MobileInputMode::SteeringWheel);
    auto* wheel = engine.find("DrivingControls/WheelSet/Wheel")->get_component<SteeringWheel>();
    turn_wheel(*this, 90);  // clockwise, a quarter turn
    EXPECT_NEAR(wheel->angle(), 90, 1);
    EXPECT_NEAR(bus().input().steer, 0.5f, 0.01f) << "right, half of the 180 degree lock";
    run("touch 5 0 0 up");
    frames(1);
    EXPECT_LT(wheel->angle(), 90) << "let go, it springs back";
    // The exact comparison that follows needs the spring to land on 0 within these frames, not
    // merely to come close.
    frames(30);
    EXPECT_EQ(wheel->angle(), 0);
    EXPECT_EQ(bus().input().steer, 0);

    turn_wheel(*this, -60);  // anticlockwise
    EXPECT_NEAR(bus().input().steer, -60.0f / 180, 0.01f);
    run("touch 5 0 0 up");
    frames(30);
}

TEST_F(Controls, TheWheelTurnsTheIndicatorsBeyondItsStopAndPutsThemOutWhenLetGo) {
    use_set("WheelSet", MobileInputMode::SteeringWheel);
    engine.find("DrivingControls/LampRight")->set_active(true);  // set by a button
    frames(1);
    EXPECT_FALSE(active("DrivingControls/LampRight")) << "not held: off() every frame";

    turn_wheel(*this, 150);  // held within the stop: lamps left as they are
    EXPECT_FALSE(active("DrivingControls/LampRight"));
    // From 150 the moves reach 165, 180, 195, 210 and 225. The wheel stops at 180 while the finger
    // goes 45 degrees further, and that excess lights the lamp.
    turn_wheel(*this, 225, 150);  // the finger carries on past the stop
    auto* wheel = engine.find("DrivingControls/WheelSet/Wheel")->get_component<SteeringWheel>();
    EXPECT_EQ(wheel->angle(), 180) << "held at the maximum";
    EXPECT_TRUE(active("DrivingControls/LampRight"));
    EXPECT_FALSE(active("DrivingControls/LampLeft"));
    run("touch 5 0 0 up");
    frames(1);
    EXPECT_FALSE(active("DrivingControls/LampRight"));

    // The wheel has to be back at 0 first; otherwise the -200 degrees would be counted from what
    // is left of the right turn.
    frames(30);
    turn_wheel(*this, -200);
    EXPECT_TRUE(active("DrivingControls/LampLeft"));
    EXPECT_FALSE(active("DrivingControls/LampRight"));
}

TEST_F(Controls, TheWheelDoesNothingInOtherModes) {
    // The wheel set is shown but the chosen mode is another, so having the widget on the screen
    // must not be enough to make it steer.
    use_set("WheelSet", MobileInputMode::TouchScreen);
    engine.find("DrivingControls/LampRight")->set_active(true);
    turn_wheel(*this, 90);
    EXPECT_EQ(bus().input().steer, 0);
    EXPECT_TRUE(active("DrivingControls/LampRight")) << "no indicator calls outside its mode";
}

// Bounds on the steering for one device tilt. Equal bounds demand an exact value, as for the
// neutral zone (0) and full lock (1).
struct TiltCase {
    const char* name;
    const char* tilt;  // device tilt X Y Z
    float steer_min, steer_max;
};

class Tilt : public VehicleScene, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(Tilt, SteersFromTheDeviceTiltPastItsNeutralZone) {
    use_set("TiltSet", MobileInputMode::Gyro);
    run(std::string("device tilt ") + GetParam().tilt);
    frames(1);
    EXPECT_GE(bus().input().steer, GetParam().steer_min);
    EXPECT_LE(bus().input().steer, GetParam().steer_max);
}

INSTANTIATE_TEST_SUITE_P(
    Device, Tilt,
    ::testing::Values(TiltCase{"Flat", "0 0 -1", 0, 0},
                      TiltCase{"WithinNeutralZone", "0.05 0 -1", 0, 0},  // about 3 degrees
                      TiltCase{"Right", "0.2 0 -0.98", 0.3f, 0.45f},     // about 11.5 degrees
                      TiltCase{"Left", "-0.2 0 -0.98", -0.45f, -0.3f},
                      TiltCase{"FarRight", "0.8 0 -0.6", 1, 1},
                      TiltCase{"HeldUpright", "0.2 -0.7 -0.7", 0.3f, 0.6f}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Controls, CalibrateTakesTheTiltNowAsLevel) {
    use_set("TiltSet", MobileInputMode::Gyro);
    // 0.3 over 0.95 is about 17.5 degrees to the right. Once that is taken as level, a flat device
    // lies 17.5 degrees to the left, which is why the last check expects a negative steer.
    run("device tilt 0.3 0 -0.95");
    frames(1);
    EXPECT_GT(bus().input().steer, 0.3f);
    run("press DrivingControls/TiltSet/Calibrate");
    frames(1);
    EXPECT_EQ(bus().input().steer, 0) << "the held tilt is now straight ahead";
    run("device tilt 0 0 -1");
    frames(1);
    EXPECT_LT(bus().input().steer, -0.3f) << "back to flat is now a left turn";
}

TEST_F(Controls, InTheTiltModeTheMouseSidewaysTiltsTheDevice) {
    use_set("TiltSet", MobileInputMode::Gyro);
    run("mouse 30 0");
    frames(1);
    EXPECT_GT(bus().input().steer, 0.3f);
    EXPECT_GT(run("device")["tilt"][0].get<float>(), 0.2f) << "a device fact, as the console sets";
}

// Fingers fed one by one (the console's `touch`, the driver): each phase lasts a frame.
TEST(Fingers, BeginMoveHoldEndAndComeDownAgain) {
    // Works on Input alone, with no engine, so the test calls end_frame itself. That call turns
    // Began into Stationary and drops the fingers that have ended.
    Input in;
    in.finger_down(1, {10, 10});
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Began);
    in.end_frame();
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Stationary);
    in.finger_move(1, {14, 13});
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Moved);
    EXPECT_EQ(in.touches()[0].delta_position, Vec2(4, 3));
    in.finger_down(2, {50, 50});
    EXPECT_EQ(in.touches().size(), 2u) << "a second finger beside the first";
    in.end_frame();
    in.finger_up(1, {14, 13});
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Ended);
    // The renewed touch is expected at index 0, in place of the ended one, so its Ended phase is
    // no longer seen. With finger 2 lifted as well, the single touch left after the frame is
    // finger 1.
    in.finger_down(1, {30, 30});  // lifted and down again within the frame: a new touch
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Began);
    EXPECT_EQ(in.touches()[0].position, Vec2(30, 30));
    in.finger_up(2, {50, 50});
    in.end_frame();
    ASSERT_EQ(in.touches().size(), 1u) << "an ended finger leaves after its frame";
    EXPECT_EQ(in.touches()[0].finger_id, 1);
}

TEST(GearLeverPosition, IsTheValueTimesTwoTakenUpToTheNextWholeNumber) {
    struct Case {
        float value;
        int position;
    };
    // Doubling and rounding up: 0.01 gives 0.02 and so 1, 0.5 gives exactly 1, 0.51 gives 1.02 and
    // so 2. Results are kept within 0 to 2, as -3 and 7 show, and NaN counts as 0.
    for (const Case c : {Case{0, 0}, Case{0.01f, 1}, Case{0.5f, 1}, Case{0.51f, 2}, Case{1, 2},
                         Case{-3, 0}, Case{7, 2}, Case{std::nanf(""), 0}})
        EXPECT_EQ(GearLever::position_of(c.value), c.position) << c.value;
}

TEST_F(Controls, TheGearLeverShiftsAndSwitchesTheReversingWarning) {
    // Only a value of exactly 0 is position 0: the finger pushes the lever past its top end.
    const float x = 860, top = 258, middle = 150, bottom = 42, above = 320;
    // Down, move and up each get a frame of their own, since a touch holds one phase at a time and
    // a later one sent in the same frame would replace it.
    auto drag = [&](float from, float to) {
        run("touch 4 " + std::to_string(x) + " " + std::to_string(from) + " down");
        frames(1);
        run("touch 4 " + std::to_string(x) + " " + std::to_string(to) + " move");
        frames(1);
        run("touch 4 0 0 up");
        frames(1);
    };
    drag(top, bottom);  // pulled all the way down: reverse
    EXPECT_EQ(bus().gear(), -1);
    EXPECT_TRUE(active("DrivingControls/ReverseWarning"));
    // The middle is position 1, which leaves gear and warning alone, so the lever can pass through
    // it without dropping out of reverse.
    drag(bottom, middle);  // the middle changes nothing
    EXPECT_EQ(bus().gear(), -1);
    EXPECT_TRUE(active("DrivingControls/ReverseWarning"));
    drag(middle, above);  // up to the stop: first forward gear
    EXPECT_EQ(bus().gear(), 1);
    EXPECT_FALSE(active("DrivingControls/ReverseWarning"));
}

TEST_F(Controls, InputCountsOnlyWhileTheDrivingControlsAreShown) {
    engine.find("DrivingControls")->set_active(false);  // boarding, or the engine not started
    run("key Up down");
    // Key and console input are both held while the controls are hidden. They are ignored but not
    // lost: once the controls show again, the same held input counts with no new command.
    run("drive 1 0 0.5");
    frames(2);
    EXPECT_FALSE(bus().input().any());
    EXPECT_FALSE(bus().controls_shown());
    engine.find("DrivingControls")->set_active(true);
    frames(1);
    EXPECT_EQ(bus().input().throttle, 1);
    EXPECT_EQ(bus().input().steer, 0.5f);
}

struct KeyCase {
    const char* key;
    float throttle, brake, steer;
    bool handbrake;
};

TEST_F(Controls, KeyboardArrowsWasdAndSpace) {
    for (const KeyCase c : {KeyCase{"Up", 1, 0, 0, false}, KeyCase{"W", 1, 0, 0, false},
                            KeyCase{"Down", 0, 1, 0, false}, KeyCase{"S", 0, 1, 0, false},
                            KeyCase{"Left", 0, 0, -1, false}, KeyCase{"A", 0, 0, -1, false},
                            KeyCase{"Right", 0, 0, 1, false}, KeyCase{"D", 0, 0, 1, false},
                            KeyCase{"Space", 0, 0, 0, true}}) {
        run(std::string("key ") + c.key + " down");
        frames(1);
        const DrivingInput in = bus().input();
        EXPECT_EQ(in.throttle, c.throttle) << c.key;
        EXPECT_EQ(in.brake, c.brake) << c.key;
        EXPECT_EQ(in.steer, c.steer) << c.key;
        EXPECT_EQ(in.handbrake, c.handbrake) << c.key;
        // Each key is released before the next goes down; a W still held would add throttle to the
        // row for Down.
        run(std::string("key ") + c.key + " up");
        frames(1);
    }
}

TEST_F(Controls, GamepadStickAndTriggers) {
    // No control set or mode is chosen first: the pad axes count in the mode the scene starts in,
    // and reach the bus unscaled.
    engine.input().set_pad_axis(PadAxis::LeftX, -0.6f);
    engine.input().set_pad_axis(PadAxis::TriggerRight, 0.8f);
    frames(1);
    EXPECT_FLOAT_EQ(bus().input().steer, -0.6f);
    EXPECT_FLOAT_EQ(bus().input().throttle, 0.8f);
}

// Each control set through its own widgets, on the road: the bus drives off and turns right,
// and the same set turns it left.
struct SteerCase {
    const char* name;
    const char* set;
    MobileInputMode mode;
};

class SetsOnTheRoad : public VehicleScene, public ::testing::WithParamInterface<SteerCase> {
  public:
    /// Holds the set's accelerator and steers right (+1) or left (-1) through its widgets.
    void hold(int side) {
        const std::string set = GetParam().set;
        if (set == "TouchSet") {
            run("touch 1 1180 140 down");
            run(side > 0 ? "touch 2 290 120 down" : "touch 2 110 120 down");
        } else if (set == "WheelSet") {
            run("touch 1 1180 140 down");  // the pedal
            run("touch 2 200 320 down");   // the top of the wheel's rim
            frames(1);
            // Stops at 120 degrees, two thirds of the 180 degree lock. The 200 and 120 below
            // repeat the wheel's centre and the radius in turn_wheel and must change with them.
            for (int deg = 15; deg <= 120; deg += 15) {
                const float a = static_cast<float>(side * deg) * 3.14159265f / 180;
                run("touch 2 " + std::to_string(200 + 120 * std::sin(a)) + " " +
                    std::to_string(200 + 120 * std::cos(a)) + " move");
                frames(1);
            }
        } else if (set == "TiltSet") {
            run("touch 1 1180 140 down");
            run(side > 0 ? "device tilt 0.4 0 -0.9" : "device tilt -0.4 0 -0.9");
        } else {
            run("key W down");
            run(side > 0 ? "key D down" : "key A down");
        }
    }
};

TEST_P(SetsOnTheRoad, TurnTheBusTheWayTheyAreSteered) {
    for (int side : {1, -1}) {
        SCOPED_TRACE(side > 0 ? "right" : "left");
        use_set(GetParam().set, GetParam().mode);
        frames(30);
        const Vec3 start = bus().transform().position();
        const Vec3 heading = bus().transform().rotation() * Vec3(0, 0, 1);
        hold(side);
        frames(4 * 60);
        const Vec3 now = bus().transform().rotation() * Vec3(0, 0, 1);
        // Turning right (clockwise seen from above) makes heading × now point up.
        const float turned = glm::cross(heading, now).y;
        EXPECT_GT(glm::distance(bus().transform().position(), start), 5) << "it drove off";
        // For a level bus, turned is the sine of the change of heading, so 0.2 is about 11.5
        // degrees. Multiplying by side makes a left turn positive too. Past half a circle the sine
        // changes sign, so the drive must stay short enough not to turn that far.
        EXPECT_GT(turned * static_cast<float>(side), 0.2f) << "heading " << now.x << "," << now.z;
        // Let go of everything and stop before the other side.
        for (int id : {1, 2}) run("touch " + std::to_string(id) + " 0 0 up");
        // Keys, tilt and console input stay as they were last set, so each is reset here whichever
        // set is in use.
        for (const char* k : {"W", "A", "D"}) run(std::string("key ") + k + " up");
        run("device tilt 0 0 -1");
        run("drive 0 1 0");
        frames(90);
        run("drive 0 0 0");
        frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SetsOnTheRoad,
    ::testing::Values(SteerCase{"TouchButtons", "TouchSet", MobileInputMode::TouchScreen},
                      SteerCase{"SteeringWheel", "WheelSet", MobileInputMode::SteeringWheel},
                      SteerCase{"Tilt", "TiltSet", MobileInputMode::Gyro},
                      SteerCase{"Keyboard", "TouchSet", MobileInputMode::TouchScreen}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Controls, BadDrivingCommandsAreRefusedWithTheReason) {
    // The lines cover values out of range, a missing or unreadable number, a fraction for a gear,
    // an unknown phase or mode, NaN, an object that does not exist and one that is no vehicle.
    for (const char* line : {"drive 2 0 0", "drive 1 0", "drive x 0 0", "gear 1.5", "gear 12",
                             "touch 1 10 10 press", "device tilt 0 nan 1", "device input-mode fly",
                             "vehicle Nowhere", "vehicle DrivingControls"}) {
        const auto answer = nlohmann::json::parse(*console.execute(line));
        EXPECT_FALSE(answer["ok"].get<bool>()) << line;
        EXPECT_FALSE(answer["error"].get<std::string>().empty()) << line;
    }
}

}  // namespace
}  // namespace fb::vehicle::testing
