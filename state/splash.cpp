#include "state/splash.h"

#include "menus/links_config.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

void Splash::describe(ClassBuilder<Splash>& c) {
    c.field("SceneName", &Splash::SceneName);
    c.field("PrivacypolicyBg", &Splash::PrivacypolicyBg);
    c.field("SplashBg", &Splash::SplashBg);
    c.op("LoadScene", &Splash::LoadScene);
    c.op("GameQuit", &Splash::GameQuit);
    c.op("PrivacyLink", &Splash::PrivacyLink);
}

void Splash::start() {
    // Exact and case-sensitive: "True" or "1" do not count as accepted.
    if (engine().store().get_text(state::kGameStarter) != state::kGameStarterAccepted) {
        PrivacypolicyBg->set_active(true);
        return;
    }
    start_sequence(LoadingScene(SceneName));
}

void Splash::LoadScene() {
    engine().store().set_text(state::kGameStarter, state::kGameStarterAccepted);
    start_sequence(LoadingScene(SceneName));
}

void Splash::GameQuit() {
    engine().quit();
}

void Splash::PrivacyLink() {
    engine().open_url(menus::links().privacy_policy_url);
}

Sequence Splash::LoadingScene(std::string scen) {
    engine().set_time_scale(1);
    SplashBg->set_active(true);
    PrivacypolicyBg->set_active(false);
    co_await wait_real_seconds(3.3);
    // Only a scene of the build ends the splash; one outside it (loadable by name for tools and
    // tests) ends the sequence without a load.
    const SceneSource* scenes = engine().scene_source();
    if (!scenes || scenes->index_of(scen) < 0) {
        engine().log().error("Splash: scene \"" + scen +
                             "\" is not in the build; the splash stays");
        co_return;
    }
    asyn = engine().load_scene_async(scen);
    if (!asyn) co_return;  // no such scene: the player stays on the splash background
    asyn->allow_scene_activation = false;
    for (;;) {
        if (asyn->is_done() || asyn->failed()) co_return;
        if (asyn->progress() == 0.9f) asyn->allow_scene_activation = true;
        co_await next_frame();
    }
}

}  // namespace fb
