// The three buses of the garage driven on flat ground, measured as a bus magazine would:
// 0-50 km/h, top speed, braking distance from 50 km/h, turning circle, reverse speed. Each lies
// in a range that fits a city bus, and the three buses differ from each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/media/audio_source.h"
#include "tests/platform/vehicle/vehicle_scene.h"

namespace fb::vehicle::testing {
namespace {

constexpr int kBuses = 3;

class BusMeasure : public VehicleScene {
  public:
    Vec3 position(int i) { return bus(i).transform().position(); }
    // Speed is signed and in metres per second, so 13.9 reads as 50 km/h and a reversing bus gives
    // a negative number.
    float kmh(int i) { return bus(i).forward_speed() * 3.6f; }
    /// Runs frames until `done(i)` holds for every bus or `seconds` pass; returns the game time
    /// each bus took (or the limit).
    template <class F>
    std::array<double, kBuses> until(double seconds, F done) {
        std::array<double, kBuses> at;
        // Minus one marks a bus still under way. Times are taken after a frame has run, so a real
        // one is not negative and cannot be mistaken for the mark.
        at.fill(-1);
        const double t0 = engine.time();
        while (engine.time() - t0 < seconds) {
            frames(1);
            bool all = true;
            for (int i = 0; i < kBuses; ++i) {
                // Only the first success counts: once a time is stored, done(i) is not asked
                // again, so a bus that later drops below 50 km/h keeps its time.
                if (at[i] < 0 && done(i)) at[i] = engine.time() - t0;
                all = all && at[i] >= 0;
            }
            if (all) break;
        }
        // A bus that did not get there reports the limit, so in the acceleration test it shows 60
        // s and breaks the 25 s bound.
        for (auto& a : at)
            if (a < 0) a = seconds;
        return at;
    }
    // Compares each pair once, with the gap measured against the larger value. At a share of 0.05,
    // 10 and 11 pass (1 > 0.55) but 10 and 10.4 fail (0.4 < 0.52). Two zeros fail too, as the
    // comparison is strict.
    static void expect_all_different(const std::array<double, kBuses>& v, double share,
                                     const char* what) {
        for (int a = 0; a < kBuses; ++a)
            for (int b = a + 1; b < kBuses; ++b)
                EXPECT_GT(std::abs(v[a] - v[b]), share * std::max(std::abs(v[a]), std::abs(v[b])))
                    << what << ": bus " << a << " and bus " << b << " measure alike (" << v[a]
                    << ", " << v[b] << ")";
    }
};

TEST_F(BusMeasure, SettleOnTheirWheels) {
    frames(60);
    for (int i = 0; i < kBuses; ++i) {
        EXPECT_EQ(bus(i).wheels_on_ground(), bus(i).wheel_count()) << "bus " << i;
        EXPECT_GE(bus(i).wheel_count(), 4);
        EXPECT_NEAR(bus(i).forward_speed(), 0, 0.05) << "a bus standing with no pedal holds still";
        EXPECT_GT(position(i).y, -0.2f);
        EXPECT_LT(position(i).y, 0.6f);
    }
    EXPECT_EQ(bus(2).wheel_count(), 6) << "the coach has a third axle";
}

TEST_F(BusMeasure, AccelerationFromRestToFiftyKmh) {
    frames(30);
    run("drive 1 0 0");
    const auto t = until(60, [&](int i) { return kmh(i) >= 50; });
    for (int i = 0; i < kBuses; ++i) {
        RecordProperty("bus" + std::to_string(i) + "_0_50_s", std::to_string(t[i]));
        EXPECT_GE(t[i], 5) << "bus " << i << " is quicker than any city bus";
        EXPECT_LE(t[i], 25) << "bus " << i << " is too slow to pull away in traffic";
        EXPECT_GT(position(i).z, 20) << "forward is the bus's own +z";
    }
    expect_all_different(t, 0.05, "0-50 km/h");
}

TEST_F(BusMeasure, TopSpeedIsGoverned) {
    frames(30);
    run("drive 1 0 0");
    // The condition never holds, so this simply runs the full 100 s and the returned times are
    // ignored. The same call serves as a plain wait in the tests below.
    until(100, [](int) { return false; });
    std::array<double, kBuses> top;
    for (int i = 0; i < kBuses; ++i) {
        top[i] = kmh(i);
        RecordProperty("bus" + std::to_string(i) + "_top_kmh", std::to_string(top[i]));
        EXPECT_NEAR(top[i], bus(i).topSpeed, 4) << "bus " << i;
        EXPECT_GE(top[i], 60);
        EXPECT_LE(top[i], 110);
        EXPECT_EQ(bus(i).wheels_on_ground(), bus(i).wheel_count()) << "steady at speed";
    }
    expect_all_different(top, 0.05, "top speed");
}

TEST_F(BusMeasure, BrakingDistanceFromFiftyKmh) {
    frames(30);
    run("drive 1 0 0");
    until(60, [&](int i) { return kmh(i) >= 50; });
    // Each bus brakes the moment it passes 50 km/h, so all start alike.
    std::array<bool, kBuses> braking{};
    std::array<Vec3, kBuses> from{};
    // Zero means not stopped yet. A bus that fails to reach 50 km/h or to stop therefore leaves 0
    // and breaks the lower bound of 8 m.
    std::array<double, kBuses> distance{};
    run("drive 0 0 0");
    for (int i = 0; i < kBuses; ++i) bus(i).drive(1, 0, 0);
    const double t0 = engine.time();
    while (engine.time() - t0 < 60) {
        bool all = true;
        for (int i = 0; i < kBuses; ++i) {
            // The flag fixes the starting point once. Without it, from[i] would be moved along
            // while the braking bus is still above 50 km/h, and the distance would come out too
            // short.
            if (!braking[i] && kmh(i) >= 50) {
                braking[i] = true;
                from[i] = position(i);
                bus(i).drive(0, 1, 0);
            }
            // Below 0.1 m/s (0.36 km/h) counts as stopped. The first such moment is kept, which
            // matters because a brake held at a standstill can select reverse and set the bus
            // moving again. The distance is the straight line from where braking began.
            if (braking[i] && distance[i] == 0 && std::abs(bus(i).forward_speed()) < 0.1f)
                distance[i] = glm::distance(from[i], position(i));
            all = all && distance[i] > 0;
        }
        if (all) break;
        frames(1);
    }
    for (int i = 0; i < kBuses; ++i) {
        RecordProperty("bus" + std::to_string(i) + "_brake_50_m", std::to_string(distance[i]));
        EXPECT_GE(distance[i], 8) << "bus " << i << " stops harder than tyres allow";
        EXPECT_LE(distance[i], 35) << "bus " << i << " takes too long to stop";
    }
    expect_all_different(distance, 0.05, "braking distance");
}

TEST_F(BusMeasure, TurningCircleAtWalkingPace) {
    frames(30);
    // Creep at about 8 km/h with the wheel at full lock to the right, for well over a circle.
    std::array<float, kBuses> min_x, max_x, min_z, max_z;
    min_x.fill(1e9f);
    max_x.fill(-1e9f);
    min_z.fill(1e9f);
    max_z.fill(-1e9f);
    const double t0 = engine.time();
    while (engine.time() - t0 < 45) {
        for (int i = 0; i < kBuses; ++i) {
            const float v = kmh(i);
            // Half throttle below 8 km/h, a light brake above 10 and coasting in between; the gap
            // leaves room for the speed to vary without the pedals alternating.
            bus(i).drive(v < 8 ? 0.5f : 0.0f, v > 10 ? 0.3f : 0.0f, 1);
            if (engine.time() - t0 > 8) {  // after it has settled into the circle
                const Vec3 p = position(i);
                min_x[i] = std::min(min_x[i], p.x);
                max_x[i] = std::max(max_x[i], p.x);
                min_z[i] = std::min(min_z[i], p.z);
                max_z[i] = std::max(max_z[i], p.z);
            }
        }
        frames(1);
    }
    std::array<double, kBuses> diameter;
    for (int i = 0; i < kBuses; ++i) {
        // Width and depth of the box around the path are averaged: 20 m by 22 m gives 21 m. The
        // path is that of the transform's origin, so the body's overhang is not counted.
        diameter[i] = ((max_x[i] - min_x[i]) + (max_z[i] - min_z[i])) / 2;
        RecordProperty("bus" + std::to_string(i) + "_turning_circle_m",
                       std::to_string(diameter[i]));
        EXPECT_GE(diameter[i], 10) << "bus " << i;
        EXPECT_LE(diameter[i], 30) << "bus " << i << " could not turn at a junction";
        EXPECT_GT(max_x[i] - bus(i).transform().position().x + 1, 0);
    }
    expect_all_different(diameter, 0.05, "turning circle");
}

TEST_F(BusMeasure, SteeringRightTurnsRight) {
    frames(30);
    run("drive 0.6 0 1");
    until(6, [](int) { return false; });
    for (int i = 0; i < kBuses; ++i) {
        // Rotating +z gives the direction of the nose; for a level bus an x of 0.2 is about 11.5
        // degrees away from +z.
        const Vec3 f = bus(i).transform().rotation() * Vec3(0, 0, 1);
        EXPECT_GT(f.x, 0.2f) << "bus " << i << " heads off to the right (+x)";
    }
}

TEST_F(BusMeasure, ReverseBacksUpSlowly) {
    frames(30);
    run("gear -1");
    run("drive 1 0 0");
    until(20, [](int) { return false; });
    std::array<double, kBuses> back;
    for (int i = 0; i < kBuses; ++i) {
        // Forward speed is negative in reverse; the sign is turned so that the bounds and the
        // comparison work on positive numbers.
        back[i] = -kmh(i);
        RecordProperty("bus" + std::to_string(i) + "_reverse_kmh", std::to_string(back[i]));
        EXPECT_LT(position(i).z, -5) << "bus " << i << " moved backwards";
        EXPECT_GE(back[i], 5);
        EXPECT_LE(back[i], 25);
        EXPECT_EQ(bus(i).gear(), -1);
    }
    expect_all_different(back, 0.05, "reverse speed");
}

TEST_F(BusMeasure, HoldingTheBrakeAtAStandstillSelectsReverse) {
    frames(30);
    // No gear command is given: the pedals alone must change direction, each one braking the bus
    // first and then driving it the other way.
    run("drive 0 1 0");
    until(8, [](int) { return false; });
    EXPECT_EQ(bus(0).gear(), -1);
    EXPECT_LT(bus(0).forward_speed(), -1) << "the brake now drives backwards";
    run("drive 1 0 0");  // the accelerator brakes, then at a standstill selects forward
    until(8, [](int) { return false; });
    EXPECT_GE(bus(0).gear(), 1);
    EXPECT_GT(bus(0).forward_speed(), 1);
}

TEST_F(BusMeasure, TheHandbrakeHoldsTheBusAgainstThrottle) {
    frames(30);
    engine.input().press_key(Key::Space);
    run("drive 0.3 0 0");
    until(5, [](int) { return false; });
    EXPECT_LT(std::abs(bus(0).forward_speed()), 1.0f);
}

TEST_F(BusMeasure, EngineSoundFollowsRpm) {
    frames(30);
    const auto* sound = engine.find("Bus0/EngineSound")->get_component<media::AudioSource>();
    // Copied by value before the throttle opens, since sound points at the live component whose
    // fields change as the engine revs.
    const float idle_pitch = sound->pitch, idle_volume = sound->volume;
    run("drive 1 0 0");
    until(4, [](int) { return false; });
    EXPECT_GT(sound->pitch, idle_pitch) << "rpm up, pitch up";
    EXPECT_GT(sound->volume, idle_volume) << "load up, louder";
    // The level's values and all-zero (sound off): a number either way.
    for (const auto& [max_v, idle_v, min_p, max_p] :
         {std::tuple{0.85f, 0.5f, 1.75f, 0.05f}, std::tuple{0.0f, 0.0f, 0.0f, 0.0f}}) {
        VehicleController& v = bus(0);
        v.maxEngineSoundVolume = max_v;
        v.idleEngineSoundVolume = idle_v;
        v.minEngineSoundPitch = min_p;
        v.maxEngineSoundPitch = max_p;
        frames(2);
        EXPECT_TRUE(std::isfinite(sound->pitch) && std::isfinite(sound->volume));
        // Both sides are booleans: audible sound is expected exactly when the maximum volume is
        // above zero, so 0.85 must give sound and 0 must give silence.
        EXPECT_EQ(sound->volume > 0 && sound->effective_pitch() > 0, max_v > 0);
    }
}

}  // namespace
}  // namespace fb::vehicle::testing
