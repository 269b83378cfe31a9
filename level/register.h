// The gameplay scene's level-play classes (Gamemanager, Player): describes them in the global
// registry. Called once at start before any scene loads.
#pragma once

namespace fb {

void register_level_classes();

}  // namespace fb
