// The lifecycle of components: creation, became active, start, update, late update, became
// inactive and destroyed, at scene load and for objects brought in later; components' enabled
// flag; the live list changing while the frame walks it.
#include <gmock/gmock.h>

#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = CoreTest;

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationStepBeforeAnyStart) {
    scenes().add("Town", [](Engine& e, std::vector<std::unique_ptr<GameObject>>& roots) {
        auto a = e.make_detached("A");
        attach<Probe>(*a);
        auto& b = a->add_child(e.make_detached("B"));
        attach<Probe>(b);
        auto c = e.make_detached("C");
        c->set_active(false);
        attach<Probe>(*c);
        auto d = e.make_detached("D");
        attach<Probe>(*d);
        roots.push_back(std::move(a));
        roots.push_back(std::move(c));
        roots.push_back(std::move(d));
    });
    ASSERT_TRUE(engine.load_scene("Town"));
    EXPECT_THAT(journal(), ElementsAre("A.awake", "A.on_enable", "B.awake", "B.on_enable",
                                       "D.awake", "D.on_enable"));
    journal().clear();
    frames(2);
    EXPECT_THAT(journal(), ElementsAre("A.start", "B.start", "D.start",                    //
                                       "A.update", "B.update", "D.update",                 //
                                       "A.late_update", "B.late_update", "D.late_update",  //
                                       "A.update", "B.update", "D.update",                 //
                                       "A.late_update", "B.late_update", "D.late_update"));
}

TEST_F(LifecycleTest, StartSeesWhatEveryCreationStepOfTheLoadDid) {
    // A's start reads a field that D (later in the scene) fills in its creation step.
    scenes().add("Town", [](Engine& e, std::vector<std::unique_ptr<GameObject>>& roots) {
        auto a = e.make_detached("A");
        attach<Probe>(*a, [](Probe& p) {
            p.on_start = [](Probe& self) {
                self.note("sees D.pings=" +
                          std::to_string(self.engine().find("D")->get_component<Probe>()->pings));
            };
        });
        auto d = e.make_detached("D");
        attach<Probe>(*d, [](Probe& p) { p.on_awake = [](Probe& self) { self.pings = 7; }; });
        roots.push_back(std::move(a));
        roots.push_back(std::move(d));
    });
    engine.load_scene("Town");
    frames(1);
    EXPECT_THAT(journal_of("A."), ElementsAre("A.awake", "A.on_enable", "A.start",
                                              "A.sees D.pings=7", "A.update", "A.late_update"));
}

// However an object comes to life, its steps run in the same order: creation and became active
// at once, then start, update and late update in the next frame.
enum class Arrival { AddedAtRunTime, ActivatedLater, ParentActivated, EnabledLater };

