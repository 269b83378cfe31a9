// Engine support for services on other threads: the main-thread check of the log, the store and
// scene objects; executor work that carries its owner; per-frame real-time hooks; the data
// folder; service workers on the engine's clock, joined when the engine ends.
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/core/service_worker.h"
#include "platform/store/memory_store.h"
#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// --- Main-thread check ----------------------------------------------------------------------

/// Collects what the thread check reports while it is installed.
class ViolationRecorder {
  public:
    // The handler captures this, so the recorder has to stay in place until its destructor puts
    // the earlier handler back; the mutex member already rules out copying and moving it.
    ViolationRecorder() {
        previous_ = set_thread_violation_handler([this](std::string_view what) {
            // The handler can be called from the thread that made the touch, so the list is locked
            // here and in seen().
            std::lock_guard lock(mutex_);
            seen_.emplace_back(what);
        });
    }
    ~ViolationRecorder() { set_thread_violation_handler(std::move(previous_)); }
    // Returns a copy made under the lock, so the caller can read it while further reports arrive.
    std::vector<std::string> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> seen_;
    ThreadViolationHandler previous_;
};

struct TouchCase {
    const char* name;
    // The text the handler must receive, exactly once, for the touch from the other thread.
    const char* reported;
    // Run twice in each test, first on the main thread and then on another, so a touch must work a
    // second time on the state the first one left.
    std::function<void(Engine&, KeyValueStore&, GameObject&)> touch;
};
// gtest finds this by argument type and prints the case name; without it a failing parameter would
// show as raw bytes.
void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name;
}

class MainThreadCheck : public CoreTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(MainThreadCheck, ATouchFromAnotherThreadIsReportedAndTheMainThreadsIsNot) {
    // A build without the checks would report nothing, so the case is skipped instead of failing.
    if (!thread_checks_enabled()) GTEST_SKIP() << "built without FAREBOX_THREAD_CHECKS";
    MemoryStore store;
    GameObject& bus = root("Bus");
    // Installed after the store and the object are made, so that only the touches are recorded.
    ViolationRecorder recorder;

    GetParam().touch(engine, store, bus);
    EXPECT_THAT(recorder.seen(), IsEmpty());

    // The main thread waits in join, so the touch itself races with nothing.
    std::thread other([&] { GetParam().touch(engine, store, bus); });
    other.join();
    EXPECT_THAT(recorder.seen(), ElementsAre(GetParam().reported));
}

// ObjectShown flips the flag instead of setting a fixed value: the main thread hides the object,
// then the other thread shows it, so both runs are real changes.
INSTANTIATE_TEST_SUITE_P(
    Touches, MainThreadCheck,
    ::testing::Values(
        TouchCase{"LogLine", "log",
                  [](Engine& e, KeyValueStore&, GameObject&) { e.log().debug("x"); }},
        TouchCase{"StoreWrite", "store",
                  [](Engine&, KeyValueStore& s, GameObject&) { s.set_int("TotalCash", 5); }},
        TouchCase{"StoreRead", "store",
                  [](Engine&, KeyValueStore& s, GameObject&) { (void)s.get_text("GameStarter"); }},
        TouchCase{"ObjectShown", "scene objects",
                  [](Engine&, KeyValueStore&, GameObject& o) { o.set_active(!o.active_self()); }},
        TouchCase{"ObjectFound", "scene objects",
                  [](Engine& e, KeyValueStore&, GameObject&) { (void)e.find("Bus"); }},
        TouchCase{"ChildLookedUp", "scene objects",
                  [](Engine&, KeyValueStore&, GameObject& o) { (void)o.find_child("Door"); }}),
    CaseName{});

// --- Executor work with an owner ------------------------------------------------------------

using OwnedWorkTest = CoreTest;

