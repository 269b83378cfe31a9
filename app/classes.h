// Every class a scene file may name: one registration call per module, made once by the app
// (and by tests) before the first scene is loaded. Adding a module means adding its one line.
#pragma once

namespace fb {

void register_all_classes();

}  // namespace fb
