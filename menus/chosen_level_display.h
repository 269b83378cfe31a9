// ChosenLevelDisplay: shows on the gameplay scene which level and bus the menu chose (the
// level index and the selected bus), until level play takes the scene over. Created and
// destroyed with its object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace fb {

class ChosenLevelDisplay : public Behaviour {
  public:
    Ref<ui::Text> levelText;  ///< "Level 4 (Levelno 3)"
    Ref<ui::Text> busText;    ///< "Bus 1"

    void start() override;
    static void describe(ClassBuilder<ChosenLevelDisplay>& c);
};

}  // namespace fb
