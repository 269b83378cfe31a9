// Small helpers the menu screens share for reaching scene parts: a single instance that must
// be alive, and a component that must be on an object. A missing one is a scene-configuration
// error (the engine logs it and ends the step), never undefined behaviour.
#pragma once

#include <string>

#include "platform/core/errors.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace fb::menus {

template <class T>
T& required(const Weak<T>& instance, const char* what) {
    T* p = instance.get();
    if (!p)
        throw SceneConfigError(std::string(what) + " is not set (its object is not in the scene)");
    return *p;
}

template <class C>
C& component_of(GameObject& object, const char* class_name) {
    C* c = object.get_component<C>();
    if (!c) throw SceneConfigError(object.path() + " has no " + class_name);
    return *c;
}

}  // namespace fb::menus
