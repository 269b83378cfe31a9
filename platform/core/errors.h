// Scene-configuration errors: a reference left empty in a scene, an index past the end of a
// scene array. The engine catches them around every lifecycle step, button handler, trigger
// callback and sequence step, logs where they happened, and ends only that step.
#pragma once

#include <stdexcept>
#include <string>

namespace fb {

class SceneConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Runs `body`; a scene-configuration error inside it ends the body silently. For operations that
/// guard their whole body: the steps already done stay done.
template <class F>
bool guarded(F&& body) {
    try {
        body();
        return true;
    } catch (const SceneConfigError&) {
        return false;
    }
}

}  // namespace fb
