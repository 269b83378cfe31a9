// A good scene file: every object, pose, flag and field arrives as written, and its action
// lists run against the scene's own objects.
#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace fb::scene_testing {
namespace {

// Loads one scene from a temporary asset folder, runs a single frame and compares the live objects
// with this text. Canvas refers to its own children and to Garage, which comes after it, so a
// reference has to resolve wherever its target stands in the file. The fixture's tests read the
// hierarchy, then the fields, then run the action list and look at its effects. The last test
// calls JsonSceneSource::build itself and never loads the result into the engine.
const char* kGoodObjects = R"([
  {"name": "Canvas", "tag": "UI",
   "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2],
   "components": [
     {"class": "TestProbe",
      "flag": true, "count": -4, "speed": 2.5, "label": "Garaje",
      "size": [10, 20], "offset": [1, 2, 3], "tint": "#ff800040", "mode": "Fast",
      "target": "Canvas/Home/Play",
      "helper": {"path": "Canvas/Home", "component": "TestTarget"},
      "items": ["Canvas/Home", null, "Garage"],
      "helpers": ["Canvas/Home", "Garage"],
      "numbers": [1, 2, 3], "names": ["a", "b"],
      "onClick": [
        {"target": "Canvas/Home", "op": "setLevel", "arg": 3},
        {"target": "Canvas/Home", "op": "hit"},
        {"target": "Canvas", "op": "say", "arg": "clicked"},
        {"target": "Garage", "op": "SetActive", "arg": false}
      ]}
   ],
   "children": [
     {"name": "Home", "active": false,
      "components": [{"class": "TestTarget", "level": 1}],
      "children": [{"name": "Play"}]}
   ]},
  {"name": "Garage",
   "components": [
     {"class": "TestTarget"},
     {"class": "TestProbe", "enabled": false, "tint": [0.5, 0.25, 1]}
   ]}
])";

// Classes are registered and both files written before load_scene needs them. The engine is
// declared after the assets, so it is destroyed first and the folder outlives the scene source it
// holds.
class GoodScene : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe_classes();
        assets.write_build({"Good"});
        assets.write_scene("Good", scene_text("Good", kGoodObjects));
        engine.set_scene_source(std::make_unique<JsonSceneSource>(assets.dir()));
        ASSERT_TRUE(engine.load_scene("Good")) << engine.log().entries().back().text;
        ASSERT_EQ(engine.log().count_errors(), 0u);
        // This one frame is what the update counts rely on: 1 for the enabled probe on Canvas, 0
        // for the disabled one on Garage.
        engine.step(1.0 / 60);
    }
    // Throws on an unknown path instead of returning null, so a wrong path fails the one test and
    // does not crash the run.
    GameObject& at(const char* path) {
        GameObject* o = engine.find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }

    TempAssets assets;
    Engine engine;
};

TEST_F(GoodScene, BuildsHierarchyTagsFlagsAndPoses) {
    EXPECT_EQ(engine.active_scene_name(), "Good");
    EXPECT_EQ(engine.active_scene_index(), 0);
    ASSERT_EQ(engine.roots().size(), 2u);
    EXPECT_EQ(engine.roots()[0]->name(), "Canvas");
    EXPECT_EQ(engine.roots()[1]->name(), "Garage");

    GameObject& canvas = at("Canvas");
    EXPECT_EQ(canvas.tag(), "UI");
    EXPECT_EQ(at("Garage").tag(), "Untagged");
    const Vec3 p = canvas.transform().local_position(), s = canvas.transform().local_scale();
    EXPECT_EQ(p, Vec3(1, 2, 3));
    EXPECT_EQ(s, Vec3(2, 2, 2));
    EXPECT_NEAR(canvas.transform().local_euler_angles().y, 90, 1e-3);

    EXPECT_FALSE(at("Canvas/Home").active_self());
    // Play keeps its own active flag, which the file leaves out, yet counts as inactive in the
    // hierarchy because its parent Home is switched off.
    EXPECT_TRUE(at("Canvas/Home/Play").active_self());
    EXPECT_FALSE(at("Canvas/Home/Play").active_in_hierarchy());
    EXPECT_EQ(at("Canvas/Home/Play").parent(), &at("Canvas/Home"));
}

