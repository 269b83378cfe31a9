/*
 * Drives the splash in two timed steps joined by a button press: start schedules Privacy, which
 * swaps the loading indicator for the panel, and accept swaps them back and schedules Wait, which
 * loads MainMenu. The names passed to invoke match operations registered in describe, so renaming
 * one means changing both. Nothing here writes to the store.
 */
#include "state/splash_old.h"

#include "menus/links_config.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

void Splash_OLD::describe(ClassBuilder<Splash_OLD>& c) {
    c.field("privacy", &Splash_OLD::privacy);
    c.field("loading", &Splash_OLD::loading);
    c.field("bg", &Splash_OLD::bg);
    c.op("Privacy", &Splash_OLD::Privacy);
    c.op("accept", &Splash_OLD::accept);
    c.op("Wait", &Splash_OLD::Wait);
    c.op("Decline", &Splash_OLD::Decline);
    c.op("privacypolicy", &Splash_OLD::privacypolicy);
    c.op("game", &Splash_OLD::game);
}

void Splash_OLD::awake() {
    instance = this;
}

void Splash_OLD::start() {
    invoke("Privacy", 7);
    const int sound = engine().store().get_int(state::kSound);
    // 0 means sound on. Another value than 0 or 1 leaves bg as the scene set it.
    if (sound == 0) bg->set_active(true);
    if (sound == 1) bg->set_active(false);
}

void Splash_OLD::Privacy() {
    privacy->set_active(true);
    loading->set_active(false);
}

void Splash_OLD::accept() {
    privacy->set_active(false);
    loading->set_active(true);
    invoke("Wait", 7);
}

void Splash_OLD::Wait() {
    engine().load_scene("MainMenu");
}

void Splash_OLD::Decline() {
    engine().quit();
}

void Splash_OLD::privacypolicy() {
    engine().open_url(menus::links().privacy_policy_url);
}

void Splash_OLD::game() {
    engine().load_scene("Gamescene");
}

}  // namespace fb
