// MeshRenderer: draws one mesh (built-in or from assets/meshes) with its own material instance
// (colour, texture, texture scale and offsets). A component of scene objects, created by the
// scene loader; the window layer reads it when drawing. Nothing here touches the GPU.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace fb::media {

class StaticBatch;

class MeshRenderer : public Component {
  public:
    /// "cube", "sphere", "cylinder", "plane", "quad", "wheel", "bus", or a file of assets/meshes.
    std::string mesh = "cube";
    Color color{1, 1, 1, 1};
    /// "" for none, a PNG of assets/textures, or "checker", "stripes", "road", "grid".
    std::string texture;
    Vec2 textureScale{1, 1};
    /// The main texture's offset ("_MainTex"); the scrolling props move it every frame.
    Vec2 textureOffset{0, 0};
    /// How much of the material's colour shows unlit (lamps, lit signs): 0 lit by the sun and
    /// ambient only, 1 its own colour whatever the light.
    float emission = 0;
    bool castShadows = true;  ///< kept for scene files; the renderer draws no shadows
    int layer = 0;            ///< 0 to 31 (layers.h); cameras draw the layers of their mask

    /// The offset of a texture property of this renderer's material ("_MainTex" is the main one).
    Vec2 texture_offset(std::string_view property = "_MainTex") const;
    void set_texture_offset(std::string_view property, Vec2 offset);
    void set_main_texture_offset(Vec2 offset) { textureOffset = offset; }

    /// Set while a StaticBatch above it draws it inside a merged mesh (the renderer skips it).
    bool in_static_batch() const { return in_static_batch_; }
    void set_in_static_batch(bool batched) { in_static_batch_ = batched; }
    /// The batch to tell when this renderer is shown or hidden (set and cleared by the batch).
    void set_batch_watcher(StaticBatch* batch) { watcher_ = batch; }

    void on_enable() override;
    void on_disable() override;

    static void describe(ClassBuilder<MeshRenderer>& c);

  private:
    bool in_static_batch_ = false;
    StaticBatch* watcher_ = nullptr;
    std::vector<std::pair<std::string, Vec2>> other_offsets_;  // properties besides _MainTex
};

}  // namespace fb::media
