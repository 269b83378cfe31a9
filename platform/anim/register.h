// Describes the animation classes (Animation, Animator) in the global class registry. The app
// and the tests call it once at start.
#pragma once

namespace fb::anim {

void register_anim_classes();

}  // namespace fb::anim
