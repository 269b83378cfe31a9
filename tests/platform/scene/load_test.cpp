// Scenes through the engine: the build order of build.json, scenes outside the build, names
// that would leave assets/scenes, and a bad file that leaves the running scene as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "scene_test_support.h"

namespace fb::scene_testing {
namespace {

// Loads scenes by name and by index through an Engine whose source reads a temporary folder. Each
// scene written by the fixture has a single root with a probe, and the root's name shows which
// scene is running. Two scenes are in the build list, Demo is only a file beside them, and Broken
// carries an unknown key. The tests check lookup, refused names and a failed load that must leave
// the running scene untouched; the last two write build.json by hand and read its faults from the
// source.
std::string one_probe(const std::string& scene, const std::string& object) {
    return scene_text(scene,
                      R"([{"name": ")" + object + R"(", "components": [{"class": "TestProbe"}]}])");
}

class SceneLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe_classes();
        assets.write_build({"splash", "MainMenu"});
        assets.write_scene("splash", one_probe("splash", "Logo"));
        assets.write_scene("MainMenu", one_probe("MainMenu", "Canvas"));
        assets.write_scene("Demo", one_probe("Demo", "Stage"));
        // Replaces the opening brace with one followed by an extra key, so the text stays valid
        // JSON and fails only on "typo".
        assets.write_scene("Broken", one_probe("Broken", "Stage").replace(0, 1, "{\"typo\": 1, "));
        auto source = std::make_unique<JsonSceneSource>(assets.dir());
        // Taken before the move, which leaves the unique_ptr empty. The engine owns the source;
        // this pointer is only for asking it directly.
        source_ = source.get();
        engine.set_scene_source(std::move(source));
    }
    TempAssets assets;
    Engine engine;
    JsonSceneSource* source_ = nullptr;
};

TEST_F(SceneLoading, BuildListGivesIndicesAndNames) {
    EXPECT_EQ(source_->build_list_error(), "");
    EXPECT_EQ(source_->index_of("splash"), 0);
    EXPECT_EQ(source_->index_of("MainMenu"), 1);
    EXPECT_EQ(source_->index_of("Demo"), -1);  // a file, but not in the build
    EXPECT_EQ(source_->index_of("Nowhere"), -1);
    EXPECT_EQ(source_->name_at(1), "MainMenu");
    EXPECT_EQ(source_->name_at(2), "");
    EXPECT_EQ(source_->name_at(-1), "");

    ASSERT_TRUE(engine.load_scene(1));
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_NE(engine.find("Canvas"), nullptr);
    // The list has two entries, so index 2 is the first one past its end.
    EXPECT_FALSE(engine.load_scene(2));
}

TEST_F(SceneLoading, SceneOutsideTheBuildLoadsByNameWithIndexMinusOne) {
    ASSERT_TRUE(engine.load_scene("Demo"));
    EXPECT_EQ(engine.active_scene_name(), "Demo");
    EXPECT_EQ(engine.active_scene_index(), -1);
    EXPECT_NE(engine.find("Stage"), nullptr);
    EXPECT_FALSE(engine.load_scene("Nowhere"));
    EXPECT_EQ(engine.active_scene_name(), "Demo");
}

TEST_F(SceneLoading, NamesThatLeaveTheScenesFolderAreRefused) {
    // A scene file one folder up must stay out of reach.
    assets.write_scene("../Outside", one_probe("Outside", "X"));
    for (const char* name :
         {"../Outside", "..", "a/b", "a\\b", "", ".hidden", "build", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(source_->has_scene(name));
        std::string error;
        EXPECT_FALSE(source_->build(engine, name, error));
        EXPECT_NE(error.find("not a plain file name"), std::string::npos) << error;
        EXPECT_FALSE(engine.load_scene(name));
    }
}

TEST_F(SceneLoading, BadFileLogsOneErrorAndTheCurrentSceneGoesOn) {
    ASSERT_TRUE(engine.load_scene("MainMenu"));
    engine.step(1.0 / 60);
    auto* probe = engine.find("Canvas")->get_component<TestProbe>();
    const int awakes = TestProbe::awakes;
    const std::string fault = assets.scene_path("Broken") + ": unknown top-level key \"typo\"";

    // Between frames the load is refused when the file is built.
    engine.log().clear();
    EXPECT_FALSE(engine.load_scene("Broken"));
    EXPECT_EQ(engine.log().count_errors(), 1u);
    EXPECT_TRUE(engine.log().contains(fault));
    engine.step(1.0 / 60);

    // Inside a frame the switch waits for the frame's end, and is dropped there.
    struct Loader : Behaviour {
        void update() override {
            // Asks only once: a request in each frame would log the fault again and break the
            // count of one error below.
            if (!asked) engine().load_scene("Broken");
            asked = true;
        }
        bool asked = false;
    };
    engine.find("Canvas")->add_component(std::make_unique<Loader>());
    engine.log().clear();
    engine.step(1.0 / 60);
    engine.step(1.0 / 60);
    EXPECT_EQ(engine.log().count_errors(), 1u);
    EXPECT_TRUE(engine.log().contains(fault));

    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
    // The same address shows that the component was not rebuilt. It is asserted because the next
    // line reads through the old pointer.
    ASSERT_EQ(engine.find("Canvas")->get_component<TestProbe>(), probe);
    // One update for each of the four steps: one before the first bad load, one after it, and two
    // around the load asked for inside a frame.
    EXPECT_EQ(probe->updates, 4);
    EXPECT_EQ(TestProbe::awakes, awakes);
}

TEST(SceneBuildList, BadBuildListIsReportedAndLeavesTheBuildEmpty) {
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"{\"scenes\": [\"a\", \"a\"]}", "scene \"a\" is listed twice"},
        {"{\"scenes\": [\"../a\"]}", "\"../a\" is not a plain scene name"},
        {"{\"scene\": [\"a\"]}", "expected {\"scenes\": [names...]}"},
        {"{\"scenes\": [",
         "JSON syntax error at line 1, column 12: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        {"{\"scenes\": [1e400]}", "number 1e400 is out of range at line 1, column 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempAssets assets;
        std::ofstream(assets.dir() / "scenes" / "build.json") << c.text;
        JsonSceneSource source(assets.dir());
        EXPECT_EQ(source.build_list_error(),
                  (assets.dir() / "scenes" / "build.json").string() + ": " + c.fault);
        // One bad entry empties the whole list: with "a" listed twice, not even the first "a" is
        // kept.
        EXPECT_TRUE(source.build_list().empty());
    }
    TempAssets none;
    // A folder without build.json reports an error too, where an empty list alone would not tell
    // why.
    EXPECT_NE(JsonSceneSource(none.dir()).build_list_error(), "");
}

TEST(SceneBuildList, RunawayNestingIsReportedWithItsPlace) {
    TempAssets assets;
    std::ofstream(assets.dir() / "scenes" / "build.json")
        << "{\"scenes\": [" << std::string(30000, '[') << std::string(30000, ']') << "]}";
    JsonSceneSource source(assets.dir());
    // The first nested bracket is at column 13, inside the object and the scenes array. Level 1001
    // is then the 999th nested array, at column 13 + 998 = 1011.
    EXPECT_EQ(source.build_list_error(),
              (assets.dir() / "scenes" / "build.json").string() +
                  ": values nested more than 1000 deep at line 1, column 1011, at "
                  "/scenes/0/0/0/0/.../0/0/0");
    EXPECT_TRUE(source.build_list().empty());
}

}  // namespace
}  // namespace fb::scene_testing
