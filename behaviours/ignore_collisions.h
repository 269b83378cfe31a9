// IgnoreCollisions: at start, stops every contact between its object's collider and each
// collider of its list (a prop that must pass through chosen others). The setting is made once
// and never undone. Attached by the scenes; created and destroyed with its object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/physics/colliders.h"

namespace fb {

class IgnoreCollisions : public Behaviour {
  public:
    SceneList<Ref<physics::Collider>> ignoreCollisionWith;

    void start() override;
    static void describe(ClassBuilder<IgnoreCollisions>& c);
};

}  // namespace fb
