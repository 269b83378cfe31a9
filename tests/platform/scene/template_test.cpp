// Scene templates: a file of assets/templates that scene files (and other templates) instance,
// with the instance's own pose, overrides of fields and keys below it, and added parts. A
// template's faults name the template file, the path inside it and where it was instanced.
#include <gtest/gtest.h>

#include <fstream>

#include "scene_test_support.h"

namespace fb::scene_testing {
namespace {

// Builds small scenes through JsonSceneSource from files written on the spot, then inspects the
// prepared objects or the error text. The fixture's set-up writes two sound templates, "lamp" and
// "row", where "row" instances "lamp" twice. A test passes its scene objects to build(), which
// writes them as scene "S", loads that file and leaves any failure message in the shared error
// member. Tests then look objects up by path with find(). The parameterised suite at the end
// reuses the same fixture for refused input and compares the whole message, so a change of wording
// in the loader shows up there.
class Templates : public ::testing::Test {
  protected:
    // The classes are registered before anything is built because the JSON names them as text,
    // such as "TestProbe". GoogleTest makes a new fixture for each test, so a test may rewrite
    // "lamp" without touching the others.
    void SetUp() override {
        register_probe_classes();
        // TempAssets makes just the scenes folder. An ofstream does not create missing folders and
        // fails silently, so without this line the templates would never reach the disk.
        std::filesystem::create_directories(assets.dir() / "templates");
        // A lamp: the bulb's probe points at the lamp's own root, by the template's path.
        write_template("lamp", R"({"name": "lamp", "object":
          {"name": "Lamp", "scale": [2, 2, 2], "components": [{"class": "TestTarget", "level": 3}],
           "children": [{"name": "Bulb", "position": [0, 4, 0], "components": [
             {"class": "TestProbe", "label": "warm", "helper": "Lamp",
              "onClick": [{"target": "Lamp", "op": "setLevel", "arg": 9}]}]}]}})");
        // A row of two lamps, the second one cold: templates instance templates.
        write_template("row", R"({"name": "row", "object": {"name": "Row", "children": [
          {"name": "A", "template": "lamp"},
          {"name": "B", "template": "lamp", "position": [10, 0, 0],
           "overrides": {"Bulb": {"components": {"TestProbe": {"label": "cold"}}}}}]}})");
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before a build reads it. Writing an existing name replaces its content, which the test of
    // edited files relies on.
    void write_template(const std::string& name, const std::string& text) const {
        std::ofstream(assets.dir() / "templates" / (name + ".json")) << text;
    }
    std::string template_path(const std::string& name) const {
        return (assets.dir() / "templates" / (name + ".json")).string();
    }
    /// Builds scene "S" from `objects`; the error stays in `error`.
    std::optional<PreparedScene> build(const std::string& objects) {
        // The scene is called "S" every time, so a second build in one test overwrites the file
        // that the first one read.
        assets.write_scene("S", scene_text("S", objects));
        // A new source object is made for each build, so two builds in a test have no source in
        // common, just the files and the engine.
        return JsonSceneSource(assets.dir()).build(engine, "S", error);
    }
    // Splits the path at its first slash: "Street/L2/Bulb" picks the root "Street" and asks it for
    // "L2/Bulb". Without a slash the root itself is the answer. An unknown root gives null, so
    // callers that use the result directly rely on the path being there.
    static GameObject* find(PreparedScene& scene, const std::string& path) {
        const auto slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (auto& r : scene.roots)
            if (r->name() == root)
                return slash == std::string::npos ? r.get() : r->find_path(path.substr(slash + 1));
        return nullptr;
    }

    // Declared first and so destroyed last: the folder is removed after the engine is gone.
    TempAssets assets;
    Engine engine;
    std::string error;
};

