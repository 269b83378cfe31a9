// The engine: owns the scene and the objects kept across loads, the clocks, the frame loop,
// timed sequences and deferred calls, the log, random numbers, input, device facts, the
// main-thread executor, the per-frame real-time hooks, the data folder and the local services
// (joined when it ends). One Engine per running game (tests make their own); the window layer
// or the automation console drives it by calling step() once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/executor.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scheduler.h"
#include "platform/core/thread_check.h"

namespace fb {

class KeyValueStore;
class ServiceWorker;

/// A local service kept by the engine (the ads network, analytics): made on first use by
/// Engine::service<T>(), shut down and destroyed when the engine ends, after the scene's last
/// steps and before any worker is joined.
class EngineService {
  public:
    virtual ~EngineService() = default;
    /// The engine is ending: stop workers, flush files. Scene objects are gone by now.
    virtual void shutdown() {}
};

/// Identifies a per-frame real-time hook for removal.
using FrameHookId = std::uint64_t;

/// A scene built and ready to be switched to: its root objects, not yet in the game.
struct PreparedScene {
    std::string name;
    int build_index = -1;
    std::vector<std::unique_ptr<GameObject>> roots;
};

/// Where scenes come from (scene files of assets/, or code in tests).
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    /// Build index of a scene name, or -1 when the build has no such scene.
    virtual int index_of(std::string_view name) const = 0;
    /// Name of the scene at a build index, or "" when there is none.
    virtual std::string name_at(int index) const = 0;
    /// Whether `name` may be loaded: a scene of the build or, for sources that allow it, an
    /// unlisted scene loaded by name (its build index is then -1).
    virtual bool has_scene(std::string_view name) const { return index_of(name) >= 0; }
    /// Builds the scene; on failure returns nullopt and sets `error` (file, object path, what).
    virtual std::optional<PreparedScene> build(Engine& engine, std::string_view name,
                                               std::string& error) = 0;
};

/// A background scene load. Progress stops at 0.9 until activation is allowed.
class AsyncLoad {
  public:
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    /// The scene could not be built (the error is in the log); it will never be done.
    bool failed() const { return failed_; }
    bool allow_scene_activation = true;
    const std::string& scene_name() const { return name_; }

  private:
    friend class Engine;
    std::string name_;
    float progress_ = 0;
    bool done_ = false, failed_ = false;
    std::optional<PreparedScene> prepared_;
};

/// Facts about the device the game asks about; the console and tests set them.
struct DeviceFacts {
    int system_memory_mb = 4096;
    bool internet_reachable = true;
    int screen_width = 1280;
    int screen_height = 720;
    bool is_editor = false;
    /// The phone's accelerometer in g, device axes: x to the right of the screen held in
    /// landscape, y up the screen, z out of it. Lying flat it reads (0, 0, -1); tilting the
    /// right edge down makes x positive.
    Vec3 acceleration{0, 0, -1};
};

