#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/engine.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/shader.h"
#include "platform/render/text_layout.h"

namespace fb::render {

namespace {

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
    float scale = 1;
    for (const auto& c : layout.canvases())
        if (c.canvas == item.canvas) scale = c.scale;
    for (const GameObject* o = &item.graphic->game_object(); o; o = o->parent()) {
        if (o == &item.canvas->game_object()) break;
        scale *= std::abs(o->transform().local_scale().y);
    }
    return scale;
}

}  // namespace

UiRenderer::UiRenderer(GpuCache& cache)
    : cache_(cache), shader_(std::make_unique<ShaderProgram>(kVertex, kFragment)) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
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
    for (FontAtlas* a : fonts_.atlases())
        if (a->gl_texture) glDeleteTextures(1, &a->gl_texture);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

int UiRenderer::draw(Engine& engine, const ui::Layout& layout, int width, int height) {
    quads_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_->use();
    glUniform2f(shader_->uniform("u_screen"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1i(shader_->uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    batch_texture_ = cache_.white();
    for (const ui::DrawItem& item : layout.draw_list()) {
        if (item.color.a <= 0.0f || item.rect.width <= 0 || item.rect.height <= 0) continue;
        if (const auto* text = dynamic_cast<const ui::Text*>(item.graphic))
            draw_text(engine, *text, item, widget_scale(layout, item));
        else if (const auto* image = dynamic_cast<const ui::Image*>(item.graphic))
            draw_image(engine, *image, item);
    }
    flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return quads_;
}

void UiRenderer::quad(const ui::Rect& r, float u0, float v0, float u1, float v1, Color c,
                      unsigned texture) {
    if (texture != batch_texture_) {
        flush();
        batch_texture_ = texture;
    }
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // v0 is the top edge of the source image, drawn at the rectangle's top (y1).
    const UiVertex a{x0, y1, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y1, u1, v0, c.r, c.g, c.b, c.a},
        d{x1, y0, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y0, u0, v1, c.r, c.g, c.b, c.a};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    ++quads_;
}

void UiRenderer::flush() {
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batch_texture_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
}

void UiRenderer::draw_image(Engine& engine, const ui::Image& image, const ui::DrawItem& item) {
    if (image.sprite.empty()) {
        quad(item.rect, 0, 0, 1, 1, item.color, cache_.white());
        return;
    }
    const GpuTexture* t = cache_.texture("sprites", image.sprite, engine.log());
    if (!t) {  // reported once; the widget still shows as its plain rectangle
        quad(item.rect, 0, 0, 1, 1, item.color, cache_.white());
        return;
    }
    ui::Rect r = item.rect;
    if (image.preserveAspect && t->width > 0 && t->height > 0) {
        const float aspect = static_cast<float>(t->width) / static_cast<float>(t->height);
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

unsigned UiRenderer::atlas_texture(FontAtlas& atlas) {
    if (atlas.gl_texture) return atlas.gl_texture;
    glGenTextures(1, &atlas.gl_texture);
    glBindTexture(GL_TEXTURE_2D, atlas.gl_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.coverage.data());
    // Coverage becomes alpha over white, so one shader draws rectangles, sprites and text.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, batch_texture_);
    return atlas.gl_texture;
}

void UiRenderer::draw_text(Engine& engine, const ui::Text& text, const ui::DrawItem& item,
                           float scale) {
    if (text.text.empty()) return;
    static constexpr const char* kStyles[] = {"", "-Bold", "-Oblique", "-BoldOblique"};
    const auto style = static_cast<std::size_t>(text.fontStyle);
    const FontFace* face = fonts_.face(text.font, style < 4 ? kStyles[style] : "", engine.log());
    if (!face) return;
    const std::vector<int> codepoints = decode_utf8(text.text);
    const int px = std::clamp(text_pixel_size(*face, codepoints, text, scale, item.rect), 1, 512);
    FontAtlas& atlas = fonts_.atlas(*face, px);
    const auto lines = wrap_text(*face, codepoints, static_cast<float>(px), item.rect.width);
    std::vector<PlacedGlyph> glyphs;
    place_glyphs(atlas, lines, item.rect, text.alignment, glyphs);
    const unsigned tex = atlas_texture(atlas);
    for (const PlacedGlyph& g : glyphs) quad(g.screen, g.u0, g.v0, g.u1, g.v1, item.color, tex);
}

}  // namespace fb::render
