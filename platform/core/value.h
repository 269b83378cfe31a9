// A loosely typed value: what a scene file, an action list's fixed argument or the automation
// console hands to a described field or operation. Converted to the field's own type by the
// class description (registry.h).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fb {

class GameObject;
class Component;
struct Value;
using ValueList = std::vector<Value>;

struct Value {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    /// A resolved reference to a scene object (nullptr is an explicit empty reference).
    struct ObjectRef {
        GameObject* object = nullptr;
        bool operator==(const ObjectRef&) const = default;
    };
    /// A resolved reference to one component.
    struct ComponentRef {
        Component* component = nullptr;
        bool operator==(const ComponentRef&) const = default;
    };
    using Numbers = std::vector<double>;

    std::variant<Null, bool, double, std::string, Numbers, ObjectRef, ComponentRef, ValueList> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(static_cast<double>(i)) {}
    Value(double d) : v(d) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(Numbers n) : v(std::move(n)) {}
    Value(ObjectRef r) : v(r) {}
    Value(ComponentRef r) : v(r) {}
    Value(ValueList l) : v(std::move(l)) {}

    bool is_null() const { return std::holds_alternative<Null>(v); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v);
    }
    template <class T>
    const T& as() const {
        return std::get<T>(v);
    }

    /// What kind of value this is, for error messages: "number", "text", ...
    const char* kind_name() const;
    bool operator==(const Value&) const = default;
};

}  // namespace fb
