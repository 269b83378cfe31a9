/*
 * Draws a laid-out user interface as textured, tinted quads in a single vertex buffer. draw()
 * walks the draw list and hands each item to the method for its kind; these all end in quad(),
 * which appends six vertices and groups neighbours with the same texture into a batch. Only then
 * is the buffer uploaded and each batch drawn, in list order with depth testing off, so later
 * items cover earlier ones. Text comes through the text cache and font atlases, whose textures are
 * brought up to date while gathering.
 */
#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/shader.h"
#include "platform/render/widget_look.h"
#include "platform/ui/raw_image.h"

namespace fb::render {

namespace {

// Positions are pixels from the bottom left: on a screen 800 wide, x = 400 becomes 400 / 800 × 2 -
// 1 = 0, the centre.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 frag;
void main() { frag = texture(u_texture, v_uv) * v_color; }
)";

/// Canvas units to pixels for a widget: its canvas's scale times the scale of its objects.
float widget_scale(const ui::Layout& layout, const ui::DrawItem& item) {
    // Stays 1 if the layout does not list the item's canvas.
    float scale = 1;
    for (const auto& c : layout.canvases())
        if (c.canvas == item.canvas) scale = c.scale;
    for (const GameObject* o = &item.graphic->game_object(); o; o = o->parent()) {
        // The canvas's own object ends the walk without adding its local scale, as the canvas's
        // share was taken from the layout. Canvas scale 2 with a parent at 0.5 and the widget at 1
        // gives 1.
        if (o == &item.canvas->game_object()) break;
        scale *= std::abs(o->transform().local_scale().y);
    }
    return scale;
}

}  // namespace

