// RawImage: a widget that shows a texture by name across its rectangle: the picture a camera
// draws into a render target of that name (a minimap), or else a texture of assets/textures.
// A component of user-interface objects, created by the scene loader or by code.
#pragma once

#include <string>

#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace fb::ui {

class RawImage : public Graphic {
  public:
    std::string texture;  ///< a camera's targetTexture, or a texture of assets/textures
    Vec2 uvOffset{0, 0};  ///< the part of the texture shown (fractions of it)
    Vec2 uvSize{1, 1};
    RawImage() { raycastTarget = false; }
    static void describe(ClassBuilder<RawImage>& c);
};

}  // namespace fb::ui