TEST_F(OwnedWorkTest, WorkForALiveOwnerRunsAndWorkForAGoneOwnerIsDroppedWithOneLine) {
    Probe& kept = probe("AdManager");
    Probe& gone = probe("SecondManager");
    // The handles are made on the main thread; the worker merely passes them on and never touches
    // the probes.
    const Weak<Probe> kept_handle(&kept), gone_handle(&gone);
    int ran = 0;
    std::thread worker([&] {
        engine.executor().post(kept_handle, "banner loaded", [&ran] { ++ran; });
        // Adds 100 so that a wrong run shows in the total: 101 if both ran, 100 if only the
        // dropped one did.
        engine.executor().post(gone_handle, "interstitial loaded", [&ran] { ran += 100; });
    });
    // Both posts are queued before the owner is destroyed, so its absence has to be noticed when
    // the work comes up to run, not when it is posted.
    worker.join();
    engine.destroy(gone.game_object());
    // Marked after the destruction, so that lines logged by it do not count towards the single
    // line expected from the frame.
    const auto mark = engine.log().next_serial();
    frames(1);
    EXPECT_EQ(ran, 1);
    const auto lines = engine.log().since(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "posted work dropped, its owner is gone: interstitial loaded");
    EXPECT_EQ(lines[0].level, Log::Level::Debug);
}

// --- Per-frame real-time hook ---------------------------------------------------------------

using FrameHookTest = CoreTest;

TEST_F(FrameHookTest, RunsEveryFrameWithRealTimeWhateverTheTimeScale) {
    std::vector<double> seen;
    const FrameHookId id = engine.add_frame_hook([&seen](double dt) { seen.push_back(dt); });
    frames(1, 0.1);
    engine.set_time_scale(0);
    frames(2, 0.25);
    EXPECT_EQ(engine.time(), 0.1);  // game time stood still
    // The hook receives each frame's real length unscaled: 0.25 twice at scale 0, while game time
    // stays at the 0.1 of the first frame.
    EXPECT_THAT(seen, ElementsAre(0.1, 0.25, 0.25));
    engine.remove_frame_hook(id);
    frames(1);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(engine.frame_hook_count(), 0u);
}

TEST_F(FrameHookTest, RunsBeforePostedWorkAndStopsWithItsOwner) {
    Probe& overlay = probe("Overlay");
    engine.add_frame_hook(Weak<Probe>(&overlay), [](double) { journal().push_back("hook"); });
    engine.executor().post([] { journal().push_back("posted work"); });
    // Drops the lines written while the probe was created, leaving only what the frame adds.
    journal().clear();
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("hook", "posted work", "Overlay.start", "Overlay.update",
                                       "Overlay.late_update"));
    engine.destroy(overlay.game_object());
    journal().clear();
    frames(2);
    EXPECT_THAT(journal_of("hook"), IsEmpty());
    // Nobody called remove_frame_hook; the hook left the engine because its owner was gone.
    EXPECT_EQ(engine.frame_hook_count(), 0u);
}

TEST_F(FrameHookTest, AHookAddedOrRemovedByAHookTakesEffectSafelyAndAFailureIsLogged) {
    int added_runs = 0, self_removing_runs = 0;
    // Declared first and captured by reference, because the id is known only once add_frame_hook
    // returns. The hook does not run before the next frame, by when the id is set.
    FrameHookId self = 0;
    self = engine.add_frame_hook([&](double) {
        ++self_removing_runs;
        // The hook goes on using its captures after removing itself, so the engine must keep the
        // function alive until this call ends.
        engine.remove_frame_hook(self);
        engine.add_frame_hook([&added_runs](double) { ++added_runs; });
        // Thrown after both changes, so the test also shows that a failing hook does not undo
        // them.
        throw std::runtime_error("queue file missing");
    });
    frames(1);
    EXPECT_EQ(self_removing_runs, 1);
    EXPECT_EQ(added_runs, 0);  // from the next frame on
    frames(2);
    EXPECT_EQ(self_removing_runs, 1);
    EXPECT_EQ(added_runs, 2);
    EXPECT_THAT(errors(), ElementsAre("frame hook: queue file missing"));
}

// --- Data folder ----------------------------------------------------------------------------

