// Helpers for the scene-file tests: probe component classes with a field of every kind, and a
// private assets folder that the tests write scene files into (removed with its contents).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/scene/json_scene_source.h"

namespace fb::scene_testing {

enum class ProbeMode { Off, Slow, Fast };

/// A target for references and actions: counts its calls.
class TestTarget : public Component {
  public:
    int hits = 0;
    int level = 0;
    void hit() { ++hits; }
    void setLevel(int l) { level = l; }
    static void describe(ClassBuilder<TestTarget>& c);
};

/// A behaviour with one field of every kind; counts its lifecycle steps.
class TestProbe : public Behaviour {
  public:
    bool flag = false;
    int count = 7;
    float speed = 0;
    std::string label = "default";
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Color tint;
    ProbeMode mode = ProbeMode::Off;
    Ref<GameObject> target;
    Ref<TestTarget> helper;
    SceneList<Ref<GameObject>> items;
    SceneList<Ref<TestTarget>> helpers;
    SceneList<int> numbers;
    SceneList<std::string> names;
    ActionList onClick;

    int updates = 0;
    std::vector<std::string> said;
    static inline int awakes = 0;  // across every probe, to see that nothing of a bad scene ran

    void awake() override { ++awakes; }
    void update() override { ++updates; }
    void say(std::string text) { said.push_back(std::move(text)); }
    void bump() { ++count; }
    static void describe(ClassBuilder<TestProbe>& c);
};

/// Described, but it cannot be made from a scene (no default constructor).
class TestNoFactory : public Component {
  public:
    explicit TestNoFactory(int) {}
};

/// Registers the test classes (repeat calls are harmless).
void register_probe_classes();

/// A fresh assets folder with a scenes folder inside.
class TempAssets {
  public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    /// Writes assets/scenes/<name>.json.
    void write_scene(const std::string& name, const std::string& text) const;
    /// Writes assets/scenes/build.json listing `names` in order.
    void write_build(const std::vector<std::string>& names) const;
    std::string scene_path(const std::string& name) const;

  private:
    std::filesystem::path dir_;
};

/// A scene file's text: {"name": <name>, "objects": <objects>}.
std::string scene_text(const std::string& name, const std::string& objects);

}  // namespace fb::scene_testing
