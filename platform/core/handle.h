// Weak handles to engine objects. An object owns a life token; a handle keeps only a weak
// reference to it, so testing the handle tells whether the object still lives.
#pragma once

#include <memory>

namespace fb {

/// Base of everything a scene owns (objects and components): carries the life token.
class LiveObject {
  public:
    LiveObject() = default;
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
    virtual ~LiveObject() = default;

    /// The token handles watch; reset when the object dies.
    const std::shared_ptr<const LiveObject*>& life() const { return life_; }

  protected:
    void end_life() { life_.reset(); }

  private:
    std::shared_ptr<const LiveObject*> life_ = std::make_shared<const LiveObject*>(this);
};

/// A handle that may outlive its object. Test it (`if (h)`) before use, after every co_await too.
template <class T>
class Weak {
  public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* object) : ptr_(object) {
        if (object) life_ = object->life();
    }
    template <class U>
    Weak(const Weak<U>& other) : ptr_(other.get()), life_(other.life_token()) {}

    /// The object, or nullptr once it has been destroyed.
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    void reset() { *this = Weak(); }
    bool same(const T* other) const { return get() == other; }
    const std::weak_ptr<const LiveObject*>& life_token() const { return life_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const LiveObject*> life_;
};

}  // namespace fb
