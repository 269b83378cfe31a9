// Describes the driving cameras and the minimap display to the class registry.
#pragma once

namespace fb::cameras {
void register_camera_classes();
}
