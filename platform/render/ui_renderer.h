// Draws the user-interface widgets over the 3D view: every visible graphic of the screen
// canvases in the layout's draw order, as batched textured quads (plain rectangles, sprites and
// text glyphs). Owned by the frame renderer; create and destroy it with a GL context current.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/text_cache.h"
#include "platform/ui/layout.h"

namespace fb {
class Engine;
namespace ui {
class RawImage;
}
}  // namespace fb

namespace fb::render {

class GpuCache;
class ShaderProgram;
class RenderTargets;

class UiRenderer {
  public:
    explicit UiRenderer(GpuCache& cache);
    ~UiRenderer();

    /// Draws `layout` into the bound framebuffer of `width`×`height` pixels. Returns the number
    /// of quads drawn.
    int draw(Engine& engine, const ui::Layout& layout, int width, int height);
    /// Draw calls of the last draw (one per texture batch).
    int last_draw_calls() const { return static_cast<int>(batches_.size()); }
    /// Where RawImages find the pictures cameras drew this frame (none: textures only).
    void set_render_targets(const RenderTargets* targets) { targets_ = targets; }

  private:
    struct UiVertex {
        float x, y, u, v, r, g, b, a;
    };
    /// A run of quads in draw order that share one texture: one draw call.
    struct Batch {
        unsigned texture;
        int first, count;  ///< vertices
    };
    void quad(const ui::Rect& r, float u0, float v0, float u1, float v1, Color c, unsigned texture);
    void draw_text(Engine& engine, const ui::Text& text, const ui::DrawItem& item, float scale);
    void draw_image(Engine& engine, const ui::Image& image, const ui::DrawItem& item);
    /// A plain button image: rounded, with a soft shadow (see widget_look.h).
    void draw_button(Engine& engine, const ui::Button& button, const ui::DrawItem& item);
    /// A plain image exactly over its parent button (a lock, a highlight) is drawn rounded too.
    bool covers_its_button(const ui::Image& image, const ui::DrawItem& item) const;
    void draw_rounded(Engine& engine, const ui::DrawItem& item);
    void draw_raw_image(Engine& engine, const ui::RawImage& image, const ui::DrawItem& item);
    /// Sends this frame's vertices to the GPU unless they are the ones already there.
    void upload();
    unsigned atlas_texture(FontAtlas& atlas);

    GpuCache& cache_;
    const ui::Layout* layout_ = nullptr;  // the one being drawn
    const RenderTargets* targets_ = nullptr;
    FontLibrary fonts_;
    TextCache texts_{fonts_};
    std::unique_ptr<ShaderProgram> shader_;
    int u_screen_ = -1;
    unsigned vao_ = 0, vbo_ = 0;
    // This frame's quads and batches, and what the vertex buffer holds (an unchanged menu
    // frame sends nothing); kept across frames so a frame reuses their storage.
    std::vector<UiVertex> vertices_, uploaded_;
    std::vector<Batch> batches_;
};

}  // namespace fb::render
