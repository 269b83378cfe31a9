// Surfaces whose main texture scrolls: River (along V, from the game clock), rotaionimage
// (along U, from the game clock) and Animationtexture (its own accumulated offset). Each moves
// its own renderer's material only. Attached by the scenes; created and destroyed with their
// objects.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/media/mesh_renderer.h"

namespace fb {

class River : public Behaviour {
  public:
    float scrollSpeed = 0;

    void start() override;
    void update() override;
    static void describe(ClassBuilder<River>& c);

  private:
    Ref<media::MeshRenderer> rend;
};

class rotaionimage : public Behaviour {
  public:
    float scrollSpeed = 1.1f;
    Ref<media::MeshRenderer> rend1;  ///< replaced at start by the object's own renderer

    void start() override;
    void update() override;
    static void describe(ClassBuilder<rotaionimage>& c);
};

class Animationtexture : public Behaviour {
  public:
    Vec2 Animationspeed{-0.5f, 0};
    Vec2 uvOffset{0, 0};

    void start() override;
    void late_update() override;
    static void describe(ClassBuilder<Animationtexture>& c);

  private:
    Weak<media::MeshRenderer> renderer_;  // the object's own, fetched once at start
};

}  // namespace fb
