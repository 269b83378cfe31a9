// Singleton<T>: the single-instance base of the game's persistent managers. One registered
// instance per class, in a static of the base, as a weak handle (testing it tells whether the
// object still lives). The first object of the class registers itself and survives scene loads;
// a later duplicate destroys its own object.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace fb {

template <class T>
class Singleton : public Behaviour {
  public:
    /// The registered instance; else the first one in the loaded scenes (registered then);
    /// else a new root object named after the class with a T added (its creation step
    /// registers it). Main thread.
    static T* Instance(Engine& engine) {
        if (T* registered = instance_.get()) return registered;
        if (T* found = engine.find_object_of_type<T>()) {
            instance_ = Weak<T>(found);
            return found;
        }
        const ClassInfo* info = ClassRegistry::global().find(typeid(T));
        GameObject& object = engine.create_object(info ? info->name : std::string("Singleton"));
        T* made = object.template add_component<T>();
        return instance_.get() ? instance_.get() : made;
    }
    /// The registered instance without finding or creating one (nullptr when none lives).
    static T* registered() { return instance_.get(); }

  protected:
    /// The creation step: registers this object and keeps it across scene loads, or, when
    /// another instance is registered, destroys this object. True when this is the instance.
    bool register_or_destroy() {
        T* self = static_cast<T*>(this);
        if (T* other = instance_.get(); other && other != self) {
            engine().destroy(game_object());
            return false;
        }
        instance_ = Weak<T>(self);
        engine().dont_destroy_on_load(game_object());
        return true;
    }

  private:
    inline static Weak<T> instance_;
};

}  // namespace fb
