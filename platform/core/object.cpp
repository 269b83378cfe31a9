/*
 * Implements the scene tree: local-to-world maths for transforms, and ownership, activation and
 * components for objects. World values are computed on each read by walking up the parents, and
 * the world setters convert back to local values. A parent owns its children through unique_ptr
 * and the engine takes objects without a parent, so moving an object hands that pointer over.
 * Inside a scene, set_active(), set_parent() and add_child() rely on propagate_active() to tell
 * the engine which components woke or went to sleep.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"

namespace fb {

// --- Transform --------------------------------------------------------------------------------

Vec3 Transform::local_euler_angles() const {
    return euler_from_quat(local_rotation_);
}
void Transform::set_local_euler_angles(Vec3 d) {
    local_rotation_ = quat_from_euler(d);
}

glm::mat4 Transform::local_matrix() const {
    glm::mat4 m = glm::mat4_cast(local_rotation_);
    // Scaling the columns applies scale before rotation, and translation comes last. With no
    // rotation, x scale 2 and position (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
    m[0] *= local_scale_.x;
    m[1] *= local_scale_.y;
    m[2] *= local_scale_.z;
    m[3] = glm::vec4(local_position_, 1);
    return m;
}

glm::mat4 Transform::world_matrix() const {
    const GameObject* p = owner_.parent();
    return p ? p->transform().world_matrix() * local_matrix() : local_matrix();
}

Vec3 Transform::position() const {
    const GameObject* p = owner_.parent();
    if (!p) return local_position_;
    // The object's own rotation and scale do not move its origin, so the parent's matrix is
    // enough.
    return Vec3(p->transform().world_matrix() * glm::vec4(local_position_, 1));
}

Quat Transform::rotation() const {
    const GameObject* p = owner_.parent();
    // Only rotations are multiplied, so unevenly scaled parents, which can skew the world matrix,
    // have no effect here.
    return p ? p->transform().rotation() * local_rotation_ : local_rotation_;
}

Vec3 Transform::euler_angles() const {
    return euler_from_quat(rotation());
}

void Transform::set_position(Vec3 world) {
    const GameObject* p = owner_.parent();
    if (!p) {
        local_position_ = world;
        return;
    }
    // Needs a parent matrix that can be inverted, so no zero scale above. Under an unrotated
    // parent at (10, 0, 0) with scale 2, world (14, 0, 0) becomes local (2, 0, 0).
    local_position_ = Vec3(glm::inverse(p->transform().world_matrix()) * glm::vec4(world, 1));
}

void Transform::set_rotation(Quat world) {
    const GameObject* p = owner_.parent();
    local_rotation_ = glm::normalize(p ? glm::inverse(p->transform().rotation()) * world : world);
}

void Transform::set_euler_angles(Vec3 d) {
    set_rotation(quat_from_euler(d));
}

namespace {
// A turn about the object's own axes applies after its rotation; one about the world's, before.
void turn(Transform& t, Quat q, Transform::Space space) {
    if (space == Transform::Space::Self)
        t.set_local_rotation(t.local_rotation() * q);
    else
        t.set_rotation(q * t.rotation());
}
}  // namespace

void Transform::rotate(Vec3 euler, Space space) {
    turn(*this, quat_from_euler(euler), space);
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    turn(*this, quat_axis_angle(axis, degrees), space);
}

void Transform::translate(Vec3 delta, Space space) {
    if (space == Space::World)
        set_position(position() + delta);
    else
        set_position(position() + rotation() * delta);
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

std::size_t Transform::child_count() const {
    return owner_.child_count();
}

Transform& Transform::child(std::size_t index) const {
    return owner_.child(index).transform();
}

// --- GameObject -------------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Ends the life token first, so weak handles to this object already read null while its
    // children, and then its components, are destroyed.
    end_life();
    children_.clear();
    components_.clear();
}

void GameObject::set_active(bool active) {
    engine_.assert_main_thread("scene objects");
    if (active_self_ == active) return;
    active_self_ = active;
    // Outside a scene only the flag is stored; add_child() works out the effective state when the
    // object enters one.
    if (!in_scene_) return;
    propagate_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::propagate_active(bool parent_active) {
    const bool now = parent_active && active_self_ && !destroy_pending_;
    // The objects below depend on this one only through active_in_hierarchy_, so an unchanged
    // value ends the walk here.
    if (now == active_in_hierarchy_) return;
    // Stored before the engine is told, so a nested set_active() from a component compares against
    // the new state.
    active_in_hierarchy_ = now;
    // A step below may flip this object again; then the later call has done the rest.
    for (std::size_t i = 0; i < components_.size() && active_in_hierarchy_ == now; ++i) {
        if (now)
            engine_.component_became_active(*components_[i]);
        else
            engine_.component_became_inactive(*components_[i], true);
    }
    // Indexing with a fresh size check each turn keeps the loop valid if a step adds or removes
    // children.
    for (std::size_t i = 0; i < children_.size() && active_in_hierarchy_ == now; ++i)
        children_[i]->propagate_active(now);
}

GameObject& GameObject::child(std::size_t index) const {
    if (index >= children_.size())
        throw SceneConfigError("child " + std::to_string(index) + " of \"" + path() +
                               "\" does not exist (" + std::to_string(children_.size()) +
                               " children)");
    return *children_[index];
}

// Matches the exact class name, not base classes, and skips components without class info.
Component* GameObject::find_component(std::string_view class_name) const {
    for (const auto& c : components_)
        if (c->class_info() && c->class_info()->name == class_name) return c.get();
    return nullptr;
}

GameObject* GameObject::find_child(std::string_view name) const {
    engine_.assert_main_thread("scene objects");
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Follows one name per level: "Body/Door" looks for Body here, then Door below it. The first child
// with a matching name is taken, with no return to a later namesake if the rest fails. An empty
// path gives this object.
GameObject* GameObject::find_path(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        at = at->find_child(part);
        if (!at) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

// Local values are kept, so the world position may jump: a root at (1, 0, 0) put under an
// unrotated, unscaled parent at (10, 0, 0) ends at (11, 0, 0).
void GameObject::set_parent(GameObject* new_parent) {
    engine_.assert_main_thread("scene objects");
    if (new_parent == parent_) return;
    // Checked before anything is detached, so a refused move leaves the tree as it was.
    for (GameObject* p = new_parent; p; p = p->parent_)
        if (p == this) throw SceneConfigError("cannot move \"" + path() + "\" below itself");
    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else {
        self = engine_.release_root(*this);
    }
    parent_ = new_parent;
    if (new_parent)
        new_parent->children_.push_back(std::move(self));
    else
        engine_.add_root(std::move(self));
    // The new parent may differ in activity; having no parent counts as active.
    if (in_scene_) propagate_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

std::size_t GameObject::sibling_index() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

Component* GameObject::add_component(std::type_index type) {
    const ClassInfo* info = ClassRegistry::global().find(type);
    if (!info)
        throw SceneConfigError(std::string("cannot add an undescribed component class to \"") +
                               path() + "\"");
    return add_component(*info);
}

Component* GameObject::add_component(const ClassInfo& info) {
    auto c = ClassRegistry::global().create(info);
    if (!c) throw SceneConfigError("class " + info.name + " cannot be added as a component");
    return &add_component(std::move(c));
}

// Only links the component and tells the engine nothing; add_component() does the waking.
void GameObject::attach_component(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
}

Component& GameObject::add_component(std::unique_ptr<Component> c) {
    engine_.assert_main_thread("scene objects");
    Component* raw = c.get();
    attach_component(std::move(c));
    // Otherwise the component waits until propagate_active() next turns this object on.
    if (in_scene_ && active_in_hierarchy_) engine_.component_became_active(*raw);
    return *raw;
}

GameObject& GameObject::add_child(std::unique_ptr<GameObject> child) {
    engine_.assert_main_thread("scene objects");
    GameObject& c = *child;
    c.parent_ = this;
    children_.push_back(std::move(child));
    if (in_scene_) {
        // Marks the whole subtree first, so steps run by the activation below already find their
        // objects in the scene.
        c.mark_in_scene(true);
        // Cleared so that propagate_active() sees a change; a leftover true would make it return
        // without waking the components.
        c.active_in_hierarchy_ = false;
        c.propagate_active(active_in_hierarchy_);
    }
    return c;
}

void GameObject::mark_in_scene(bool in_scene) {
    in_scene_ = in_scene;
    for (auto& ch : children_) ch->mark_in_scene(in_scene);
}

}  // namespace fb
