// Setting: the settings panel of the menu scene. Shows the saved control mode, sound and music
// choices when it starts and writes every new choice at once. One per menu scene, created and
// destroyed with it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb {

class Setting : public Behaviour {
  public:
    Ref<GameObject> touch, steering, tilt;  ///< control-mode markers
    Ref<GameObject> bgsound;                ///< the menu's background sound
    Ref<GameObject> clicksounds;            ///< the button click sounds
    Ref<GameObject> soundon, soundof;       ///< sound switch images
    Ref<GameObject> musion, musiof;         ///< music switch images

    void Touch();
    void Steering();
    void Tilt();
    void soundOnn();
    void soundOff();
    void musicOnn();
    void musicOff();
    void save();

    void start() override;
    static void describe(ClassBuilder<Setting>& c);

  private:
    void choose_control(int mode);
};

}  // namespace fb
