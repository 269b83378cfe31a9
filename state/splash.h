// Splash: the controller of the first scene. On the first launch it shows the privacy
// acceptance screen; once accepted, it pauses 3.3 s of real time on the splash background and
// then loads the menu scene in the background. Created and destroyed with the splash scene.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

class Splash : public Behaviour {
  public:
    std::string SceneName = "MainMenu";  ///< the scene loaded after the splash
    Ref<GameObject> PrivacypolicyBg;     ///< acceptance screen: accept, decline, policy link
    Ref<GameObject> SplashBg;            ///< background shown while loading
    std::shared_ptr<AsyncLoad> asyn;     ///< the background load, once started

    /// The accept button: remembers the acceptance, then loads.
    void LoadScene();
    /// The decline button: quits without storing anything.
    void GameQuit();
    /// The policy-link button: opens the privacy-policy page.
    void PrivacyLink();

    void start() override;
    static void describe(ClassBuilder<Splash>& c);

  private:
    Sequence LoadingScene(std::string scen);
};

}  // namespace fb
