// What an engine frame costs: per-frame steps should cost by what is active, not by what exists,
// and waiting sequences should cost nothing until they are due.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace {

using fb::Engine;
using fb::Sequence;

/// A behaviour with the smallest real per-frame step.
class Ticker : public fb::Behaviour {
  public:
    void update() override { benchmark::DoNotOptimize(++ticks); }
    int ticks = 0;
};

/// A non-ticking owner of sequences, so frames measure the sequences alone.
class SequenceOwner : public fb::Component {
  public:
    Sequence EveryFrame() {
        for (;;) co_await fb::next_frame();
    }
    Sequence EveryFrameInGameTime(double frame) {
        for (;;) co_await fb::wait_seconds(frame);
    }
    Sequence WaitLong() { co_await fb::wait_seconds(1e9); }
};

void register_bench_classes() {
    auto& r = fb::ClassRegistry::global();
    r.add<Ticker>("BenchTicker");
    r.add<SequenceOwner>("BenchSequenceOwner");
}

constexpr double kFrame = 1.0 / 60;

/// Frame cost with `active` ticking behaviours and `inactive` hidden objects that each carry one.
void BM_Frame(benchmark::State& state) {
    register_bench_classes();
    const auto active = static_cast<int>(state.range(0));
    const auto inactive = static_cast<int>(state.range(1));
    Engine engine;
    for (int i = 0; i < active; ++i) engine.create_object("On").add_component<Ticker>();
    for (int i = 0; i < inactive; ++i) {
        fb::GameObject& o = engine.create_object("Off");
        o.add_component<Ticker>();
        o.set_active(false);
    }
    engine.step(kFrame);  // starts
    for (auto _ : state) engine.step(kFrame);
    state.counters["active"] = active;
    state.counters["inactive"] = inactive;
    state.counters["ns_per_active"] = benchmark::Counter(
        static_cast<double>(active),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)
    ->Args({100, 0})
    ->Args({100, 10000})
    ->Args({1000, 10000})
    ->Args({1000, 0})
    ->Unit(benchmark::kMicrosecond);

/// Owners with `count` sequences between them, each started by `make`.
template <class Make>
void start_sequences(Engine& engine, int count, Make make) {
    constexpr int kPerOwner = 100;
    for (int started = 0; started < count;) {
        auto* owner = engine.create_object("Owner").add_component<SequenceOwner>();
        for (int i = 0; i < kPerOwner && started < count; ++i, ++started)
            owner->start_sequence(make(*owner));
    }
}

/// Frame cost when every one of `count` sequences is due: each resumes once and waits again.
void BM_ResumeDueSequences_NextFrame(benchmark::State& state) {
    register_bench_classes();
    const auto count = static_cast<int>(state.range(0));
    Engine engine;
    start_sequences(engine, count, [](SequenceOwner& o) { return o.EveryFrame(); });
    engine.step(kFrame);
    for (auto _ : state) engine.step(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ResumeDueSequences_NextFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ResumeDueSequences_GameTime(benchmark::State& state) {
    register_bench_classes();
    const auto count = static_cast<int>(state.range(0));
    Engine engine;
    start_sequences(engine, count, [](SequenceOwner& o) { return o.EveryFrameInGameTime(kFrame); });
    engine.step(kFrame);
    for (auto _ : state) engine.step(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ResumeDueSequences_GameTime)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// Frame cost when `count` sequences wait and none is due.
void BM_FrameWithWaitingSequences(benchmark::State& state) {
    register_bench_classes();
    const auto count = static_cast<int>(state.range(0));
    Engine engine;
    start_sequences(engine, count, [](SequenceOwner& o) { return o.WaitLong(); });
    engine.step(kFrame);
    for (auto _ : state) engine.step(kFrame);
    state.counters["waiting"] = static_cast<double>(engine.scheduler().running_count());
}
BENCHMARK(BM_FrameWithWaitingSequences)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
