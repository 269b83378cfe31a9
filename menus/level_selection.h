// LevelSelection: the level-selection panel of the menu scene. Unlocks the buttons of earned
// levels, highlights the furthest one, and on a level press records the level and loads the
// gameplay scene 6 s later. One per menu scene, created and destroyed with it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

class LevelSelection : public Behaviour {
  public:
    /// The chosen level, 0-based; lives for the whole run of the app, never saved.
    inline static int Levelno = 0;
    /// The level selection of the loaded menu scene.
    inline static Weak<LevelSelection> instacne;

    Ref<GameObject> Loading;      ///< overlay shown while the gameplay scene is about to load
    Ref<GameObject> levelpanel;   ///< holds the buttons; Animation "Levelselections"/"Levelreverse"
    Ref<GameObject> anaimpanle1;  ///< hidden while the panel is moved forward
    Ref<GameObject> left;         ///< the control that leads back once moved forward
    Ref<GameObject> anim;         ///< its Animator is switched on by the menu after level 7+
    /// One per level: a Button, an Animator (the highlight) and the lock marker as child 1.
    SceneList<Ref<GameObject>> levelbutton;
    int currentlevel = 0;

    void Selectlevel(int Level);
    void glowselected(int num);
    void downs();
    void rightt();
    void ups();
    void delay();
    void backmainm();

    void awake() override;
    void start() override;
    static void describe(ClassBuilder<LevelSelection>& c);

  private:
    Sequence loading();
    void set_highlight(int index, bool on);
    void play_panel_clip(const char* clip);
};

}  // namespace fb
