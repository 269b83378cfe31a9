/*
 * Runs a state machine whose current state names the clip that poses the object. The controller is
 * loaded once, by whichever of awake, on_enable, Play or SetBool comes first, into machine_ and
 * values_. Each late_update takes at most one transition, advances the clock and applies the clip.
 * Entering a state records the rest pose of the objects its clip moves, and on_disable writes
 * those poses back.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace fb::anim {

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("controller", &Animator::controller);
    c.field("states", &Animator::states);
    c.field("defaultState", &Animator::defaultState);
    c.field("parameters", &Animator::parameters);
    c.field("transitions", &Animator::transitions);
    c.op("Play", &Animator::PlayOp);
}

bool Animator::load_controller() {
    // Set before loading, so a controller that fails is reported once and not tried again on the
    // next call.
    loaded_ = true;
    const std::string where = "Animator on " + game_object().path() + ": ";
    if (!controller.empty()) {
        std::string error;
        const Controller* found = ClipLibrary::global().find_controller(controller, error);
        if (!found) {
            engine().log().error(where + error);
            return false;
        }
        machine_ = *found;
    } else {
        machine_ = {};
        machine_.states = states.items();
        machine_.default_state = defaultState;
        machine_.parameters = parameters.items();
        for (const auto& text : transitions) {
            // Caught per entry: a malformed transition is logged and left out while the others
            // still load.
            try {
                machine_.transitions.push_back(parse_transition(text));
            } catch (const ClipError& e) {
                engine().log().error(where + e.what());
            }
        }
    }
    for (const auto& p : machine_.parameters) values_.try_emplace(p, false);
    return true;
}

void Animator::awake() {
    if (!loaded_) load_controller();
}

void Animator::on_enable() {
    if (!loaded_) load_controller();
    // A state chosen by Play before enabling is kept; otherwise the default, or the first listed
    // state, is entered.
    if (state_.empty() && !machine_.states.empty())
        enter(machine_.default_state.empty() ? machine_.states.front() : machine_.default_state);
}

void Animator::Play(const std::string& state) {
    if (!loaded_) load_controller();
    const auto& s = machine_.states;
    if (std::find(s.begin(), s.end(), state) == s.end()) {
        engine().log().error("Animator on " + game_object().path() + ": no state \"" + state +
                             "\"");
        return;
    }
    enter(state);
}

void Animator::SetBool(const std::string& name, bool value) {
    if (!loaded_) load_controller();
    auto it = values_.find(name);
    if (it == values_.end()) {
        engine().log().error("Animator on " + game_object().path() + ": no parameter \"" + name +
                             "\"");
        return;
    }
    it->second = value;
}

bool Animator::GetBool(const std::string& name) const {
    // An unknown name reads as false without a log line, unlike in SetBool, and this const method
    // does not trigger loading.
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

void Animator::enter(const std::string& state) {
    state_ = state;
    time_ = 0;
    fresh_ = true;
    std::string error;
    clip_ = ClipLibrary::global().find(state, error);
    // The state stays entered without a clip: nothing is posed, but transitions can still lead out
    // of it.
    if (!clip_)
        engine().log().error("Animator on " + game_object().path() + ": state \"" + state +
                             "\": " + error);
    else
        remember_rest(*clip_);
}

void Animator::remember_rest(const Clip& clip) {
    for (const auto& curve : clip.curves) {
        GameObject* target =
            curve.path.empty() ? &game_object() : game_object().find_path(curve.path);
        if (!target) continue;
        // Only the first record counts. If one state moved a door from x 0 to 2, recording again
        // on entering the next would make 2 its rest position.
        const bool known = std::any_of(rest_.begin(), rest_.end(),
                                       [&](const Rest& r) { return r.object.same(target); });
        if (known) continue;
        const auto& t = target->transform();
        rest_.push_back({target, t.local_position(), t.local_scale(), t.local_rotation()});
    }
}

void Animator::late_update() {
    for (const auto& t : machine_.transitions) {
        // Transitions apply from whatever state is current, and the first match in list order
        // wins. Without the state_ test, a parameter that stays true would restart its target
        // every frame.
        if (GetBool(t.parameter) == t.value && state_ != t.to) {
            Play(t.to);
            break;
        }
    }
    if (!clip_) return;
    if (fresh_)
        fresh_ = false;
    else
        time_ += engine().delta_time();
    float t = time_;
    // Only the sampled time wraps, while time_ keeps growing: with length 2 and time_ 5, a loop
    // poses at 1 and other clips hold at 2.
    if (clip_->loop && clip_->length > 0)
        t = std::fmod(time_, clip_->length);
    else
        t = std::min(time_, clip_->length);
    clip_->apply(game_object(), t);
}

void Animator::on_disable() {
    // A switched-off highlight or door goes back to how the scene laid it out.
    for (const auto& r : rest_) {
        if (GameObject* o = r.object.get()) {
            auto& t = o->transform();
            t.set_local_position(r.position);
            t.set_local_rotation(r.rotation);
            t.set_local_scale(r.scale);
        }
    }
    // Emptied so that the next on_enable starts from the default state again; parameter values are
    // kept.
    state_.clear();
    clip_ = nullptr;
}

}  // namespace fb::anim
