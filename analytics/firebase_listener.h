// FireBaseListener: the game's catalogue of screen, panel and level analytics events. Each
// parameterless operation sends one named event through FbAnalytics once its start-up has
// succeeded (dropped, never queued, before that). The scenes bind the operations to panel
// activation and deactivation (Enable_Disable_Handler) and to buttons; one reporter per scene,
// created and destroyed with it.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace fb {

class FireBaseListener : public Behaviour {
  public:
    /// The most recently created reporter (nothing reads it).
    inline static Weak<FireBaseListener> Instance;
    /// 1-based level number: LevelSelection::Levelno + 1, taken each time it becomes active.
    int currentLevelIndex = 0;

    void UserConsent_Panel_Opened();
    void UserConsent_Panel_Closed();
    void UserConsentYes_BtnClick();
    void UserConsentNo_BtnClick();
    void MenuScreenOpen();
    void MenuScreenClose();
    void Exit_Panel_Opened();
    void Exit_Panel_Closed();
    void carSelectionOpen();
    void carSelectionclose();
    void ModeSelectionOpen();
    void ModeSelectionClose();
    void LevelSelectionOpen();
    void LevelSelectionClose();
    void GamePlay_Scene_Opened();
    void GamePlay_Scene_Closed();
    void Pause_Panel_Opened();
    void Pause_Panel_Closed();
    void LevelComplete_Panel_Opened();
    void LevelComplete_Panel_Closed();
    void LevelFailed_Panel_Opened();
    void LevelFailed_Panel_Closed();

    void awake() override;
    void on_enable() override;
    static void describe(ClassBuilder<FireBaseListener>& c);

  private:
    /// Whether FbAnalytics (made when missing) has started successfully.
    bool can_send();
    void send(const std::string& name);
    std::string level() const;  ///< L: currentLevelIndex as plain digits
    std::string mode() const;   ///< M: the saved "selectmode" now
};

}  // namespace fb
