/*
 * Writes the menu's choices into two text widgets once, at start. The level index counts from 0,
 * so index 0 reads "Level 1 (Levelno 0)"; the stored bus number is shown unchanged.
 */
#include "menus/chosen_level_display.h"

#include <string>

#include "menus/level_selection.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

void ChosenLevelDisplay::describe(ClassBuilder<ChosenLevelDisplay>& c) {
    c.field("levelText", &ChosenLevelDisplay::levelText);
    c.field("busText", &ChosenLevelDisplay::busText);
}

void ChosenLevelDisplay::start() {
    const int level = LevelSelection::Levelno;
    levelText->text =
        "Level " + std::to_string(level + 1) + " (Levelno " + std::to_string(level) + ")";
    busText->text = "Bus " + std::to_string(engine().store().get_int(state::kCurrentPlayer));
}

}  // namespace fb
