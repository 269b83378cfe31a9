/*
 * Gives user-interface tests a live engine, a way to put widgets into it and a place to see what
 * their actions did. Constructing a Scene registers the component classes and then adds the
 * recorder, which later button calls point at. The placement helpers build on one another: a
 * button is a rectangle, itself a child object, with an image and a click action added.
 */
#include "ui_test_scene.h"

#include "platform/core/errors.h"

namespace fb::ui::testing {

void Recorder::fail() {
    throw SceneConfigError("the recorder was told to fail");
}

void Recorder::describe(ClassBuilder<Recorder>& c) {
    c.op("note", &Recorder::note);
    c.op("fail", &Recorder::fail);
}

void register_test_classes() {
    register_ui_classes();
    ClassRegistry::global().add<Recorder>("Recorder");
}

ActionCall call(Recorder& recorder, std::string_view op, Value arg) {
    ActionCall out;
    // The error comes back as text, so a call that cannot be made throws here, while the scene is
    // being built, and not at the click.
    const std::string err = make_action_call(Value(Value::ComponentRef{&recorder}), op, arg, out);
    if (!err.empty()) throw std::logic_error(err);
    return out;
}

Scene::Scene() {
    register_test_classes();
    recorder = engine.create_object("Recorder").add_component<Recorder>();
}

GameObject& Scene::canvas(std::string name, int sorting_order, RenderMode mode) {
    GameObject& o = engine.create_object(std::move(name));
    auto* c = o.add_component<Canvas>();
    c->sortingOrder = sorting_order;
    c->renderMode = mode;
    return o;
}

GameObject& Scene::object(GameObject& parent, std::string name) {
    return parent.add_child(engine.make_detached(std::move(name)));
}

GameObject& Scene::rect(GameObject& parent, std::string name, float x, float y, float w, float h) {
    GameObject& o = object(parent, std::move(name));
    auto* rt = o.add_component<RectTransform>();
    // With anchors and pivot all at zero, anchoredPosition places the bottom-left corner and
    // sizeDelta is the whole size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return o;
}

GameObject& Scene::button(GameObject& parent, std::string name, float x, float y, float w,
                          float h) {
    GameObject& o = rect(parent, name, x, y, w, h);
    image(o);
    o.add_component<Button>()->onClick.add(call(*recorder, "note", Value(name + " clicked")));
    return o;
}

Image& Scene::image(GameObject& object) {
    return *object.add_component<Image>();
}

}  // namespace fb::ui::testing