/// The screen's sleep timeout: never sleep, or follow the system setting.
enum class SleepTimeout { SystemSetting, NeverSleep };

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Frame loop ------------------------------------------------------------------------
    /// Runs one frame of `real_seconds` of real time (a negative, NaN or infinite length counts
    /// as 0): executor work, starts, fixed steps, per-frame steps, sequences and deferred calls,
    /// late steps, then destruction and scene switches. Per-frame steps run in the order the
    /// behaviours became active; one brought in during a frame starts at the next.
    void step(double real_seconds);
    std::uint64_t frame_count() const { return frame_; }
    bool in_frame() const { return in_frame_; }
    /// Called once per fixed physics step (game time) of each frame, before the per-frame steps.
    /// An error it raises is logged and the frame goes on.
    void add_fixed_step(std::function<void(double)> fn) { fixed_steps_.push_back(std::move(fn)); }
    double fixed_delta_time() const { return fixed_dt_; }
    /// Calls `fn(real_seconds)` at the start of every frame, before posted work runs, whatever
    /// the time scale (a fixed step stops at time scale 0; paced queues and overlay waits count
    /// real time). A hook added during a frame first runs at the next one. Main thread only.
    FrameHookId add_frame_hook(std::function<void(double)> fn);
    /// The same, dropped once `owner` is gone.
    template <class T>
    FrameHookId add_frame_hook(const Weak<T>& owner, std::function<void(double)> fn) {
        return add_hook(owner.life_token(), true, std::move(fn));
    }
    /// Removes a hook; an unknown or removed id does nothing.
    void remove_frame_hook(FrameHookId id);
    std::size_t frame_hook_count() const;

    // --- Time --------------------------------------------------------------------------------
    /// Game time since the app started (scaled).
    double time() const { return game_time_; }
    /// Real time since the app started.
    double real_time() const { return real_time_; }
    /// This frame's game-time length (real length × time scale).
    float delta_time() const { return static_cast<float>(delta_); }
    float unscaled_delta_time() const { return static_cast<float>(unscaled_delta_); }
    float time_scale() const { return time_scale_; }
    /// A negative, NaN or infinite scale is refused (logged) and taken as 0.
    void set_time_scale(float scale);

    // --- Objects -----------------------------------------------------------------------------
    /// A new object in the current scene (active, at the root).
    GameObject& create_object(std::string name);
    /// A detached object for building scenes; nothing of it runs until adopted.
    std::unique_ptr<GameObject> make_detached(std::string name);
    /// Puts detached roots into the current scene and runs their creation steps.
    void adopt(std::vector<std::unique_ptr<GameObject>> roots);
    /// Destroys an object (and everything below it) at the end of the frame; at once when
    /// called between frames from outside game code. Its timed sequences end and its deferred
    /// calls are dropped at once. Asked for by game code between frames (a creation step, a
    /// sequence's first step), it waits for the end of the next frame, so no step ever returns
    /// into a freed object.
    void destroy(GameObject& object);
    /// Keeps a root object (and its children) alive across scene loads.
    void dont_destroy_on_load(GameObject& object);
    /// The first active, enabled component of class T in the scene or the kept objects.
    template <class T>
    T* find_object_of_type() const {
        return static_cast<T*>(find_enabled_component(
            [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }));
    }
    /// An object by path from the roots of the scene or the kept objects: "Canvas/Home/Play".
    GameObject* find(std::string_view path) const;
    /// Every root: the current scene's, then the kept ones.
    std::vector<GameObject*> roots() const;
    /// The same into `out` (emptied first), for a caller that keeps its buffer across frames.
    void roots(std::vector<GameObject*>& out) const;
    /// Calls `fn` on every object active in hierarchy / on every object, parents first.
    void visit_active(const std::function<void(GameObject&)>& fn) const;
    void visit_all(const std::function<void(GameObject&)>& fn) const;
    /// Components that are active and enabled (those whose frame steps run).
    std::size_t live_component_count() const { return live_count_; }

    // --- Scenes ------------------------------------------------------------------------------
    void set_scene_source(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }
    SceneSource* scene_source() const { return source_.get(); }
    /// Replaces the current scene at the end of this frame (at once between frames). Returns
    /// false (and logs) when the build has no such scene, or when a load between frames could
    /// not build it (the current scene then stays). Asked for by game code between frames, or
    /// while a scene is being switched to, it waits for the end of the next frame.
    bool load_scene(std::string_view name);
    bool load_scene(int build_index);
    /// Starts a background load; nullptr (and a log line) when the build has no such scene.
    std::shared_ptr<AsyncLoad> load_scene_async(std::string_view name);
    const std::string& active_scene_name() const { return scene_name_; }
    int active_scene_index() const { return scene_index_; }

    // --- Services ----------------------------------------------------------------------------
    Log& log() { return log_; }
    const Log& log() const { return log_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    DeviceFacts& device() { return device_; }
    MainThreadExecutor& executor() { return executor_; }
    Scheduler& scheduler() { return scheduler_; }
    /// The saved game store; set by the app before the first scene.
    KeyValueStore& store() const;
    void set_store(KeyValueStore* store) { store_ = store; }
    bool has_store() const { return store_ != nullptr; }
    /// The folder of the saved game, where the services keep their files; set by the app at
    /// start-up (empty until then). A text, so this header stays free of <filesystem>.
    const std::string& data_dir() const { return data_dir_; }
    void set_data_dir(std::string dir) { data_dir_ = std::move(dir); }
    /// The path of a file directly inside the data folder. Throws std::invalid_argument for a
    /// name that is not a plain file name ("", ".", "..", anything with a separator) and
    /// std::runtime_error when no data folder is set.
    std::string data_file(std::string_view file_name) const;

    /// In checking builds, reports `what` when the caller is not on the engine's thread.
    void assert_main_thread(std::string_view what) const { thread_.check(what); }
    /// Worker bookkeeping for ServiceWorker (main thread).
    void attach_worker(ServiceWorker& worker);
    void detach_worker(ServiceWorker& worker);
    std::size_t worker_count() const { return workers_.size(); }

    /// A random integer in [min, max) (min when max <= min), from the one shared generator.
    int random_range(int min, int max);
    /// A random float in [min, max].
    float random_range(float min, float max);
    void seed_random(std::uint32_t seed) { rng_.seed(seed); }

    /// A service of another platform module (the physics world, a local service standing in
    /// for an outside SDK), made as `T(engine)` on first use (main thread) and destroyed with the
    /// engine, after every object. One that is an EngineService is shut down (its workers
    /// stopped and joined) after the scene's last steps, before the objects are freed.
    template <class T>
    T& service() {
        if (T* found = find_service<T>()) return *found;
        assert_main_thread("engine services");
        auto made = std::make_shared<T>(*this);
        EngineService* hooks = nullptr;
        if constexpr (std::is_base_of_v<EngineService, T>) hooks = made.get();
        services_.push_back({std::type_index(typeid(T)), made, hooks});
        return *made;
    }
    /// The service of type T, or nullptr when nothing has asked for it yet.
    template <class T>
    T* find_service() const {
        for (const auto& s : services_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.object.get());
        return nullptr;
    }

    // --- Application -------------------------------------------------------------------------
    void quit();
    bool quit_requested() const { return quit_requested_; }
    /// Opens an address in the browser or store app through the opener the app installed.
    void open_url(const std::string& url);
    void set_url_opener(std::function<void(const std::string&)> opener) {
        url_opener_ = std::move(opener);
    }
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    SleepTimeout sleep_timeout() const { return sleep_timeout_; }
    void set_sleep_timeout(SleepTimeout t) { sleep_timeout_ = t; }
    /// Master listener volume in [0, 1].
    float listener_volume() const { return listener_volume_; }
    void set_listener_volume(float v) { listener_volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    /// False when nothing will draw this engine's frames (the headless autopilot): drawing-side
    /// components such as static batches then keep no bookkeeping. The game runs the same.
    bool frames_drawn() const { return frames_drawn_; }
    void set_frames_drawn(bool drawn) { frames_drawn_ = drawn; }

    // --- Used by objects and components --------------------------------------------------------
    /// Logs a scene-configuration or game error raised by a component's step.
    void report(const Component& c, std::string_view step, std::string_view message);
    /// Runs a component's step, catching and logging any error it raises.
    template <class F>
    void run_step(Component& c, std::string_view step, F&& f) {
        ++game_code_depth_;
        try {
            f();
        } catch (const std::exception& e) {
            report(c, step, e.what());
        } catch (...) {
            report(c, step, "unknown error");
        }
        --game_code_depth_;
    }
    /// Runs game code that no step of the frame called (an operation the console calls) the
    /// way a button's handler runs: destruction and scene loads it asks for wait until no step
    /// is running, so none frees the component whose operation is still running. Errors pass
    /// through to the caller.
    template <class F>
    void run_game_code(F&& f) {
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } guard(game_code_depth_);
        f();
    }
    /// True while a component's step, a sequence step or a deferred call is running.
    bool in_game_code() const { return game_code_depth_ > 0 || scheduler_.busy(); }
    void component_became_active(Component& c);
    void component_became_inactive(Component& c, bool ends_sequences);
    void component_enabled_changed(Component& c);
    /// Root bookkeeping for GameObject::set_parent.
    std::unique_ptr<GameObject> release_root(GameObject& object);
    void add_root(std::unique_ptr<GameObject> object);

  private:
    FrameHookId add_hook(std::weak_ptr<const LiveObject*> owner, bool owned,
                         std::function<void(double)> fn);
    void run_frame_hooks();
    void advance_workers();
    void end_services();
    /// The first enabled component of an active object that `accept` takes, walking no further.
    Component* find_enabled_component(const std::function<bool(const Component&)>& accept) const;
    void add_live(Component& c);
    void remove_live(Component& c);
    void compact_ticking();
    void run_starts();
    void run_fixed_step(std::size_t index);
    void process_destroys();
    void destroy_now(GameObject& object);
    void detach_and_free(GameObject& object);
    void run_destroy_steps(GameObject& object);
    void end_sequences_below(GameObject& object);
    bool defers_changes() const { return in_frame_ || in_game_code() || switching_; }
    void switch_to(PreparedScene scene);
    void unload_scene_objects();
    std::optional<PreparedScene> build_scene(std::string_view name);

    static constexpr int kMaxFixedSteps = 50;
    static constexpr int kMaxDestroyPasses = 64;

    ThreadOwner thread_;
    Log log_;
    Input input_;
    DeviceFacts device_;
    MainThreadExecutor executor_;
    Scheduler scheduler_;
    KeyValueStore* store_ = nullptr;
    std::unique_ptr<SceneSource> source_;

    std::vector<std::unique_ptr<GameObject>> scene_roots_, kept_roots_;
    std::string scene_name_;
    int scene_index_ = -1;

    // Live (active and enabled) components that tick, in the order they became live, with holes
    // where some left during the frame.
    std::vector<Component*> ticking_;
    std::size_t ticking_count_ = 0, live_count_ = 0;
    std::vector<Weak<Component>> start_queue_, start_batch_;
    std::vector<Weak<GameObject>> destroy_queue_;
    std::vector<std::function<void(double)>> fixed_steps_;
    struct ServiceSlot {
        std::type_index type;
        std::shared_ptr<void> object;
        EngineService* hooks = nullptr;  // shut down when the engine ends
    };
    std::vector<ServiceSlot> services_;

    std::optional<std::string> pending_load_;
    std::vector<std::shared_ptr<AsyncLoad>> async_loads_;

    double game_time_ = 0, real_time_ = 0, delta_ = 0, unscaled_delta_ = 0;
    double fixed_accumulator_ = 0, fixed_dt_ = 0.02;
    float time_scale_ = 1;
    std::uint64_t frame_ = 0;
    bool in_frame_ = false;
    bool shutting_down_ = false;
    bool switching_ = false;  // a scene is being unloaded or brought in
    int game_code_depth_ = 0;

    std::mt19937 rng_{std::random_device{}()};
    bool quit_requested_ = false;
    bool frames_drawn_ = true;
    std::function<void(const std::string&)> url_opener_;
    std::vector<std::string> opened_urls_;
    SleepTimeout sleep_timeout_ = SleepTimeout::SystemSetting;
    float listener_volume_ = 1;

    struct FrameHook {
        FrameHookId id;
        bool owned;
        std::weak_ptr<const LiveObject*> owner;
        std::function<void(double)> fn;
    };
    std::vector<FrameHook> frame_hooks_;
    FrameHookId next_hook_id_ = 1;
    std::string data_dir_;
    std::vector<ServiceWorker*> workers_;
};

}  // namespace fb
