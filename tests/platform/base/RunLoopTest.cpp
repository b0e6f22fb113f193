/*
 * Checks base::RunLoop: delayed and zero-delay calls, their order, cancelling, how long targets
 * live, modes, nested passes, posts from other threads, wakeups, descriptor sources and keep-alive
 * sources. The VirtualTime fixture installs a VirtualClock so clock.advance() fires due calls
 * without real waiting, and drains the main loop afterwards so leftovers do not reach the next
 * test. Tests on real time bound their waits with runUntil.
 */
#include "base/RunLoop.h"
#include "base/Thread.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using base::Action;
using base::FdSource;
using base::Object;
using base::Ref;
using base::RunLoop;
using base::VirtualClock;

// A target that writes what happens to it into a shared log.
struct Probe : Object {
    Probe(std::vector<std::string> &log, std::string name) : log(log), name(std::move(name)) {}
    // Logging on destruction lets tests see exactly when the loop lets go of a target.
    ~Probe() override { log.push_back(name + " gone"); }
    void ping() { log.push_back(name + " ping"); }
    void pong() { log.push_back(name + " pong"); }
    std::vector<std::string> &log;
    std::string name;
};

Action logging(std::vector<std::string> &log, std::string text) {
    // The log is captured by reference, so it must outlive the call; the text names the Action
    // too.
    return Action(text, [&log, text](Object *) { log.push_back(text); });
}

// Runs the main loop until `done` answers true; a generous real-time bound turns a hang into a
// failure.
template <class F> bool runUntil(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Short passes keep `done` rechecked often while the loop waits for work.
        RunLoop::main().runOnce(RunLoop::Default, 0.05);
    }
    return true;
}

class VirtualTime : public ::testing::Test {
protected:
    void SetUp() override { base::Clock::setCurrent(&clock); }
    void TearDown() override {
        // Runs passes until one runs nothing, and only then removes the virtual clock, so pending
        // zero-delay calls still fire under it.
        while (RunLoop::main().runOnce(RunLoop::Default, 0)) {
        }
        base::Clock::setCurrent(nullptr);
    }
    VirtualClock clock;
    RunLoop &loop = RunLoop::main();
    std::vector<std::string> log;
};

