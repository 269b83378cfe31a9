// The engine and gearbox as plain numbers, driven on a point mass: the torque curve, automatic
// shifts, the governor, reverse, and the engine sound made from rpm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/vehicle/drivetrain.h"

namespace fb::vehicle {
namespace {

// A 12 t bus on a flat road with rolling resistance, stepped at 50 Hz.
struct PointMassBus {
    // The bus keeps one drivetrain for its whole life, so gear and rpm carry over from one run()
    // to the next. Tests rely on this when they call run() twice.
    Drivetrain drivetrain;
    float mass = 12000;
    float speed = 0;
    DrivetrainOutput last;
    void run(float seconds, float throttle) {
        const float dt = 0.02f;
        // The step count comes from adding up dt, so run(0.02f, ...) takes exactly one step: t is
        // 0, then 0.02, which is no longer below the limit.
        for (float t = 0; t < seconds; t += dt) {
            // The drivetrain sees the speed from before this step; its force then changes the
            // speed for the next one.
            last = drivetrain.step(speed, throttle, dt);
            // Rolling resistance is 0.01 * 12000 * 9.81, about 1177 N, and opposes the motion. It
            // must be zero at rest, or a standing bus would start to creep.
            const float rolling = 0.01f * mass * 9.81f * (speed > 0 ? 1.0f : speed < 0 ? -1.0f : 0);
            speed += (last.wheel_force - rolling) / mass * dt;
        }
    }
};

TEST(TorqueCurve, FlatInTheMiddleFallingAwayAtBothEndsAndNothingPastTheLimiter) {
    const DrivetrainSettings settings;
    // Halfway between idle and the limit lies on the flat part of the curve, where the full share
    // is expected.
    const float mid = (settings.idle_rpm + settings.max_rpm) / 2;
    EXPECT_FLOAT_EQ(torque_share(settings, mid), 1.0f);
    EXPECT_LT(torque_share(settings, settings.idle_rpm), 0.7f);
    EXPECT_LT(torque_share(settings, settings.max_rpm), 0.8f);
    EXPECT_GT(torque_share(settings, settings.max_rpm), 0.5f);
    // The share drops from over half at max_rpm to exactly zero just past it, so the cut-off is a
    // step and not a slope.
    EXPECT_EQ(torque_share(settings, settings.max_rpm + 10), 0.0f);
    EXPECT_EQ(torque_share(settings, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(Drivetrain, FullThrottleShiftsUpThroughTheGearsAndHoldsTheGovernedSpeed) {
    PointMassBus bus;
    int gear = 1;
    // 4500 single steps make 90 seconds. Stepping one at a time lets the gear be compared after
    // each step, so a skipped gear or a brief downshift can't hide between checks.
    for (int step = 0; step < 90 * 50; ++step) {
        bus.run(0.02f, 1);
        EXPECT_TRUE(bus.last.gear == gear || bus.last.gear == gear + 1)
            << "one gear up at a time, never back down under full throttle";
        gear = bus.last.gear;
        // The margins allow 6 percent above the limit and 1 percent below idle, which leaves room
        // for small overshoot around a shift.
        EXPECT_LE(bus.last.rpm, bus.drivetrain.settings().max_rpm * 1.06f);
        EXPECT_GE(bus.last.rpm, bus.drivetrain.settings().idle_rpm * 0.99f);
    }
    EXPECT_GE(gear, 4);
    // Speed is in metres per second; the factor 3.6 turns it into km/h.
    EXPECT_NEAR(bus.speed * 3.6f, bus.drivetrain.settings().top_speed_kmh, 2.0f);
}

TEST(Drivetrain, LettingGoShiftsDownAndIdles) {
    PointMassBus bus;
    bus.run(40, 1);
    // Without a higher gear to come down from, the downshift check below would prove nothing, so
    // the test stops here.
    ASSERT_GT(bus.last.gear, 2);
    // Only the point mass is slowed; the drivetrain still holds the gear from the fast run and has
    // to work its way down within the next two seconds.
    bus.speed = 1;  // nearly stopped
    bus.run(2, 0);
    EXPECT_EQ(bus.last.gear, 1);
    EXPECT_NEAR(bus.last.rpm, bus.drivetrain.settings().idle_rpm, 30);
    EXPECT_NEAR(bus.last.wheel_force, 0, 1e-3);
}

TEST(Drivetrain, ReverseDrivesBackwardsUpToItsOwnLimit) {
    PointMassBus bus;
    bus.drivetrain.select(Direction::Reverse);
    bus.run(20, 1);
    EXPECT_EQ(bus.last.gear, -1);
    EXPECT_LT(bus.speed, 0);
    // Reverse speed is negative, so it is negated before being compared with the positive limit.
    EXPECT_NEAR(-bus.speed * 3.6f, bus.drivetrain.settings().reverse_top_speed_kmh, 1.5f);
}

TEST(Drivetrain, NeutralRevsWithoutDriving) {
    PointMassBus bus;
    bus.drivetrain.select(Direction::Neutral);
    bus.run(3, 1);
    EXPECT_EQ(bus.last.gear, 0);
    // An exact comparison works because resistance is zero at rest: the speed stays at 0 unless
    // the drivetrain gives some force.
    EXPECT_EQ(bus.speed, 0);
    EXPECT_GT(bus.last.rpm, bus.drivetrain.settings().max_rpm * 0.9f);
}

TEST(Drivetrain, BadNumbersGiveNoForceAndNoNaN) {
    // One drivetrain takes all the rows in turn, so a NaN stored by an earlier row would also show
    // up in the later ones.
    Drivetrain d;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& [speed, throttle, dt] : {std::tuple{nan, 1.0f, 0.02f},
                                              {0.0f, nan, 0.02f},
                                              {0.0f, 1.0f, nan},
                                              {inf, 1.0f, 0.02f},
                                              {0.0f, -3.0f, 0.02f}}) {
        const DrivetrainOutput out = d.step(speed, throttle, dt);
        EXPECT_TRUE(std::isfinite(out.rpm));
        EXPECT_TRUE(std::isfinite(out.wheel_force));
    }
}

// The four engine-sound fields: the level's values, all zero (sound off), and nonsense.
struct SoundCase {
    const char* name;
    EngineSoundFields fields;
    bool audible;
};

class EngineSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(EngineSound, GivesSoundOrSilenceNeverNaN) {
    const SoundCase& c = GetParam();
    for (float rpm : {0.0f, 0.5f, 1.0f})
        for (float throttle : {0.0f, 1.0f}) {
            const EngineSoundLevel s = engine_sound(c.fields, rpm, throttle);
            ASSERT_TRUE(std::isfinite(s.volume) && std::isfinite(s.pitch));
            // The row's answer must hold for all six combinations of rpm and throttle, so an
            // audible engine is also heard at idle with no throttle.
            EXPECT_EQ(s.volume > 0 && s.pitch > 0, c.audible) << rpm << " " << throttle;
            EXPECT_GE(s.volume, 0);
            EXPECT_LE(s.volume, 1);
        }
}

// The two audible rows hold their last two fields in opposite order, 1.75 then 0.05 and 0.8 then
// 1.6, so both orders must give sound.
INSTANTIATE_TEST_SUITE_P(
    Fields, EngineSound,
    ::testing::Values(SoundCase{"LevelValues", {0.85f, 0.5f, 1.75f, 0.05f}, true},
                      SoundCase{"AllZero", {0, 0, 0, 0}, false},
                      SoundCase{"NotANumber",
                                {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf("")},
                                false},
                      SoundCase{"Ordinary", {1, 0.4f, 0.8f, 1.6f}, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EngineSoundShape, PitchRisesWithRpmWhicheverWayTheFieldsAreSet) {
    // Both entries hold the same pitch limits, swapped. The lower one, 0.05, must belong to rpm 0
    // and the higher one, 1.75, to rpm 1 in either case.
    for (const EngineSoundFields f : {EngineSoundFields{0.85f, 0.5f, 1.75f, 0.05f},
                                      EngineSoundFields{0.85f, 0.5f, 0.05f, 1.75f}}) {
        EXPECT_FLOAT_EQ(engine_sound(f, 0, 0).pitch, 0.05f);
        EXPECT_FLOAT_EQ(engine_sound(f, 1, 0).pitch, 1.75f);
    }
    const EngineSoundFields f{0.85f, 0.5f, 1.75f, 0.05f};
    EXPECT_FLOAT_EQ(engine_sound(f, 0, 0).volume, 0.5f) << "idle volume at idle";
    EXPECT_FLOAT_EQ(engine_sound(f, 1, 1).volume, 0.85f) << "max volume flat out";
}

}  // namespace
}  // namespace fb::vehicle
