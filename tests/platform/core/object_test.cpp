// Scene objects: names, tags, the active flag through parents, and transforms (world against
// local, turning about own axes or the world's, children by index).
#include <gmock/gmock.h>

#include "platform/core/errors.h"
#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::HasSubstr;

// Tolerance per component for positions and directions. Quarter turns computed in float leave tiny
// remainders where the expected value is 0, so exact comparison would fail. Angles use the looser
// bound in expect_angles_near.
constexpr float kEps = 1e-4f;

void expect_near(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

/// Angles compared on the circle: 359.99 is near 0.
void expect_angles_near(Vec3 actual, Vec3 expected) {
    for (int i = 0; i < 3; ++i) {
        // The remainder d lies in [0, 360), and the smaller of d and 360 - d is the shorter way
        // round: 359.995 against 0 gives d = 359.995 and a distance of 0.005, which passes. Values
        // a full turn apart count as equal, so 450 against 90 gives 0.
        float d = std::fmod(std::abs(actual[i] - expected[i]), 360.0f);
        EXPECT_LT(std::min(d, 360.0f - d), 1e-2f)
            << "axis " << i << ": " << actual[i] << " vs " << expected[i];
    }
}

using ObjectTest = CoreTest;

TEST_F(ObjectTest, NamesTagsAndPaths) {
    GameObject& canvas = root("Canvas");
    GameObject& home = child(canvas, "Home");
    GameObject& play = child(home, "Play");
    play.set_tag("Player");

    EXPECT_EQ(play.path(), "Canvas/Home/Play");
    EXPECT_EQ(canvas.tag(), "Untagged");
    EXPECT_TRUE(play.compare_tag("Player"));
    EXPECT_FALSE(home.compare_tag("Player"));
    EXPECT_EQ(engine.find("Canvas/Home/Play"), &play);
    EXPECT_EQ(engine.find("Canvas"), &canvas);
    EXPECT_EQ(engine.find("Canvas/Nope"), nullptr);
    // A path must match down to its last name; running on past Play, which has no children, gives
    // null and not the deepest match.
    EXPECT_EQ(engine.find("Canvas/Home/Play/Deeper"), nullptr);
    // find_path starts below the object it is called on, so Home's own name is not part of the
    // path, unlike the paths given to engine.find.
    EXPECT_EQ(home.find_path("Play"), &play);
    EXPECT_EQ(play.sibling_index(), 0u);
}

// The expected value is the AND of the two flags, because the grandparent is active when it is
// first checked.
struct ActiveCase {
    bool parent_active, child_active, expected_child_in_hierarchy;
};

class ActiveInHierarchy : public CoreTest, public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(ActiveInHierarchy, NeedsItselfAndEveryAncestorActive) {
    const ActiveCase c = GetParam();
    GameObject& grand = root("Grand");
    GameObject& parent = child(grand, "Parent");
    GameObject& kid = child(parent, "Kid");
    parent.set_active(c.parent_active);
    kid.set_active(c.child_active);

    // active_self reports the object's own flag only. With the parent hidden and the kid's flag
    // set, it stays true while active_in_hierarchy is false.
    EXPECT_EQ(kid.active_self(), c.child_active);
    EXPECT_EQ(kid.active_in_hierarchy(), c.expected_child_in_hierarchy);
    // Flags work downwards only: hiding the kid must leave its parent shown.
    EXPECT_EQ(parent.active_in_hierarchy(), c.parent_active);

    grand.set_active(false);  // hiding the top hides everything, whatever its own flag
    EXPECT_FALSE(kid.active_in_hierarchy());
    EXPECT_EQ(kid.active_self(), c.child_active);
    // Showing the top again overwrites no flag below it, so the kid returns to its earlier state:
    // shown in the first case, still hidden in the other three.
    grand.set_active(true);
    EXPECT_EQ(kid.active_in_hierarchy(), c.expected_child_in_hierarchy);
}

INSTANTIATE_TEST_SUITE_P(Flags, ActiveInHierarchy,
                         ::testing::Values(ActiveCase{true, true, true},
                                           ActiveCase{true, false, false},
                                           ActiveCase{false, true, false},
                                           ActiveCase{false, false, false}));

TEST_F(ObjectTest, ChildPoseFollowsParentPositionRotationAndScale) {
    GameObject& parent = root("Parent");
    GameObject& kid = child(parent, "Kid");
    parent.transform().set_local_position({10, 0, 0});
    parent.transform().set_local_euler_angles({0, 90, 0});
    parent.transform().set_local_scale({2, 2, 2});
    kid.transform().set_local_position({1, 0, 0});

    // A quarter turn of yaw takes +x to -z; the parent's scale doubles the offset.
    expect_near(kid.transform().position(), {10, 0, -2});
    expect_near(kid.transform().local_position(), {1, 0, 0});
    // The parent's scale must not leak into the angles; the kid has no turn of its own and simply
    // takes on the parent's yaw.
    expect_angles_near(kid.transform().euler_angles(), {0, 90, 0});

    // Setting the world pose works back through the parent.
    kid.transform().set_position({10, 4, 0});
    expect_near(kid.transform().position(), {10, 4, 0});
    // The world offset from the parent is (0, 4, 0). Yaw leaves y alone, and undoing the scale of
    // 2 gives a local y of 2.
    expect_near(kid.transform().local_position(), {0, 2, 0});
    kid.transform().set_euler_angles({0, 180, 0});
    // The parent already supplies 90 of the 180 degrees of yaw, so 90 remain for the kid.
    expect_angles_near(kid.transform().local_euler_angles(), {0, 90, 0});
    expect_angles_near(kid.transform().euler_angles(), {0, 180, 0});
}

TEST_F(ObjectTest, EulerAnglesRoundTripInTheGamesConvention) {
    struct Case {
        Vec3 in, out;
    };
    // Angles come back wrapped by whole turns: -30 reads as 330 and 450 as 90. At pitch 90, yaw
    // and roll turn about the same line, so many pairs give one rotation; the last case expects
    // the pair with roll 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, 200, 10}, {330, 200, 10}},  // reported in [0, 360)
        {{0, 450, 0}, {0, 90, 0}},
        {{90, 30, 0}, {90, 30, 0}},  // straight down: yaw still reads back
    };
    GameObject& o = root("O");
    // One object serves all the cases, so each set must replace the previous rotation and not add
    // to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        o.transform().set_local_euler_angles(c.in);
        expect_angles_near(o.transform().local_euler_angles(), c.out);
    }
    // Roll first, then pitch, then yaw: pitch 90 then yaw 90 sends forward (+z) to down (-y).
    o.transform().set_local_euler_angles({90, 90, 0});
    // The order shows here: pitch first takes +z to -y, which the yaw about y leaves alone. Yaw
    // first would take +z to +x, which a pitch about x leaves there, giving (1, 0, 0).
    expect_near(o.transform().rotation() * Vec3(0, 0, 1), {0, -1, 0});
}