TEST_F(VirtualTime, ZeroDelayRunsOnTheNextPassInOrderNeverInsideTheCaller) {
    loop.performAfter(0, Action("outer", [&](Object *) {
                          log.push_back("outer");
                          loop.performAfter(0, logging(log, "a"));
                          loop.performAfter(0, logging(log, "b"));
                          log.push_back("outer done");
                      }));
    loop.performAfter(0, logging(log, "c"));
    EXPECT_TRUE(log.empty());

    // The first pass runs outer and c, both queued before it; a and b, queued during the pass,
    // wait for the second; the third returns false as nothing is left.
    EXPECT_TRUE(loop.runOnce(RunLoop::Default, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer done", "c"}));
    EXPECT_TRUE(loop.runOnce(RunLoop::Default, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer done", "c", "a", "b"}));
    EXPECT_FALSE(loop.runOnce(RunLoop::Default, 0));
}

// Calls fire in time order, ties in the order queued (chain before tie, both at 0.5). chained is
// queued at 0.5 for 1.0 later, so at 1.5 it is still inside the 3.0 advance and runs before late
// at 2.0; beyond at 9.0 waits for the second advance, 3 + 6.
TEST_F(VirtualTime, CallsFireAtTheirVirtualTimesInTimeOrder) {
    std::vector<double> times;
    auto at = [&](std::string text) {
        return Action(text, [&, text](Object *) {
            log.push_back(text);
            times.push_back(clock.monotonic());
        });
    };
    loop.performAfter(2.0, at("late"));
    loop.performAfter(0.5, Action("chain", [&](Object *) {
                          log.push_back("chain");
                          times.push_back(clock.monotonic());
                          // Falls due inside the span being advanced, so it fires in this advance.
                          loop.performAfter(1.0, at("chained"));
                      }));
    loop.performAfter(0.5, at("tie"));
    loop.performAfter(9.0, at("beyond"));

    clock.advance(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"chain", "tie", "chained", "late"}));
    EXPECT_EQ(times, (std::vector<double>{0.5, 0.5, 1.5, 2.0}));
    EXPECT_DOUBLE_EQ(clock.monotonic(), 3.0);

    clock.advance(6.0);
    EXPECT_EQ(log.back(), "beyond");
    EXPECT_EQ(times.back(), 9.0);
}

// Naming a target and an operation removes only that target's calls of that name; an empty name
// removes all of the target's calls. Cancelling b's pong removes nothing, since b has none.
TEST_F(VirtualTime, CancellingByTargetAndOperationRemovesOnlyThose) {
    struct Case {
        const char *cancel; // "a" or "b": which target
        const char *name;
        std::vector<std::string> left;
    } cases[] = {
        {"a", "ping", {"b ping", "anonymous", "a pong"}},
        {"a", "", {"b ping", "anonymous"}},
        {"b", "pong", {"a ping", "b ping", "anonymous", "a pong"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> calls;
        // The probes log into `calls` too, but they are destroyed after the check, so "gone"
        // entries never show in the compared lists.
        auto a = base::make<Probe>(calls, "a");
        auto b = base::make<Probe>(calls, "b");
        loop.performAfter(0, BASE_ACTION(a.get(), ping));
        loop.performAfter(0.1, BASE_ACTION(a.get(), pong));
        loop.performAfter(0, BASE_ACTION(b.get(), ping));
        loop.performAfter(0, logging(calls, "anonymous"));
        loop.cancelPerforms(std::string(c.cancel) == "a" ? a.get() : b.get(), c.name);
        // Every expected list still holds "anonymous", so this null-target cancel leaves the
        // target-less call queued.
        loop.cancelPerforms(nullptr);
        // One second covers both the zero-delay calls and a's pong at 0.1.
        clock.advance(1);
        EXPECT_EQ(calls, c.left) << c.cancel << " " << c.name;
    }
}

TEST_F(VirtualTime, ATargetStaysAliveUntilItsCallHasRun) {
    auto first = base::make<Probe>(log, "first");
    auto second = base::make<Probe>(log, "second");
    loop.performAfter(0, BASE_ACTION(first.get(), ping));
    loop.performAfter(0, BASE_ACTION(second.get(), pong));
    base::Weak<Probe> watch = first;
    first.reset();
    second.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(log.empty());

    loop.runOnce(RunLoop::Default, 0);
    // The loop holds each target until its call has run and releases it straight after, so "first
    // gone" comes before second's call.
    EXPECT_EQ(log, (std::vector<std::string>{"first ping", "first gone", "second pong", "second gone"}));
}

TEST_F(VirtualTime, ACancelledCallLetsGoOfItsTargetAtOnce) {
    auto target = base::make<Probe>(log, "t");
    const Object *id = target.get();
    loop.performAfter(1, BASE_ACTION(target.get(), ping));
    target.reset();
    EXPECT_TRUE(log.empty());
    // Cancelling drops the loop's reference at once: the target is destroyed inside this call, and
    // the later advance runs nothing.
    loop.cancelPerforms(id, "ping");
    EXPECT_EQ(log, (std::vector<std::string>{"t gone"}));
    clock.advance(2);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(VirtualTime, ModesSelectWhatRuns) {
    const std::string custom = "HTTPRequestRunLoopMode";
    loop.performAfter(0, logging(log, "default"));
    loop.performAfter(0, logging(log, "common"), {RunLoop::Common});
    loop.performAfter(0, logging(log, "custom"), {custom});
    loop.performAfter(0, logging(log, "both"), {custom, RunLoop::Default});
    loop.post([&] { log.push_back("posted"); });

    // The custom pass runs only calls listing the custom mode; "common" is not among them, so
    // Common does not cover this mode.
    EXPECT_TRUE(loop.runOnce(custom, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"custom", "both"}));
    EXPECT_TRUE(loop.runOnce(RunLoop::Default, 0));
    // In the Default pass the post runs before the zero-delay performs, and the Common call runs
    // with them.
    EXPECT_EQ(log, (std::vector<std::string>{"custom", "both", "posted", "default", "common"}));
    EXPECT_FALSE(loop.runOnce(custom, 0));
}

TEST_F(VirtualTime, ANestedPassDoesNotRunACallTwice) {
    loop.performAfter(0, Action("outer", [&](Object *) {
                          log.push_back("outer");
                          loop.runOnce(RunLoop::Default, 0); // as a synchronous request does
                      }));
    loop.performAfter(0, logging(log, "inner"));
    // The nested pass inside outer runs inner; the outer pass does not run it again, nor does the
    // following one, so the log holds each once.
    loop.runOnce(RunLoop::Default, 0);
    loop.runOnce(RunLoop::Default, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(VirtualTime, RunOnceDoesNotSleepForAVirtualDeadline) {
    loop.performAfter(100, logging(log, "far"));
    auto start = std::chrono::steady_clock::now();
    // The only deadline is virtual, 100 ahead, so the pass returns false without sleeping its 30
    // s; the later cancel leaves "far", which the advance then fires.
    EXPECT_FALSE(loop.runOnce(RunLoop::Default, 30));
    // Sleeping would take the whole 30 s; a machine however slow returns sooner without.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(log.empty());
    loop.cancelPerforms(nullptr);
    clock.advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"far"}));
}

TEST(RunLoop, RunOnceTimesOutWhenNothingHappens) {
    EXPECT_FALSE(RunLoop::main().runOnce(RunLoop::Default, 0.02));
}

// Every call made from the worker runs on the main thread, in order; waiting for the last one
// blocks the worker until it ran, so its own note comes last.
TEST(RunLoop, PostAndPerformOnMainFromAnotherThreadRunOnTheLoop) {
    std::mutex lock;
    std::vector<std::string> log;
    auto note = [&](std::string s) {
        std::lock_guard guard(lock);
        log.push_back(s);
    };
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        RunLoop::main().post([&] { note(base::Thread::isMain() ? "post on main" : "post elsewhere"); });
        base::performOnMain([&] { note(base::Thread::isMain() ? "nowait on main" : "nowait elsewhere"); },
                            false);
        base::performOnMain([&] { note(base::Thread::isMain() ? "wait on main" : "wait elsewhere"); }, true);
        note("worker after wait");
        workerDone = true;
    });
    EXPECT_TRUE(runUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(log, (std::vector<std::string>{"post on main", "nowait on main", "wait on main",
                                             "worker after wait"}));
}

TEST(RunLoop, EveryPostWakesASleepingLoop) {
    // One wake stands for every post made before the loop takes its posts; a post made after must
    // wake it again. Each burst waits for the loop to run the last one, so it often lands while the
    // loop is asleep; a lost wake shows as a pass that sleeps its whole minute.
    // A loop that looks again before it sleeps must take them just the same.
    constexpr int bursts = 2000, burst = 3;
    // Runs once with no extra looks before sleeping and once with 32.
    for (int idlePolls : {0, 32}) {
        RunLoop::main().setIdlePolls(idlePolls);
        std::atomic<int> ran{0};
        std::thread poster([&] {
            for (int i = 0; i < bursts; ++i) {
                // Each burst waits until all earlier posts have run, so it is posted while the
                // loop may be asleep.
                while (ran.load() < i * burst)
                    std::this_thread::yield();
                for (int j = 0; j < burst; ++j)
                    RunLoop::main().post([&] { ++ran; });
            }
        });
        bool woken = true;
        while (woken && ran.load() < bursts * burst)
            woken = RunLoop::main().runOnce(RunLoop::Default, 60);
        poster.join();
        EXPECT_TRUE(woken) << idlePolls;
        EXPECT_EQ(ran.load(), bursts * burst) << idlePolls;
    }
    // Sets idle polls back to 0, as in the first round, for the tests that follow.
    RunLoop::main().setIdlePolls(0);
}

TEST(RunLoop, PerformOnMainFromTheMainThreadWaitsOnlyByRunningAtOnce) {
    std::vector<std::string> log;
    base::performOnMain([&] { log.push_back("later"); }, false);
    // On the main thread a waiting call runs inline at once, while the non-waiting one is queued
    // for the next pass.
    base::performOnMain([&] { log.push_back("at once"); }, true);
    EXPECT_EQ(log, (std::vector<std::string>{"at once"}));
    RunLoop::main().runOnce(RunLoop::Default, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"at once", "later"}));
}

