// Class descriptions: each component class describes its fields and public operations once,
// in a static `describe` beside the class. One registry per process, filled by each module's
// register_<module>_classes() at start-up and never emptied; the scene loader, action lists,
// deferred calls by name and the automation console all go through these descriptions.
//
//   void Garaje::describe(ClassBuilder<Garaje>& c) {
//       c.field("Cars", &Garaje::Cars);
//       c.op("nextCar", &Garaje::nextCar);
//   }
//   registry.add<Garaje>("Garaje");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"

namespace fb {

enum class FieldKind {
    Bool,
    Int,
    Float,
    Text,
    Vector2,
    Vector3,
    Colour,
    Enum,
    Object,
    Component,
    Actions
};

struct FieldType {
    FieldKind kind = FieldKind::Int;
    bool list = false;
    std::string component_class;          // for component references
    std::vector<std::string> enum_names;  // for enumerations, by value
    /// "array of Text references", "enumeration (Overlay, Camera)", ...
    std::string describe() const;
};

/// The argument a public operation takes (from a button's action list or the console).
enum class ArgKind { None, Bool, Int, Float, Text };

struct FieldInfo {
    std::string name;
    FieldType type;
    /// Converts and stores a value; returns an error text, empty on success.
    std::function<std::string(LiveObject&, const Value&)> assign;
    std::function<Value(const LiveObject&)> read;
    /// Tells a freshly made instance the field's name (for checked-access errors).
    std::function<void(LiveObject&)> stamp;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Runs the operation; the argument has been checked against `arg`.
    std::function<void(LiveObject&, const Value&)> invoke;
};

struct ClassInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;  // empty for GameObject itself
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* find_field(std::string_view n) const;
    const OpInfo* find_op(std::string_view n) const;
};

/// Enumerations used as fields list their names by value.
template <class E>
struct EnumNames;  // specialise: static std::vector<std::string> names();

// ---------------------------------------------------------------------------------------------
// Field conversions

template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static FieldType type() { return {FieldKind::Bool}; }
    static std::string from(const Value& v, bool& out);
    static Value to(bool b) { return Value(b); }
};
template <>
struct FieldTraits<int> {
    static FieldType type() { return {FieldKind::Int}; }
    static std::string from(const Value& v, int& out);
    static Value to(int i) { return Value(i); }
};
template <>
struct FieldTraits<float> {
    static FieldType type() { return {FieldKind::Float}; }
    static std::string from(const Value& v, float& out);
    static Value to(float f) { return Value(static_cast<double>(f)); }
};
template <>
struct FieldTraits<std::string> {
    static FieldType type() { return {FieldKind::Text}; }
    static std::string from(const Value& v, std::string& out);
    static Value to(const std::string& s) { return Value(s); }
};
template <>
struct FieldTraits<Vec2> {
    static FieldType type() { return {FieldKind::Vector2}; }
    static std::string from(const Value& v, Vec2& out);
    static Value to(Vec2 p) { return Value(Value::Numbers{p.x, p.y}); }
};
template <>
struct FieldTraits<Vec3> {
    static FieldType type() { return {FieldKind::Vector3}; }
    static std::string from(const Value& v, Vec3& out);
    static Value to(Vec3 p) { return Value(Value::Numbers{p.x, p.y, p.z}); }
};
template <>
struct FieldTraits<Color> {
    static FieldType type() { return {FieldKind::Colour}; }
    static std::string from(const Value& v, Color& out);
    static Value to(Color c) { return Value(Value::Numbers{c.r, c.g, c.b, c.a}); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldType type() { return {FieldKind::Enum, false, {}, EnumNames<E>::names()}; }
    static std::string from(const Value& v, E& out) {
        const auto names = EnumNames<E>::names();
        if (v.is<std::string>()) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == v.as<std::string>()) {
                    out = static_cast<E>(i);
                    return {};
                }
            return "unknown name \"" + v.as<std::string>() + "\" for " + type().describe();
        }
        return "expected " + type().describe() + ", got " + v.kind_name();
    }
    static Value to(E e) {
        const auto names = EnumNames<E>::names();
        const auto i = static_cast<std::size_t>(e);
        return i < names.size() ? Value(names[i]) : Value(static_cast<int>(e));
    }
};

namespace detail {
std::string component_class_name(std::type_index t);
/// Finds the component of class `t` on the referenced object (or checks the referenced one).
std::string resolve_component(const Value& v, std::type_index t,
                              const std::function<bool(Component*)>& accept, Component*& out);
}  // namespace detail

template <>
struct FieldTraits<Ref<GameObject>> {
    static FieldType type() { return {FieldKind::Object}; }
    static std::string from(const Value& v, Ref<GameObject>& out);
    static Value to(const Ref<GameObject>& r) { return Value(Value::ObjectRef{r.get()}); }
};

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static FieldType type() {
        return {FieldKind::Component, false, detail::component_class_name(typeid(C)), {}};
    }
    static std::string from(const Value& v, Ref<C>& out) {
        Component* found = nullptr;
        std::string err = detail::resolve_component(
            v, typeid(C), [](Component* c) { return dynamic_cast<C*>(c) != nullptr; }, found);
        if (err.empty()) out = found ? dynamic_cast<C*>(found) : nullptr;
        return err;
    }
    static Value to(const Ref<C>& r) { return Value(Value::ComponentRef{r.get()}); }
};

