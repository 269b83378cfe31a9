// Render layers: every renderer sits on one layer (0 to 31) and every camera draws the layers of
// its culling mask, so a minimap camera can see a route ribbon and a bus marker that the driving
// camera never shows. The numbers are the scene files' contract; the names are for code.
#pragma once

namespace fb::media {

namespace layers {
constexpr int kDefault = 0;
constexpr int kUi = 5;
constexpr int kMinimap = 8;  ///< drawn only by minimap cameras (route ribbon, bus marker)
/// Trees, street lights and street furniture: thousands of small triangles that the minimap's
/// camera leaves out (its scene mask), so it shows the streets, the blocks and the route.
constexpr int kStreetDetail = 9;
}  // namespace layers

/// The culling-mask bit of a layer.
constexpr int layer_bit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}
/// Every layer.
constexpr int kAllLayers = -1;
/// Every layer except the minimap's: what a driving camera draws.
constexpr int kAllButMinimap = ~layer_bit(layers::kMinimap);

}  // namespace fb::media
