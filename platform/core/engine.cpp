#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/registry.h"

namespace fb {

Engine::Engine()
    : scheduler_([this](Component& c, const std::string& msg) { report(c, "sequence", msg); }) {}

Engine::~Engine() {
    shutting_down_ = true;
    unload_scene_objects();
    for (auto& root : kept_roots_) run_destroy_steps(*root);
    kept_roots_.clear();
    scheduler_.stop_everything();
}

KeyValueStore& Engine::store() const {
    if (!store_) throw SceneConfigError("no saved-game store is attached to the engine");
    return *store_;
}

// --- Frame loop -----------------------------------------------------------------------------

void Engine::step(double real_seconds) {
    if (real_seconds < 0) real_seconds = 0;
    in_frame_ = true;
    ++frame_;
    log_.set_frame(frame_);
    scheduler_.begin_frame(frame_);
    unscaled_delta_ = real_seconds;
    delta_ = real_seconds * time_scale_;
    real_time_ += real_seconds;
    game_time_ += delta_;

    executor_.drain([this](const char* what) { log_.error(std::string("posted work: ") + what); });

    // Background loads build their scene in the frame after the request.
    for (auto& load : async_loads_) {
        if (load->prepared_ || load->failed_) continue;
        load->prepared_ = build_scene(load->name_);
        if (load->prepared_)
            load->progress_ = 0.9f;
        else
            load->failed_ = true;
    }

    if (!fixed_steps_.empty()) {
        fixed_accumulator_ += delta_;
        int guard = 0;
        while (fixed_accumulator_ + 1e-9 >= fixed_dt_ && guard++ < 50) {
            fixed_accumulator_ -= fixed_dt_;
            for (auto& fn : fixed_steps_) fn(fixed_dt_);
        }
    }

    run_starts();

    snapshot_.assign(live_.begin(), live_.end());
    for (Component* c : snapshot_)
        if (c->live_ && c->ticks()) run_step(*c, "update", [c] { c->update(); });

    scheduler_.run_due(game_time_, real_time_);

    snapshot_.assign(live_.begin(), live_.end());
    for (Component* c : snapshot_)
        if (c->live_ && c->ticks()) run_step(*c, "late update", [c] { c->late_update(); });

    process_destroys();

    // Scene switches: a direct load first, else a background load whose activation is allowed.
    if (pending_load_) {
        std::string name = std::move(*pending_load_);
        pending_load_.reset();
        if (auto prepared = build_scene(name)) switch_to(std::move(*prepared));
    } else {
        for (auto& load : async_loads_) {
            if (load->prepared_ && load->allow_scene_activation && !load->done_) {
                PreparedScene scene = std::move(*load->prepared_);
                load->prepared_.reset();
                load->progress_ = 1.0f;
                load->done_ = true;
                switch_to(std::move(scene));
                break;
            }
        }
    }
    std::erase_if(async_loads_, [](auto& l) { return l->done_ || l->failed_; });

    input_.end_frame();
    in_frame_ = false;
}

void Engine::run_starts() {
    start_batch_.swap(start_queue_);
    for (auto& weak : start_batch_) {
        Component* c = weak.get();
        if (!c) continue;
        c->start_queued_ = false;
        if (c->started_ || !c->is_active_and_enabled() || !c->awoken_) continue;
        c->started_ = true;
        run_step(*c, "start", [c] { c->start(); });
    }
    start_batch_.clear();
}

// --- Lifecycle ------------------------------------------------------------------------------

void Engine::component_became_active(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        run_step(c, "awake", [&c] { c.awake(); });
        if (!c.game_object().active_in_hierarchy()) return;  // its creation step hid it
    }
    if (!c.enabled_ || c.live_) return;
    add_live(c);
    run_step(c, "on enable", [&c] { c.on_enable(); });
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        start_queue_.push_back(Weak<Component>(&c));
    }
}

