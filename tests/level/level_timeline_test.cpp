// The level timelines on the virtual clock: briefings, boarding and alighting, the gate toll,
// the fuel stop, the warnings, and the level's end with its panels and coins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/mission_texts.h"
#include "tests/level/level_scene.h"

namespace fb {
namespace {

using testing::CaseName;

// Tests note engine.time() as a mark when something starts, then check just before and just after
// each expected moment measured from that mark.
class Timeline : public testing::LevelTest {
  protected:
    /// Builds the level, runs its start, and returns with the clock at the scene's start.
    void play(int level, int bus = 0) {
        build(level, bus);
        frames(1);
    }
    /// Advances to `t` seconds after `mark` (game time equals real time at scale 1).
    void at(double mark, double t) { advance(mark + t - engine.time()); }
    int coins() { return store.get_int("Coins"); }
    int completes = 0;
};

// --- Briefings ---------------------------------------------------------------------------

struct BriefingCase {
    const char* name;
    int level;
    double shown_at;  // seconds after the scene start
};

class Briefing : public Timeline, public ::testing::WithParamInterface<BriefingCase> {};

TEST_P(Briefing, ShowsTheMissionTextAndStartButtonAtItsTime) {
    const auto& c = GetParam();
    play(c.level);
    const double t0 = engine.time();
    // A briefing due at 0 has no moment before it to check. For the others the window is 0.1 s
    // either side, so 13.9 s and 14.1 s for the introduction.
    if (c.shown_at > 0) {
        at(t0, c.shown_at - 0.1);
        EXPECT_FALSE(shown("Briefing"));
        EXPECT_FALSE(driving_camera->enabled());
    }
    at(t0, c.shown_at + 0.1);
    EXPECT_TRUE(shown("Briefing"));
    EXPECT_TRUE(shown("StartButton"));
    EXPECT_TRUE(shown("BackgroundSound"));
    EXPECT_TRUE(driving_camera->enabled());
    EXPECT_EQ(gm->instex->text, level::kMissionTexts[c.level]);
}

INSTANTIATE_TEST_SUITE_P(Level, Briefing,
                         ::testing::Values(BriefingCase{"intro", 0, 14}, BriefingCase{"one", 1, 0},
                                           BriefingCase{"airport", 3, 3},
                                           BriefingCase{"mall", 4, 10},
                                           BriefingCase{"last", 9, 0}),
                         CaseName());

// The texts are pinned as they stand: no space after the last letter of level 3, two spaces inside
// level 8, a leading space in level 9. Trimming or tidying them fails here.
TEST_F(Timeline, TheMissionTextsKeepTheirOwnSpacing) {
    EXPECT_EQ(level::kMissionTexts[3].back(), 'P');
    EXPECT_NE(level::kMissionTexts[8].find("THEM  AT"), std::string_view::npos);
    EXPECT_EQ(level::kMissionTexts[9].front(), ' ');
}

TEST_F(Timeline, LevelThreeHidesBothPropsAndLevelFourOnlyOne) {
    play(3);
    // Just past level 3's briefing at 3 s; the 10.1 s below does the same for level 4.
    advance(3.1);
    EXPECT_FALSE(shown("People4"));
    EXPECT_FALSE(shown("People3"));
    // Loading a scene ends the old objects, so the second play() builds new ones under the same
    // names and level 3's hidden props do not leak into level 4.
    engine.load_scene("Gamescene");
    frames(1);
    play(4);
    advance(10.1);
    EXPECT_TRUE(shown("People4"));
    EXPECT_FALSE(shown("People3"));
}

TEST_F(Timeline, TheIntroductionRunsItsPropsAndTheSkipShowsTheBriefingEarly) {
    play(0);
    const double t0 = engine.time();
    at(t0, 2);
    // Pressed at 2 s, long before the briefing's own time of 14 s, so the panel can only come from
    // the skip.
    gm->SkipL1Reward();
    EXPECT_TRUE(shown("Briefing"));
    EXPECT_FALSE(shown("WatchSkip"));
    EXPECT_FALSE(shown("CutScene"));
    EXPECT_TRUE(gm->isL1CutScene);
    // The introduction's own sequence still runs its switches, and repeats the briefing.
    at(t0, 5.1);
    EXPECT_TRUE(cutscene_door->enabled());
    at(t0, 6.1);
    EXPECT_TRUE(platform_.path_follower_enabled(obj("CutSceneWalker")));
    // Hidden by hand so that seeing it again at 14.1 s proves the sequence showed it a second
    // time.
    gm->inspanel->set_active(false);
    at(t0, 14.1);
    EXPECT_TRUE(shown("Briefing"));
}

TEST_F(Timeline, PausingDelaysTheDelayedBriefing) {
    play(4);
    // Level 4's briefing waits 10 s of game time. 5 s pass here, the 20 s spent paused do not
    // count, and 4.9 s more make 9.9 s, still too early; the last 0.2 s reach 10.1 s.
    advance(5);
    gm->pause();
    advance(20);
    EXPECT_FALSE(shown("Briefing"));
    gm->resume();
    advance(4.9);
    EXPECT_FALSE(shown("Briefing"));
    advance(0.2);
    EXPECT_TRUE(shown("Briefing"));
}

TEST_F(Timeline, RandomChoicesStayInTheirRanges) {
    for (int seed = 0; seed < 30; ++seed) {
        // Seeded before play(), because the picks are made while the level starts. Thirty seeds
        // sample the ranges; the upper bounds are exclusive.
        engine.seed_random(static_cast<std::uint32_t>(seed));
        play(2);
        Player& p = playing();
        EXPECT_TRUE(p.reach >= 0 && p.reach < 2);
        EXPECT_TRUE(p.passenger >= 0 && p.passenger < 5);
        EXPECT_TRUE(p.drink >= 0 && p.drink < 3);
        EXPECT_TRUE(p.utar >= 0 && p.utar < 2);
        // Clears the scene so that the next round builds and starts a new one.
        engine.load_scene("Gamescene");
        frames(1);
    }
}

// --- Boarding --------------------------------------------------------------------------------

TEST_F(Timeline, BoardingStagesThePickUpAndOffersTheCloseButtonAfterTenAndAHalfSeconds) {
    // Follows one pick-up from the stop to driving off, in three stretches each timed from its own
    // event: entering the zone, opening the door, closing it.
    play(2);
    Player& p = playing();
    // Level 2's pick-up pose is moved away from the origin so that the bus being placed on it can
    // be seen.
    obj("PickPose2").transform().set_position({5, 0, 7});
    p.trigger_entered(zone("Pick"));
    // High drag holds the bus at the stop; it returns to 0.01 once the controls come back.
    EXPECT_EQ(platform_.drag(*buses[0]), 10.0f);
    EXPECT_TRUE(shown("Fade"));
    EXPECT_TRUE(shown("Ring3") && shown("Ring10"));
    EXPECT_FALSE(p.drive);
    // The last of the five parts build_bus() adds, hidden until now.
    EXPECT_TRUE(buses[0]->child(4).active_self());
    // Reaching the pick-up moves the route on from the level's first destination to its second.
    EXPECT_EQ(platform_.route_destination(), &obj("SecondEnd2"));
    const double t0 = engine.time();

    // Checks sit 0.05 s after the expected moment, here the end of the one-second fade.
    at(t0, 1.05);
    EXPECT_FALSE(shown("Fade"));
    EXPECT_FALSE(shown("Controls"));
    EXPECT_TRUE(shown("BoardingCamera"));
    EXPECT_FALSE(shown("DrivingCamera"));
    EXPECT_FALSE(shown("StopPeople2"));
    // Only the people of the level being played disappear; those of the other levels stay.
    EXPECT_TRUE(shown("StopPeople0"));
    EXPECT_EQ(buses[0]->transform().position(), Vec3(5, 0, 7));
    EXPECT_EQ(rig_anim[0]->current_state(), "camerrortate");
    EXPECT_FALSE(shown("OpenDoor"));
    at(t0, 4.05);
    EXPECT_TRUE(shown("OpenDoor"));
    at(t0, 6.05);
    EXPECT_TRUE(shown("Service"));
    at(t0, 8.55);
    EXPECT_FALSE(shown("Service"));

    gm->d1();
    // The rest of the boarding is timed from the moment the player opens the door, not from the
    // arrival, so a new mark is taken.
    const double open = engine.time();
    EXPECT_FALSE(door_anim[0]->GetBool("Close"));
    at(open, 2.05);
    EXPECT_TRUE(shown("Walking0") && shown("Walking1"));
    EXPECT_FALSE(shown("Waiting1"));
    at(open, 10.45);
    EXPECT_FALSE(shown("CloseDoor"));
    // False means that the passengers are aboard, and it is so before the close button appears at
    // 10.5 s. A drop stop is refused while it is still true.
    EXPECT_TRUE(p.check == false);
    at(open, 10.55);
    EXPECT_TRUE(shown("CloseDoor"));
    EXPECT_TRUE(shown("Seated0") && shown("Seated1") && shown("Seated2"));

    gm->d2();
    // A third mark: the camera turns back 1.5 s after closing and driving resumes at 4.5 s.
    const double close = engine.time();
    EXPECT_TRUE(door_anim[0]->GetBool("Close"));
    EXPECT_TRUE(shown("DepartureSound"));
    at(close, 1.55);
    EXPECT_EQ(rig_anim[0]->current_state(), "camerrortate revers");
    at(close, 4.45);
    EXPECT_FALSE(shown("Controls"));
    at(close, 4.55);
    EXPECT_TRUE(shown("Controls"));
    EXPECT_TRUE(shown("DrivingCamera"));
    EXPECT_FALSE(shown("BoardingCamera"));
    EXPECT_FLOAT_EQ(platform_.drag(*buses[0]), 0.01f);
    // On this level the pick-up is only half the mission, so nothing is marked done yet; level 0
    // ends here instead.
    EXPECT_EQ(store.get_int("level2"), 0);
}

TEST_F(Timeline, LevelZeroCompletesFourAndAHalfSecondsAfterTheDoorClosesWithoutDepartureSound) {
    store.set_int("Coins", 500);
    play(0);
    playing().trigger_entered(zone("Pick"));
    // Long enough for the open button, which appears about 4 s after the stop is entered; the 11 s
    // below likewise cover the 10.5 s of boarding.
    advance(9);
    gm->d1();
    advance(11);
    gm->d2();
    EXPECT_FALSE(shown("DepartureSound"));
    const double close = engine.time();
    at(close, 4.45);
    EXPECT_EQ(store.get_int("level0"), 0);
    at(close, 4.55);
    EXPECT_EQ(store.get_int("level0"), 1);
    // The 500 coins from the start plus 1000 for completing the level.
    EXPECT_EQ(coins(), 1500);
    EXPECT_TRUE(shown("VictoryPanel"));
    EXPECT_EQ(gm->totalcash->text, "1500");
    // The victory panel holds for 3 s: 4.5 s plus 3 s is 7.5 s, checked just after.
    at(close, 7.6);
    EXPECT_TRUE(shown("CompletePanel"));
    EXPECT_FALSE(shown("VictoryPanel"));
}

TEST_F(Timeline, OpeningTheDoorTwiceRunsTwoBoardingSequences) {
    play(2);
    playing().trigger_entered(zone("Pick"));
    advance(9);
    gm->d1();
    advance(1);
    gm->d1();
    // The second opening came 1 s after the first, so 11 s more carry both sequences past their
    // 10.5 s.
    advance(11);
    EXPECT_TRUE(shown("CloseDoor"));
    EXPECT_FALSE(playing().check);
    int cour = 0;
    // The comparison adds 1 for each matching log line; every boarding sequence writes one, so two
    // lines mean that two ran.
    for (const auto& e : engine.log().entries()) cour += e.text == "cour";
    EXPECT_EQ(cour, 2);
}

// --- Alighting -----------------------------------------------------------------------------

struct AlightCase {
    const char* name;
    int level;
    // Each entry is a moment at which 1000 coins are paid, so the length of the list is also the
    // number of payments.
    std::vector<double> completes;  // seconds after the door opening
    bool thanks;
};

class Alighting : public Timeline, public ::testing::WithParamInterface<AlightCase> {};

TEST_P(Alighting, CompletesTheLevelAtItsTimes) {
    const auto& c = GetParam();
    store.set_int("Coins", 0);
    play(c.level);
    Player& p = playing();
    // Puts the controller in its state after a pick-up, so that the drop stop is accepted without
    // playing the boarding first.
    p.check = false;
    p.drive = false;
    p.trigger_entered(zone("Drop"));
    advance(6.1);
    EXPECT_TRUE(shown("OpenDoor"));
    gm->d1();
    const double open = engine.time();
    // Counts the payments seen so far. For "four" the coins are 0 at 7.95 s, 1000 at 8.05 s, 2000
    // after 10.75 s and 3000 after 13.5 s.
    int paid = 0;
    for (double t : c.completes) {
        at(open, t - 0.05);
        EXPECT_EQ(coins(), paid * 1000) << "before " << t;
        at(open, t + 0.05);
        ++paid;
        EXPECT_EQ(coins(), paid * 1000) << "at " << t;
    }
    // Ten more seconds show that no further payment follows the last one listed.
    advance(10);
    EXPECT_EQ(coins(), paid * 1000);
    EXPECT_EQ(store.get_int("level" + std::to_string(c.level)), 1);
    EXPECT_EQ(shown("ThanksSound"), c.thanks);
}

// Levels 4, 5 and 9 pay three times, 2.75 s apart; level 1 pays once. The thanks sound does not
// depend on the number of payments, as levels 4 and 5 differ in it.
INSTANTIATE_TEST_SUITE_P(
    Level, Alighting,
    ::testing::Values(AlightCase{"one", 1, {16.5}, true},
                      AlightCase{"four", 4, {8, 10.75, 13.5}, false},
                      AlightCase{"five", 5, {11, 13.75, 16.5}, true},
                      AlightCase{"nine", 9, {8, 10.75, 13.5}, false}),
    CaseName());

TEST_F(Timeline, LevelOnesFirstDoorOpeningLetsPassengersAlight) {
    play(1);
    // Level 1 has no pick-up: it starts with check already false, where other levels wait for the
    // passengers to board.
    EXPECT_FALSE(playing().check);
    playing().trigger_entered(zone("Drop"));  // level 1 accepts the drop stop at once
    advance(6.1);
    gm->d1();
    advance(3.5);
    EXPECT_TRUE(shown("Leaving0"));
}

TEST_F(Timeline, ADropStopBeforeThePickUpIsTheWrongWay) {
    play(3);
    Player& p = playing();
    GameObject& drop = zone("Drop");
    p.trigger_entered(drop);
    EXPECT_TRUE(shown("WrongWay"));
    // The refused zone stays active so that the bus can come back to it after the pick-up.
    EXPECT_TRUE(drop.active_self());
    EXPECT_FALSE(shown("Fade"));
    EXPECT_TRUE(buses[0]->child(4).active_self());  // the fifth child shows all the same
    // The message lasts 4 s, so it still shows at 3.9 s and is gone at 4.1 s.
    advance(3.9);
    EXPECT_TRUE(shown("WrongWay"));
    advance(0.2);
    EXPECT_FALSE(shown("WrongWay"));
}

// --- Gates, fuel, warnings -----------------------------------------------------------------

struct GateCase {
    const char* name;
    int level;
    // A paid gate costs 50, so 30 becomes -20: the balance is allowed to go below zero.
    int coins_after;  // from 30
    // Indices into the player's Gate list; any barrier not named here must stay shut.
    std::vector<int> barriers;
};

class GateToll : public Timeline, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateToll, ChargesAndOpensTheBarriersOfItsLevel) {
    const auto& c = GetParam();
    store.set_int("Coins", 30);
    play(c.level);
    GameObject& gate = zone("Gate");
    playing().trigger_entered(gate);
    EXPECT_FALSE(gate.active_self());
    EXPECT_TRUE(shown("License"));
    EXPECT_FALSE(shown("GatePeople"));
    EXPECT_EQ(platform_.drag(*buses[0]), 5.0f);
    // The gate runs in steps from here: the first licence message ends at 2.5 s, the second shows
    // at 3 s, and at 4.5 s it ends, the toll is taken, the barriers open and the drag is released.
    const double t0 = engine.time();
    at(t0, 2.55);
    EXPECT_FALSE(shown("License"));
    at(t0, 3.05);
    EXPECT_TRUE(shown("License1"));
    at(t0, 4.45);
    EXPECT_EQ(coins(), 30);
    at(t0, 4.55);
    EXPECT_FALSE(shown("License1"));
    EXPECT_EQ(coins(), c.coins_after);
    // The coin indicator shows only when something was charged, so free gates leave it hidden.
    EXPECT_EQ(shown("CoinIndicator"), c.coins_after != 30);
    for (int b = 0; b < 8; ++b) {
        const bool opened = std::find(c.barriers.begin(), c.barriers.end(), b) != c.barriers.end();
        EXPECT_EQ(playing().Gate[b]->enabled(), opened) << "barrier " << b;
    }
    EXPECT_FLOAT_EQ(platform_.drag(*buses[0]), 0.01f);
    // Three seconds after the charge, 4.5 s plus 3 s, the indicator is gone again.
    at(t0, 7.6);
    EXPECT_FALSE(shown("CoinIndicator"));
}

// Charging and opening are separate: level 0 pays without moving a barrier from the list, and
// levels 1 and 6 do neither.
INSTANTIATE_TEST_SUITE_P(Level, GateToll,
                         ::testing::Values(GateCase{"zero", 0, -20, {}},
                                           GateCase{"one_free", 1, 30, {}},
                                           GateCase{"four", 4, -20, {7}},
                                           GateCase{"five", 5, -20, {1}},
                                           GateCase{"six_free", 6, 30, {}},
                                           GateCase{"seven", 7, -20, {2, 3}},
                                           GateCase{"eight", 8, -20, {4, 5}}),
                         CaseName());

TEST_F(Timeline, LevelEightNarrowsTheFarCameraAtTheFirstGate) {
    play(8);
    // The value before the gate is checked too, so the 180 below is known to come from the gate
    // and not from the set-up.
    EXPECT_EQ(far_camera->farClipPlane, 225);
    playing().trigger_entered(zone("Gate"));
    EXPECT_EQ(far_camera->farClipPlane, 180);
}

TEST_F(Timeline, ASolidGateBarStopsTheBusAndStartsTheDropOff) {
    play(5);
    GameObject& bar = zone("Gate");
    // The same tag as a toll gate, but hit as a solid body rather than entered as a trigger. That
    // leads to the stop sequence, with drag 10 and a fade, in place of the toll's drag of 5.
    playing().collided(bar);
    EXPECT_FALSE(bar.active_self());
    EXPECT_EQ(platform_.drag(*buses[0]), 10.0f);
    EXPECT_TRUE(shown("Fade"));
}

TEST_F(Timeline, AFuelStopFreezesTheBusUntilTheFuelButtonReleasesIt) {
    play(6);
    // The panel starts hidden in this scene, so it must be switched on for its hiding to be seen.
    obj("Controls").set_active(true);
    GameObject& fill = zone("fill");
    playing().trigger_entered(fill);
    EXPECT_FALSE(fill.active_self());
    // The freeze comes 0.5 s after the zone is entered; the two checks fall at 0.45 s and 0.55 s.
    advance(0.45);
    EXPECT_FALSE(platform_.kinematic(*buses[0]));
    advance(0.1);
    EXPECT_TRUE(platform_.kinematic(*buses[0]));
    EXPECT_TRUE(shown("FuelPanel"));
    EXPECT_FALSE(shown("Controls"));
    EXPECT_FALSE(shown("FuelGauge"));
    gm->rewardedfill();
    EXPECT_FALSE(platform_.kinematic(*buses[0]));
}

TEST_F(Timeline, ASecondFuelWarningWithinItsTimeHidesTheMessageEarly) {
    play(2);
    playing().trigger_entered(zone("fuels"));
    advance(1);
    // The zone is looked up instead of calling zone() again, which would add a second one.
    playing().trigger_entered(*engine.find("fuelsZone"));
    // Time is now 2.45 s after the first entry. The first entry's timer hides the message at 2.5
    // s, although the second entry came at 1 s and 2.5 s from there would be 3.5 s.
    advance(1.45);
    EXPECT_TRUE(shown("FuelWarning"));
    advance(0.1);
    EXPECT_FALSE(shown("FuelWarning"));
}

TEST_F(Timeline, HittingAPedestrianShowsItsReactionThenTheWarning) {
    play(2);
    Player& p = playing();
    // Replaces the random pick so that the test knows which reaction to expect.
    p.drink = 2;
    p.collided(zone("drunk"));
    EXPECT_TRUE(shown("Drunk2"));
    // The reaction ends at 2.5 s, the warning follows half a second later, by 3.05 s, and has gone
    // by 7.05 s.
    advance(2.55);
    EXPECT_FALSE(shown("Drunk2"));
    EXPECT_FALSE(shown("Careful"));
    advance(0.5);
    EXPECT_TRUE(shown("Careful"));
    advance(4);
    EXPECT_FALSE(shown("Careful"));
}

TEST_F(Timeline, DisplayZonesShowTheirMessageForTheirTime) {
    play(2);
    Player& p = playing();
    // Fixes the random pick, so that the "going" zone shows Goes1.
    p.reach = 1;
    p.trigger_entered(zone("Center"));
    p.trigger_entered(zone("going"));
    p.trigger_entered(zone("emoji"));
    p.trigger_entered(zone("ring"));
    p.trigger_entered(zone("welcom"));
    EXPECT_TRUE(shown("Goes1") && shown("BusReached") && shown("Emoji") && shown("Particles"));
    EXPECT_TRUE(shown("PickSound"));
    EXPECT_TRUE(shown("CoinIndicator"));
    // All zones were entered at the same moment, so the steps add up: particles end by 1.05 s, the
    // emoji by 2.05 s, BusReached by 2.55 s and Goes1 by 3.05 s.
    advance(1.05);
    EXPECT_FALSE(shown("Particles"));
    advance(1);
    EXPECT_FALSE(shown("Emoji"));
    advance(0.5);
    EXPECT_FALSE(shown("BusReached"));
    advance(0.5);
    EXPECT_FALSE(shown("Goes1"));
    EXPECT_TRUE(shown("CoinIndicator"));  // stays until a gate sequence hides it
}

// --- The driving controls panel --------------------------------------------------------------

TEST_F(Timeline, TheStartButtonShowsTheControlsHalfASecondAfterTheFirstPress) {
    play(2);
    gm->startbutton();
    advance(0.2);
    // A second press at 0.2 s must not restart the wait. The controls are still hidden at 0.45 s
    // and shown at 0.55 s, where a restarted wait would end only at 0.7 s.
    gm->startbutton();
    advance(0.25);
    EXPECT_FALSE(shown("Controls"));
    advance(0.1);
    EXPECT_TRUE(shown("Controls"));
    EXPECT_TRUE(shown("EngineStarted"));
}

TEST_F(Timeline, TheSeatBeltSilencesTheBackgroundForThreeAndAHalfSeconds) {
    play(2);
    gm->seatbelt();
    EXPECT_TRUE(shown("Belt"));
    EXPECT_FALSE(shown("BackgroundSound"));
    EXPECT_FALSE(seat_button->interactable);
    // Two separate moments: the belt goes at 3 s, checked at 2.95 s and 3.05 s, and the background
    // sound returns half a second later, checked at 3.55 s.
    advance(2.95);
    EXPECT_TRUE(shown("Belt"));
    advance(0.1);
    EXPECT_FALSE(shown("Belt"));
    EXPECT_FALSE(shown("BackgroundSound"));
    advance(0.5);
    EXPECT_TRUE(shown("BackgroundSound"));
}

TEST_F(Timeline, IndicatorsAndHazardsSetTheSixLamps) {
    play(2);
    // One digit per lamp from 0 to 5. The right indicator lights the even lamps, the left one the
    // odd ones, and each puts out the other's.
    auto lamps = [&] {
        std::string s;
        for (int i = 0; i < 6; ++i) s += shown("Lamp" + std::to_string(i)) ? '1' : '0';
        return s;
    };
    gm->rightindicator();
    EXPECT_EQ(lamps(), "101010");
    gm->leftindicator();
    EXPECT_EQ(lamps(), "010101");
    gm->hazardpressed();
    EXPECT_EQ(lamps(), "111111");
    // Releasing the hazards clears all six lamps, including those the right indicator has just
    // lit.
    gm->rightindicator();
    gm->hazardrelease();
    EXPECT_EQ(lamps(), "000000");
}

TEST_F(Timeline, ModeButtonsStoreTheModeAndSwitchTheInput) {
    play(2);
    // Each button must both save the number and change the live input at once; the saved numbers
    // are the ones the controls are restored from at the next start.
    gm->Steering();
    EXPECT_EQ(store.get_int("MyControl"), 1);
    EXPECT_EQ(platform_.input_mode(), vehicle::MobileInputMode::SteeringWheel);
    gm->Tilt();
    EXPECT_EQ(store.get_int("MyControl"), 2);
    EXPECT_EQ(platform_.input_mode(), vehicle::MobileInputMode::Gyro);
    gm->Touch();
    EXPECT_EQ(store.get_int("MyControl"), 0);
    EXPECT_EQ(platform_.input_mode(), vehicle::MobileInputMode::TouchScreen);
}

TEST_F(Timeline, BackgroundMusicRestartDoesNothingWithSoundOff) {
    store.set_int("Sound", 1);
    play(2);
    // Switched on by hand, since the set-up hid it with sound off. It stays shown only if
    // bgmusic() leaves the object alone.
    gm->bgsound->set_active(true);
    gm->bgmusic();
    EXPECT_TRUE(shown("BackgroundSound"));
}

// --- The level's end -------------------------------------------------------------------------

TEST_F(Timeline, TheLastLevelShowsTheGameEndAndNextGoesToTheMenu) {
    // Level 9 is the last of the ten, so there is no next level: the game-end panel takes the
    // place of the victory panel, and Next() goes to the menu without raising the level number.
    play(9);
    gm->complete();
    EXPECT_TRUE(shown("GameEndPanel"));
    EXPECT_FALSE(shown("VictoryPanel"));
    advance(3.05);
    EXPECT_TRUE(shown("CompletePanel"));
    gm->Next();
    frames(1);
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
    EXPECT_EQ(LevelSelection::Levelno, 9);
}

TEST_F(Timeline, PauseHoldsTheVictoryPanelsWait) {
    play(2);
    gm->complete();
    // The wait is 3 s of game time: 1 s before the pause, none during it and 1.95 s after it make
    // 2.95 s, so the panel appears only with the last 0.1 s.
    advance(1);
    gm->pause();
    EXPECT_EQ(engine.listener_volume(), 0.0f);
    advance(10);
    EXPECT_FALSE(shown("CompletePanel"));
    gm->resume();
    advance(1.95);
    EXPECT_FALSE(shown("CompletePanel"));
    advance(0.1);
    EXPECT_TRUE(shown("CompletePanel"));
}

TEST_F(Timeline, SkipPlaysTheNextLevelWithoutMarkingThisOneDone) {
    // The skip loads a scene by name, so the source has to offer the ones it may ask for.
    engine.set_scene_source(std::make_unique<testing::MarkerScenes>(
        std::vector<std::string>{"splash", "MainMenu", "Gamescene"}));
    play(4);
    gm->skip();
    frames(1);
    // The level number goes up while the key for level 4 stays at 0, which is what separates a
    // skip from a completion.
    EXPECT_EQ(LevelSelection::Levelno, 5);
    EXPECT_EQ(store.get_int("level4"), 0);
}

TEST_F(Timeline, FailStopsTimeAndShowsTheCoins) {
    store.set_int("Coins", 1234);
    play(2);
    gm->fail();
    // Time is stopped, so the panel and the coin text must be set at once; nothing waiting on game
    // time would follow.
    EXPECT_EQ(engine.time_scale(), 0.0f);
    EXPECT_TRUE(shown("FailedPanel"));
    EXPECT_EQ(gm->totalcash1->text, "1234");
}

TEST_F(Timeline, RewardsAddCoinsOrTotalCashAndHideTheButton) {
    store.set_int("Coins", 1500);
    play(2);
    gm->watchvidoadd();
    // This reward changes only the text on the panel; the stored 1500 coins stay as they are.
    EXPECT_EQ(gm->totalcash->text, "1000");
    EXPECT_EQ(store.get_int("Coins"), 1500);
    EXPECT_FALSE(shown("RewardButton"));
    gm->DoubleReward();
    // This one adds 1000 to the stored coins, 1500 to 2500, and then shows the stored amount,
    // replacing the "1000" from before.
    EXPECT_EQ(store.get_int("Coins"), 2500);
    EXPECT_EQ(gm->totalcash->text, "2500");
}

}  // namespace
}  // namespace fb
