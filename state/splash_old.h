// Splash_OLD: the older splash controller, with fixed 7 s waits and no remembered acceptance
// (the privacy panel shows on every launch). Kept so a build can use either controller.
// Created and destroyed with the splash scene.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb {

class Splash_OLD : public Behaviour {
  public:
    inline static Weak<Splash_OLD> instance;

    Ref<GameObject> privacy;  ///< privacy panel with accept, decline and policy-link buttons
    Ref<GameObject> loading;  ///< loading indicator
    Ref<GameObject> bg;       ///< background sound

    void Privacy();
    void accept();
    void Wait();
    void Decline();
    void privacypolicy();
    void game();

    void awake() override;
    void start() override;
    static void describe(ClassBuilder<Splash_OLD>& c);
};

}  // namespace fb
