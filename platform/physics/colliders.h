// Colliders: the shapes of the physics world. A collider on an object with a Rigidbody (itself
// or an ancestor) is part of that body; without one it is static scenery, merged with the rest
// so that the world's cost does not grow with the number of buildings. A trigger reports
// bodies that enter it and stops nothing. Created by the scene loader or add_component; the
// shape is built from the fields and the object's pose when the collider enters the world
// (call refresh() after changing them on a live collider).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace fb::physics {

class PhysicsWorld;

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};  ///< offset of the shape in the object's own space

    /// Rebuilds the shape from the fields and the object's current pose.
    void refresh();
    /// Whether the world holds the shape now.
    bool in_world() const;
    PhysicsWorld& world() const;

    void on_enable() override;
    void on_disable() override;
    ~Collider() override;

  protected:
    Collider() = default;  // a shape is one of the kinds below

    template <class T>
    static void describe_common(ClassBuilder<T>& c) {
        c.field("isTrigger", static_cast<bool T::*>(&T::isTrigger));
        c.field("center", static_cast<Vec3 T::*>(&T::center));
    }

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

/// A box of `size` (metres, before the object's scale) around `center`.
class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};
    static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    static void describe(ClassBuilder<SphereCollider>& c);
};

/// A capsule: `height` from end to end (caps included) along `direction` (0 X, 1 Y, 2 Z).
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    static void describe(ClassBuilder<CapsuleCollider>& c);
};

/// A triangle mesh by name ("cube", "bus", an OBJ of assets/meshes, as MeshRenderer names them);
/// on a moving body its convex hull is used.
class MeshCollider : public Collider {
  public:
    std::string mesh = "cube";
    static void describe(ClassBuilder<MeshCollider>& c);
};

}  // namespace fb::physics
