/*
 * Checks that a scene with many faults is told on the error stream as one line, while the engine's
 * log holds more of the detail.
 */
#include "app/first_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/scene/json_scene_source.h"
#include "tests/platform/store/store_test_support.h"

namespace fb {
namespace {

TEST(FirstScene, ABadSceneIsToldInOneLineAndTheLogKeepsEveryFault) {
    testing::TempDir temp;
    std::filesystem::create_directories(temp.path() / "scenes");
    std::ofstream(temp.path() / "scenes" / "build.json") << R"({"scenes": ["Bad"]})";
    std::ofstream bad(temp.path() / "scenes" / "Bad.json");
    bad << R"({"name": "Bad", "objects": [)";
    // Thirty objects of an unknown class give thirty faults: the line quotes o0 and counts the
    // other 29.
    for (int i = 0; i < 30; ++i)
        bad << (i ? "," : "") << R"({"name": "o)" << i
            << R"(", "components": [{"class": "Nope"}]})";
    bad << "]}";
    // Closing flushes the file, so the loader reads the whole JSON.
    bad.close();

    Engine engine;
    engine.set_scene_source(std::make_unique<JsonSceneSource>(temp.path()));
    std::ostringstream err;
    EXPECT_FALSE(load_first_scene(engine, "", err));

    const std::string line = err.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find("Bad.json: o0 (Nope): unknown class \"Nope\" (and 29 more faults"),
              std::string::npos)
        << line;
    // A fault that the one-line summary leaves out.
    EXPECT_TRUE(engine.log().contains("o19 (Nope): unknown class"));
}

TEST(FirstScene, OneLineSummaryCountsTheLinesAfterTheFirst) {
    EXPECT_EQ(one_line_summary("only"), "only");
    EXPECT_EQ(one_line_summary("a\nb"), "a (and 1 more fault; the log lists them)");
    EXPECT_EQ(one_line_summary("a\nb\nc"), "a (and 2 more faults; the log lists them)");
    // A closing count in the input is added in, not taken as one more fault: b plus 5 makes 6.
    EXPECT_EQ(one_line_summary("a\nb\n(and 5 more faults)"),
              "a (and 6 more faults; the log lists them)");
}

}  // namespace
}  // namespace fb
