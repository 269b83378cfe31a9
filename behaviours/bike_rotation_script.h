// BikeRotationScript: keeps a camera on a sphere around a target and lets the player spin the
// view by dragging; drags give angular velocity that decays smoothly, with an optional
// auto-rotation. Attached to cameras by the scenes; created and destroyed with its object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb {

class BikeRotationScript : public Behaviour {
  public:
    // Scene settings (angles in degrees).
    Ref<GameObject> target;  ///< the object orbited; nothing moves while unset
    bool autoRotateOn = false;
    bool autoRotateReverse = false;
    float autoRotateSpeed = 1;
    float autoRotateSpeedFast = 5;
    float dtextance = 1.5f;
    float xSpeed = 1;
    float ySpeed = 1;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float smoothTime = 2;
    bool isLevelSelection = false;

    // Run-time state, not scene settings (public so tests can watch it).
    float originalAutoRotateSpeed = 0;
    float autoRotateValue = 1;
    float rotationYAxis = 0, rotationXAxis = 0;
    float velocityX = 0, velocityY = 0;  ///< degrees per frame
    bool faster = false;
    bool rkeyActive = false;
    bool camPress = false;

    /// Wraps once into [-360, 360] and clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);
    void PressDown();
    void PressUp();

    void start() override;
    void update() override;
    void late_update() override;
    static void describe(ClassBuilder<BikeRotationScript>& c);
};

}  // namespace fb
