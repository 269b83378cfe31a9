// Scene-filled fields: references to objects and components, and arrays of them. Access is
// checked: an empty or dead reference, or an index past the end, throws SceneConfigError naming
// the field, which the engine logs with the object's path before ending the step.
#pragma once

#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/handle.h"

namespace fb {

namespace detail {
[[noreturn]] void throw_empty_ref(const char* field);
[[noreturn]] void throw_bad_index(const char* field, long long index, std::size_t size);
}  // namespace detail

/// A reference set by the scene (or by code). `->` and `*` throw SceneConfigError when empty.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* object) : handle_(object) {}

    T* get() const { return handle_.get(); }
    explicit operator bool() const { return get() != nullptr; }
    T& operator*() const { return checked(); }
    T* operator->() const { return &checked(); }
    T& checked() const {
        T* p = handle_.get();
        if (!p) detail::throw_empty_ref(field_);
        return *p;
    }
    Ref& operator=(T* object) {
        handle_ = Weak<T>(object);
        return *this;
    }
    /// Set by the class description so errors can name the field.
    void set_field_name(const char* name) { field_ = name; }

  private:
    Weak<T> handle_;
    const char* field_ = nullptr;
};

/// An array set by the scene. Indexing is checked.
template <class T>
class SceneList {
  public:
    SceneList() = default;
    SceneList(std::initializer_list<T> items) : items_(items) {}

    std::size_t size() const { return items_.size(); }
    int length() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t i) { return at(i); }
    const T& operator[](std::size_t i) const { return at(i); }
    T& at(std::size_t i) {
        if (i >= items_.size())
            detail::throw_bad_index(field_, static_cast<long long>(i), items_.size());
        return items_[i];
    }
    const T& at(std::size_t i) const {
        if (i >= items_.size())
            detail::throw_bad_index(field_, static_cast<long long>(i), items_.size());
        return items_[i];
    }
    /// Indexing by a signed number from game code: a negative index is out of range too.
    T& operator[](int i) { return at(checked_index(i)); }
    const T& operator[](int i) const { return at(checked_index(i)); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void push_back(T item) {
        items_.push_back(std::move(item));
        stamp(items_.back());
    }
    void clear() { items_.clear(); }
    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }
    /// Names the field in errors; entries that are references take the name too, so an empty
    /// entry is reported as this field.
    void set_field_name(const char* name) {
        field_ = name;
        for (auto& item : items_) stamp(item);
    }
    const char* field_name() const { return field_; }

  private:
    void stamp(T& item) const {
        if constexpr (requires(T & x) { x.set_field_name(""); }) item.set_field_name(field_);
    }
    std::size_t checked_index(int i) const {
        if (i < 0) detail::throw_bad_index(field_, i, items_.size());
        return static_cast<std::size_t>(i);
    }
    std::vector<T> items_;
    const char* field_ = nullptr;
};

}  // namespace fb
