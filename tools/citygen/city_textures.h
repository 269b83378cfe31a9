// The city's painted textures, made in code: asphalt, road markings for two and four lanes,
// zebra crossings, paving, grass, three kinds of facade with window grids (some lit), and shop
// fronts. Each comes out as PNG bytes, the same bytes on every run.
#pragma once

#include <map>
#include <string>

namespace fb::citygen {

/// PNG bytes by texture name ("city_road2", ...), for assets/textures/<name>.png.
std::map<std::string, std::string> paint_city_textures();

}  // namespace fb::citygen
