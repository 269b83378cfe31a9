#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/core/service_worker.h"

namespace fb {

Engine::Engine()
    : scheduler_([this](Component& c, const std::string& step, const std::string& msg) {
          report(c, step, msg);
      }) {}

Engine::~Engine() {
    shutting_down_ = true;
    switching_ = true;
    unload_scene_objects();
    {
        auto kept = std::move(kept_roots_);
        kept_roots_.clear();
        for (auto& root : kept) run_destroy_steps(*root);
    }
    end_services();
    // Whatever the last steps made is freed without running.
    scene_roots_.clear();
    kept_roots_.clear();
    destroy_queue_.clear();
    scheduler_.stop_everything();
    // Services last, newest first: the objects freed above may still have called them.
    while (!services_.empty()) services_.pop_back();
}

void Engine::set_time_scale(float scale) {
    if (!(scale >= 0) || std::isinf(scale)) {
        log_.warning("time scale " + std::to_string(scale) + " is not a number >= 0; using 0");
        scale = 0;
    }
    time_scale_ = scale;
}

KeyValueStore& Engine::store() const {
    if (!store_) throw SceneConfigError("no saved-game store is attached to the engine");
    return *store_;
}

// --- Frame loop -----------------------------------------------------------------------------

void Engine::step(double real_seconds) {
    assert_main_thread("engine frame");
    if (in_frame_) {  // a step of this frame asked for another frame
        log_.error("a frame cannot run inside another frame; step() ignored");
        return;
    }
    if (!(real_seconds >= 0) || std::isinf(real_seconds)) real_seconds = 0;
    in_frame_ = true;
    ++frame_;
    log_.set_frame(frame_);
    scheduler_.begin_frame(frame_);
    unscaled_delta_ = real_seconds;
    delta_ = real_seconds * time_scale_;
    real_time_ += real_seconds;
    game_time_ += delta_;

    run_frame_hooks();
    advance_workers();
    executor_.drain([this](const char* what) { log_.error(std::string("posted work: ") + what); },
                    [this](const std::string& what) {
                        log_.debug("posted work dropped, its owner is gone: " + what);
                    });

    // Background loads build their scene in the frame after the request.
    for (auto& load : async_loads_) {
        if (load->prepared_ || load->failed_) continue;
        load->prepared_ = build_scene(load->name_);
        if (load->prepared_)
            load->progress_ = 0.9f;
        else
            load->failed_ = true;
    }

    // Starts come before the physics steps, so no contact reaches a behaviour before its start.
    run_starts();

    if (!fixed_steps_.empty()) {
        fixed_accumulator_ += delta_;
        int steps = 0;
        while (fixed_accumulator_ + 1e-9 >= fixed_dt_ && steps++ < kMaxFixedSteps) {
            fixed_accumulator_ -= fixed_dt_;
            // By index: a step may add another (the physics world comes with its first body).
            for (std::size_t i = 0; i < fixed_steps_.size(); ++i) run_fixed_step(i);
        }
        // A frame too long to catch up with drops the rest rather than owing it to every later
        // frame.
        if (fixed_accumulator_ >= fixed_dt_) fixed_accumulator_ = 0;
    }

    run_starts();  // brought in by posted work or by contact callbacks

    // The live list may change under these loops: what leaves it leaves a hole, what joins it
    // joins at the end and waits for its start, at the next frame.
    compact_ticking();
    for (std::size_t i = 0, n = ticking_.size(); i < n; ++i)
        if (Component* c = ticking_[i]; c && c->started_)
            run_step(*c, "update", [c] { c->update(); });

    scheduler_.run_due(game_time_, real_time_);

    for (std::size_t i = 0, n = ticking_.size(); i < n; ++i)
        if (Component* c = ticking_[i]; c && c->started_)
            run_step(*c, "late update", [c] { c->late_update(); });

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
    process_destroys();  // asked for by the steps of the scene switch

    input_.end_frame();
    in_frame_ = false;
}

void Engine::run_fixed_step(std::size_t index) {
    // Like a behaviour's step: an error is logged and the frame goes on, so one failing
    // callback never leaves the frame marked as running.
    ++game_code_depth_;
    try {
        auto fn = fixed_steps_[index];  // a copy: the list may grow while it runs
        fn(fixed_dt_);
    } catch (const std::exception& e) {
        log_.error(std::string("fixed step: ") + e.what());
    } catch (...) {
        log_.error("fixed step: unknown error");
    }
    --game_code_depth_;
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

// --- Frame hooks and service workers ---------------------------------------------------------

FrameHookId Engine::add_frame_hook(std::function<void(double)> fn) {
    return add_hook({}, false, std::move(fn));
}

FrameHookId Engine::add_hook(std::weak_ptr<const LiveObject*> owner, bool owned,
                             std::function<void(double)> fn) {
    assert_main_thread("frame hooks");
    const FrameHookId id = next_hook_id_++;
    frame_hooks_.push_back({id, owned, std::move(owner), std::move(fn)});
    return id;
}

void Engine::remove_frame_hook(FrameHookId id) {
    for (auto& h : frame_hooks_)
        if (h.id == id) h.fn = nullptr;  // erased after the running hooks, never under them
}

std::size_t Engine::frame_hook_count() const {
    std::size_t n = 0;
    for (const auto& h : frame_hooks_) n += h.fn && !(h.owned && h.owner.expired());
    return n;
}

void Engine::run_frame_hooks() {
    std::erase_if(frame_hooks_,
                  [](const FrameHook& h) { return !h.fn || (h.owned && h.owner.expired()); });
    ++game_code_depth_;
    // By index: a hook may add hooks (they run from the next frame) or remove any.
    for (std::size_t i = 0, n = frame_hooks_.size(); i < n; ++i) {
        if (!frame_hooks_[i].fn || (frame_hooks_[i].owned && frame_hooks_[i].owner.expired()))
            continue;
        auto fn = frame_hooks_[i].fn;  // kept alive even if the hook removes itself
        try {
            fn(unscaled_delta_);
        } catch (const std::exception& e) {
            log_.error(std::string("frame hook: ") + e.what());
        } catch (...) {
            log_.error("frame hook: unknown error");
        }
    }
    --game_code_depth_;
}

void Engine::attach_worker(ServiceWorker& worker) {
    assert_main_thread("service worker");
    workers_.push_back(&worker);
}

void Engine::detach_worker(ServiceWorker& worker) {
    std::erase(workers_, &worker);
}

void Engine::advance_workers() {
    // By index: a worker's jobs never add or remove workers, but stay safe if game code did.
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        ServiceWorker* w = workers_[i];
        for (const auto& error : w->advance_to(real_time_))
            log_.error(w->name() + " worker: " + error);
    }
}

void Engine::end_services() {
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) {
        if (!it->hooks) continue;
        try {
            it->hooks->shutdown();
        } catch (const std::exception& e) {
            log_.error(std::string("service shutdown: ") + e.what());
        }
    }
    // Every worker still running is joined before anything it could post to goes away. The
    // services themselves are destroyed last, after the objects that may still call them.
    for (ServiceWorker* w : std::exchange(workers_, {})) w->detach_from_engine();
}

