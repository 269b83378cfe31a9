// Test support for the game's scene code: an engine with an in-memory saved game, every game
// class described, named scenes that build a single marker object, and small helpers to
// build scene objects in code and run frames on the virtual clock. Header-only so the splash,
// menu and behaviour tests can share it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/register.h"
#include "behaviours/register.h"
#include "menus/register.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/media/register.h"
#include "platform/store/memory_store.h"

namespace fb::testing {

/// Scenes by name; building one makes a root object "<name> loaded".
class MarkerScenes : public SceneSource {
  public:
    explicit MarkerScenes(std::vector<std::string> names) : names_(std::move(names)) {}
    int index_of(std::string_view name) const override {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<int>(i);
        return -1;
    }
    std::string name_at(int index) const override {
        return index >= 0 && index < static_cast<int>(names_.size()) ? names_[index] : "";
    }
    std::optional<PreparedScene> build(Engine& engine, std::string_view name,
                                       std::string& error) override {
        const int index = index_of(name);
        if (index < 0) {
            error = "no scene " + std::string(name);
            return std::nullopt;
        }
        PreparedScene scene;
        scene.name = std::string(name);
        scene.build_index = index;
        scene.roots.push_back(engine.make_detached(std::string(name) + " loaded"));
        return scene;
    }

  private:
    std::vector<std::string> names_;
};

class GameTest : public ::testing::Test {
  protected:
    GameTest() {
        media::register_media_classes();
        register_behaviour_classes();
        register_menu_classes();
        register_ads_classes();  // the shipped scenes carry ad components
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<MarkerScenes>(
            std::vector<std::string>{"splash", "MainMenu", "Gamescene"}));
    }

    GameObject& root(const std::string& name) { return engine.create_object(name); }
    GameObject& child(GameObject& parent, const std::string& name) {
        return parent.add_child(engine.make_detached(name));
    }
    /// Makes a described component, lets `setup` fill its fields, then attaches it.
    template <class T>
    T& attach(GameObject& o, const std::function<void(T&)>& setup = {}) {
        auto& registry = ClassRegistry::global();
        auto made = registry.create(*registry.find(typeid(T)));
        T& c = static_cast<T&>(*made);
        if (setup) setup(c);
        o.add_component(std::move(made));
        return c;
    }
    /// Runs a described operation by name, as a button bound to it in a scene would.
    static void call(Component& c, const std::string& op) {
        const OpInfo* info = c.class_info() ? c.class_info()->find_op(op) : nullptr;
        ASSERT_NE(info, nullptr) << "no operation " << op;
        info->invoke(c, Value());
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    /// Runs frames of `dt` until `seconds` of real time have passed.
    void advance(double seconds, double dt = 1.0 / 60) {
        const double end = engine.real_time() + seconds - 1e-9;
        while (engine.real_time() < end) engine.step(dt);
    }
    /// The root object a marker scene made, or nullptr while that scene is not loaded.
    GameObject* loaded_marker(const std::string& scene) const {
        return engine.find(scene + " loaded");
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : engine.log().entries())
            if (e.level == Log::Level::Error) out.push_back(e.text);
        return out;
    }

    MemoryStore store;
    Engine engine;
};

/// Names parameterised cases after their `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& i) const {
        return i.param.name;
    }
};

}  // namespace fb::testing