void Engine::component_became_inactive(Component& c, bool ends_sequences) {
    if (c.live_) {
        remove_live(c);
        run_step(c, "on disable", [&c] { c.on_disable(); });
    }
    if (ends_sequences) c.stop_all_sequences();
}

void Engine::component_enabled_changed(Component& c) {
    if (!c.owner_ || !c.owner_->in_scene_ || !c.owner_->active_in_hierarchy()) return;
    if (c.enabled_)
        component_became_active(c);
    else
        component_became_inactive(c, false);
}

void Engine::add_live(Component& c) {
    c.live_ = true;
    c.live_index_ = live_.size();
    live_.push_back(&c);
}

void Engine::remove_live(Component& c) {
    c.live_ = false;
    Component* last = live_.back();
    live_[c.live_index_] = last;
    last->live_index_ = c.live_index_;
    live_.pop_back();
}

void Engine::report(const Component& c, std::string_view step, std::string_view message) {
    std::string line(c.class_name());
    line += " on \"";
    line += c.owner_ ? c.owner_->path() : std::string("?");
    line += "\" (";
    line += step;
    line += "): ";
    line += message;
    log_.error(line);
}

// --- Objects --------------------------------------------------------------------------------

GameObject& Engine::create_object(std::string name) {
    auto obj = make_detached(std::move(name));
    GameObject& ref = *obj;
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::move(obj));
    adopt(std::move(roots));
    return ref;
}

std::unique_ptr<GameObject> Engine::make_detached(std::string name) {
    return std::make_unique<GameObject>(*this, std::move(name));
}

void Engine::adopt(std::vector<std::unique_ptr<GameObject>> roots) {
    std::vector<GameObject*> added;
    for (auto& r : roots) {
        r->parent_ = nullptr;
        r->mark_in_scene(true);
        added.push_back(r.get());
        scene_roots_.push_back(std::move(r));
    }
    for (GameObject* r : added) r->propagate_active(true);
}

std::unique_ptr<GameObject> Engine::release_root(GameObject& object) {
    for (auto* list : {&scene_roots_, &kept_roots_}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [&](auto& r) { return r.get() == &object; });
        if (it != list->end()) {
            auto out = std::move(*it);
            list->erase(it);
            return out;
        }
    }
    throw SceneConfigError("\"" + object.path() + "\" is not a root of the scene");
}

void Engine::add_root(std::unique_ptr<GameObject> object) {
    scene_roots_.push_back(std::move(object));
}

void Engine::destroy(GameObject& object) {
    if (object.destroy_pending_) return;
    if (!in_frame_) {
        destroy_now(object);
        return;
    }
    object.destroy_pending_ = true;
    destroy_queue_.push_back(Weak<GameObject>(&object));
}

void Engine::process_destroys() {
    while (!destroy_queue_.empty()) {
        auto batch = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& weak : batch)
            if (GameObject* o = weak.get()) destroy_now(*o);
    }
}

void Engine::run_destroy_steps(GameObject& object) {
    // Became-inactive first (parent first), then the destroyed step (children first).
    object.destroy_pending_ = true;
    if (object.in_scene_) object.propagate_active(false);
    for (auto& ch : object.children_) run_destroy_steps(*ch);
    for (auto& c : object.components_) {
        c->stop_all_sequences();
        if (c->live_) remove_live(*c);
        if (c->awoken_) run_step(*c, "on destroy", [&c] { c->on_destroy(); });
    }
}

void Engine::destroy_now(GameObject& object) {
    run_destroy_steps(object);
    detach_and_free(object);
}

void Engine::detach_and_free(GameObject& object) {
    if (GameObject* p = object.parent_) {
        auto& sib = p->children_;
        std::erase_if(sib, [&](auto& c) { return c.get() == &object; });
    } else {
        for (auto* list : {&scene_roots_, &kept_roots_})
            std::erase_if(*list, [&](auto& r) { return r.get() == &object; });
    }
}

