// Deferred-call dispatch and timer firing through the run loop, each timed in turns with calling
// as many callbacks directly through std::function ("vs_direct": the run loop's time over the
// direct calls').
#include "base/RunLoop.h"
#include "base/Timer.h"
#include "base/VirtualClock.h"
#include "support/Turns.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

using base::Object;
using base::RunLoop;

struct Target : Object {
    void tick() { ++calls; }
    int64_t calls = 0;
};

// The baseline: `count` callbacks called directly.
class DirectCalls {
public:
    explicit DirectCalls(int64_t count)
        : calls_(size_t(count), [t = target_.get()](Object *) { t->tick(); }) {}
    void run() {
        for (auto &call : calls_)
            call(nullptr);
        benchmark::DoNotOptimize(target_->calls);
    }

private:
    base::Ref<Target> target_ = base::make<Target>();
    std::vector<std::function<void(Object *)>> calls_;
};

// Schedules a batch of zero-delay calls on one target and runs the pass that dispatches them.
void DeferredCallDispatch(benchmark::State &state) {
    RunLoop &loop = RunLoop::main();
    auto target = base::make<Target>();
    DirectCalls direct(state.range(0));
    turns::Totals totals = turns::compare(
        state,
        [&] {
            for (int64_t i = 0; i < state.range(0); ++i)
                loop.performAfter(0, BASE_ACTION(target.get(), tick));
            loop.runOnce(RunLoop::Default, 0);
        },
        [&] { direct.run(); });
    if (target->calls != state.iterations() * state.range(0))
        state.SkipWithError("not every deferred call ran");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["vs_direct"] = totals.ratio();
}
BENCHMARK(DeferredCallDispatch)->Arg(1000)->UseManualTime();

// Repeating timers under a virtual clock: each iteration advances far enough for range(0) firings
// spread over range(1) timers.
void TimerFiring(benchmark::State &state) {
    base::VirtualClock clock;
    base::Clock::setCurrent(&clock);
    auto target = base::make<Target>();
    const int64_t timerCount = state.range(1);
    std::vector<base::Ref<base::Timer>> timers;
    for (int64_t i = 0; i < timerCount; ++i)
        timers.push_back(
            base::Timer::scheduled(0.001 * double(timerCount), true, BASE_ACTION(target.get(), tick)));
    const double span = 0.001 * double(state.range(0));
    DirectCalls direct(state.range(0));
    turns::Totals totals = turns::compare(
        state, [&] { clock.advance(span); }, [&] { direct.run(); });
    for (auto &timer : timers)
        timer->invalidate();
    base::Clock::setCurrent(nullptr);
    state.SetItemsProcessed(target->calls);
    state.counters["vs_direct"] = totals.ratio();
}
BENCHMARK(TimerFiring)->Args({1000, 1})->Args({1000, 50})->UseManualTime();

} // namespace