TEST(DataFolderTest, GameCodeReachesPlainFilesInsideIt) {
    Engine e;
    EXPECT_THROW(e.data_file("EventLog.txt"), std::runtime_error);  // none set yet
    e.set_data_dir("/tmp/farebox-data");
    EXPECT_EQ(e.data_dir(), "/tmp/farebox-data");
    EXPECT_EQ(e.data_file("analytics-events.jsonl"), "/tmp/farebox-data/analytics-events.jsonl");
    // Only a bare file name is accepted. "logs/EventLog.txt" would stay inside the folder and is
    // still refused, and a backslash counts as a separator too.
    for (const char* bad :
         {"", ".", "..", "../farebox.db", "logs/EventLog.txt", "/etc/passwd", "..\\farebox.db"})
        EXPECT_THROW(e.data_file(bad), std::invalid_argument) << bad;
}

// --- Service workers ------------------------------------------------------------------------

using ServiceWorkerTest = CoreTest;

TEST_F(ServiceWorkerTest, AJobRunsOnItsThreadInTheFrameItIsDueAndItsAnswerRunsOnTheMainThread) {
    ServiceWorker worker(engine, "ads");
    Probe& manager = probe("AdManager");
    const Weak<Probe> owner(&manager);
    const auto main_id = std::this_thread::get_id();
    std::thread::id job_thread;
    // Frames count from 1 once stepping begins, so 0 means that no answer has run yet.
    std::uint64_t job_frame_seen_by_main = 0;
    std::atomic<bool> on_worker{false};
    // The handle is copied into the job, while the locals are taken by reference; they outlive the
    // job, which is over before the checks below.
    worker.schedule(0.25, [&, owner] {
        job_thread = std::this_thread::get_id();
        on_worker = worker.on_worker_thread();
        worker.post(owner, "ad loaded", [&] { job_frame_seen_by_main = engine.frame_count(); });
    });
    frames(2, 0.1);  // real time 0.2: not due yet
    EXPECT_EQ(job_frame_seen_by_main, 0u);
    EXPECT_EQ(worker.pending(), 1u);
    frames(1, 0.1);  // 0.3: due, answered in the same frame
    // The answer is posted from the worker during frame 3 and runs in that same frame, so the
    // engine has to wait for due jobs before it runs posted work.
    EXPECT_EQ(job_frame_seen_by_main, 3u);
    EXPECT_NE(job_thread, main_id);
    EXPECT_TRUE(on_worker);
    EXPECT_EQ(worker.pending(), 0u);
}

TEST_F(ServiceWorkerTest, LatencyRunsOnTheEnginesRealClockNotTheWallClockNorGameTime) {
    ServiceWorker worker(engine, "analytics");
    std::vector<std::string> order;  // written by jobs only while the main thread waits
    engine.set_time_scale(0);        // a paused game still hears from its services
    worker.schedule(30.0, [&] { order.push_back("late"); });
    worker.schedule(1.0, [&] {
        order.push_back("first");
        worker.schedule(0, [&] { order.push_back("follow-up"); });  // due at once, same wait
    });
    worker.schedule(1.0, [&] { order.push_back("second"); });
    frames(1, 1.0);  // one headless frame of a whole second takes no wall time
    // Jobs run by due time, and those due together run in the order they were scheduled. The
    // follow-up is also due at 1.0 but was scheduled last, so it comes after "second".
    EXPECT_THAT(order, ElementsAre("first", "second", "follow-up"));
    EXPECT_DOUBLE_EQ(worker.now(), 1.0);
    // Brings real time to 1 + 29 = 30, exactly when the job scheduled first is due.
    frames(1, 29.0);
    EXPECT_THAT(order, ElementsAre("first", "second", "follow-up", "late"));
}

TEST_F(ServiceWorkerTest, TheSameScriptGivesTheSameFramesEveryRun) {
    // Each run has its own engine and worker and returns the frame number in which each answer
    // arrived.
    auto run = [] {
        Engine e;
        ServiceWorker worker(e, "ads");
        std::vector<std::uint64_t> answered;
        for (int i = 0; i < 20; ++i)
            worker.schedule(0.05 * i, [&worker, &answered, &e] {
                worker.post(Weak<GameObject>(), "", [] {});  // dropped: a null owner is gone
                e.executor().post([&answered, &e] { answered.push_back(e.frame_count()); });
            });
        // The last job is due at 0.05 * 19 = 0.95 s and 70 frames cover about 1.17 s, so all 20
        // answers arrive.
        for (int f = 0; f < 70; ++f) e.step(1.0 / 60);
        return answered;
    };
    const auto first = run();
    EXPECT_EQ(first.size(), 20u);
    // Repeated because an answer that depended on thread timing might still match in a single run.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(run(), first);
}

