// Getting ads-service answers onto the main thread: a handler raised on the service's side
// posts its work here with the component it belongs to; the work runs in a later frame on the
// main thread, and only while that component still lives.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace fb {

/// Queues `work` for `owner` on `engine`'s main-thread executor. Safe from any thread; `owner`
/// is tested on the main thread before the work runs (work for a gone owner is dropped with one
/// log line naming `what`).
template <class T>
void post_to_owner(Engine* engine, Weak<T> owner, std::string what, std::function<void(T&)> work) {
    engine->executor().post(owner, std::move(what), [owner, work = std::move(work)] {
        if (T* t = owner.get()) work(*t);
    });
}

}  // namespace fb
