// Describes the vehicle package's scene classes (VehicleController and the control widgets).
#pragma once

namespace fb::vehicle {
void register_vehicle_classes();
}