std::string Engine::data_file(std::string_view file_name) const {
    if (file_name.empty() || file_name == "." || file_name == ".." ||
        file_name.find_first_of("/\\") != std::string_view::npos)
        throw std::invalid_argument("\"" + std::string(file_name) +
                                    "\" is not a plain file name inside the data folder");
    if (data_dir_.empty()) throw std::runtime_error("no data folder is set");
    return (std::filesystem::path(data_dir_) / file_name).string();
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
    ++live_count_;
    if (!c.ticks()) return;  // engine parts without frame steps cost nothing per frame
    c.live_index_ = ticking_.size();
    ticking_.push_back(&c);
    ++ticking_count_;
}

void Engine::remove_live(Component& c) {
    c.live_ = false;
    --live_count_;
    if (!c.ticks()) return;
    ticking_[c.live_index_] = nullptr;
    --ticking_count_;
}

void Engine::compact_ticking() {
    // Keeps the order in which behaviours became live, so frame steps run in a stable order.
    if (ticking_count_ == ticking_.size()) return;
    std::size_t kept = 0;
    for (Component* c : ticking_)
        if (c) {
            c->live_index_ = kept;
            ticking_[kept++] = c;
        }
    ticking_.resize(kept);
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
    assert_main_thread("scene objects");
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
        auto it =
            std::find_if(list->begin(), list->end(), [&](auto& r) { return r.get() == &object; });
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
    assert_main_thread("scene objects");
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    end_sequences_below(object);
    if (shutting_down_) return;  // everything is being freed anyway
    destroy_queue_.push_back(Weak<GameObject>(&object));
    if (!defers_changes()) process_destroys();
}

void Engine::end_sequences_below(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        object.components_[i]->stop_all_sequences();
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        end_sequences_below(*object.children_[i]);
}

void Engine::process_destroys() {
    // Destroyed steps may destroy more; a chain that never ends goes on next frame.
    for (int pass = 0; pass < kMaxDestroyPasses && !destroy_queue_.empty(); ++pass) {
        auto batch = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& weak : batch)
            if (GameObject* o = weak.get()) destroy_now(*o);
    }
}

