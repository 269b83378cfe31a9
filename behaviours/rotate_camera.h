// RotateCamera: turns its object with the pointer, then takes its pitch and yaw from the
// scene's main camera. Attached by the scenes; created and destroyed with its object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb {

class RotateCamera : public Behaviour {
  public:
    float MouseRotateSpeed = 80;  ///< degrees per second per unit of pointer axis

    void update() override;
    static void describe(ClassBuilder<RotateCamera>& c);

  private:
    bool reported_missing_camera_ = false;
};

}  // namespace fb
