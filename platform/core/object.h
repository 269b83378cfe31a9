// Scene objects: a name, a tag, an active flag, a transform, components and children.
// The engine owns every object (through its scene or the set kept across loads); game code
// holds raw pointers only within one step and Weak<> handles across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace fb {

class Engine;
class GameObject;
class Component;
struct ClassInfo;

/// Position, rotation and scale of an object, relative to its parent.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& game_object() const { return owner_; }

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    void set_local_rotation(Quat q) { local_rotation_ = glm::normalize(q); }
    void set_local_scale(Vec3 s) { local_scale_ = s; }
    Vec3 local_euler_angles() const;
    void set_local_euler_angles(Vec3 degrees);

    /// World-space pose (through every parent).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler_angles() const;
    void set_position(Vec3 world);
    void set_rotation(Quat world);
    void set_euler_angles(Vec3 degrees);

    enum class Space { Self, World };
    /// Turns by Euler angles in degrees (roll, then pitch, then yaw), about the object's own axes
    /// or the world's.
    void rotate(Vec3 euler_degrees, Space space = Space::Self);
    /// Turns by `degrees` about `axis` (own or world axis).
    void rotate(Vec3 axis, float degrees, Space space);
    void translate(Vec3 delta, Space space = Space::World);

    /// Model matrix from local space to world space.
    glm::mat4 world_matrix() const;
    glm::mat4 local_matrix() const;

    Transform* parent() const;
    std::size_t child_count() const;
    /// The child at `index`; an index past the end is a scene-configuration error.
    Transform& child(std::size_t index) const;

  private:
    GameObject& owner_;
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
};

class GameObject final : public LiveObject {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    bool active_self() const { return active_self_; }
    /// It and every ancestor are active.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    /// Shows or hides the object; runs "became active" / "became inactive" below it.
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    /// Child by index; an index past the end is a scene-configuration error.
    GameObject& child(std::size_t index) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// Direct child by name, or nullptr.
    GameObject* find_child(std::string_view name) const;
    /// Descendant by a relative path "a/b/c", or nullptr.
    GameObject* find_path(std::string_view path) const;
    /// Path from the scene root: "Canvas/Home/Play".
    std::string path() const;
    /// Moves this object under `parent` (nullptr: a root of its scene), keeping its local pose.
    void set_parent(GameObject* parent);
    /// Puts a detached object (made by Engine::make_detached) under this one, last.
    GameObject& add_child(std::unique_ptr<GameObject> child);
    /// Adds a component made elsewhere (the scene builder); runs its creation step when active.
    Component& add_component(std::unique_ptr<Component> c);
    /// Index among its siblings (later siblings draw on top in the user interface).
    std::size_t sibling_index() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// The first component whose described class is `class_name` ("Garaje"), or nullptr.
    Component* find_component(std::string_view class_name) const;
    template <class T>
    T* get_component_in_children() const {
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->get_component_in_children<T>()) return t;
        return nullptr;
    }
    /// Adds a component of a described class at run time; its creation step runs at once when
    /// the object is active.
    template <class T>
    T* add_component() {
        return static_cast<T*>(add_component(std::type_index(typeid(T))));
    }
    Component* add_component(std::type_index type);
    Component* add_component(const ClassInfo& info);

    /// Marked by the engine once destruction has been requested.
    bool destroy_pending() const { return destroy_pending_; }

  private:
    friend class Engine;
    friend class SceneBuilder;
    void attach_component(std::unique_ptr<Component> c);
    void propagate_active(bool parent_active);
    void mark_in_scene(bool in_scene);

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // becomes true when the engine brings it into the scene
    bool in_scene_ = false;             // part of a live scene (the engine runs its lifecycle)
    bool destroy_pending_ = false;
    bool destroyed_ = false;  // its destroyed steps have run
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace fb