// Two instances of one template stand side by side so that a change leaking from one to the other
// would show. In "overrides" the key "" means the instance's root and "Bulb" is a path below it.
TEST_F(Templates, InstancesKeepTheTemplateAndTakeTheirOwnPoseAndOverrides) {
    auto scene = build(R"([{"name": "Street", "children": [
      {"name": "L1", "template": "lamp", "position": [5, 0, 1], "active": false},
      {"name": "L2", "template": "lamp", "tag": "Lights",
       "overrides": {"": {"scale": [1, 3, 1], "components": {"TestTarget": {"level": 5}}},
                     "Bulb": {"position": [0, 6, 0],
                              "components": {"TestProbe": {"label": "white", "target": "Street"}}}},
       "components": [{"class": "TestProbe", "label": "added"}],
       "children": [{"name": "Sign"}]}]}])");
    ASSERT_TRUE(scene) << error;

    GameObject* l1 = find(*scene, "Street/L1");
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(l1->transform().local_position(), Vec3(5, 0, 1));
    EXPECT_EQ(l1->transform().local_scale(), Vec3(2, 2, 2));  // the template's, kept
    EXPECT_FALSE(l1->active_self());
    auto* bulb1 = find(*scene, "Street/L1/Bulb")->get_component<TestProbe>();
    EXPECT_EQ(bulb1->label, "warm");
    // The template's own path "Lamp" is this instance's root.
    EXPECT_EQ(bulb1->helper.get(), l1->get_component<TestTarget>());
    // The template sets no target, so the field stays null here, while the second instance gets
    // one from its override.
    EXPECT_EQ(bulb1->target.get(), nullptr);

    GameObject* l2 = find(*scene, "Street/L2");
    EXPECT_EQ(l2->tag(), "Lights");
    EXPECT_EQ(l2->transform().local_scale(), Vec3(1, 3, 1));
    EXPECT_EQ(l2->get_component<TestTarget>()->level, 5);
    EXPECT_EQ(l1->get_component<TestTarget>()->level, 3);  // one instance's override only
    GameObject* bulb2_object = find(*scene, "Street/L2/Bulb");
    EXPECT_EQ(bulb2_object->transform().local_position(), Vec3(0, 6, 0));
    auto* bulb2 = bulb2_object->get_component<TestProbe>();
    EXPECT_EQ(bulb2->label, "white");
    EXPECT_EQ(bulb2->target.get(), find(*scene, "Street"));  // written in the scene: its paths
    EXPECT_EQ(bulb2->helper.get(), l2->get_component<TestTarget>());
    // The lamp's root has no TestProbe of its own, so the one found here comes from the instance's
    // "components" list, which adds parts where "overrides" changes existing ones.
    EXPECT_EQ(l2->get_component<TestProbe>()->label, "added");
    EXPECT_NE(find(*scene, "Street/L2/Sign"), nullptr);

    // The template's action list calls its own instance's root.
    bulb2->onClick.run();
    // The second lamp's level goes from 3 in the template to 5 by the override and to 9 by the
    // action, while the first lamp stays at 3.
    EXPECT_EQ(l2->get_component<TestTarget>()->level, 9);
    EXPECT_EQ(l1->get_component<TestTarget>()->level, 3);
}

TEST_F(Templates, ASceneAndATemplateEditedBetweenLoadsAreReadAgain) {
    auto first = build(R"([{"name": "L", "template": "lamp"}])");
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(find(*first, "L/Bulb")->get_component<TestProbe>()->label, "warm");
    // The same files loaded again give the same scene (parsed once, kept for the process)...
    auto again = build(R"([{"name": "L", "template": "lamp"}])");
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(find(*again, "L/Bulb")->get_component<TestProbe>()->label, "warm");
    // ...and edited ones are read afresh, a fault in them as well.
    write_template("lamp", R"({"name": "lamp", "object": {"name": "Lamp", "children": [
      {"name": "Bulb", "components": [{"class": "TestProbe", "label": "hot"}]}]}})");
    // The extra object changes the scene's text too, so this build has to notice both a new scene
    // and a new template.
    auto edited = build(R"([{"name": "L", "template": "lamp"}, {"name": "Extra"}])");
    ASSERT_TRUE(edited) << error;
    EXPECT_EQ(find(*edited, "L/Bulb")->get_component<TestProbe>()->label, "hot");
    EXPECT_NE(find(*edited, "Extra"), nullptr);
    write_template("lamp", R"({"name": "lamp", "object": )");
    // The scene text is the same as in the first build, which succeeded. The result must still be
    // a failure, because the template below it is now cut off in mid-object.
    EXPECT_FALSE(build(R"([{"name": "L", "template": "lamp"}])"));
    EXPECT_NE(error.find(template_path("lamp")), std::string::npos) << error;
}

// The scene's override reaches through two levels, from the row into lamp "A". The label "warm"
// becomes "red" there, while "B" keeps the "cold" that the row's own override gave it.
TEST_F(Templates, TemplatesInstanceTemplates) {
    auto scene = build(R"([{"name": "Row1", "template": "row",
      "overrides": {"A/Bulb": {"components": {"TestProbe": {"label": "red"}}}}}])");
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(find(*scene, "Row1/A/Bulb")->get_component<TestProbe>()->label, "red");
    EXPECT_EQ(find(*scene, "Row1/B/Bulb")->get_component<TestProbe>()->label, "cold");
    EXPECT_EQ(find(*scene, "Row1/B")->transform().local_position(), Vec3(10, 0, 0));
    // "Lamp" is written in the innermost template, so it must resolve to "B", the root of that
    // lamp's instance, and not to the row.
    EXPECT_EQ(find(*scene, "Row1/B/Bulb")->get_component<TestProbe>()->helper.get(),
              find(*scene, "Row1/B")->get_component<TestTarget>());
}

struct BadTemplateCase {
    const char* name;
    std::string objects;  // the scene's objects
    std::string file;     // "scene" or a template's name: the file the fault names
    // The message after the file name and ": ", with the placeholders that expand() fills in.
    std::string expected;
};
// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const BadTemplateCase& c, std::ostream* os) {
    *os << c.name;
}

