// The user-interface renderer's RawImage: a render target's picture (or a texture file) across
// the widget's rectangle.
#include "platform/core/engine.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/render_targets.h"
#include "platform/render/ui_renderer.h"
#include "platform/ui/raw_image.h"

namespace fb::render {

void UiRenderer::draw_raw_image(Engine& engine, const ui::RawImage& image,
                                const ui::DrawItem& item) {
    const float u0 = image.uvOffset.x, u1 = image.uvOffset.x + image.uvSize.x;
    const float bottom = image.uvOffset.y, top = image.uvOffset.y + image.uvSize.y;
    if (targets_)
        if (const unsigned target = targets_->texture(image.texture)) {
            // A render target's rows run from the bottom: its top edge is v = 1.
            quad(item.rect, u0, top, u1, bottom, item.color, target);
            return;
        }
    const GpuTexture* t =
        image.texture.empty() ? nullptr : cache_.texture("textures", image.texture, engine.log());
    // Texture files keep rows from the top: v = 0 is their top edge.
    quad(item.rect, u0, 1 - top, u1, 1 - bottom, item.color, t ? t->id : cache_.white());
}

}  // namespace fb::render
