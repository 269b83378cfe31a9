// The vehicle test scene (flat ground, three buses, the driving screen with its three control
// sets) loaded from assets/scenes/vehicle_test.json, with a console that has the driving
// commands. Tests drive it the way a player or a script does: touches, presses, keys, tilt.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/classes.h"
#include "app/console.h"
#include "app/console_vehicle.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/vehicle/input_mode.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::vehicle::testing {

class VehicleScene : public ::testing::Test {
  public:
    VehicleScene() {
        register_all_classes();
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
        add_vehicle_commands(console);
        set_mobile_input_mode(MobileInputMode::TouchScreen);
        const bool loaded = engine.load_scene("vehicle_test");
        const auto* error = engine.log().first_error_since(0);
        EXPECT_TRUE(loaded) << (error ? error->text : "");
        frames(2);
    }
    ~VehicleScene() override { set_mobile_input_mode(MobileInputMode::TouchScreen); }

    /// Runs a console line; fails the test when it is refused. Returns its value.
    nlohmann::json run(const std::string& line) {
        const auto answer = console.execute(line);
        EXPECT_TRUE(answer.has_value()) << line;
        if (!answer) return {};
        const auto j = nlohmann::json::parse(*answer);
        EXPECT_TRUE(j.value("ok", false)) << line << " -> " << *answer;
        return j.contains("value") ? j["value"] : nlohmann::json();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) console.run_frame();
    }
    VehicleController& bus(int i = 0) {
        auto* v = engine.find("Bus" + std::to_string(i))->get_component<VehicleController>();
        EXPECT_NE(v, nullptr);
        return *v;
    }
    bool active(const std::string& path) {
        GameObject* o = engine.find(path);
        return o && o->active_in_hierarchy();
    }
    /// Shows one control set of the driving screen and selects its mode.
    void use_set(const std::string& set, MobileInputMode mode) {
        for (const char* s : {"TouchSet", "WheelSet", "TiltSet"})
            engine.find(std::string("DrivingControls/") + s)->set_active(set == s);
        set_mobile_input_mode(mode);
        frames(1);
    }

    MemoryStore store;
    Engine engine;
    Console console{engine, store};
};

}  // namespace fb::vehicle::testing