TEST_F(ServiceWorkerTest, AJobThatThrowsIsLoggedOnTheMainThreadAndTheWorkerGoesOn) {
    ServiceWorker worker(engine, "ads");
    bool later = false;
    worker.schedule(0, [] { throw std::runtime_error("no fill"); });
    worker.schedule(0, [&later] { later = true; });
    frames(1);
    EXPECT_TRUE(later);
    EXPECT_THAT(errors(), ElementsAre("ads worker: no fill"));
}

TEST_F(ServiceWorkerTest, FlushRunsEveryScheduledJobAtOnceOnTheWorker) {
    ServiceWorker worker(engine, "analytics");
    std::vector<std::string> order;
    worker.schedule(5, [&] { order.push_back("in five seconds"); });
    worker.schedule(1, [&] { order.push_back("in one second"); });
    // The latest due time, not that of the job scheduled last, which is 1.
    EXPECT_DOUBLE_EQ(worker.last_due(), 5);
    EXPECT_THAT(worker.flush(), IsEmpty());
    EXPECT_THAT(order, ElementsAre("in one second", "in five seconds"));
    EXPECT_EQ(worker.pending(), 0u);
    // The worker's clock has moved on to the last due time although the engine ran no frame.
    EXPECT_DOUBLE_EQ(worker.now(), 5);
}

struct EchoService : EngineService {
    explicit EchoService(Engine& e) : worker(e, "echo") {}
    void shutdown() override {
        shut_down = true;
        ++*shutdowns;
    }
    ServiceWorker worker;
    bool shut_down = false;
    // Shared so that the count can be read after the engine has destroyed the service.
    std::shared_ptr<int> shutdowns = std::make_shared<int>(0);
};

TEST(ServiceLifetimeTest, TheEngineShutsItsServicesDownAndJoinsEveryWorkerWhenItEnds) {
    auto engine = std::make_unique<Engine>();
    EchoService& service = engine->service<EchoService>();
    EXPECT_EQ(&engine->service<EchoService>(), &service);  // one per engine
    EXPECT_EQ(engine->find_service<EchoService>(), &service);
    // Copied now because the service reference dangles once the engine is reset.
    const auto shutdowns = service.shutdowns;

    // A worker the engine does not own, still alive after it.
    auto stray = std::make_unique<ServiceWorker>(*engine, "stray");
    auto ran = std::make_shared<std::atomic<int>>(0);
    // Due at 100 s while the engine reaches only 1 s, so both jobs are still waiting when it ends.
    stray->schedule(100, [ran] { ++*ran; });
    service.worker.schedule(100, [ran] { ++*ran; });
    EXPECT_EQ(engine->worker_count(), 2u);
    engine->step(1);

    engine.reset();
    EXPECT_EQ(*shutdowns, 1);
    // The engine does not own this worker but must still stop it, because the worker was built on
    // a reference to the engine.
    EXPECT_TRUE(stray->stopped());
    EXPECT_EQ(stray->pending(), 0u);  // dropped, never run
    // A stopped worker ignores new jobs, even one due at once; the final count of 0 proves it.
    stray->schedule(0, [ran] { ++*ran; });
    stray.reset();  // safe after the engine
    EXPECT_EQ(*ran, 0);
}

TEST(ServiceLifetimeTest, AWorkerStoppedByItsServiceLeavesTheEngine) {
    Engine e;
    {
        ServiceWorker w(e, "short-lived");
        EXPECT_EQ(e.worker_count(), 1u);
        w.stop();
        // Stopping twice is allowed, and the second call changes nothing.
        w.stop();
        e.step(0.1);  // a stopped worker is not waited for
    }
    EXPECT_EQ(e.worker_count(), 0u);
    // Steps once more after the worker's destruction, which would go wrong if the engine still
    // held on to it.
    e.step(0.1);
}

}  // namespace
}  // namespace fb::test
