/*
 * Ties each class name to its C++ type through an explicit call, not static initialisers.
 */
#include "platform/anim/register.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"

namespace fb::anim {

void register_anim_classes() {
    auto& r = ClassRegistry::global();
    r.add<Animation>("Animation");
    r.add<Animator>("Animator");
}

}  // namespace fb::anim
