// ChaseCamera: the driving camera. Behind and above its target (the bus), turning after it
// with a lag and pulled in when a building stands between it and the bus, or, in the driver's
// view, fixed at the driver's seat looking ahead. SwitchCamera (a button) and the C key change
// between the two while it is shown. A component on the camera's object, created by the scene.
#pragma once

#include "platform/cameras/sight.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/media/layers.h"

namespace fb::cameras {

class ChaseCamera : public Behaviour {
  public:
    Ref<GameObject> target;        ///< what it follows (the bus)
    float distance = 14;           ///< metres behind the target
    float height = 5.5f;           ///< metres above the target's origin
    float lookHeight = 2.5f;       ///< the point looked at, above the target's origin
    float smoothing = 3;           ///< per second: how fast it turns after the target (0: rigid)
    float positionSmoothing = 12;  ///< per second: how fast it closes on its place (0: rigid)
    float minDistance = 2;         ///< the closest a wall can push it to the look point
    float clearance = 0.4f;        ///< kept between the camera and what blocks its view
    /// Layers of the renderers that block the view when there is no physics ray.
    int obstacleMask = media::layer_bit(media::layers::kDefault);
    bool driverView = false;             ///< at the seat instead of behind
    Vec3 driverSeat{-0.7f, 2.3f, 4.2f};  ///< in the target's own space
    float driverPitch = 6;               ///< degrees down from the target's forward

    /// Changes between the chase and the driver's view.
    void SwitchCamera();
    /// Jumps to its resting place at once (after the target was placed somewhere).
    void snap();
    /// The point the chase view looks at (above the target).
    Vec3 look_point() const;

    void on_enable() override;
    void update() override;
    void late_update() override;
    static void describe(ClassBuilder<ChaseCamera>& c);

  private:
    void place(float dt);
    float target_yaw() const;

    bool placed_ = false;
    bool reported_missing_target_ = false;
    float yaw_ = 0;  ///< degrees, the followed heading
    Vec3 position_{0};
    Vec3 last_target_{0};
    SceneryBoxes boxes_;
};

}  // namespace fb::cameras