TEST(RunLoop, FdSourceReportsReadinessOfAPipe) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    RunLoop &loop = RunLoop::main();
    std::vector<unsigned> seen;
    std::string got;
    auto reader = base::make<FdSource>(fds[0], FdSource::Read, [&](unsigned events) {
        seen.push_back(events);
        char buffer[16];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, size_t(n));
    });
    loop.addSource(reader);
    EXPECT_FALSE(loop.runOnce(RunLoop::Default, 0.01));

    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    // After the write one pass delivers a single Read event and the callback reads "abc".
    EXPECT_TRUE(loop.runOnce(RunLoop::Default, 1));
    EXPECT_EQ(got, "abc");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], unsigned(FdSource::Read));

    // Not watched in another mode, nor once removed.
    ASSERT_EQ(write(fds[1], "d", 1), 1);
    // "d" stays unread: the source is watched only in Default, and once removed not at all; it is
    // read later, after the source is added again in Common.
    EXPECT_FALSE(loop.runOnce("other", 0.01));
    loop.removeSource(*reader, RunLoop::Default);
    EXPECT_FALSE(loop.runOnce(RunLoop::Default, 0.01));
    EXPECT_EQ(got, "abc");

    loop.addSource(reader, {RunLoop::Common});
    close(fds[1]);
    // Several passes may be needed: one reads "d", then closing the write end shows as HangUp.
    EXPECT_TRUE(runUntil([&] { return seen.size() >= 2 && (seen.back() & FdSource::HangUp); }));
    EXPECT_EQ(got, "abcd");
    loop.removeSource(*reader);
    close(fds[0]);
}