template <class T>
struct FieldTraits<SceneList<T>> {
    static FieldType type() {
        FieldType t = FieldTraits<T>::type();
        t.list = true;
        return t;
    }
    static std::string from(const Value& v, SceneList<T>& out) {
        if (!v.is<ValueList>()) return std::string("expected an array, got ") + v.kind_name();
        SceneList<T> result;
        const auto& items = v.as<ValueList>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            T item{};
            std::string err = FieldTraits<T>::from(items[i], item);
            if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
            result.push_back(std::move(item));
        }
        out.items() = std::move(result.items());
        out.set_field_name(out.field_name());  // the new entries report errors as this field
        return {};
    }
    static Value to(const SceneList<T>& l) {
        ValueList out;
        for (const auto& item : l) out.push_back(FieldTraits<T>::to(item));
        return Value(std::move(out));
    }
};

// ---------------------------------------------------------------------------------------------
// Action lists

/// One scene-configured call: a target (object or component), one of its operations, and a
/// fixed argument.
struct ActionCall {
    Weak<LiveObject> target;
    const OpInfo* op = nullptr;
    Value arg;
    std::string where;  // "Canvas/Home/Play: MainMenu.play", for logs
};

/// An ordered list of calls, run in order. A dead target is a scene-configuration error.
class ActionList {
  public:
    void run() const;
    std::vector<ActionCall>& calls() { return calls_; }
    const std::vector<ActionCall>& calls() const { return calls_; }
    bool empty() const { return calls_.empty(); }
    void add(ActionCall c) { calls_.push_back(std::move(c)); }

  private:
    std::vector<ActionCall> calls_;
};

/// Action entries reach the conversion as arrays [target reference, operation name, argument].
template <>
struct FieldTraits<ActionList> {
    static FieldType type() { return {FieldKind::Actions}; }
    static std::string from(const Value& v, ActionList& out);
    static Value to(const ActionList& l);
};

/// The operation `op` an action aimed at object `o` runs: GameObject's own (SetActive) first,
/// else that of the first described component that has it. Sets `target` to what runs it;
/// nullptr when nothing on the object has the operation.
const OpInfo* find_object_op(GameObject& o, std::string_view op, LiveObject*& target);
/// Builds one action call from a target and an operation name; returns an error text.
std::string make_action_call(const Value& target, std::string_view op, const Value& arg,
                             ActionCall& out);
/// Checks and converts an operation argument (numbers to ints, etc.); returns an error text.
std::string check_op_argument(const OpInfo& op, const Value& arg, Value& converted);

// ---------------------------------------------------------------------------------------------
// Describing a class

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F>
    ClassBuilder& field(std::string name, F T::*member) {
        using Traits = FieldTraits<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = Traits::type();
        f.assign = [member](LiveObject& o, const Value& v) {
            return Traits::from(v, static_cast<T&>(o).*member);
        };
        f.read = [member](const LiveObject& o) {
            return Traits::to(static_cast<const T&>(o).*member);
        };
        if constexpr (requires(F & x) { x.set_field_name(""); }) {
            f.stamp = [member, n = std::make_shared<std::string>(f.name)](LiveObject& o) {
                (static_cast<T&>(o).*member).set_field_name(n->c_str());
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A parameterless public operation.
    ClassBuilder& op(std::string name, void (T::*fn)()) {
        info_.ops.push_back({std::move(name), ArgKind::None,
                             [fn](LiveObject& o, const Value&) { (static_cast<T&>(o).*fn)(); }});
        return *this;
    }
    ClassBuilder& op(std::string name, void (T::*fn)(int)) {
        info_.ops.push_back({std::move(name), ArgKind::Int, [fn](LiveObject& o, const Value& v) {
                                 (static_cast<T&>(o).*fn)(static_cast<int>(v.as<double>()));
                             }});
        return *this;
    }
    ClassBuilder& op(std::string name, void (T::*fn)(float)) {
        info_.ops.push_back({std::move(name), ArgKind::Float, [fn](LiveObject& o, const Value& v) {
                                 (static_cast<T&>(o).*fn)(static_cast<float>(v.as<double>()));
                             }});
        return *this;
    }
    ClassBuilder& op(std::string name, void (T::*fn)(bool)) {
        info_.ops.push_back({std::move(name), ArgKind::Bool, [fn](LiveObject& o, const Value& v) {
                                 (static_cast<T&>(o).*fn)(v.as<bool>());
                             }});
        return *this;
    }
    ClassBuilder& op(std::string name, void (T::*fn)(std::string)) {
        info_.ops.push_back({std::move(name), ArgKind::Text, [fn](LiveObject& o, const Value& v) {
                                 (static_cast<T&>(o).*fn)(v.as<std::string>());
                             }});
        return *this;
    }

  private:
    ClassInfo& info_;
};

/// Every described class, by scene name and by C++ type. One per process; filled once at start.
class ClassRegistry {
  public:
    static ClassRegistry& global();

    /// Describes T under `name` (T::describe(ClassBuilder<T>&) when T has one).
    template <class T>
    ClassInfo& add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info->create = [] { return std::unique_ptr<Component>(new T()); };
        ClassBuilder<T> builder(*info);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        return insert(std::move(info));
    }
    /// Adds the fields and operations of a base class's description to a derived one.
    void inherit(std::string_view derived, std::string_view base);

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    /// The pseudo-class of GameObject: its operation "SetActive".
    const ClassInfo& game_object_class() const { return *game_object_; }
    std::vector<const ClassInfo*> all() const;

    /// Makes a component of a described class with its field names stamped.
    std::unique_ptr<Component> create(const ClassInfo& info) const;

  private:
    ClassRegistry();
    ClassInfo& insert(std::unique_ptr<ClassInfo> info);
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> by_name_;
    std::map<std::type_index, ClassInfo*> by_type_;
    std::unique_ptr<ClassInfo> game_object_;
};

}  // namespace fb
