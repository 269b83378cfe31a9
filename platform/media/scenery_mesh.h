// Built-in low-poly scenery for the menu's street and the garage: "tree" (trunk and a rounded
// canopy in a few greens), "street_lamp", "person" (standing, about 1.75 m), "turntable" (a
// striped disc 0.1 high, radius 1), "bench" and "building" (a unit block on the ground with a
// roof slab, scaled by its object). Made on first use by the shared MeshLibrary.
#pragma once

#include <string_view>

namespace fb::media {

struct MeshData;

/// Builds a scenery mesh by name; false when the name is not one.
bool build_scenery_mesh(std::string_view name, MeshData& out);

}  // namespace fb::media
