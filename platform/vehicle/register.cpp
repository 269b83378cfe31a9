/*
 * Enters the vehicle controller and its control widgets in the global class registry, under names
 * that match their C++ classes; Pedal has its own entry although it derives from DriveButton.
 */
#include "platform/vehicle/register.h"

#include "platform/core/registry.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::vehicle {

void register_vehicle_classes() {
    auto& r = ClassRegistry::global();
    r.add<VehicleController>("VehicleController");
    r.add<DriveButton>("DriveButton");
    r.add<Pedal>("Pedal");
    r.add<SteeringWheel>("SteeringWheel");
    r.add<TiltSteering>("TiltSteering");
    r.add<GearLever>("GearLever");
    r.add<InputModeSets>("InputModeSets");
}

}  // namespace fb::vehicle
