// Props that keep moving: Rotator (spins about its own axes at a set rate), rotate (a fixed
// 3 degrees per frame about Z) and Movement (slides at a constant world velocity). Attached
// by the scenes; created and destroyed with their objects.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

class Rotator : public Behaviour {
  public:
    float speed = 0;  ///< degrees per second
    bool ForwardX = false, ForwardY = false, ForwardZ = false;
    bool ReverseX = false, ReverseY = false, ReverseZ = false;

    void update() override;
    static void describe(ClassBuilder<Rotator>& c);

  private:
    /// 1.8 s of real time later, one turn about the world X axis by this frame's step.
    Sequence DelayedTurn();
};

/// Spins 3 degrees about its own Z axis every frame, whatever the frame length.
class rotate : public Behaviour {
  public:
    void update() override;
    static void describe(ClassBuilder<rotate>& c);
};

class Movement : public Behaviour {
  public:
    Vec3 movementVector{0, 0, 0};  ///< world units per second

    void update() override;
    static void describe(ClassBuilder<Movement>& c);
};

}  // namespace fb
