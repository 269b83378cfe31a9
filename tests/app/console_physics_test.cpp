// The console's physics commands: a body's state, the contacts handed out, and waiting for an
// active flag or a log line with a timeout, on a small world built in code.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/classes.h"
#include "app/console.h"
#include "app/console_physics.h"
#include "app/demo/physics_probe.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/memory_store.h"

namespace fb {
namespace {

using json = nlohmann::json;

// Fixture in which the ball drops from y 6 through the trigger zone, a box spanning y 2.5 to 3.5,
// onto the floor, whose top face is at y 0 (centre -0.5 plus half its height of 1). Nothing moves
// until a command runs frames, so a test starts with the ball still in the air.
class ConsolePhysicsTest : public ::testing::Test {
  protected:
    ConsolePhysicsTest() {
        register_all_classes();
        engine.set_store(&store);
        add_physics_commands(console);
        GameObject& floor = engine.create_object("Floor");
        floor.transform().set_position({0, -0.5f, 0});
        floor.add_component<physics::BoxCollider>()->size = {20, 1, 20};
        GameObject& zone = engine.create_object("Zone");
        zone.set_tag("Pick");
        zone.transform().set_position({0, 3, 0});
        auto& trigger = *zone.add_component<physics::BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {4, 1, 4};
        GameObject& ball = engine.create_object("Ball");
        ball.transform().set_position({0, 6, 0});
        ball.add_component<physics::Rigidbody>()->mass = 2;
        ball.add_component<physics::SphereCollider>();
        // The probe's tag matches the zone's, so touching the zone hides it; the waits on the
        // zone's active flag depend on this pairing.
        ball.add_component<demo::PhysicsProbe>()->oneShotTag = "Pick";
    }

    // The answer is dereferenced unchecked, so a line passed here must be one the console answers,
    // not a blank or a comment.
    json run(std::string_view line) { return json::parse(*console.execute(line)); }

    // Declaration order matters: the console is built from the engine and store, so both must come
    // before it, and they outlive it because members are destroyed in reverse.
    MemoryStore store;
    Engine engine;
    Console console{engine, store};
};

TEST_F(ConsolePhysicsTest, BadPhysicsCommandsSayWhatIsWrong) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"body", "usage: body PATH"},
        {"body Nowhere", "no object at \"Nowhere\""},
        {"body Zone", "object \"Zone\" has no Rigidbody"},
        {"contacts soon", "expected a contact serial (a whole number >= 0), got \"soon\""},
        {"contacts -1", "expected a contact serial (a whole number >= 0), got \"-1\""},
        {"contacts 1 2", "usage: contacts [SINCE]"},
        {"until Zone", "usage: until active|inactive PATH TIMEOUT, or until log TEXT TIMEOUT"},
        {"until landed Ball 1", "unknown condition \"landed\""},
        {"until active Ball soon", "expected a number of seconds, got \"soon\""},
        {"until active Ball 1e9", "seconds 1e9 are out of range 0..86400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const json answer = run(c.line);
        EXPECT_EQ(answer["ok"], false);
        EXPECT_NE(answer["error"].get<std::string>().find(c.error), std::string::npos)
            << answer["error"];
    }
    // A rejected until must not have stepped the world, even where only its timeout is bad.
    EXPECT_EQ(engine.frame_count(), 0u);
}

TEST_F(ConsolePhysicsTest, UntilRunsFramesUntilTheConditionHoldsOrTimesOut) {
    const json waited = run("until inactive Zone 5");  // the ball falls into it and hides it
    ASSERT_EQ(waited["ok"], true) << waited;
    const int frames = waited["value"]["frames"];
    EXPECT_GT(frames, 10);
    EXPECT_EQ(engine.frame_count(), static_cast<std::uint64_t>(frames));
    // The line was logged during the first wait, so the condition holds at once and no frame runs.
    EXPECT_EQ(run("until log \"Ball: trigger enter Zone (Pick)\" 1")["value"]["frames"], 0);

    // Unquoted text works too: the last word is the timeout and the words before it form the text.
    const json timed_out = run("until log Ball: collision enter Wall 0.5");
    EXPECT_EQ(timed_out["ok"], false);
    EXPECT_EQ(timed_out["error"],
              "timed out after 0.5 s: no log line containing \"Ball: collision enter Wall\"");
    // Half a second at 60 frames a second is 30 more frames.
    EXPECT_EQ(engine.frame_count(), static_cast<std::uint64_t>(frames) + 30);
    // The zone is still found by its path although it is hidden.
    EXPECT_EQ(run("until active Zone 0")["error"],
              "timed out after 0 s: \"Zone\" is still not active");
}

TEST_F(ConsolePhysicsTest, BodyAndContactsShowWhatTheWorldDid) {
    ASSERT_EQ(run("until log \"Ball: collision enter Floor\" 5")["ok"], true);
    const json body = run("body Ball")["value"];
    EXPECT_EQ(body["in_world"], true);
    EXPECT_EQ(body["mass"], 2.0);
    EXPECT_EQ(body["colliders"], 1);
    EXPECT_NEAR(body["position"][1].get<double>(), 0.5, 0.1);

    const json all = run("contacts")["value"];
    ASSERT_EQ(all["contacts"].size(), 2u);
    EXPECT_EQ(all["contacts"][0]["kind"], "trigger");
    EXPECT_EQ(all["contacts"][0]["a"], "Zone");
    EXPECT_EQ(all["contacts"][0]["a_tag"], "Pick");
    EXPECT_EQ(all["contacts"][1]["kind"], "collision");
    EXPECT_EQ(all["contacts"][1]["b"], "Ball");
    // Serials count up and SINCE is inclusive: next - 1 gives just the last contact, while next
    // gives none yet, so a caller can pass it back to poll for new ones.
    const std::uint64_t next = all["next"];
    EXPECT_EQ(run("contacts " + std::to_string(next - 1))["value"]["contacts"].size(), 1u);
    EXPECT_TRUE(run("contacts " + std::to_string(next))["value"]["contacts"].empty());
}

}  // namespace
}  // namespace fb