TEST(RunLoop, WriteInterestAndASourceRemovedByAnEarlierCallbackOfTheSamePass) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    RunLoop &loop = RunLoop::main();
    int calls = 0;
    Ref<FdSource> first, second;
    auto removeBoth = [&](unsigned events) {
        EXPECT_TRUE(events & FdSource::Write);
        ++calls;
        loop.removeSource(*first);
        loop.removeSource(*second);
    };
    first = base::make<FdSource>(fds[1], FdSource::Write, removeBoth);
    second = base::make<FdSource>(fds[1], FdSource::Write, removeBoth);
    loop.addSource(first);
    loop.addSource(second);
    // Both sources are ready in one pass; the first callback removes both, so the second is never
    // called and calls stays 1.
    EXPECT_TRUE(loop.runOnce(RunLoop::Default, 1));
    EXPECT_EQ(calls, 1);
    close(fds[0]);
    close(fds[1]);
}

TEST(RunLoop, RunReturnsWithoutWorkAndAKeepAliveSourceHoldsItUntilStopped) {
    std::atomic<int> phase{0};
    auto thread = base::Thread::detach([&] {
        RunLoop &own = RunLoop::current();
        // With no work and no sources, run() returns at once; the keep-alive source then holds the
        // second run() until stop().
        own.run(); // nothing to do: returns at once
        phase = 1;
        own.addKeepAliveSource();
        own.run();
        phase = 2;
    });
    EXPECT_TRUE(runUntil([&] { return phase.load() == 1; }));
    std::atomic<bool> ranThere{false};
    thread->runLoop().post(
        [&] { ranThere = !base::Thread::isMain() && &RunLoop::current() == &thread->runLoop(); });
    EXPECT_TRUE(runUntil([&] { return ranThere.load(); }));
    // Still 1 after the post ran, showing the second run() kept going rather than returning.
    EXPECT_EQ(phase.load(), 1);
    thread->runLoop().stop();
    EXPECT_TRUE(runUntil([&] { return phase.load() == 2; }));
}

} // namespace
