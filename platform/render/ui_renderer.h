// Draws the user-interface widgets over the 3D view: every visible graphic of the screen
// canvases in the layout's draw order, as batched textured quads (plain rectangles, sprites and
// text glyphs). Owned by the frame renderer; create and destroy it with a GL context current.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/font.h"
#include "platform/ui/layout.h"

namespace fb {
class Engine;
}

namespace fb::render {

class GpuCache;
class ShaderProgram;

class UiRenderer {
  public:
    explicit UiRenderer(GpuCache& cache);
    ~UiRenderer();

    /// Draws `layout` into the bound framebuffer of `width`×`height` pixels. Returns the number
    /// of quads drawn.
    int draw(Engine& engine, const ui::Layout& layout, int width, int height);

  private:
    struct UiVertex {
        float x, y, u, v, r, g, b, a;
    };
    void quad(const ui::Rect& r, float u0, float v0, float u1, float v1, Color c, unsigned texture);
    void flush();
    void draw_text(Engine& engine, const ui::Text& text, const ui::DrawItem& item, float scale);
    void draw_image(Engine& engine, const ui::Image& image, const ui::DrawItem& item);
    unsigned atlas_texture(FontAtlas& atlas);

    GpuCache& cache_;
    FontLibrary fonts_;
    std::unique_ptr<ShaderProgram> shader_;
    unsigned vao_ = 0, vbo_ = 0;
    std::vector<UiVertex> vertices_;
    unsigned batch_texture_ = 0;
    int quads_ = 0;
};

}  // namespace fb::render