class ComesToLife : public CoreTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(ComesToLife, CreationThenBecameActiveThenStartBeforeItsFirstFrame) {
    GameObject& top = root("Top");
    GameObject& o = child(top, "O");
    frames(1);
    switch (GetParam()) {
        case Arrival::AddedAtRunTime:
            attach<Probe>(o);
            break;
        case Arrival::ActivatedLater:
            o.set_active(false);
            attach<Probe>(o);
            EXPECT_THAT(journal(), IsEmpty());
            o.set_active(true);
            break;
        case Arrival::ParentActivated:
            top.set_active(false);
            attach<Probe>(o);
            frames(3);
            EXPECT_THAT(journal(), IsEmpty());
            top.set_active(true);
            break;
        case Arrival::EnabledLater: {
            Probe& p = attach<Probe>(o, [](Probe& c) { c.set_enabled(false); });
            frames(2);
            // Creation runs, disabled or not; nothing else until it is enabled.
            EXPECT_THAT(journal(), ElementsAre("O.awake"));
            p.set_enabled(true);
            break;
        }
    }
    EXPECT_THAT(journal(), ElementsAre("O.awake", "O.on_enable"));
    frames(1);
    EXPECT_THAT(journal(),
                ElementsAre("O.awake", "O.on_enable", "O.start", "O.update", "O.late_update"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ComesToLife,
                         ::testing::Values(Arrival::AddedAtRunTime, Arrival::ActivatedLater,
                                           Arrival::ParentActivated, Arrival::EnabledLater));

TEST_F(LifecycleTest, DeactivatingRunsBecameInactiveBelowAndReactivatingDoesNotRecreate) {
    GameObject& top = root("Top");
    attach<Probe>(top);
    GameObject& kid = child(top, "Kid");
    attach<Probe>(kid);
    GameObject& hidden_kid = child(top, "HiddenKid");
    hidden_kid.set_active(false);
    attach<Probe>(hidden_kid);
    frames(1);
    journal().clear();

    top.set_active(false);
    EXPECT_THAT(journal(), ElementsAre("Top.on_disable", "Kid.on_disable"));
    frames(2);  // no per-frame steps while hidden
    top.set_active(true);
    frames(1);
    EXPECT_THAT(journal(),
                ElementsAre("Top.on_disable", "Kid.on_disable", "Top.on_enable", "Kid.on_enable",
                            "Top.update", "Kid.update", "Top.late_update", "Kid.late_update"));
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsFrameStepsOnly) {
    Probe& p = probe("P");
    Part& part = attach<Part>(p.game_object());
    frames(1);
    journal().clear();
    p.set_enabled(false);
    EXPECT_FALSE(p.is_active_and_enabled());
    EXPECT_TRUE(part.is_active_and_enabled());
    frames(2);
    p.set_enabled(true);
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("P.on_disable", "P.on_enable", "P.update", "P.late_update"));
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveObjectsAndDisabledComponents) {
    Probe& hidden = probe("Hidden");
    hidden.game_object().set_active(false);
    Probe& disabled = probe("Disabled");
    disabled.set_enabled(false);
    EXPECT_EQ(engine.find_object_of_type<Probe>(), nullptr);
    Probe& shown = probe("Shown");
    EXPECT_EQ(engine.find_object_of_type<Probe>(), &shown);
    EXPECT_EQ(engine.find_object_of_type<Part>(), nullptr);
    GameObject& deep = child(child(root("Deep"), "Er"), "Est");
    Part& part = attach<Part>(deep);
    EXPECT_EQ(engine.find_object_of_type<Part>(), &part);
}

TEST_F(LifecycleTest, AddComponentAtRunTimeByType) {
    GameObject& o = root("O");
    frames(1);
    Probe* p = o.add_component<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->class_name(), "Probe");
    EXPECT_EQ(o.get_component<Probe>(), p);
    EXPECT_THAT(journal(), ElementsAre("O.awake", "O.on_enable"));

    GameObject& hidden = root("Hidden");
    hidden.set_active(false);
    hidden.add_component<Part>();
    EXPECT_THAT(journal_of("Hidden."), IsEmpty());  // created only when first shown
    hidden.set_active(true);
    EXPECT_THAT(journal_of("Hidden."), ElementsAre("Hidden.part awake"));
}

TEST_F(LifecycleTest, ChangesToTheLiveListDuringAFrameAreSafe) {
    // A's update hides B, shows C, makes a new object with a behaviour and destroys D; the
    // frame goes on with the list as it now is, in the order things became live.
    Probe& b = probe("B");
    Probe& c = probe("C");
    Probe& d = probe("D");
    c.game_object().set_active(false);
    Probe& a = probe("A", [&](Probe& self) {
        self.on_update = [&b, &c, &d](Probe& me) {
            if (me.engine().frame_count() != 2) return;
            b.game_object().set_active(false);
            c.game_object().set_active(true);
            GameObject& extra = me.engine().create_object("Extra");
            attach<Probe>(extra);
            me.engine().destroy(d.game_object());
        };
    });
    (void)a;
    frames(1);
    journal().clear();
    frames(1);
    // C and Extra arrived mid-frame: no late update before their start. D's destruction waits
    // for the end of the frame.
    EXPECT_THAT(journal(),
                ElementsAre("B.update", "D.update", "A.update", "B.on_disable", "C.on_enable",
                            "Extra.awake", "Extra.on_enable", "D.late_update", "A.late_update",
                            "D.on_disable", "D.on_destroy"));
    journal().clear();
    frames(1);
    EXPECT_THAT(journal(),
                ElementsAre("C.start", "Extra.start", "A.update", "C.update", "Extra.update",
                            "A.late_update", "C.late_update", "Extra.late_update"));
}

}  // namespace
}  // namespace fb::test
