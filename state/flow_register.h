// The scene-flow classes of this folder (Splash, Splash_OLD): describes them in the global
// registry. Called once at start (register_menu_classes does it) before any scene is loaded.
#pragma once

namespace fb {

void register_flow_classes();

}  // namespace fb
