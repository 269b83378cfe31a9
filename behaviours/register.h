// The scene behaviours of this folder: describes each class in the global registry. Called
// once at start by the app (and by tests) before any scene is loaded.
#pragma once

namespace fb {

void register_behaviour_classes();

}  // namespace fb
