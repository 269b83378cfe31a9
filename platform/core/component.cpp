/*
 * Passes a component's enabling, timed sequences and delayed calls on to its owner's engine and
 * scheduler. Without an owner, set_enabled just stores the flag and the sequence calls do nothing,
 * but invoke needs an owner once its operation is found.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace fb {

std::string_view Component::class_name() const {
    return class_info_ ? std::string_view(class_info_->name) : std::string_view("component");
}

void Component::set_enabled(bool enabled) {
    if (owner_) engine().assert_main_thread("scene objects");
    // Setting the same value again must not repeat the enable or disable steps.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) engine().component_enabled_changed(*this);
}

SequenceId Component::start_sequence(Sequence sequence) {
    if (owner_) engine().assert_main_thread("scene objects");
    if (!owner_ || !owner_->active_in_hierarchy()) {
        if (owner_)
            engine().log().error(std::string(class_name()) + " on \"" + owner_->path() +
                                 "\": a timed sequence cannot start while the object is inactive");
        return {};
    }
    if (owner_->destroy_pending()) return {};  // its sequences ended when destruction was asked
    Engine& e = engine();
    return e.scheduler().start(*this, std::move(sequence), e.time(), e.real_time());
}

void Component::stop_sequence(SequenceId id) {
    if (owner_) engine().scheduler().stop(id);
}

void Component::stop_all_sequences() {
    if (!owner_ || sequences_.empty()) return;
    // Walks a copy, so the loop holds even if stopping a sequence edits sequences_.
    auto ids = sequences_;
    for (const SequenceId& id : ids) engine().scheduler().stop(id);
}

void Component::invoke(std::string_view op, double delay) {
    const OpInfo* info = class_info_ ? class_info_->find_op(op) : nullptr;
    // A wrong name throws now, at the call, not when the delay ends.
    if (!info || info->arg != ArgKind::None) {
        throw SceneConfigError(std::string(class_name()) + " has no parameterless operation \"" +
                               std::string(op) + "\" to call later");
    }
    Engine& e = engine();
    // A negative delay counts as 0; at game time 10, a delay of 2 is due at 12.
    e.scheduler().defer(*this, *info, e.time() + (delay >= 0 ? delay : 0));
}

void Component::cancel_invoke() {
    if (owner_) engine().scheduler().cancel_deferred(*this);
}

}  // namespace fb
