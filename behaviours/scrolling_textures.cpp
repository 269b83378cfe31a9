/*
 * Moves textures across a mesh by changing the texture offset each frame. Each class looks up the
 * MeshRenderer on its own object in start() and uses it in every later frame. River and
 * rotaionimage compute the offset from the engine time, while Animationtexture adds up small
 * steps.
 */
#include "behaviours/scrolling_textures.h"

#include "platform/core/engine.h"

namespace fb {

void River::describe(ClassBuilder<River>& c) {
    c.field("scrollSpeed", &River::scrollSpeed);
}

void River::start() {
    rend = game_object().get_component<media::MeshRenderer>();
    rend.set_field_name("rend");
}

void River::update() {
    const float t = static_cast<float>(engine().time());
    // The offset is time times speed, 5 after 10 s at 0.5, so changing scrollSpeed during play
    // makes the texture jump.
    rend->set_main_texture_offset(Vec2(0, t * scrollSpeed));
}

void rotaionimage::describe(ClassBuilder<rotaionimage>& c) {
    c.field("scrollSpeed", &rotaionimage::scrollSpeed);
    c.field("rend1", &rotaionimage::rend1);
}

void rotaionimage::start() {
    // This replaces whatever the scene had set for rend1.
    rend1 = game_object().get_component<media::MeshRenderer>();
}

void rotaionimage::update() {
    const float t = static_cast<float>(engine().time());
    rend1->set_texture_offset("_MainTex", Vec2(-(t * scrollSpeed), 0));
}

void Animationtexture::describe(ClassBuilder<Animationtexture>& c) {
    c.field("Animationspeed", &Animationtexture::Animationspeed);
    c.field("uvOffset", &Animationtexture::uvOffset);
}

void Animationtexture::start() {
    renderer_ = game_object().get_component<media::MeshRenderer>();
}

void Animationtexture::late_update() {
    // The sum advances even while the renderer is disabled, so the texture reappears further
    // along.
    uvOffset += Animationspeed * engine().delta_time();
    media::MeshRenderer* renderer = renderer_.get();
    if (!renderer) throw SceneConfigError("Animationtexture needs a MeshRenderer on its object");
    if (renderer->enabled()) renderer->set_texture_offset("_MainTex", uvOffset);
}

}  // namespace fb
