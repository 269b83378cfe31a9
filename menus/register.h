// The menu scene's classes (MainMenu, Garaje, LevelSelection, Setting, CrossPromotion) and,
// with them, the splash controllers and the animation components they drive: describes them
// in the global registry. Called once at start before any scene loads; CrossPromotion's
// operations come from the links file, so a bad file throws ConfigError here.
#pragma once

namespace fb {

void register_menu_classes();

}  // namespace fb