TEST_F(GoodScene, SetsFieldsOfEveryKind) {
    auto& probe = *at("Canvas").get_component<TestProbe>();
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.count, -4);
    EXPECT_FLOAT_EQ(probe.speed, 2.5f);
    EXPECT_EQ(probe.label, "Garaje");
    EXPECT_EQ(probe.size, Vec2(10, 20));
    EXPECT_EQ(probe.offset, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(probe.tint.r, 1.0f);
    // From "#ff800040": ff is 255 and gives 1, 80 is 128 and gives 128/255, 00 gives 0, and the
    // last pair 40 is 64, the alpha.
    EXPECT_FLOAT_EQ(probe.tint.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(probe.tint.b, 0.0f);
    EXPECT_FLOAT_EQ(probe.tint.a, 64 / 255.0f);
    EXPECT_EQ(probe.mode, ProbeMode::Fast);
    EXPECT_EQ(probe.target.get(), &at("Canvas/Home/Play"));
    EXPECT_EQ(probe.helper.get(), at("Canvas/Home").get_component<TestTarget>());
    ASSERT_EQ(probe.items.size(), 3u);
    EXPECT_EQ(probe.items[0].get(), &at("Canvas/Home"));
    // A null in the file keeps its place as an empty reference, so the elements after it do not
    // move up.
    EXPECT_EQ(probe.items[1].get(), nullptr);
    EXPECT_EQ(probe.items[2].get(), &at("Garage"));
    ASSERT_EQ(probe.helpers.size(), 2u);
    // Written as a bare path: the component is picked by the type of the field, here TestTarget,
    // although Garage also has a TestProbe.
    EXPECT_EQ(probe.helpers[1].get(), at("Garage").get_component<TestTarget>());
    EXPECT_EQ(probe.numbers.items(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(probe.names.items(), (std::vector<std::string>{"a", "b"}));

    // Fields a component does not name keep the class's defaults; enabled arrives as written.
    auto& second = *at("Garage").get_component<TestProbe>();
    EXPECT_EQ(second.count, 7);
    EXPECT_EQ(second.label, "default");
    // A colour may also be an array; with three numbers the alpha becomes 1.
    EXPECT_EQ(second.tint, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_FALSE(second.enabled());
    EXPECT_EQ(second.updates, 0);
    EXPECT_EQ(probe.updates, 1);
    EXPECT_EQ(at("Canvas/Home").get_component<TestTarget>()->level, 1);
}

TEST_F(GoodScene, ActionListsRunAgainstTheScenesObjects) {
    auto& probe = *at("Canvas").get_component<TestProbe>();
    auto& home = *at("Canvas/Home").get_component<TestTarget>();
    ASSERT_EQ(probe.onClick.calls().size(), 4u);

    // Runs all four calls. Home is inactive and still takes setLevel, which moves its level from 1
    // to 3, and hit. SetActive acts on the object itself, as neither test class describes such an
    // operation.
    probe.onClick.run();
    EXPECT_EQ(home.level, 3);
    EXPECT_EQ(home.hits, 1);
    EXPECT_EQ(probe.said, (std::vector<std::string>{"clicked"}));
    EXPECT_FALSE(at("Garage").active_self());
}

// With several components offering an operation, "component" picks the one that runs it.
TEST(SceneActions, ComponentKeyPicksWhichComponentRuns) {
    register_probe_classes();
    TempAssets assets;
    assets.write_scene("Pick", scene_text("Pick", R"([
      {"name": "A", "components": [
        {"class": "TestProbe", "label": "first"},
        {"class": "TestProbe", "label": "second",
         "onClick": [{"target": "A", "op": "bump"},
                     {"target": "A", "component": "TestTarget", "op": "hit"}]},
        {"class": "TestTarget"}]}])"));
    Engine engine;
    JsonSceneSource source(assets.dir());
    std::string error;
    auto scene = source.build(engine, "Pick", error);
    ASSERT_TRUE(scene) << error;
    GameObject& a = *scene->roots[0];
    auto probes = a.get_components<TestProbe>();
    // The first call names no component, so bump goes to the first probe and lifts its count from
    // the default 7 to 8, although the list belongs to the second.
    probes[1]->onClick.run();
    EXPECT_EQ(probes[0]->count, 8);  // the first component with the operation
    EXPECT_EQ(probes[1]->count, 7);
    EXPECT_EQ(a.get_component<TestTarget>()->hits, 1);
}

}  // namespace
}  // namespace fb::scene_testing
