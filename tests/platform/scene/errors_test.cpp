// Bad scene files: each is refused as a whole with one line naming the file, the object path
// and the fault, and nothing of it ever runs.
#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace fb::scene_testing {
namespace {

// Feeds a table of faulty scene texts to JsonSceneSource::build and checks the message each one
// gives. Each case is written as the scene "Bad" in a temporary folder and built directly, without
// loading it into the engine. The error must be a single line that starts with the file path and
// the expected text, and afterwards the engine must hold no roots and no components. The tests
// after the table cover what it cannot: several faults in one file, the exact place of a value
// nested too deep, and a file that does not exist.
struct BadCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;      // the whole file
    std::string expected;  // the error after "<file>: " (a prefix for parser messages)
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Failures then show the case name and not a dump of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the whole JSON array, brackets included. The scene is named "Bad" because the name inside
// must match the file name.
std::string objects(const std::string& list) {
    return scene_text("Bad", list);
}
/// One object "A" with a probe carrying `fields`, and a plain object "Garage".
std::string probe(const std::string& fields) {
    // The fields are pasted in after a comma, so they must be at least one "key": value pair with
    // no trailing comma; an empty text would turn into a syntax error.
    return objects(R"([{"name": "A", "components": [{"class": "TestProbe", )" + fields +
                   R"(}]}, {"name": "Garage"}])");
}

/// A probe whose button calls the integer operation of a target on "B" with `arg`.
std::string int_action(const std::string& arg) {
    // The argument is pasted unquoted, so a number such as 2147483648 reaches the parser exactly
    // as the case writes it.
    return objects(R"([{"name": "A", "components": [{"class": "TestProbe", "onClick": )"
                   R"([{"target": "B", "op": "setLevel", "arg": )" +
                   arg + R"(}]}]}, {"name": "B", "components": [{"class": "TestTarget"}]}])");
}

/// `levels` objects named "n", each the only child of the one before.
std::string nested(int levels) {
    // The first loop opens an object and its children array per level, the second closes both. Two
    // levels give an outer "n" holding an inner "n" whose children array is empty.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return objects("[" + text + "]");
}
// Joins that many names with slashes, so 3 gives "n/n/n"; segments must be at least 1.
std::string nested_path(int segments) {
    std::string path = "n";
    for (int i = 1; i < segments; ++i) path += "/n";
    return path;
}

/// A value of `levels` arrays, each the only element of the one before.
std::string nested_arrays(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// Runs from parser faults through object structure to component fields and action lists. Some
// expected texts hold derived numbers. The stray brace in SyntaxError is the 15th character of the
// second line. With 300 objects nested and 256 allowed, the error names the first one too deep, a
// path of 257 segments. Elements and actions count from 0, so "element 2" is the third path. An
// object without a name appears in the path by its index, as "<object 0>". The two one-off
// integers lie just outside the 32-bit range at either end.
const BadCase kCases[] = {
    {"SyntaxError", "{\"name\": \"Bad\",\n  \"objects\": [}",
     "JSON syntax error at line 2, column 15: "},
    {"NotAnObject", "[]", "expected a JSON object, got array"},
    {"MissingName", R"({"objects": []})", "\"name\" must be the scene's name as a text"},
    {"NameNotText", R"({"name": 3, "objects": []})", "\"name\" must be the scene's name as a text"},
    {"NameOfAnotherScene", R"({"name": "Other", "objects": []})",
     "\"name\" is \"Other\" but the file is the scene \"Bad\""},
    {"KeyWrittenTwice", probe(R"("count": 1, "count": 2)"),
     "key \"count\" is written twice in one object (in or below \"A\")"},
    {"UnknownTopLevelKey", R"({"name": "Bad", "objects": [], "object": []})",
     "unknown top-level key \"object\""},
    {"MissingObjects", R"({"name": "Bad"})", "\"objects\" must be an array of objects"},
    {"ObjectWithoutName", objects(R"([{"name": "A", "children": [{"tag": "x"}]}])"),
     "A/<object 0>: missing \"name\""},
    {"DuplicateSiblings", objects(R"([{"name": "A", "children": [{"name": "B"}, {"name": "B"}]}])"),
     "A/B: another object of the same parent has this name"},
    {"DuplicateRoots", objects(R"([{"name": "A"}, {"name": "A"}])"),
     "A: another object of the same parent has this name"},
    {"SlashInName", objects(R"([{"name": "A/B"}])"), "A/B: an object name cannot hold \"/\""},
    {"MisspelledChildren", objects(R"([{"name": "A", "chidren": []}])"),
     "A: unknown key \"chidren\""},
    {"ActiveNotBoolean", objects(R"([{"name": "A", "active": "yes"}])"),
     "A: \"active\": expected a boolean, got text"},
    {"NestedTooDeep", nested(300), nested_path(257) + ": objects nested more than 256 deep"},
    // A field value is read by recursion too: a runaway one is refused before it is converted.
    {"FieldValueNestedTooDeep", probe("\"numbers\": " + nested_arrays(31000)),
     "values nested more than 1000 deep at line "},
    {"ActionArgumentNestedTooDeep",
     probe(R"("onClick": [{"target": "A", "op": "say", "arg": )" + nested_arrays(5000) + "}]"),
     "values nested more than 1000 deep at line "},
    {"NumberOutOfRange", probe(R"("speed": 1e400)"), "number 1e400 is out of range at line "},
    {"ShortPosition", objects(R"([{"name": "A", "position": [1, 2]}])"),
     "A: \"position\": expected 3 numbers, got 2 elements"},
    {"UnknownClass", objects(R"([{"name": "A", "components": [{"class": "NoSuchClass"}]}])"),
     "A (NoSuchClass): unknown class \"NoSuchClass\""},
    {"ClassWithoutFactory",
     objects(R"([{"name": "A", "components": [{"class": "TestNoFactory"}]}])"),
     "A (TestNoFactory): class \"TestNoFactory\" cannot be created from a scene"},
    {"EnabledNotBoolean", probe(R"("enabled": 1)"),
     "A (TestProbe): \"enabled\": expected a boolean, got number"},
    {"UnknownField", probe(R"("cuont": 1)"),
     "A (TestProbe): unknown field \"cuont\" of class TestProbe"},
    {"TextForInteger", probe(R"("count": "5")"),
     "A (TestProbe): field \"count\": expected an integer, got text"},
    {"FractionForInteger", probe(R"("count": 1.5)"),
     "A (TestProbe): field \"count\": expected a 32-bit integer, got 1.500000"},
    {"NumberForText", probe(R"("label": 5)"),
     "A (TestProbe): field \"label\": expected a text, got number"},
    {"LongVector", probe(R"("size": [1, 2, 3])"),
     "A (TestProbe): field \"size\": expected 2 numbers, got 3 numbers"},
    {"BadHexColour", probe(R"("tint": "#12345")"),
     "A (TestProbe): field \"tint\": expected a colour \"#rrggbb\" or \"#rrggbbaa\", got "
     "\"#12345\""},
    {"UnknownEnumName", probe(R"("mode": "Medium")"),
     "A (TestProbe): field \"mode\": unknown name \"Medium\" for enumeration (Off, Slow, Fast)"},
    {"UnknownPathInList", probe(R"("items": ["A", "Garage", "Garage/Bus9"])"),
     "A (TestProbe): field \"items\": element 2: unknown object path \"Garage/Bus9\""},
    {"TextForList", probe(R"("items": "A")"),
     "A (TestProbe): field \"items\": expected an array, got text"},
    {"UnknownPath", probe(R"("target": "Nope")"),
     "A (TestProbe): field \"target\": unknown object path \"Nope\""},
    {"ReferenceWithoutComponent", probe(R"("helper": "Garage")"),
     "A (TestProbe): field \"helper\": object \"Garage\" has no TestTarget component"},
    {"NamedComponentMissing", probe(R"("helper": {"path": "A", "component": "Button"})"),
     "A (TestProbe): field \"helper\": object \"A\" has no Button component"},
    {"UnknownOperation", probe(R"("onClick": [{"target": "A", "op": "jump"}])"),
     "A (TestProbe): field \"onClick\": action 0: object \"A\" has no operation \"jump\""},
    {"UnknownActionTarget", probe(R"("onClick": [{"target": "A/B", "op": "bump"}])"),
     "A (TestProbe): field \"onClick\": action 0: unknown object path \"A/B\""},
    {"WrongArgumentKind",
     probe(R"("onClick": [{"target": "A", "op": "bump"}, {"target": "A", "op": "say", "arg": 3}])"),
     "A (TestProbe): field \"onClick\": action 1: operation say takes a text argument"},
    {"HugeIntegerArgument", int_action("1e20"),
     "A (TestProbe): field \"onClick\": action 0: operation setLevel takes an integer argument "
     "from -2147483648 to 2147483647"},
    {"IntegerArgumentOneAboveTheRange", int_action("2147483648"),
     "A (TestProbe): field \"onClick\": action 0: operation setLevel takes an integer argument "
     "from -2147483648 to 2147483647"},
    {"IntegerArgumentOneBelowTheRange", int_action("-2147483649"),
     "A (TestProbe): field \"onClick\": action 0: operation setLevel takes an integer argument "
     "from -2147483648 to 2147483647"},
    {"ArgumentForNoArgument", probe(R"("onClick": [{"target": "A", "op": "bump", "arg": 1}])"),
     "A (TestProbe): field \"onClick\": action 0: operation bump takes no argument"},
    {"MissingArgument", probe(R"("onClick": [{"target": "Garage", "op": "SetActive"}])"),
     "A (TestProbe): field \"onClick\": action 0: operation SetActive needs an argument"},
    {"MisspelledActionKey", probe(R"("onClick": [{"target": "A", "op": "say", "args": "x"}])"),
     "A (TestProbe): field \"onClick\": action 0: unknown key \"args\""},
};

class BadSceneFile : public ::testing::TestWithParam<BadCase> {
  protected:
    void SetUp() override { register_probe_classes(); }
    TempAssets assets;
    Engine engine;
};

TEST_P(BadSceneFile, IsRefusedWithFileObjectPathAndFault) {
    const BadCase& c = GetParam();
    assets.write_scene("Bad", c.text);
    JsonSceneSource source(assets.dir());
    // The counter is static and shared by all tests in the process, so only its change during this
    // build means anything.
    const int awakes_before = TestProbe::awakes;

    std::string error;
    auto scene = source.build(engine, "Bad", error);

    EXPECT_FALSE(scene.has_value());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // one fault, one line
    const std::string prefix = assets.scene_path("Bad") + ": " + c.expected;
    // Only the start is compared, since some expected texts stop before the parser's own wording.
    // An error shorter than the prefix fails here as well, because substr cuts to what is there.
    EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
    EXPECT_EQ(TestProbe::awakes, awakes_before);
    // The faulty component may sit beside valid objects, such as Garage in the probe cases; these
    // must not reach the engine either.
    EXPECT_TRUE(engine.roots().empty());
    EXPECT_EQ(engine.live_component_count(), 0u);
}

// The last argument names each test after its case, so one can be run alone by filtering on, say,
// ShortPosition.
INSTANTIATE_TEST_SUITE_P(Cases, BadSceneFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(BadSceneFiles, EveryFaultIsListedFirstFoundFirst) {
    register_probe_classes();
    TempAssets assets;
    assets.write_scene("Bad", scene_text("Bad", R"([
      {"name": "A", "components": [{"class": "TestProbe", "count": "x", "target": "Nope"}]},
      {"name": "B", "components": [{"class": "TestProbe", "mode": 1}]}])"));
    Engine engine;
    std::string error;
    EXPECT_FALSE(JsonSceneSource(assets.dir()).build(engine, "Bad", error));
    const std::string file = assets.scene_path("Bad") + ": ";
    // The whole text is compared: faults are joined by line breaks with none at the end, and each
    // line repeats the file path. Both faults of A come before the one of B, even though the
    // second of them is an unresolved path and not a wrong value type.
    EXPECT_EQ(
        error,
        file + "A (TestProbe): field \"count\": expected an integer, got text\n" + file +
            "A (TestProbe): field \"target\": unknown object path \"Nope\"\n" + file +
            "B (TestProbe): field \"mode\": expected enumeration (Off, Slow, Fast), got number");
}

TEST(BadSceneFiles, TooDeepValueNamesWhereItIs) {
    register_probe_classes();
    TempAssets assets;
    assets.write_scene("Bad", R"({"name": "Bad", "objects": [{"name": "Bus", "components": [)"
                              R"({"class": "TestProbe", "numbers": )" +
                                  nested_arrays(2000) + "}]}]}");
    Engine engine;
    std::string error;
    EXPECT_FALSE(JsonSceneSource(assets.dir()).build(engine, "Bad", error));
    // The first nested bracket stands at column 94, inside five open containers: the scene, its
    // objects, Bus, its components and the probe. Level 1001 is therefore the 996th nested array,
    // at column 94 + 995 = 1089. The middle of the long path is shortened to "...".
    EXPECT_EQ(error, assets.scene_path("Bad") +
                         ": values nested more than 1000 deep at line 1, column 1089 (in or below "
                         "\"Bus\"), at /objects/0/components/0/numbers/.../0/0/0");
}

TEST(BadSceneFiles, MissingFileIsNamed) {
    TempAssets assets;
    Engine engine;
    std::string error;
    EXPECT_FALSE(JsonSceneSource(assets.dir()).build(engine, "Gone", error));
    EXPECT_EQ(error, assets.scene_path("Gone") + ": cannot read the scene file");
}

}  // namespace
}  // namespace fb::scene_testing
