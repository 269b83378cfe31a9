/*
 * Lists the scene-settable fields of RawImage; the casts turn pointers to the inherited Graphic
 * members into pointers to RawImage members.
 */
#include "platform/ui/raw_image.h"

namespace fb::ui {

void RawImage::describe(ClassBuilder<RawImage>& c) {
    c.field("color", static_cast<Color RawImage::*>(&RawImage::color));
    c.field("raycastTarget", static_cast<bool RawImage::*>(&RawImage::raycastTarget));
    c.field("texture", &RawImage::texture);
    c.field("uvOffset", &RawImage::uvOffset);
    c.field("uvSize", &RawImage::uvSize);
}

}  // namespace fb::ui
