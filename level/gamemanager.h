// Gamemanager: the level manager of "Gamescene". At scene start it turns the scene into the
// chosen level (environment, bus and its pose, control mode, music and engine sound); it is the
// directory of scene objects the bus's mission controller reaches, and it carries the handlers
// of the driving-screen buttons and of the level's end. One per gameplay scene, created and
// destroyed with it; reached through `instance`.
//
// Sources: gamemanager.cpp (fields, set-up, level number), gamemanager_controls.cpp (the bus
// controls panel), gamemanager_outcome.cpp (complete, pause, next, rewards, the level-0 skip).
#pragma once

#include "ads/level_rewards.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/ui/widgets.h"

namespace fb {

class Gamemanager : public Behaviour, public LevelRewards {
  public:
    /// The level manager of the current gameplay scene; read at each use, never cached.
    inline static Weak<Gamemanager> instance;

    // Directory of the level (per level: 10 entries indexed by LevelSelection::Levelno; per bus:
    // indexed by the saved "CurrentPlayer").
    SceneList<Ref<GameObject>> levels;        ///< per level: its environment, all hidden at load
    SceneList<Ref<GameObject>> player;        ///< per bus: the buses, all hidden at load
    SceneList<Ref<GameObject>> Pos;           ///< per level: the bus's start pose
    SceneList<Ref<GameObject>> panel;         ///< 0 pause, 1 level complete, 2 level failed
    SceneList<Ref<GameObject>> lights;        ///< indicator lamps: 0, 2, 4 right; 1, 3, 5 left
    SceneList<Ref<GameObject>> endpoints;     ///< per level: first route destination
    SceneList<Ref<GameObject>> startpoint;    ///< per bus: route start point
    SceneList<Ref<GameObject>> ednpositions;  ///< per level: route destination after pick-up
    Ref<ui::Text> levelno;                    ///< the level number the player sees (1 to 10)
    Ref<ui::Text> totalcash;                  ///< coins on the victory and complete panels
    Ref<ui::Text> totalcash1;                 ///< coins on the failed panel
    Ref<ui::Text> instex;                     ///< the briefing's mission text
    Ref<GameObject> inspanel;                 ///< the briefing panel
    Ref<GameObject> startbuton;               ///< the engine start button
    Ref<GameObject> rcccam;                   ///< the driving camera (its Camera starts disabled)
    Ref<GameObject> touch, tilt, steering;    ///< control sets: mode 0 steering, 1 tilt, 2 touch
    Ref<GameObject> RCCAN;                    ///< canvas of the vehicle controls
    Ref<GameObject> bgsound;                  ///< the level's background sound
    Ref<GameObject> seatt;                    ///< carries the music's AudioSource
    Ref<GameObject> musicss;                  ///< shown while music is off
    Ref<GameObject> victorypanl;              ///< shown at once on completion
    Ref<GameObject> gameendpanel;             ///< shown when the last level is completed
    Ref<GameObject> rewardbutton;             ///< the victory panel's bonus button
    Ref<GameObject> coins;                    ///< coin indicator (tolls, emoji zones)
    Ref<GameObject> ring3, ring4, ring5, ring6, ring7, ring8, ring9, ring10;
    Ref<GameObject> tpeaopl1, peaol4, people3;  ///< props hidden by a gate and by briefings
    Ref<GameObject> WatchSkip;                  ///< level 0's skip-the-introduction button
    Ref<GameObject> CutScene_L1;                ///< level 0's introduction
    Ref<GameObject> doocut1;                    ///< carries the introduction's door Animator
    Ref<GameObject> fmelgate;                   ///< carries the introduction's PathFollower
    Ref<GameObject> belt;                       ///< the seat-belt animation
    Ref<GameObject> BTNSEAT;                    ///< the seat-belt button
    Ref<GameObject> fanim;                      ///< shown when the engine starts
    Ref<GameObject> reversesound;               ///< reversing warning

    bool isL1CutScene = false;  ///< level 0's introduction was skipped with a reward

    // --- The bus controls panel ---
    void startbutton();
    void startn();
    void seatbelt();
    void seatoff();
    void bgsoundon();
    void rightindicator();
    void leftindicator();
    void off();
    void hazardpressed();
    void hazardrelease();
    void d1();
    void d2();
    void dooropen();
    void Music();
    void bgmusic();
    void BG();
    void Touch();
    void Steering();
    void Tilt();
    /// Releases the chosen bus after a fuel stop.
    void rewardedfill();

    // --- The level's end, pause and rewards ---
    void complete();
    void fail();
    void pause();
    void resume();
    void restart();
    void MainMenu();
    void Next();
    void skip() override;
    void DoubleReward() override;
    void watchvidoadd();
    void SkipL1Reward() override;

    /// The chosen bus ("CurrentPlayer" entry of `player`); a bad index is a scene error.
    GameObject& chosen_bus() const;

    void awake() override;
    void on_enable() override;
    void start() override;
    static void describe(ClassBuilder<Gamemanager>& c);

  private:
    Sequence victory();
    void set_lamps(const bool (&on)[6], const int (&order)[6]);
};

}  // namespace fb
