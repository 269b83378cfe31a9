// Orbit and mouse-look cameras, spinning and sliding props, scrolling textures.
#include <gtest/gtest.h>

#include <cmath>

#include "behaviours/bike_rotation_script.h"
#include "behaviours/moving_props.h"
#include "behaviours/rotate_camera.h"
#include "behaviours/scrolling_textures.h"
#include "platform/media/camera.h"
#include "platform/media/mesh_renderer.h"
#include "tests/menus/game_test_support.h"

namespace fb {
namespace {

using media::MeshRenderer;

class PropsTest : public testing::GameTest {
  protected:
    /// The angle in degrees between an object's rotation and where it started.
    static float turned(const Quat& from, const Quat& to) {
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped. The result therefore lies between 0 and 180 degrees, and a larger turn reads as
        // the shorter way round.
        const float d = std::fabs(glm::dot(from, to));
        // Rounding can push the dot product of two equal rotations just above 1, where acos gives
        // NaN. For a quarter turn the dot product is about 0.7071, acos gives 45 degrees, and
        // doubling gives 90.
        return glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
    }
};

// --- BikeRotationScript -------------------------------------------------------------------

class OrbitTest : public PropsTest {
  protected:
    OrbitTest() {
        target = &root("Bus");
        cam = &attach<BikeRotationScript>(root("Camera"),
                                          [&](BikeRotationScript& b) { b.target = target; });
        // The tests start from a camera that has already run one frame with its target set.
        frames(1);
    }
    GameObject* target = nullptr;
    BikeRotationScript* cam = nullptr;
};

TEST_F(OrbitTest, ATouchDragOfTenPixelsAddsMinusAnEighthOfADegree) {
    Touch t;
    t.delta_position = {10, 0};
    t.phase = Touch::Phase::Moved;
    engine.input().set_touches({t});
    engine.input().set_pointer({0, 0}, true);
    cam->smoothTime = 0;  // no decay, to read the drag's own share
    // One frame turns 10 pixels into -0.125, which is -0.0125 per pixel.
    frames(1);
    EXPECT_FLOAT_EQ(cam->velocityX, -0.125f);
}

TEST_F(OrbitTest, PitchStaysWithinItsLimitsWhateverTheDrag) {
    engine.input().set_pointer({0, 0}, true);
    // Sixty frames push one way and sixty the other, so both limits are reached for. The checks
    // run after every frame, so even a brief overshoot fails.
    for (float drag : {-500.0f, 800.0f}) {
        for (int i = 0; i < 60; ++i) {
            engine.input().add_mouse_motion({0, drag});
            frames(1);
            EXPECT_GE(cam->rotationXAxis, cam->yMinLimit);
            EXPECT_LE(cam->rotationXAxis, cam->yMaxLimit);
        }
    }
}

TEST_F(OrbitTest, WithoutInputTheVelocityDecaysAtTheSmoothRate) {
    cam->velocityX = 10;
    // A frame of 1/30 s at rate 2 removes 2/30 of the velocity, taking 10 to about 9.33. For the 2
    // s frame below the same product is 4, so the share removed has to stop at 1; otherwise the
    // velocity would change sign and grow to about -28.
    frames(1, 1.0 / 30);
    EXPECT_NEAR(cam->velocityX, 10 * (1 - 2.0f / 30), 1e-4);  // about 93 percent kept
    frames(1, 2.0);                                           // a long frame stops it at once
    EXPECT_EQ(cam->velocityX, 0);
}

TEST_F(OrbitTest, OrbitsAtItsDistanceAndTurnsWithTheTarget) {
    target->transform().set_position({5, 0, 5});
    target->transform().set_euler_angles({0, 90, 0});
    // The target has moved and turned since the last frame, so this frame has to bring the camera
    // to the new orbit point and to the target's yaw of 90.
    frames(1);
    const Vec3 offset = cam->transform().position() - target->transform().position();
    EXPECT_NEAR(glm::length(offset), cam->dtextance, 1e-4);
    EXPECT_NEAR(cam->transform().euler_angles().y, 90, 1e-3);
}

TEST_F(OrbitTest, PressDownAloneDoesNotStartTheFastMode) {
    // No release follows this press anywhere in the test. The fast mode seen at the end, after the
    // Shift tap has cleared `faster`, therefore comes from this press still being held.
    cam->PressDown();
    frames(1);
    EXPECT_FALSE(cam->autoRotateOn);
    engine.input().press_key(Key::LeftShift);
    frames(1);
    engine.input().release_key(Key::LeftShift);  // clears `faster` while the press is held
    frames(1);
    frames(1);
    EXPECT_TRUE(cam->faster);
    EXPECT_TRUE(cam->autoRotateOn);
    EXPECT_EQ(cam->autoRotateSpeed, cam->autoRotateSpeedFast);
}

TEST_F(OrbitTest, RTogglesAutoRotationAndShiftKeepsItOnlyIfRStartedIt) {
    // Runs a frame after the press and another after the release, so the camera sees the two
    // changes in separate frames.
    auto tap = [&](Key k) {
        engine.input().press_key(k);
        frames(1);
        engine.input().release_key(k);
        frames(1);
    };
    tap(Key::R);
    EXPECT_TRUE(cam->autoRotateOn && cam->rkeyActive);
    tap(Key::R);
    EXPECT_FALSE(cam->autoRotateOn || cam->rkeyActive);
    tap(Key::R);
    // R has just switched the rotation on, so the Shift tap may clear `faster` but must leave the
    // rotation running.
    cam->faster = true;  // a fast mode in progress
    tap(Key::LeftShift);
    EXPECT_TRUE(cam->autoRotateOn);
    EXPECT_FALSE(cam->faster);
    // This tap ends the rotation that R started. When Shift then ends the next fast mode, nothing
    // is left to keep the camera turning.
    tap(Key::R);
    cam->faster = true;
    tap(Key::LeftShift);
    EXPECT_FALSE(cam->autoRotateOn);
}

// Wrapping has to come first: -370 becomes -10 and 400 becomes 40, both inside the limits, whereas
// clamping first would give -20 and 80. The inputs 100 and -50 need no wrap and go straight to the
// nearer limit.
TEST(ClampAngle, WrapsOnceThenClamps) {
    EXPECT_EQ(BikeRotationScript::ClampAngle(-370, -20, 80), -10);
    EXPECT_EQ(BikeRotationScript::ClampAngle(400, -20, 80), 40);
    EXPECT_EQ(BikeRotationScript::ClampAngle(100, -20, 80), 80);
    EXPECT_EQ(BikeRotationScript::ClampAngle(-50, -20, 80), -20);
}

// --- RotateCamera ---------------------------------------------------------------------------

TEST_F(PropsTest, RotateCameraOnTheMainCameraTurnsFortyDegreesWithNoRoll) {
    GameObject& cam = root("Main Camera");
    cam.set_tag("MainCamera");
    attach<media::Camera>(cam);
    attach<RotateCamera>(cam);
    frames(1);
    const Quat start = cam.transform().rotation();
    // Sixty frames of 0.5 make 30 units of mouse motion for 40 degrees, or two thirds of a degree
    // per frame.
    for (int i = 0; i < 60; ++i) {
        engine.input().add_mouse_motion({0.5f, 0});
        frames(1);
    }
    EXPECT_NEAR(turned(start, cam.transform().rotation()), 40, 0.05);
    EXPECT_NEAR(cam.transform().euler_angles().z, 0, 1e-3);
}

// --- Rotator, rotate, Movement ------------------------------------------------------------

TEST_F(PropsTest, RotatorTurnsAQuarterPerSecondAndStandsStillWhenPaused) {
    GameObject& o = root("Wheel");
    attach<Rotator>(o, [](Rotator& r) {
        r.speed = 90;
        r.ForwardY = true;
    });
    // A frame of zero length lets the component run once without turning, so the full second below
    // is measured from a clean start.
    frames(1, 0);
    const Quat start = o.transform().rotation();
    advance(1);
    EXPECT_NEAR(turned(start, o.transform().rotation()), 90, 0.05);
    const Quat paused = o.transform().rotation();
    engine.set_time_scale(0);
    advance(1);
    EXPECT_NEAR(turned(paused, o.transform().rotation()), 0, 1e-3);
}

TEST_F(PropsTest, RotatorForwardAndReverseXCancelUntilTheDelayedWorldTurnsArrive) {
    GameObject& o = root("Fan");
    attach<Rotator>(o, [](Rotator& r) {
        // With both flags set the two opposite turns cancel each frame, so any rotation that shows
        // up comes from the delayed turns.
        r.speed = 60;
        r.ForwardX = r.ReverseX = true;
    });
    frames(1);
    const Quat start = o.transform().rotation();
    advance(1.7);
    EXPECT_NEAR(turned(start, o.transform().rotation()), 0, 1e-3);
    const Quat before = o.transform().rotation();
    // The window spans 1.7 to 2.2 s, so only about its last 0.4 s has delayed turns. The margin of
    // 1.5 degrees leaves room for one frame more or less.
    advance(0.5);  // from 1.8 s after the first frame, one delayed 1-degree turn lands per frame
    EXPECT_NEAR(turned(before, o.transform().rotation()), 25, 1.5);
}

TEST_F(PropsTest, RotateSpinsThreeDegreesPerFrame) {
    GameObject& o = root("Part");
    attach<rotate>(o);
    frames(1, 1.0 / 30);
    const Quat start = o.transform().rotation();
    // One second at 1/30 s is 30 frames, and 30 times 3 degrees is 90.
    advance(1, 1.0 / 30);
    EXPECT_NEAR(turned(start, o.transform().rotation()), 90, 0.1);
}

TEST_F(PropsTest, RotateSpinsAHubcapInPlaceOnItsTurnedBus) {
    // The home bus's hubcaps: quads turned to face out of the bus's side, spinning about their
    // own Z. The spin must neither move them off the wheel nor tilt them off the side.
    GameObject& bus = root("Bus");
    bus.transform().set_position({3, 0, -2});
    bus.transform().set_euler_angles({0, 30, 0});
    GameObject& hubcap = child(bus, "Hubcap0");
    hubcap.transform().set_local_position({1.32f, 0.5f, 3.6f});
    // A yaw of -90 points the quad's local -Z along the bus's +X, which is the side direction
    // compared at the end.
    hubcap.transform().set_local_euler_angles({0, -90, 0});
    hubcap.transform().set_local_scale({0.7f, 0.7f, 1});
    attach<rotate>(hubcap);
    frames(1);
    const Vec3 at = hubcap.transform().position();
    // A spin about the object's own Z leaves this vector unchanged, so any drift in it means the
    // hubcap has tilted.
    const Vec3 facing = hubcap.transform().rotation() * Vec3(0, 0, -1);
    const Quat start = hubcap.transform().rotation();
    frames(20);
    const Vec3 moved = hubcap.transform().position() - at;
    EXPECT_NEAR(glm::length(moved), 0, 1e-5);
    const Vec3 facing_now = hubcap.transform().rotation() * Vec3(0, 0, -1);
    EXPECT_NEAR(glm::length(facing_now - facing), 0, 1e-5);
    EXPECT_NEAR(glm::length(facing - bus.transform().rotation() * Vec3(1, 0, 0)), 0, 1e-5);
    // Twenty frames of 3 degrees. This shows that the hubcap did spin, which the checks for no
    // movement and no tilt would not notice.
    EXPECT_NEAR(turned(start, hubcap.transform().rotation()), 60, 0.05);
}

TEST_F(PropsTest, MovementSlidesAtItsWorldVelocity) {
    GameObject& o = root("Cloud");
    attach<Movement>(o, [](Movement& m) { m.movementVector = {1, 0, -2}; });
    frames(1, 0);
    // Two seconds at (1, 0, -2) move the object from the origin to x = 2 and z = -4.
    advance(2);
    const Vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, 2, 1e-3);
    EXPECT_NEAR(p.z, -4, 1e-3);
}

// --- Scrolling textures -------------------------------------------------------------------

TEST_F(PropsTest, RotaionimageScrollsFromTheGameClock) {
    GameObject& o = root("Banner");
    auto& r = attach<MeshRenderer>(o);
    attach<rotaionimage>(o);
    advance(10);
    const Vec2 offset = r.texture_offset("_MainTex");
    // The first check ties the offset to the engine's own clock. The next one checks the absolute
    // value, 10 s times -1.1, with a looser margin in case the clock stops slightly off 10 s.
    EXPECT_NEAR(offset.x, -(engine.time() * 1.1), 1e-3);
    EXPECT_NEAR(offset.x, -11, 0.02);
    EXPECT_EQ(offset.y, 0);
}

TEST_F(PropsTest, RiverScrollsAlongVAndStopsWhilePaused) {
    GameObject& o = root("Water");
    auto& r = attach<MeshRenderer>(o);
    attach<River>(o, [](River& rv) { rv.scrollSpeed = 0.5f; });
    advance(4);
    EXPECT_NEAR(r.textureOffset.y, engine.time() * 0.5, 1e-3);
    const Vec2 at_pause = r.textureOffset;
    engine.set_time_scale(0);
    advance(1);
    // Exact equality is meant: with the clock stopped the offset must not change at all.
    EXPECT_EQ(r.textureOffset, at_pause);
}

TEST_F(PropsTest, AnimationtextureKeepsCountingWhileItsRendererIsOff) {
    GameObject& o = root("Billboard");
    auto& r = attach<MeshRenderer>(o);
    auto& a = attach<Animationtexture>(o);
    frames(1, 0);
    advance(2);
    EXPECT_NEAR(r.texture_offset("_MainTex").x, -1, 1e-4);
    // Both counts stand at -1 after 2 s, a rate of -0.5 per second. With the renderer off, its
    // texture offset stays at -1 while the component's own uvOffset goes on to -2.
    r.set_enabled(false);
    advance(2);
    EXPECT_NEAR(r.texture_offset("_MainTex").x, -1, 1e-4);
    EXPECT_NEAR(a.uvOffset.x, -2, 1e-4);
}

}  // namespace
}  // namespace fb
