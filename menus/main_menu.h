// MainMenu: the controller of the menu scene. Owns the four panels (settings, exit, bus
// selection, home), pays the starting grant, shows the coin balance and opens the outside
// pages. One per menu scene, created and destroyed with it; reached through `instance`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

class LevelSelection;

class MainMenu : public Behaviour {
  public:
    /// The menu of the loaded menu scene; empty once that scene is gone.
    inline static Weak<MainMenu> instance;

    /// 0 settings, 1 exit confirmation, 2 bus selection, 3 home.
    SceneList<Ref<GameObject>> Pannels;
    Ref<GameObject> garage;   ///< the garage stage, shown by play
    Ref<GameObject> playbus;  ///< the bus presentation shown with the bus-selection panel
    Ref<GameObject> bus;      ///< the home bus; children 0..2 spin with `rotate`
    Ref<GameObject> HAND;     ///< the pointing-hand hint

    void play();
    void SettingButton();
    void SettingBACK();
    void ExitButton();
    void yes();
    void No();
    void rateus();
    void Moregames();
    void taxiadd();
    void privacypolicy();
    void MainMneuReward();
    void watchvidoadd();
    void DoubleReward() {}

    void awake() override;
    void start() override;
    /// Once, at the end of the first frame: hides the settings panel, which the scene keeps
    /// shown at load so that its start applies the saved sound and music at every menu start.
    void late_update() override;
    static void describe(ClassBuilder<MainMenu>& c);

  private:
    /// The home bus's parts stop spinning 17 s after the menu starts and spin again 4 s later.
    Sequence tyrs();
    /// The hand hint appears 2.1 s after the menu starts.
    Sequence HANDSS();
    void set_bus_parts_spinning(bool spinning);
    void show_coins_in_garage(int coins);
    /// The menu's level selection, created or not yet.
    LevelSelection& level_selection() const;

    bool settings_shown_at_load_ = false;
};

}  // namespace fb
