/*
 * Turns the screen, panel and level operations into event names and hands them to FbAnalytics. The
 * operations' bodies all come from the FB_EVENT macro: each asks can_send first, and only on a yes
 * builds its name and calls send. Level names use the number that on_enable stored, while mode
 * names read the saved mode at the moment of the event.
 */
#include "analytics/firebase_listener.h"

#include "analytics/fb_analytics.h"
#include "menus/level_selection.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

// The registered strings are separate from the C++ names, so a method can be renamed without
// changing the name it is registered under.
void FireBaseListener::describe(ClassBuilder<FireBaseListener>& c) {
    c.field("currentLevelIndex", &FireBaseListener::currentLevelIndex);
    c.op("UserConsent_Panel_Opened", &FireBaseListener::UserConsent_Panel_Opened);
    c.op("UserConsent_Panel_Closed", &FireBaseListener::UserConsent_Panel_Closed);
    c.op("UserConsentYes_BtnClick", &FireBaseListener::UserConsentYes_BtnClick);
    c.op("UserConsentNo_BtnClick", &FireBaseListener::UserConsentNo_BtnClick);
    c.op("MenuScreenOpen", &FireBaseListener::MenuScreenOpen);
    c.op("MenuScreenClose", &FireBaseListener::MenuScreenClose);
    c.op("Exit_Panel_Opened", &FireBaseListener::Exit_Panel_Opened);
    c.op("Exit_Panel_Closed", &FireBaseListener::Exit_Panel_Closed);
    c.op("carSelectionOpen", &FireBaseListener::carSelectionOpen);
    c.op("carSelectionclose", &FireBaseListener::carSelectionclose);
    c.op("ModeSelectionOpen", &FireBaseListener::ModeSelectionOpen);
    c.op("ModeSelectionClose", &FireBaseListener::ModeSelectionClose);
    c.op("LevelSelectionOpen", &FireBaseListener::LevelSelectionOpen);
    c.op("LevelSelectionClose", &FireBaseListener::LevelSelectionClose);
    c.op("GamePlay_Scene_Opened", &FireBaseListener::GamePlay_Scene_Opened);
    c.op("GamePlay_Scene_Closed", &FireBaseListener::GamePlay_Scene_Closed);
    c.op("Pause_Panel_Opened", &FireBaseListener::Pause_Panel_Opened);
    c.op("Pause_Panel_Closed", &FireBaseListener::Pause_Panel_Closed);
    c.op("LevelComplete_Panel_Opened", &FireBaseListener::LevelComplete_Panel_Opened);
    c.op("LevelComplete_Panel_Closed", &FireBaseListener::LevelComplete_Panel_Closed);
    c.op("LevelFailed_Panel_Opened", &FireBaseListener::LevelFailed_Panel_Opened);
    c.op("LevelFailed_Panel_Closed", &FireBaseListener::LevelFailed_Panel_Closed);
}

void FireBaseListener::awake() {
    // A later reporter just replaces the handle; unlike in Singleton, the earlier object is left
    // alone.
    Instance = Weak<FireBaseListener>(this);
}

void FireBaseListener::on_enable() {
    // Levelno counts from 0, so Levelno 4 gives 5 and names such as "_Level_5_Started". A change
    // of Levelno while this component stays enabled shows only after the next enable.
    currentLevelIndex = LevelSelection::Levelno + 1;
}

// Asking can itself create FbAnalytics and so start its dependency check. InitSuccessful turns
// true only in start_up, so the answer is no while the check or the player's consent is still
// outstanding.
bool FireBaseListener::can_send() {
    FbAnalytics* analytics = FbAnalytics::Instance(engine());
    return analytics && analytics->InitSuccessful;
}

// Uses the queueing LogEvent: a name that is alone in the queue leaves at once, one that joins
// others leaves through DrainLoop.
void FireBaseListener::send(const std::string& name) {
    if (FbAnalytics* analytics = FbAnalytics::Instance(engine())) analytics->LogEvent(name);
}

std::string FireBaseListener::level() const {
    return std::to_string(currentLevelIndex);
}

// Read from the store on each call rather than kept, so a mode chosen after this component was
// enabled is the one named.
std::string FireBaseListener::mode() const {
    return std::to_string(engine().store().get_int(state::kSelectMode));
}

// Each event is named only once the service can take it: the names read the store.
#define FB_EVENT(op, name_expr)          \
    void FireBaseListener::op() {        \
        if (can_send()) send(name_expr); \
    }

// The first argument is the method and the second the text sent, and the two may differ:
// MenuScreenOpen sends "MainMenu_Screen_Opened". With a saved mode of 1, LevelSelectionOpen sends
// "Mode_1_LevelSelection_Screen_Opened".
FB_EVENT(UserConsent_Panel_Opened, "UserConsent_Panel_Opened")
FB_EVENT(UserConsent_Panel_Closed, "UserConsent_Panel_Closed")
FB_EVENT(UserConsentYes_BtnClick, "UserConsent_Panel_Yes_BtnClick")
FB_EVENT(UserConsentNo_BtnClick, "UserConsent_Panel_No_BtnClick")
FB_EVENT(MenuScreenOpen, "MainMenu_Screen_Opened")
FB_EVENT(MenuScreenClose, "MainMenu_Screen_Closed")
FB_EVENT(Exit_Panel_Opened, "MainMenu_Exit_Panel_Opened")
FB_EVENT(Exit_Panel_Closed, "MainMenu_Exit_Panel_Closed")
FB_EVENT(carSelectionOpen, "CarSelection_Screen_Opened")
FB_EVENT(carSelectionclose, "CarSelection_Screen_closed")
FB_EVENT(ModeSelectionOpen, "ModeSelection_Screen_Opened")
FB_EVENT(ModeSelectionClose, "ModeSelection_Screen_Closed")
FB_EVENT(LevelSelectionOpen, "Mode_" + mode() + "_LevelSelection_Screen_Opened")
FB_EVENT(LevelSelectionClose, "Mode_" + mode() + "_LevelSelection_Screen_Closed")
FB_EVENT(GamePlay_Scene_Opened, "_Level_" + level() + "_Started")
FB_EVENT(GamePlay_Scene_Closed, "_Level_:" + level() + "_closed")
FB_EVENT(Pause_Panel_Opened, "_Level_" + level() + "_Paused")
FB_EVENT(Pause_Panel_Closed, "_Level_" + level() + "_Paused_Closed")
FB_EVENT(LevelComplete_Panel_Opened, "_Level_" + level() + "_Complete")
FB_EVENT(LevelComplete_Panel_Closed, "_Level_" + level() + "_Complete_Panel_Close")
FB_EVENT(LevelFailed_Panel_Opened, "_Level_" + level() + "_Failed")
FB_EVENT(LevelFailed_Panel_Closed, "_Level_" + level() + "_Fail_Panel_Close")

#undef FB_EVENT

}  // namespace fb
