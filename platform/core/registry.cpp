/*
 * Turns loosely typed scene values into typed fields and runnable action calls, and holds the
 * class descriptions both depend on. Conversions report failure as a returned text, empty on
 * success, and the field conversions leave their target unchanged when they fail. An action call
 * is resolved once, when it is built, to a weak target and a pointer to an operation's
 * description; running it later only looks up the target and invokes. Those pointers lead into the
 * registry's own vectors, so descriptions have to be complete, inherited entries included, before
 * action calls are made.
 */
#include "platform/core/registry.h"

#include <cmath>

#include "platform/core/errors.h"

namespace fb {

namespace {
// Names one element of the type; the list flag is left to FieldType::describe. A text field marked
// as a list therefore reads "array of text".
std::string single_kind_name(const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Bool:
            return "boolean";
        case FieldKind::Int:
            return "integer";
        case FieldKind::Float:
            return "number";
        case FieldKind::Text:
            return "text";
        case FieldKind::Vector2:
            return "2D vector";
        case FieldKind::Vector3:
            return "3D vector";
        case FieldKind::Colour:
            return "colour";
        case FieldKind::Object:
            return "object reference";
        case FieldKind::Component:
            return type.component_class + " reference";
        case FieldKind::Actions:
            return "action list";
        case FieldKind::Enum: {
            std::string names;
            for (std::size_t i = 0; i < type.enum_names.size(); ++i)
                names += (i ? ", " : "") + type.enum_names[i];
            return "enumeration (" + names + ")";
        }
    }
    return "value";
}
}  // namespace

std::string FieldType::describe() const {
    const std::string base = single_kind_name(*this);
    return list ? "array of " + base : base;
}

// Returns a pointer into the vector, which stays valid only until another field is added to this
// class.
const FieldInfo* ClassInfo::find_field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::find_op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// --- Conversions ----------------------------------------------------------------------------

std::string FieldTraits<bool>::from(const Value& v, bool& out) {
    if (!v.is<bool>()) return std::string("expected a boolean, got ") + v.kind_name();
    out = v.as<bool>();
    return {};
}

std::string FieldTraits<int>::from(const Value& v, int& out) {
    if (!v.is<double>()) return std::string("expected an integer, got ") + v.kind_name();
    const double d = v.as<double>();
    // The floor test refuses 2.5 and also NaN, which is unequal to itself; infinity passes it and
    // is caught by the range test. Both must come before the cast, which is undefined for values
    // an int cannot hold.
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return "expected a 32-bit integer, got " + std::to_string(d);
    out = static_cast<int>(d);
    return {};
}

std::string FieldTraits<float>::from(const Value& v, float& out) {
    if (!v.is<double>()) return std::string("expected a number, got ") + v.kind_name();
    // Narrowing can round: 16777217.0 is stored as 16777216.0f.
    out = static_cast<float>(v.as<double>());
    return {};
}

std::string FieldTraits<std::string>::from(const Value& v, std::string& out) {
    if (!v.is<std::string>()) return std::string("expected a text, got ") + v.kind_name();
    out = v.as<std::string>();
    return {};
}

namespace {
// Copies the numbers out when their count lies from n to n_max. After success a caller may index
// up to n - 1 freely, but must check the size before reading an optional entry beyond that.
std::string numbers(const Value& v, std::size_t n, std::size_t n_max, Value::Numbers& out) {
    if (!v.is<Value::Numbers>() || v.as<Value::Numbers>().size() < n ||
        v.as<Value::Numbers>().size() > n_max)
        return "expected " + std::to_string(n) + " numbers, got " +
               (v.is<Value::Numbers>() ? std::to_string(v.as<Value::Numbers>().size()) + " numbers"
                                       : std::string(v.kind_name()));
    out = v.as<Value::Numbers>();
    return {};
}
}  // namespace

std::string FieldTraits<Vec2>::from(const Value& v, Vec2& out) {
    Value::Numbers n;
    if (auto e = numbers(v, 2, 2, n); !e.empty()) return e;
    out = {static_cast<float>(n[0]), static_cast<float>(n[1])};
    return {};
}

std::string FieldTraits<Vec3>::from(const Value& v, Vec3& out) {
    Value::Numbers n;
    if (auto e = numbers(v, 3, 3, n); !e.empty()) return e;
    out = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
    return {};
}

std::string FieldTraits<Color>::from(const Value& v, Color& out) {
    Value::Numbers n;
    if (auto e = numbers(v, 3, 4, n); !e.empty()) return e;
    // The fourth number is optional and defaults to opaque: [1, 0, 0] becomes (1, 0, 0, 1).
    out = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
           n.size() > 3 ? static_cast<float>(n[3]) : 1.0f};
    return {};
}

// Null clears the reference, and a component reference is accepted as its owning object. Assigning
// a pointer replaces only the handle inside Ref, so the field name stamped on it survives for
// later error messages.
std::string FieldTraits<Ref<GameObject>>::from(const Value& v, Ref<GameObject>& out) {
    if (v.is_null()) {
        out = nullptr;
        return {};
    }
    if (v.is<Value::ObjectRef>()) {
        out = v.as<Value::ObjectRef>().object;
        return {};
    }
    if (v.is<Value::ComponentRef>()) {
        Component* c = v.as<Value::ComponentRef>().component;
        out = c ? &c->game_object() : nullptr;
        return {};
    }
    return std::string("expected an object reference, got ") + v.kind_name();
}

