// Inside WheeledBody: Bullet's raycast vehicle on a body record, with a wheel raycaster that
// looks past triggers and the vehicle's own body. Private to platform/physics.
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>
#include <vector>

#include "platform/physics/physics_world_impl.h"
#include "platform/physics/wheeled_body.h"

namespace fb::physics {

class WheelRaycaster : public btVehicleRaycaster {
  public:
    WheelRaycaster(const PhysicsWorld::Impl& world, const GameObject* own)
        : world_(world), own_(own) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

  private:
    const PhysicsWorld::Impl& world_;
    const GameObject* own_;
};

struct VehicleRec {
    PhysicsWorld::Impl* world = nullptr;
    BodyRec* body = nullptr;  // null once the chassis's component is gone
    std::unique_ptr<WheelRaycaster> raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelState> states;
    std::vector<float> brakes;  // N
    bool in_world = false;

    void enter_world(btDynamicsWorld& w);
    void leave_world(btDynamicsWorld& w);
    void placed();
    void before_step(double dt);
    void after_step();
    void chassis_gone();
};

}  // namespace fb::physics