/// The case texts write TEMPLATES for the templates folder and SCENE for the scene file.
std::string expand(std::string text, const std::string& templates, const std::string& scene) {
    // The search resumes at the start of the inserted text, so a path put in must not contain its
    // own placeholder. Matching is case-sensitive, which leaves the word "template" in a message
    // alone.
    for (auto [from, to] : {std::pair<std::string, std::string>{"TEMPLATES", templates},
                            std::pair<std::string, std::string>{"SCENE", scene}})
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    return text;
}

class BadTemplate : public Templates, public ::testing::WithParamInterface<BadTemplateCase> {};

TEST_P(BadTemplate, IsRefusedNamingTheFileAndThePath) {
    const BadTemplateCase& c = GetParam();
    write_template("loop", R"({"name": "loop", "object": {"name": "Loop", "children": [
      {"name": "Again", "template": "loop"}]}})");
    write_template("broken", R"({"name": "broken", "object": {"name": "Broken", "children": [
      {"name": "Part", "components": [{"class": "TestProbe", "count": "x"}]}]}})");
    write_template("escaping", R"({"name": "escaping", "object": {"name": "E",
      "components": [{"class": "TestProbe", "target": "Street"}]}})");
    write_template("misnamed", R"({"name": "other", "object": {"name": "M"}})");
    // The counter is static and earlier tests in the process may have raised it, so the test
    // compares before and after instead of expecting zero.
    const int awakes = TestProbe::awakes;

    EXPECT_FALSE(build(c.objects));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    const std::string file = c.file == "scene" ? assets.scene_path("S") : template_path(c.file);
    EXPECT_EQ(error, file + ": " +
                         expand(c.expected, (assets.dir() / "templates").string(),
                                assets.scene_path("S")));
    EXPECT_EQ(TestProbe::awakes, awakes);
    // A refused scene must leave no objects in the engine, just as it must not have woken a probe.
    EXPECT_TRUE(engine.roots().empty());
}

// The third value says which file is blamed. A mistake among a template's objects is reported
// against the template, with its inner path first and the instance after it, as in "Broken/Part
// ... instanced as St/X". A wrong key, override or template name in the instance is reported
// against the scene.
const BadTemplateCase kBadTemplates[] = {
    {"UnknownTemplate", R"([{"name": "X", "template": "nowhere"}])", "scene",
     "X: template \"nowhere\": cannot read the template file TEMPLATES/nowhere.json"},
    {"TemplateNameLeavingTheFolder", R"([{"name": "X", "template": "../scenes/S"}])", "scene",
     "X: \"template\" must be the plain name of a file in TEMPLATES"},
    {"InstancesItself", R"([{"name": "X", "template": "loop"}])", "loop",
     "Loop/Again: template \"loop\" instances itself (instanced as X by SCENE)"},
    {"FaultInsideTheTemplate",
     R"([{"name": "St", "children": [{"name": "X", "template": "broken"}]}])", "broken",
     "Broken/Part (TestProbe): field \"count\": expected an integer, got text (instanced as St/X "
     "by SCENE)"},
    {"TemplateReachingOutside", R"([{"name": "Street"}, {"name": "X", "template": "escaping"}])",
     "escaping",
     "E (TestProbe): field \"target\": unknown object path \"Street\" (a template names only its "
     "own objects) (instanced as X by SCENE)"},
    {"TemplateOfAnotherName", R"([{"name": "X", "template": "misnamed"}])", "scene",
     "X: template \"misnamed\": TEMPLATES/misnamed.json: \"name\" must be the template's name "
     "\"misnamed\""},
    {"OverrideOfAMissingPath", R"([{"name": "X", "template": "lamp", "overrides": {"Bulb2": {}}}])",
     "scene", "X: override \"Bulb2\": the template has no object at this path"},
    {"OverrideOfAMissingComponent",
     R"([{"name": "X", "template": "lamp", "overrides": {"Bulb": {"components": {"Button": {}}}}}])",
     "scene", "X: override \"Bulb\": the object has no Button component"},
    {"OverrideOfAnUnknownField",
     R"([{"name": "X", "template": "lamp",
          "overrides": {"Bulb": {"components": {"TestProbe": {"lable": "x"}}}}}])",
     "scene", "X: override \"Bulb\" (TestProbe): unknown field \"lable\" of class TestProbe"},
    {"MisspelledOverrideKey",
     R"([{"name": "X", "template": "lamp", "overrides": {"": {"postion": [0, 0, 0]}}}])", "scene",
     "X: override \"\": unknown key \"postion\""},
    {"UnknownInstanceKey", R"([{"name": "X", "template": "lamp", "overide": {}}])", "scene",
     "X: unknown key \"overide\""},
    {"ClashWithATemplateChild",
     R"([{"name": "X", "template": "lamp", "children": [{"name": "Bulb"}]}])", "scene",
     "X/Bulb: another object of the same parent has this name"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadTemplate, ::testing::ValuesIn(kBadTemplates),
                         [](const ::testing::TestParamInfo<BadTemplateCase>& p) {
                             // The case name becomes part of the test's name, so names must be
                             // unique and made of letters, digits or underscores.
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace fb::scene_testing