namespace detail {

// Falls back to "component" when the type is not registered yet. Reference fields take this name
// while their class is being described, which is before that class is inserted, so a field
// referring to its own class gets the fallback.
std::string component_class_name(std::type_index t) {
    const ClassInfo* info = ClassRegistry::global().find(t);
    return info ? info->name : std::string("component");
}

// Succeeds with a null result for a null value or an empty reference, so a scene can leave a field
// unset. A direct component reference must itself pass the accept test; an object reference yields
// the first of its components that does, in component order. With two matching components on one
// object, only a direct reference can select the second.
std::string resolve_component(const Value& v, std::type_index t,
                              const std::function<bool(Component*)>& accept, Component*& out) {
    out = nullptr;
    if (v.is_null()) return {};
    if (v.is<Value::ComponentRef>()) {
        Component* c = v.as<Value::ComponentRef>().component;
        if (c && !accept(c))
            return "the referenced component is a " + std::string(c->class_name()) + ", not a " +
                   component_class_name(t);
        out = c;
        return {};
    }
    if (v.is<Value::ObjectRef>()) {
        GameObject* o = v.as<Value::ObjectRef>().object;
        if (!o) return {};
        for (auto& c : o->components())
            if (accept(c.get())) {
                out = c.get();
                return {};
            }
        return "object \"" + o->path() + "\" has no " + component_class_name(t) + " component";
    }
    return "expected a reference to a " + component_class_name(t) + ", got " + v.kind_name();
}

}  // namespace detail

// --- Action lists ---------------------------------------------------------------------------

void ActionList::run() const {
    // Each target is looked up just before its call, because an earlier call may have destroyed
    // it. A dead target ends the list with an exception: calls before it have taken effect, later
    // ones do not run. An operation must not add to or clear the list being run, as that would
    // invalidate this loop.
    for (const ActionCall& call : calls_) {
        LiveObject* target = call.target.get();
        if (!target) throw SceneConfigError("action " + call.where + ": its target was destroyed");
        call.op->invoke(*target, call.arg);
    }
}

// Operations read their argument without testing its kind, so an argument has to pass here before
// it reaches invoke.
std::string check_op_argument(const OpInfo& op, const Value& arg, Value& converted) {
    switch (op.arg) {
        case ArgKind::None:
            // Whatever argument was supplied is dropped, not refused, when the operation takes
            // none.
            converted = Value();
            return {};
        case ArgKind::Bool:
            if (!arg.is<bool>()) return "operation " + op.name + " takes a boolean argument";
            break;
        case ArgKind::Int: {
            if (!arg.is<double>() || arg.as<double>() != std::floor(arg.as<double>()))
                return "operation " + op.name + " takes an integer argument";
            // Casting a value outside int's range is undefined: refuse it like an int field.
            const double d = arg.as<double>();
            if (d < -2147483648.0 || d > 2147483647.0)
                return "operation " + op.name +
                       " takes an integer argument from -2147483648 to 2147483647";
            break;
        }
        case ArgKind::Float:
            if (!arg.is<double>()) return "operation " + op.name + " takes a number argument";
            break;
        case ArgKind::Text:
            if (!arg.is<std::string>()) return "operation " + op.name + " takes a text argument";
            break;
    }
    // The value is handed on unchanged; an integer argument stays a double until the operation's
    // invoke casts it, which the range check above makes valid.
    converted = arg;
    return {};
}

// GameObject's own operations win, so a component operation named "SetActive" is not reachable
// through its object, only through a direct component reference. Among components the first match
// in order is used, and those without a description are skipped.
const OpInfo* find_object_op(GameObject& o, std::string_view op, LiveObject*& target) {
    target = &o;
    if (const OpInfo* own = ClassRegistry::global().game_object_class().find_op(op)) return own;
    for (const auto& c : o.components())
        if (c->class_info())
            if (const OpInfo* found = c->class_info()->find_op(op)) {
                target = c.get();
                return found;
            }
    target = nullptr;
    return nullptr;
}

