// Components: the parts of a scene object. A component has an enabled flag and the lifecycle
// steps the engine calls; game behaviours derive from Behaviour and add per-frame steps.
// Components are created by the scene loader or GameObject::add_component and destroyed with
// their object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/contact.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace fb {

struct ClassInfo;

class Component : public LiveObject {
  public:
    ~Component() override = default;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    Engine& engine() const { return owner_->engine(); }
    const ClassInfo* class_info() const { return class_info_; }
    /// The class name as scenes write it ("Garaje"), or "component" when undescribed.
    std::string_view class_name() const;

    bool enabled() const { return enabled_; }
    /// Enabling runs "became active" (and creation, once) when the object is active; disabling
    /// runs "became inactive" but leaves its timed sequences running.
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const { return enabled_ && owner_->active_in_hierarchy(); }

    /// Starts a timed sequence owned by this component; it runs to its first wait at once.
    SequenceId start_sequence(Sequence sequence);
    /// Ends one sequence of this component, or all of them.
    void stop_sequence(SequenceId id);
    void stop_all_sequences();
    /// Runs this component's own operation `op` (by its described name) once, `delay` seconds
    /// of game time from now. Destroying the component drops it.
    void invoke(std::string_view op, double delay);
    /// Drops every pending deferred call of this component.
    void cancel_invoke();

    /// Per-frame steps are called only for components that tick (behaviours do).
    virtual bool ticks() const { return false; }

    // Lifecycle steps, in the order the engine calls them.
    virtual void awake() {}        ///< creation, once, when first active in hierarchy
    virtual void on_enable() {}    ///< every time it becomes active and enabled
    virtual void start() {}        ///< once, before its first frame
    virtual void update() {}       ///< every frame
    virtual void late_update() {}  ///< every frame, after all updates and sequences
    virtual void on_disable() {}   ///< every time it stops being active and enabled
    virtual void on_destroy() {}   ///< once, when destroyed (if it was ever created)

  private:
    friend class GameObject;
    friend class Engine;
    friend class Scheduler;
    friend class ClassRegistry;
    GameObject* owner_ = nullptr;
    const ClassInfo* class_info_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // active and enabled: its became-inactive step is owed
    bool start_queued_ = false;
    std::size_t live_index_ = 0;  // its place in the engine's list of ticking components
    std::vector<SequenceId> sequences_;
};

/// A game script: a component whose per-frame steps the engine calls.
class Behaviour : public Component {
  public:
    bool ticks() const override { return true; }

    // Physics callbacks, run after a fixed step (never inside the solver), so they may
    // deactivate or destroy anything.
    /// Its object's body entered a trigger, or a body entered its object's trigger.
    virtual void on_trigger_enter(const Contact&) {}
    /// Its object's body began touching a solid one.
    virtual void on_collision_enter(const Contact&) {}
};

}  // namespace fb