void Engine::run_destroy_steps(GameObject& object) {
    // Became-inactive first (parent first), then the destroyed step (children first). Steps may
    // change the lists walked here, hence the indices; each object's steps run once.
    if (object.destroyed_) return;
    object.destroyed_ = true;
    object.destroy_pending_ = true;
    if (object.in_scene_) object.propagate_active(false);
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        run_destroy_steps(*object.children_[i]);
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        c.stop_all_sequences();
        if (c.live_) remove_live(c);
        if (c.awoken_) run_step(c, "on destroy", [&c] { c.on_destroy(); });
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
    assert_main_thread("scene objects");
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
    roots(out);
    return out;
}

void Engine::roots(std::vector<GameObject*>& out) const {
    out.clear();
    for (auto& r : scene_roots_) out.push_back(r.get());
    for (auto& r : kept_roots_) out.push_back(r.get());
}

namespace {
void visit(GameObject& o, bool only_active, const std::function<void(GameObject&)>& fn) {
    if (only_active && !o.active_in_hierarchy()) return;
    fn(o);
    for (std::size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i], only_active, fn);
}

/// Visits the first `count` roots of `roots` by index, without copying the list (the renderer
/// and the mixer visit every frame): the roots there when the visit began, as a copy would
/// give, and never one past an end that shrank meanwhile.
void visit_roots(const std::vector<std::unique_ptr<GameObject>>& roots, std::size_t count,
                 bool only_active, const std::function<void(GameObject&)>& fn) {
    for (std::size_t i = 0; i < count && i < roots.size(); ++i) visit(*roots[i], only_active, fn);
}
}  // namespace

void Engine::visit_active(const std::function<void(GameObject&)>& fn) const {
    const std::size_t scene = scene_roots_.size(), kept = kept_roots_.size();
    visit_roots(scene_roots_, scene, true, fn);
    visit_roots(kept_roots_, kept, true, fn);
}

void Engine::visit_all(const std::function<void(GameObject&)>& fn) const {
    const std::size_t scene = scene_roots_.size(), kept = kept_roots_.size();
    visit_roots(scene_roots_, scene, false, fn);
    visit_roots(kept_roots_, kept, false, fn);
}

namespace {
Component* first_enabled_below(GameObject& o, const std::function<bool(const Component&)>& accept) {
    if (!o.active_in_hierarchy()) return nullptr;
    for (const auto& c : o.components())
        if (c->enabled() && accept(*c)) return c.get();
    for (const auto& child : o.children())
        if (Component* found = first_enabled_below(*child, accept)) return found;
    return nullptr;
}
}  // namespace

Component* Engine::find_enabled_component(
    const std::function<bool(const Component&)>& accept) const {
    // Lights and render settings are looked up every frame: stop at the first one.
    for (const auto* list : {&scene_roots_, &kept_roots_})
        for (const auto& root : *list)
            if (Component* found = first_enabled_below(*root, accept)) return found;
    return nullptr;
}

// --- Scenes ---------------------------------------------------------------------------------

std::optional<PreparedScene> Engine::build_scene(std::string_view name) {
    if (!source_) {
        log_.error("no scenes are available to load \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    std::string error;
    std::optional<PreparedScene> scene;
    try {
        scene = source_->build(*this, name, error);
    } catch (const std::exception& e) {
        scene.reset();
        error = "scene \"" + std::string(name) + "\" failed to load: " + e.what();
    }
    if (!scene)
        log_.error(error.empty() ? "scene \"" + std::string(name) + "\" failed to load" : error);
    return scene;
}

bool Engine::load_scene(std::string_view name) {
    assert_main_thread("scene loading");
    if (!source_ || !source_->has_scene(name)) {
        log_.error("cannot load scene \"" + std::string(name) + "\": the build has no such scene");
        return false;
    }
    if (shutting_down_) return false;
    if (defers_changes()) {
        pending_load_ = std::string(name);
        return true;
    }
    auto prepared = build_scene(name);
    if (!prepared) return false;
    switch_to(std::move(*prepared));
    process_destroys();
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
    if (!source_ || !source_->has_scene(name)) {
        log_.error("cannot load scene \"" + std::string(name) + "\": the build has no such scene");
        return nullptr;
    }
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = std::string(name);
    async_loads_.push_back(load);
    return load;
}

void Engine::unload_scene_objects() {
    // Destroyed steps run for every object first, then everything is freed. Objects those steps
    // make belong to the old scene and go with it.
    for (int pass = 0; pass < kMaxDestroyPasses && !scene_roots_.empty(); ++pass) {
        auto roots = std::move(scene_roots_);
        scene_roots_.clear();
        for (auto& r : roots) run_destroy_steps(*r);
        roots.clear();
    }
}

void Engine::switch_to(PreparedScene scene) {
    // Loads asked for by the steps below wait for the end of the next frame.
    const bool was_switching = switching_;
    switching_ = true;
    unload_scene_objects();
    scene_name_ = scene.name;
    scene_index_ = scene.build_index;
    adopt(std::move(scene.roots));
    switching_ = was_switching;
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
