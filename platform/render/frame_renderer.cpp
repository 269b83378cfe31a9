/*
 * Runs the 3D scene renderer, then the widget layout and the UI renderer, against one framebuffer
 * and adds up what they report. Both renderers draw from one shared GpuCache, and the UI renderer
 * also reads the scene renderer's targets. Clearing and reading back act on whichever framebuffer
 * is bound, so the caller binds one first.
 */
#include "platform/render/frame_renderer.h"

#include <cstring>

#include "platform/core/engine.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_renderer.h"
#include "platform/ui/layout.h"

namespace fb::render {

FrameRenderer::FrameRenderer()
    : cache_(std::make_unique<GpuCache>()),
      scene_(std::make_unique<SceneRenderer>(*cache_)),
      ui_(std::make_unique<UiRenderer>(*cache_)),
      layout_(std::make_unique<ui::Layout>()) {
    // The UI renderer keeps no targets of its own here: it is handed the address of the scene's,
    // so scene_ has to outlive ui_, as the member order ensures.
    ui_->set_render_targets(&scene_->targets());
}

FrameRenderer::~FrameRenderer() = default;

FrameRenderer::Stats FrameRenderer::draw(Engine& engine, int width, int height) {
    Stats stats;
    stats.meshes = scene_->draw(engine, width, height);
    stats.scene = scene_->last_stats();
    layout_->recompute(engine, {static_cast<float>(width), static_cast<float>(height)});
    stats.ui_quads = ui_->draw(engine, *layout_, width, height);
    // Read after ui_->draw, so the count belongs to this frame's widgets.
    stats.draw_calls = stats.scene.draw_calls + ui_->last_draw_calls();
    return stats;
}

void FrameRenderer::clear(int width, int height) {
    glViewport(0, 0, width, height);
    // glClear obeys the scissor rectangle, so one left enabled would clear just a part.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Image FrameRenderer::read_pixels(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // OpenGL reads bottom row first; images keep rows from the top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends inwards: with height 5, rows 0 and 4 then 1 and 3 change places
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &img.rgba[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &img.rgba[static_cast<std::size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // opaque frame
    return img;
}

}  // namespace fb::render