// A component target is searched alone, without falling back to its object or siblings; an object
// target goes through find_object_op. The output is written only after the argument has been
// accepted.
std::string make_action_call(const Value& target, std::string_view op_name, const Value& arg,
                             ActionCall& out) {
    const OpInfo* op = nullptr;
    LiveObject* live = nullptr;
    std::string where;
    if (target.is<Value::ComponentRef>() && target.as<Value::ComponentRef>().component) {
        Component* c = target.as<Value::ComponentRef>().component;
        op = c->class_info() ? c->class_info()->find_op(op_name) : nullptr;
        if (!op)
            return "component " + std::string(c->class_name()) + " on \"" +
                   c->game_object().path() + "\" has no operation \"" + std::string(op_name) + "\"";
        live = c;
        where = c->game_object().path() + ": " + std::string(c->class_name()) + "." +
                std::string(op_name);
    } else if (target.is<Value::ObjectRef>() && target.as<Value::ObjectRef>().object) {
        GameObject* o = target.as<Value::ObjectRef>().object;
        op = find_object_op(*o, op_name, live);
        if (!op)
            return "object \"" + o->path() + "\" has no operation \"" + std::string(op_name) + "\"";
        // The downcast holds because find_object_op sets the target to either the object itself or
        // one of its components.
        const std::string_view runner = live == o ? std::string_view("GameObject")
                                                  : static_cast<Component*>(live)->class_name();
        where = o->path() + ": " + std::string(runner) + "." + std::string(op_name);
    } else {
        return "an action needs a target object";
    }
    Value converted;
    if (auto err = check_op_argument(*op, arg, converted); !err.empty()) return err;
    // The target is held weakly so that run can notice its destruction. The path is stored as text
    // now, since it could not be asked of a destroyed target when the error is reported.
    out = ActionCall{Weak<LiveObject>(live), op, std::move(converted), std::move(where)};
    return {};
}

std::string FieldTraits<ActionList>::from(const Value& v, ActionList& out) {
    if (!v.is<ValueList>()) return std::string("expected an action list, got ") + v.kind_name();
    // Entries collect in a local list, so one bad entry leaves the field's previous actions in
    // place.
    ActionList list;
    const auto& items = v.as<ValueList>();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Value& item = items[i];
        // Exactly three entries are required, even for an operation without a parameter, whose
        // third entry is then ignored. The size test must precede the access to entry 1.
        if (!item.is<ValueList>() || item.as<ValueList>().size() != 3 ||
            !item.as<ValueList>()[1].is<std::string>())
            return "action " + std::to_string(i) + ": expected [target, operation, argument]";
        const auto& parts = item.as<ValueList>();
        ActionCall call;
        if (auto err = make_action_call(parts[0], parts[1].as<std::string>(), parts[2], call);
            !err.empty())
            return "action " + std::to_string(i) + ": " + err;
        list.add(std::move(call));
    }
    out = std::move(list);
    return {};
}

// Gives readable labels such as "Canvas/Home/Play: MainMenu.play", not the triples that from
// expects, so the result cannot be converted back.
Value FieldTraits<ActionList>::to(const ActionList& l) {
    ValueList out;
    for (const auto& c : l.calls()) out.push_back(Value(c.where));
    return Value(std::move(out));
}

// --- Registry -------------------------------------------------------------------------------

ClassRegistry& ClassRegistry::global() {
    // Built on first use, so callers need not depend on the initialisation order of other statics.
    static ClassRegistry registry;
    return registry;
}

// The GameObject description is kept outside both maps, so this entry does not show up in find or
// all and is reached through game_object_class.
ClassRegistry::ClassRegistry() {
    game_object_ = std::make_unique<ClassInfo>();
    game_object_->name = "GameObject";
    game_object_->type = typeid(GameObject);
    game_object_->ops.push_back({"SetActive", ArgKind::Bool, [](LiveObject& o, const Value& v) {
                                     static_cast<GameObject&>(o).set_active(v.as<bool>());
                                 }});
}

// The name map owns the description and the type map only points to it. For a name already
// present, the new description is discarded and the existing one returned. If one type is added
// under two names, both names work, but lookup by type gives the later one.
ClassInfo& ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
    auto it = by_name_.find(info->name);
    if (it != by_name_.end()) return *it->second;  // described once; later adds are no-ops
    ClassInfo& ref = *info;
    by_type_[info->type] = info.get();
    by_name_.emplace(info->name, std::move(info));
    return ref;
}

// Copies what the base has at this moment; entries the derived class already has under the same
// name are kept. Both classes must be registered first, otherwise nothing happens. In a chain A,
// B, C, B must inherit from A before C inherits from B, or C misses A's entries.
void ClassRegistry::inherit(std::string_view derived, std::string_view base) {
    auto d = by_name_.find(derived);
    auto b = by_name_.find(base);
    if (d == by_name_.end() || b == by_name_.end()) return;
    for (const auto& f : b->second->fields)
        if (!d->second->find_field(f.name)) d->second->fields.push_back(f);
    for (const auto& o : b->second->ops)
        if (!d->second->find_op(o.name)) d->second->ops.push_back(o);
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

// The order is alphabetical by class name, because the map is sorted, not the order of
// registration.
std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& [name, info] : by_name_) out.push_back(info.get());
    return out;
}

// Returns null for a class with no factory, such as an abstract one or one without a default
// constructor, so callers must check. The component keeps a pointer to the description, which must
// outlive it.
std::unique_ptr<Component> ClassRegistry::create(const ClassInfo& info) const {
    if (!info.create) return nullptr;
    auto c = info.create();
    c->class_info_ = &info;
    // Only fields whose type can carry a name, such as references and scene lists, have a stamp
    // step.
    for (const auto& f : info.fields)
        if (f.stamp) f.stamp(*c);
    return c;
}

}  // namespace fb
