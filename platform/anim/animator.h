// Animator: a small state machine of clips with boolean parameters. Each state plays the clip
// of its own name; a transition moves to a state when a parameter takes a value. It runs only
// while enabled and puts its objects back in their rest pose when disabled. A component of
// scene objects, created by the scene loader.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb::anim {

class Animator : public Component {
  public:
    /// A controller file of assets/anim/controllers; when set it replaces the inline lists.
    std::string controller;
    SceneList<std::string> states;       ///< inline states (clip names)
    std::string defaultState;            ///< "" for the first state
    SceneList<std::string> parameters;   ///< boolean parameters, false at start
    SceneList<std::string> transitions;  ///< "Close=true>closing"

    /// Enters `state` from its beginning. An unknown state logs an error and changes nothing.
    void Play(const std::string& state);
    /// Sets a boolean parameter; an unknown name logs an error.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    /// The state now playing, or "" before the animator first runs.
    const std::string& current_state() const { return state_; }
    /// Seconds into the current state.
    float state_time() const { return time_; }

    bool ticks() const override { return true; }
    void awake() override;
    void on_enable() override;
    void late_update() override;
    void on_disable() override;
    static void describe(ClassBuilder<Animator>& c);

  private:
    struct Rest {
        Weak<GameObject> object;
        Vec3 position, scale;
        Quat rotation;
    };
    void PlayOp(std::string state) { Play(state); }
    void enter(const std::string& state);
    void remember_rest(const Clip& clip);
    bool load_controller();

    Controller machine_;
    bool loaded_ = false;
    std::map<std::string, bool> values_;
    std::string state_;
    const Clip* clip_ = nullptr;
    float time_ = 0;
    bool fresh_ = false;
    std::vector<Rest> rest_;
};

}  // namespace fb::anim
