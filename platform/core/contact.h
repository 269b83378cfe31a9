// What a behaviour is told when its object's body touches another: the other object (a weak
// handle, since an earlier callback may have destroyed it) and its tag as it was at the contact.
// The physics world makes these after each fixed step and hands them to the behaviours.
#pragma once

#include <string>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace fb {

class GameObject;

struct Contact {
    /// The object of the collider touched: test it before use.
    Weak<GameObject> other;
    /// The other object's tag when the contact began ("Pick", "Gate", ...).
    std::string other_tag;
    /// A point of the contact and the normal pointing from the other object to this one (world).
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    /// Speed of approach along the normal when the contact began (m/s; 0 for triggers).
    float relative_speed = 0;

    GameObject* other_object() const { return other.get(); }
    bool compare_tag(const std::string& tag) const { return other_tag == tag; }
};

}  // namespace fb