void Engine::dont_destroy_on_load(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root != &object)
        log_.warning("keeping \"" + object.path() + "\" across loads keeps its root \"" +
                     root->name() + "\" too");
    auto it = std::find_if(scene_roots_.begin(), scene_roots_.end(),
                           [&](auto& r) { return r.get() == root; });
    if (it == scene_roots_.end()) return;  // already kept
    kept_roots_.push_back(std::move(*it));
    scene_roots_.erase(it);
}

GameObject* Engine::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto* list : {&scene_roots_, &kept_roots_})
        for (auto& r : *list)
            if (r->name() == first) {
                if (slash == std::string_view::npos) return r.get();
                if (GameObject* o = r->find_path(path.substr(slash + 1))) return o;
            }
    return nullptr;
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : scene_roots_) out.push_back(r.get());
    for (auto& r : kept_roots_) out.push_back(r.get());
    return out;
}

namespace {
void visit(GameObject& o, bool only_active, const std::function<void(GameObject&)>& fn) {
    if (only_active && !o.active_in_hierarchy()) return;
    fn(o);
    for (std::size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i], only_active, fn);
}
}  // namespace

void Engine::visit_active(const std::function<void(GameObject&)>& fn) const {
    for (GameObject* r : roots()) visit(*r, true, fn);
}

void Engine::visit_all(const std::function<void(GameObject&)>& fn) const {
    for (GameObject* r : roots()) visit(*r, false, fn);
}

// --- Scenes ---------------------------------------------------------------------------------

std::optional<PreparedScene> Engine::build_scene(std::string_view name) {
    if (!source_) {
        log_.error("no scenes are available to load \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    std::string error;
    auto scene = source_->build(*this, name, error);
    if (!scene) log_.error(error.empty() ? "scene \"" + std::string(name) + "\" failed to load" : error);
    return scene;
}

bool Engine::load_scene(std::string_view name) {
    if (!source_ || source_->index_of(name) < 0) {
        log_.error("cannot load scene \"" + std::string(name) + "\": the build has no such scene");
        return false;
    }
    if (!in_frame_) {
        if (auto prepared = build_scene(name)) switch_to(std::move(*prepared));
        return true;
    }
    pending_load_ = std::string(name);
    return true;
}

bool Engine::load_scene(int build_index) {
    const std::string name = source_ ? source_->name_at(build_index) : std::string();
    if (name.empty()) {
        log_.error("cannot load scene " + std::to_string(build_index) +
                   ": the build has no scene at that index");
        return false;
    }
    return load_scene(name);
}

std::shared_ptr<AsyncLoad> Engine::load_scene_async(std::string_view name) {
    if (!source_ || source_->index_of(name) < 0) {
        log_.error("cannot load scene \"" + std::string(name) + "\": the build has no such scene");
        return nullptr;
    }
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = std::string(name);
    load->allow_scene_activation = true;
    async_loads_.push_back(load);
    return load;
}

void Engine::unload_scene_objects() {
    // Destroyed steps run for every object first, then everything is freed.
    auto roots = std::move(scene_roots_);
    scene_roots_.clear();
    for (auto& r : roots) run_destroy_steps(*r);
    roots.clear();
    destroy_queue_.clear();
}

void Engine::switch_to(PreparedScene scene) {
    unload_scene_objects();
    scene_name_ = scene.name;
    scene_index_ = scene.build_index;
    adopt(std::move(scene.roots));
}

// --- Services -------------------------------------------------------------------------------

int Engine::random_range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(rng_);
}

float Engine::random_range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(rng_);
}

void Engine::quit() {
    quit_requested_ = true;
    log_.debug("application quit requested");
}

void Engine::open_url(const std::string& url) {
    opened_urls_.push_back(url);
    if (url_opener_)
        url_opener_(url);
    else
        log_.debug("open address (no opener installed): " + url);
}

}  // namespace fb
