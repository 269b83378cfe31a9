// PhysicsProbe: a demo behaviour for the physics scene. It logs every trigger entry and
// collision of its object ("Cart: trigger enter Pick (Pick)"), hides one-shot zones and brakes
// on a chosen tag as the bus does, pushes its body forward on request and tells when its object
// has fallen below a height. Placed by assets/scenes/physics_demo.json.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb::demo {

class PhysicsProbe : public Behaviour {
  public:
    std::string oneShotTag;   ///< a trigger with this tag is hidden when entered
    std::string brakeTag;     ///< hitting a solid with this tag sets the body's drag to 10
    float fallLimit = -1000;  ///< logs once when the object falls below this height

    /// Sets the body's velocity to `speed` m/s along the object's forward axis.
    void Push(float speed);
    void update() override;
    void on_trigger_enter(const Contact& c) override;
    void on_collision_enter(const Contact& c) override;
    static void describe(ClassBuilder<PhysicsProbe>& c);

  private:
    bool fell_ = false;
};

void register_physics_demo_classes();

}  // namespace fb::demo
