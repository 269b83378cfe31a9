/*
 * Sets up the menu scene and switches between its panels. start pays the starting coins, copies
 * the balance into the garage's text and launches two timed sequences that each run once. play
 * swaps home for bus selection and has the garage lock its buttons while the first bus drives in.
 * Rewards change the key-value store before refreshing the same text, and the link buttons take
 * their addresses from menus::links(). Garaje is reached through its static instance, which must
 * be set before start runs.
 */
#include "menus/main_menu.h"

#include <string>

#include "behaviours/moving_props.h"
#include "menus/app_open_ads.h"
#include "menus/garaje.h"
#include "menus/level_selection.h"
#include "menus/links_config.h"
#include "menus/scene_access.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/coins.h"
#include "state/saved_keys.h"

namespace fb {

using menus::component_of;
using menus::required;

void MainMenu::describe(ClassBuilder<MainMenu>& c) {
    c.field("Pannels", &MainMenu::Pannels);
    c.field("garage", &MainMenu::garage);
    c.field("playbus", &MainMenu::playbus);
    c.field("bus", &MainMenu::bus);
    c.field("HAND", &MainMenu::HAND);
    c.op("play", &MainMenu::play);
    c.op("SettingButton", &MainMenu::SettingButton);
    c.op("SettingBACK", &MainMenu::SettingBACK);
    c.op("ExitButton", &MainMenu::ExitButton);
    c.op("yes", &MainMenu::yes);
    c.op("No", &MainMenu::No);
    c.op("rateus", &MainMenu::rateus);
    c.op("Moregames", &MainMenu::Moregames);
    c.op("taxiadd", &MainMenu::taxiadd);
    c.op("privacypolicy", &MainMenu::privacypolicy);
    c.op("MainMneuReward", &MainMenu::MainMneuReward);
    c.op("watchvidoadd", &MainMenu::watchvidoadd);
    c.op("DoubleReward", &MainMenu::DoubleReward);
}

void MainMenu::awake() {
    instance = this;
}

void MainMenu::start() {
    // Only recorded here; late_update acts on it once the other starts have run.
    settings_shown_at_load_ = Pannels[0]->active_self();
    // A null pointer here means the menu starts without showing an ad.
    if (menus::AppOpenAds* ads = menus::app_open_ads()) ads->ShowAdIfAvailable();
    // Levelno is static and counts from 0, so on a return to the menu it still holds the last
    // choice: 7 passes, 6 does not. In a fresh run it is 0.
    if (LevelSelection::Levelno > 6) {
        LevelSelection& levels = level_selection();
        component_of<anim::Animator>(*levels.anim, "Animator").set_enabled(true);
    }
    engine().set_time_scale(1);
    KeyValueStore& store = engine().store();
    // play stores 1 under this key, so the grant is paid at a menu start only while the flag still
    // reads 0.
    if (store.get_int(state::kStart) == 0) state::add_coins(store, 1000);
    // Read after the grant, so the text includes it. A missing garage throws here, before the
    // sequences start and the sleep timeout is set.
    show_coins_in_garage(store.get_int(state::kCoins));
    start_sequence(tyrs());
    start_sequence(HANDSS());
    engine().set_sleep_timeout(SleepTimeout::NeverSleep);
}

void MainMenu::late_update() {
    if (!settings_shown_at_load_) return;
    // Cleared at once, so the settings panel is not closed again when the player opens it later.
    settings_shown_at_load_ = false;
    // Every start in this frame has run, the settings panel's too. The menu opens in Home,
    // unless a panel was already switched (the home panel then is hidden).
    if (Pannels[3]->active_self()) Pannels[0]->set_active(false);
}

LevelSelection& MainMenu::level_selection() const {
    if (LevelSelection* created = LevelSelection::instacne.get()) return *created;
    // The level selection sits on the object the garage shows, hidden at load: until the garage
    // first shows it, its component is reached through the garage.
    Garaje& g = required(Garaje::instance, "Garaje.instance");
    if (LevelSelection* hidden = g.levelselection->get_component<LevelSelection>()) return *hidden;
    throw SceneConfigError("Garaje.levelselection \"" + g.levelselection->path() +
                           "\" carries no LevelSelection");
}

void MainMenu::show_coins_in_garage(int coins) {
    Garaje& g = required(Garaje::instance, "Garaje.instance");
    g.coin_collect->text = std::to_string(coins);
}

// The waits add up: the parts stop at 17 s and spin again at 21 s, after which the sequence ends,
// so the pause comes once per menu start.
Sequence MainMenu::tyrs() {
    co_await wait_seconds(17);
    set_bus_parts_spinning(false);
    co_await wait_seconds(4);
    set_bus_parts_spinning(true);
}

Sequence MainMenu::HANDSS() {
    co_await wait_seconds(2.1);
    HAND->set_active(true);
}

// The bus needs at least three children, each with a rotate component. One without it throws, and
// the children after it keep their state.
void MainMenu::set_bus_parts_spinning(bool spinning) {
    for (std::size_t i = 0; i < 3; ++i)
        component_of<rotate>(bus->child(i), "rotate").set_enabled(spinning);
}

void MainMenu::play() {
    // Ends the starting grant for later menu starts.
    engine().store().set_int(state::kStart, 1);
    playbus->set_active(true);
    Pannels[3]->set_active(false);
    Pannels[2]->set_active(true);
    garage->set_active(true);
    Garaje& g = required(Garaje::instance, "Garaje.instance");
    // Holds the browse buttons for 2.5 s while bus 0 arrives with the clip that nextCar also uses
    // when it wraps to 0.
    g.right1();
    component_of<anim::Animation>(*g.Cars[0], "Animation").Play("buswhiteforward1");
}

// Settings and home are swapped, so one replaces the other; SettingBACK swaps them back.
void MainMenu::SettingButton() {
    Pannels[0]->set_active(true);
    Pannels[3]->set_active(false);
}

void MainMenu::SettingBACK() {
    Pannels[0]->set_active(false);
    Pannels[3]->set_active(true);
}

// Unlike the settings, the confirmation opens without hiding another panel, so No has only this
// one to close.
void MainMenu::ExitButton() {
    Pannels[1]->set_active(true);
}

void MainMenu::yes() {
    engine().quit();
}

void MainMenu::No() {
    Pannels[1]->set_active(false);
}

void MainMenu::rateus() {
    const auto& l = menus::links();
    engine().open_url(l.app_details_url(l.package_id));
}

void MainMenu::Moregames() {
    engine().open_url(menus::links().developer_url());
}

void MainMenu::taxiadd() {
    const auto& l = menus::links();
    engine().open_url(l.app_details_url(l.other_game_package_id));
}

void MainMenu::privacypolicy() {
    // parse_links_config accepts only an http or https address for this field, so it is passed on
    // as stored.
    engine().open_url(menus::links().privacy_policy_url);
}

void MainMenu::MainMneuReward() {
    // The balance returned by add_coins is shown directly, which saves a second read.
    const int coins = state::add_coins(engine().store(), 1000);
    show_coins_in_garage(coins);
    engine().log().debug("nnnnn");
}

void MainMenu::watchvidoadd() {
    state::add_total_cash(engine().store(), 1000);
    show_coins_in_garage(engine().store().get_int(state::kCoins));
    engine().log().debug("nnnnn");
}

}  // namespace fb
