/*
 * Holds the texture offsets of a renderer and tells the static batch watching it when it is
 * switched on or off. The main offset is a described field; offsets of other properties live in a
 * private list that describe leaves out.
 */
#include "platform/media/mesh_renderer.h"

#include "platform/media/static_batch.h"

namespace fb::media {

namespace {
bool is_main(std::string_view property) {
    return property.empty() || property == "_MainTex";
}
}  // namespace

Vec2 MeshRenderer::texture_offset(std::string_view property) const {
    if (is_main(property)) return textureOffset;
    // A linear search in which names are unique, because the setter overwrites an existing entry
    // before it would add one. A property never set reads as zero.
    for (const auto& [name, offset] : other_offsets_)
        if (name == property) return offset;
    return {0, 0};
}

void MeshRenderer::set_texture_offset(std::string_view property, Vec2 offset) {
    if (is_main(property)) {
        textureOffset = offset;
        return;
    }
    for (auto& [name, value] : other_offsets_)
        if (name == property) {
            value = offset;
            return;
        }
    other_offsets_.emplace_back(std::string(property), offset);
}

// Enabling and disabling send the same notice, without saying which happened. The watcher is null
// while no batch has claimed this renderer.
void MeshRenderer::on_enable() {
    if (watcher_) watcher_->member_switched();
}

void MeshRenderer::on_disable() {
    if (watcher_) watcher_->member_switched();
}

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
    c.field("mesh", &MeshRenderer::mesh);
    c.field("color", &MeshRenderer::color);
    c.field("texture", &MeshRenderer::texture);
    c.field("textureScale", &MeshRenderer::textureScale);
    c.field("textureOffset", &MeshRenderer::textureOffset);
    c.field("emission", &MeshRenderer::emission);
    c.field("castShadows", &MeshRenderer::castShadows);
    c.field("layer", &MeshRenderer::layer);
}

}  // namespace fb::media
