#pragma once

// A subject and its baseline timed in turns within one benchmark, so that whatever else the
// machine is doing slows both alike: each iteration runs the baseline, then the subject, each
// `repeats` times, and reports the subject's time per run as the iteration's (register the
// benchmark with UseManualTime). Callers turn the totals into their ratio counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace turns {

// Thread CPU time for work done on the benchmark's thread; the wall clock where the work waits on
// another thread or process (a server, a peer).
enum class Timing { ThreadCpu, Wall };

struct Totals {
    double subject = 0, baseline = 0;
    // The subject's time over the baseline's.
    double ratio() const { return subject / baseline; }
};

inline double now(Timing timing) {
    if (timing == Timing::Wall)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double timed(Timing timing, int repeats, const std::function<void()> &work) {
    double start = now(timing);
    for (int i = 0; i < repeats; ++i)
        work();
    return now(timing) - start;
}

inline Totals compare(benchmark::State &state, const std::function<void()> &subject,
                      const std::function<void()> &baseline, Timing timing = Timing::ThreadCpu,
                      int repeats = 1) {
    Totals totals;
    for (auto _ : state) {
        totals.baseline += timed(timing, repeats, baseline);
        double mine = timed(timing, repeats, subject);
        totals.subject += mine;
        state.SetIterationTime(mine / repeats);
    }
    return totals;
}

} // namespace turns
