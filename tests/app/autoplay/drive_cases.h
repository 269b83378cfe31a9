// What the driver tests share: every bus of the garage with every set of controls, and how far
// a bus may move in one frame at its speed (farther is a jump, not a drive).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/autoplay/driver.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::autoplay::testing {

struct DriveCase {
    const char* name;
    int bus;
    DriverMode mode;
};

/// Buses 0 to 2, each with the touch buttons, the wheel, tilt and the keyboard.
inline std::vector<DriveCase> every_bus_and_mode() {
    return {{"Bus0Touch", 0, DriverMode::Touch}, {"Bus0Wheel", 0, DriverMode::Wheel},
            {"Bus0Tilt", 0, DriverMode::Tilt},   {"Bus0Keyboard", 0, DriverMode::Keyboard},
            {"Bus1Touch", 1, DriverMode::Touch}, {"Bus1Wheel", 1, DriverMode::Wheel},
            {"Bus1Tilt", 1, DriverMode::Tilt},   {"Bus1Keyboard", 1, DriverMode::Keyboard},
            {"Bus2Touch", 2, DriverMode::Touch}, {"Bus2Wheel", 2, DriverMode::Wheel},
            {"Bus2Tilt", 2, DriverMode::Tilt},   {"Bus2Keyboard", 2, DriverMode::Keyboard}};
}

inline std::string case_name(const ::testing::TestParamInfo<DriveCase>& info) {
    return info.param.name;
}

/// The farthest the bus may move in one 60 Hz frame: its speed plus 2 m/s, and half again.
inline float frame_step_allowed(const vehicle::VehicleController& bus) {
    return (std::abs(bus.forward_speed()) + 2.0f) * (1.0f / 60) * 1.5f;
}

}  // namespace fb::autoplay::testing
