// The saved control mode read back into the bus controls when the game starts.
#include "level/control_mode.h"

#include <gtest/gtest.h>

#include "platform/store/memory_store.h"
#include "state/saved_keys.h"

namespace fb::level {
namespace {

using vehicle::MobileInputMode;

struct SavedMode {
    int my_control;
    // Empty when the stored number stands for no mode; the restore must then return false and
    // leave the controls as they were.
    std::optional<MobileInputMode> mode;
};

class RestoredMode : public ::testing::TestWithParam<SavedMode> {
  protected:
    // The input mode is global and outlives a test, so each case puts it back for the next one.
    void TearDown() override { vehicle::set_mobile_input_mode(MobileInputMode::TouchScreen); }
};

TEST_P(RestoredMode, ControlsStartInTheSavedMode) {
    const SavedMode c = GetParam();
    MemoryStore store;
    store.set_int(state::kMyControl, c.my_control);
    // Whatever the controls were left in before, unlike the saved mode.
    const MobileInputMode before =
        c.mode == MobileInputMode::Gyro ? MobileInputMode::TouchScreen : MobileInputMode::Gyro;
    // Starting from a different mode makes the check prove a write: a saved 2 (Gyro) starts from
    // TouchScreen, while 0, 1, 3 and -1 start from Gyro.
    vehicle::set_mobile_input_mode(before);
    EXPECT_EQ(restore_saved_input_mode(store), c.mode.has_value());
    EXPECT_EQ(vehicle::mobile_input_mode(), c.mode.value_or(before));
}

INSTANTIATE_TEST_SUITE_P(MyControl, RestoredMode,
                         ::testing::Values(SavedMode{0, MobileInputMode::TouchScreen},
                                           SavedMode{1, MobileInputMode::SteeringWheel},
                                           SavedMode{2, MobileInputMode::Gyro},
                                           SavedMode{3, std::nullopt},
                                           SavedMode{-1, std::nullopt}));

// A missing key is not treated like a stored 3 or -1: the restore succeeds and replaces Gyro.
TEST(RestoredMode, NeverSavedIsTheTouchButtons) {
    MemoryStore store;
    vehicle::set_mobile_input_mode(MobileInputMode::Gyro);
    EXPECT_TRUE(restore_saved_input_mode(store));
    EXPECT_EQ(vehicle::mobile_input_mode(), MobileInputMode::TouchScreen);
}

}  // namespace
}  // namespace fb::level