UiRenderer::UiRenderer(GpuCache& cache)
    : cache_(cache), shader_(std::make_unique<ShaderProgram>(kVertex, kFragment)) {
    u_screen_ = shader_->uniform("u_screen");
    // glUniform1i writes to the program in use, so the program has to be bound first.
    shader_->use();
    glUniform1i(shader_->uniform("u_texture"), 0);  // every draw samples texture unit 0
    glUseProgram(0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound at that moment in the vertex array, so the
    // binding above must come first. The layout also relies on UiVertex holding floats with the
    // position at its start, v right after u, and g, b and a right after r.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    // These textures are made by atlas_texture(), not by the font library, so they are deleted
    // here while the atlases still exist.
    for (FontAtlas* a : fonts_.atlases())
        if (a->gl_texture) glDeleteTextures(1, &a->gl_texture);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

int UiRenderer::draw(Engine& engine, const ui::Layout& layout, int width, int height) {
    // covers_its_button() reads this while the images are gathered.
    layout_ = &layout;
    // Gather every quad first (this may upload a sprite or a glyph atlas), then draw them.
    // A text that brings new characters bakes its atlas again, which moves the glyphs of texts
    // gathered before it: gather once more then (they lay out again on the new revision).
    for (int pass = 0; pass < 2; ++pass) {
        // Read before gathering, so that any bake during the pass shows up as a difference at its
        // end.
        const int rebakes = fonts_.rebakes();
        // A second pass starts from nothing, or the quads of the first would be drawn as well.
        vertices_.clear();
        batches_.clear();
        for (const ui::DrawItem& item : layout.draw_list()) {
            // A skipped text is not asked for from the cache either, so end_frame() forgets it and
            // it is laid out again when it reappears.
            if (item.color.a <= 0.0f || item.rect.width <= 0 || item.rect.height <= 0) continue;
            if (const auto* text = dynamic_cast<const ui::Text*>(item.graphic))
                draw_text(engine, *text, item, widget_scale(layout, item));
            else if (const auto* image = dynamic_cast<const ui::Image*>(item.graphic))
                draw_image(engine, *image, item);
            else if (const auto* raw = dynamic_cast<const ui::RawImage*>(item.graphic))
                draw_raw_image(engine, *raw, item);
        }
        if (fonts_.rebakes() == rebakes) break;
    }
    // Called after both passes, as a call between them would count as an extra frame, and before
    // the early return, so that an empty frame also clears out old texts.
    texts_.end_frame();
    if (batches_.empty()) return 0;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target gathers coverage: a half-transparent quad over
    // an empty target leaves alpha 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_->use();
    glUniform2f(u_screen_, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    upload();
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Six vertices make one quad, so this is the number of quads drawn.
    return static_cast<int>(vertices_.size() / 6);
}

void UiRenderer::upload() {
    const std::size_t bytes = vertices_.size() * sizeof(UiVertex);
    // An interface that did not change since the last upload costs one comparison and no transfer.
    // The sizes are compared first, which keeps memcmp within both arrays.
    if (vertices_.size() == uploaded_.size() &&
        std::memcmp(vertices_.data(), uploaded_.data(), bytes) == 0)
        return;
    // The vertex array does not restore the array buffer binding, so it is bound again here. With
    // an equal count the existing storage is overwritten; otherwise new storage of the right size
    // is made under the same name, and the vertex array's pointers stay good.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (vertices_.size() == uploaded_.size())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    else
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices_.data(),
                     GL_DYNAMIC_DRAW);
    // This copy must mirror what the buffer holds, or a later comparison would skip an upload that
    // is needed.
    uploaded_.assign(vertices_.begin(), vertices_.end());
}

void UiRenderer::quad(const ui::Rect& r, float u0, float v0, float u1, float v1, Color c,
                      unsigned texture) {
    // Only neighbours are merged, since reordering would change what covers what: textures A, A,
    // B, A give three batches of 12, 6 and 6 vertices.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // v0 is the top edge of the source image, drawn at the rectangle's top (y1).
    const UiVertex a{x0, y1, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y1, u1, v0, c.r, c.g, c.b, c.a},
        d{x1, y0, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y0, u0, v1, c.r, c.g, c.b, c.a};
    // Two triangles share the diagonal from top left to bottom right. Both run clockwise, which
    // draw() allows for by turning face culling off.
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    batches_.back().count += 6;
}

void UiRenderer::draw_image(Engine& engine, const ui::Image& image, const ui::DrawItem& item) {
    const GpuTexture* t =
        image.sprite.empty() ? nullptr : cache_.texture("sprites", image.sprite, engine.log());
    if (!t) {  // a plain rectangle; a missing sprite (reported once) still shows as one
        // Only an image that names no sprite gets the button look; one whose sprite failed to load
        // falls through to the plain rectangle.
        if (const auto* button = image.game_object().get_component<ui::Button>();
            button && image.sprite.empty())
            draw_button(engine, *button, item);
        else if (image.sprite.empty() && covers_its_button(image, item))
            draw_rounded(engine, item);  // an overlay (a lock) takes its button's shape
        else
            quad(item.rect, 0, 0, 1, 1, item.color, cache_.white());
        return;
    }
    ui::Rect r = item.rect;
    if (image.preserveAspect && t->width > 0 && t->height > 0) {
        const float aspect = static_cast<float>(t->width) / static_cast<float>(t->height);
        // Fits the sprite inside the rectangle and centres it: a square sprite in a 200 by 100
        // rectangle is drawn 100 wide, moved 50 to the right. The height cannot be zero here, as
        // draw() skips empty rectangles.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    quad(r, 0, 0, 1, 1, item.color, t->id);
}

bool UiRenderer::covers_its_button(const ui::Image& image, const ui::DrawItem& item) const {
    const GameObject* parent = image.game_object().parent();
    if (!layout_ || !parent || !parent->get_component<ui::Button>()) return false;
    const ui::Rect* button = layout_->rect_of(*parent);
    // Each edge position and size may differ by less than a pixel, so rounding in the layout does
    // not lose the match.
    return button && std::abs(button->x - item.rect.x) < 1 &&
           std::abs(button->y - item.rect.y) < 1 && std::abs(button->width - item.rect.width) < 1 &&
           std::abs(button->height - item.rect.height) < 1;
}

void UiRenderer::draw_rounded(Engine& engine, const ui::DrawItem& item) {
    const GpuTexture* round = cache_.texture("sprites", "round", engine.log());
    if (!round) {
        quad(item.rect, 0, 0, 1, 1, item.color, cache_.white());
        return;
    }
    const ButtonShape shape = button_shape(item.rect, false, false);
    // Only the body is drawn, without the shape's shadow.
    nine_slice(shape.body, shape.radius, [&](const Slice& sl) {
        quad(sl.rect, sl.u0, sl.v0, sl.u1, sl.v1, item.color, round->id);
    });
}

void UiRenderer::draw_button(Engine& engine, const ui::Button& button, const ui::DrawItem& item) {
    const GpuTexture* round = cache_.texture("sprites", "round", engine.log());
    const GpuTexture* soft = cache_.texture("sprites", "shadow", engine.log());
    // Both textures are needed for the full look; without either one the button falls back to a
    // plain rectangle.
    if (!round || !soft) {
        quad(item.rect, 0, 0, 1, 1, item.color, cache_.white());
        return;
    }
    const ButtonShape shape = button_shape(item.rect, button.pressed(), button.interactable);
    if (shape.shadow) {
        // The shadow's strength is multiplied by the item's alpha, so it fades along with the
        // button. It is queued before the body, which then covers it.
        const Color shade{0.02f, 0.04f, 0.1f, shape.shadow_alpha * item.color.a};
        nine_slice(shape.shadow_rect, shape.shadow_radius, [&](const Slice& sl) {
            quad(sl.rect, sl.u0, sl.v0, sl.u1, sl.v1, shade, soft->id);
        });
    }
    nine_slice(shape.body, shape.radius, [&](const Slice& sl) {
        quad(sl.rect, sl.u0, sl.v0, sl.u1, sl.v1, item.color, round->id);
    });
}

unsigned UiRenderer::atlas_texture(FontAtlas& atlas) {
    if (atlas.gl_texture && atlas.uploaded_revision == atlas.revision) return atlas.gl_texture;
    // The name is kept when the atlas is baked again, so batches already gathered with it stay
    // valid even if the atlas has a new size.
    if (!atlas.gl_texture) glGenTextures(1, &atlas.gl_texture);
    atlas.uploaded_revision = atlas.revision;
    glBindTexture(GL_TEXTURE_2D, atlas.gl_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Coverage becomes alpha over white, so one shader draws rectangles, sprites and text; in
    // the sprites' RGBA format, as a swizzled one-channel texture would make the software
    // rasteriser switch shader variants at every change between text and sprites.
    // Atlases are uploaded a few times per run: the copy is not kept.
    std::vector<unsigned char> rgba(atlas.coverage.size() * 4, 255);
    // The buffer starts as all 255, so only each fourth byte is written: coverage 128 becomes
    // (255, 255, 255, 128).
    for (std::size_t i = 0; i < atlas.coverage.size(); ++i) rgba[i * 4 + 3] = atlas.coverage[i];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width, atlas.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    // The default minifying filter expects mipmaps. None are made here, and without this setting
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps filtering at the atlas's border from blending in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return atlas.gl_texture;
}

void UiRenderer::draw_text(Engine& engine, const ui::Text& text, const ui::DrawItem& item,
                           float scale) {
    const TextCache::Glyphs* glyphs = texts_.glyphs(text, item.rect, scale, engine.log());
    if (!glyphs) return;
    // The cache returns glyphs only once their atlas is set, so the pointer can be followed here.
    // One atlas serves the whole text, so its quads share a batch.
    const unsigned tex = atlas_texture(*glyphs->atlas);
    for (const PlacedGlyph& g : glyphs->quads)
        quad(g.screen, g.u0, g.v0, g.u1, g.v1, item.color, tex);
}

}  // namespace fb::render