TEST_F(ObjectTest, RotateAboutOwnAxesOrTheWorlds) {
    struct Case {
        const char* name;
        Transform::Space space;
        Vec3 forward_after;
    };
    // Starting yawed a quarter turn, a quarter turn of pitch about the object's own x tips its
    // nose down; about the world's x it swings the sideways-pointing nose not at all.
    const Case cases[] = {
        {"own axes", Transform::Space::Self, {0, -1, 0}},
        {"world axes", Transform::Space::World, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = root(c.name);
        o.transform().set_euler_angles({0, 90, 0});
        o.transform().rotate(Vec3{90, 0, 0}, c.space);
        expect_near(o.transform().rotation() * Vec3(0, 0, 1), c.forward_after);
        // rotate adds to the current rotation, so the pose is reset before the axis-and-angle
        // overload is tried. Both overloads must give the same result.
        o.transform().set_euler_angles({0, 90, 0});
        o.transform().rotate(Vec3{1, 0, 0}, 90, c.space);
        expect_near(o.transform().rotation() * Vec3(0, 0, 1), c.forward_after);
    }
}

TEST_F(ObjectTest, TranslateAlongOwnAxesOrTheWorlds) {
    GameObject& o = root("O");
    o.transform().set_euler_angles({0, 90, 0});
    // After the quarter turn of yaw the object's own +z points along the world's +x, so this step
    // goes to (1, 0, 0).
    o.transform().translate({0, 0, 1}, Transform::Space::Self);
    expect_near(o.transform().position(), {1, 0, 0});
    // The world step ignores the turn and adds to the first one, hence (1, 0, 1).
    o.transform().translate({0, 0, 1}, Transform::Space::World);
    expect_near(o.transform().position(), {1, 0, 1});
}

TEST_F(ObjectTest, RotatingUnderATurnedParentUsesTheChildsOwnAxes) {
    GameObject& parent = root("Parent");
    GameObject& kid = child(parent, "Kid");
    parent.transform().set_euler_angles({0, 90, 0});
    kid.transform().rotate(Vec3{90, 0, 0}, Transform::Space::Self);
    expect_near(kid.transform().rotation() * Vec3(0, 0, 1), {0, -1, 0});
    // Quat takes w first, so this is no rotation at all: the kid again faces where its parent
    // does, along +x.
    kid.transform().set_local_rotation(Quat(1, 0, 0, 0));
    // The world axis has to be carried through the parent's rotation. Applied directly to the
    // local rotation, this pitch would tip the nose to (0, -1, 0) as above.
    kid.transform().rotate(Vec3{90, 0, 0}, Transform::Space::World);
    expect_near(kid.transform().rotation() * Vec3(0, 0, 1), {1, 0, 0});
}

TEST_F(ObjectTest, ChildByIndexAndOutOfRangeIsASceneConfigError) {
    GameObject& bus = root("Bus");
    GameObject& door = child(bus, "Door");
    GameObject& wheel = child(bus, "Wheel");
    EXPECT_EQ(&bus.child(0), &door);
    // Objects and transforms share one child order, that of adding: Door is 0 and Wheel is 1.
    EXPECT_EQ(&bus.transform().child(1), &wheel.transform());
    EXPECT_EQ(bus.transform().child_count(), 2u);
    EXPECT_EQ(wheel.sibling_index(), 1u);
    EXPECT_EQ(wheel.transform().parent(), &bus.transform());

    // Caught by hand because the message matters too: it must give the bad index, the parent's
    // name and the number of children.
    try {
        bus.transform().child(2);
        FAIL() << "no error";
    } catch (const SceneConfigError& e) {
        EXPECT_THAT(e.what(), HasSubstr("child 2 of \"Bus\""));
        EXPECT_THAT(e.what(), HasSubstr("2 children"));
    }
    // With no children, even index 0 is out of range.
    EXPECT_THROW(door.child(0), SceneConfigError);
}

TEST_F(ObjectTest, ComponentsAreFoundByTheirDescribedClassName) {
    GameObject& bus = root("Bus");
    Part& part = attach<Part>(bus);
    Probe& probe = attach<Probe>(bus);
    // Made in code without a description: it has no class name a scene or the console could use.
    class Undescribed : public Component {};
    // The object takes ownership. The lookups below must neither trip over this component nor
    // return it for a made-up name.
    bus.add_component(std::make_unique<Undescribed>());

    EXPECT_EQ(bus.find_component("Probe"), &probe);
    EXPECT_EQ(bus.find_component("Part"), &part);
    EXPECT_EQ(bus.find_component("component"), nullptr);
    EXPECT_EQ(bus.find_component("Garaje"), nullptr);
}

TEST_F(ObjectTest, ReparentingKeepsTheLocalPoseAndFollowsTheNewParentsActiveFlag) {
    GameObject& shown = root("Shown");
    GameObject& hidden = root("Hidden");
    hidden.set_active(false);
    Probe& p = attach<Probe>(child(shown, "Kid"));
    p.transform().set_local_position({1, 2, 3});
    hidden.transform().set_local_position({100, 0, 0});

    // Moving under a hidden parent runs on_disable at once, with no frame in between.
    p.game_object().set_parent(&hidden);
    EXPECT_FALSE(p.game_object().active_in_hierarchy());
    EXPECT_THAT(journal_of("Kid."),
                ::testing::ElementsAre("Kid.awake", "Kid.on_enable", "Kid.on_disable"));
    expect_near(p.transform().local_position(), {1, 2, 3});
    // The local pose is kept, so the world position shifts with the new parent: 100 + 1 = 101 on
    // x.
    expect_near(p.transform().position(), {101, 2, 3});
    EXPECT_EQ(p.game_object().path(), "Hidden/Kid");

    p.game_object().set_parent(nullptr);  // back to a root of the scene
    // The kid's own flag was left alone by the move, so leaving the hidden parent is enough to
    // show it again.
    EXPECT_TRUE(p.game_object().active_in_hierarchy());
    EXPECT_EQ(engine.find("Kid"), &p.game_object());
    // An object cannot be its own parent; the hierarchy would become a loop.
    EXPECT_THROW(hidden.set_parent(&hidden), SceneConfigError);
}

}  // namespace
}  // namespace fb::test
