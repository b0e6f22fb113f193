#pragma once

#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketFixture.h"
#include "loopback/quote/CompositeDrawer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace peers {

// Draws what the server's answers read of the days before the quotes date off its answering
// thread, on two threads of its own: the days each security's list row reads (QuoteRow::pastDays),
// for lists sorted by a 60-day field or the boards' fund flows; and the indexes' and boards' past
// member minutes (CompositeDrawer), for their minute charts. What a client waits for is drawn
// first: a waiting list's securities before the others, a waiting chart's own composite's days
// before the others'; the drawing ahead of the whole market stands aside, between its pieces, while
// either waits, so that no answer waits for work nobody asked for.
// Each security's history is made once a date, grown by a day from the weekday before's where that
// was made. Work for a date the market left stops where it is.
class HistoryKeeper {
public:
    // The securities of a market's listing (addresses into `MarketFixture::securities()`, which its
    // copies share); others are not the keeper's.
    using Securities = std::vector<const Security *>;

    HistoryKeeper();
    ~HistoryKeeper();
    HistoryKeeper(const HistoryKeeper &) = delete;
    HistoryKeeper &operator=(const HistoryKeeper &) = delete;

    // Moves to the market's quotes date and makes the history of those securities there.
    void prepare(const MarketFixture &market, const Securities &securities);
    // The same for every security of the market, and draws every index's and board's past member
    // minutes, on this date and on every date moved to after.
    void prepareAll(const MarketFixture &market);
    // Moves to the market's quotes date: a turn of the day, where what is kept grows.
    void follow(const MarketFixture &market);
    // Whether the history of those securities on `date` is made (and handed out).
    bool ready(int32_t date, const Securities &securities) const;
    // Runs `then` on the keeper's thread once ready(date, securities), or once the keeper moved to
    // another date (the caller looks again).
    void whenReady(int32_t date, Securities securities, std::function<void()> then);
    // Whether the composite's past member minutes of the newest `days` days before `date` are drawn
    // (and handed out).
    bool drawn(int32_t date, const Security &composite, int days) const;
    // Moves to the market's quotes date and runs `then` on the keeper's thread once drawn(date,
    // composite, days) there, or once the keeper moved to another date (the caller looks again).
    void whenDrawn(const MarketFixture &market, const Security &composite, int days,
                   std::function<void()> then);
    // While held, a history made is not handed out: what waits for it keeps waiting.
    void hold(bool held);
    // While held, no security's history is made or handed out (the lists wait), while the
    // composites' days are drawn as ever: a deterministic pause, for tests.
    void holdLists(bool held);
    // How many securities' histories were made so far.
    int64_t securitiesMade() const { return securitiesMade_; }

private:
    struct Waiting {
        int32_t date = 0;
        Securities securities;
        std::function<void()> then;
    };
    void runLists();
    void runComposites();
    // Callers hold the mutex.
    void moveTo(const MarketFixture &market);
    void want(const Securities &securities);
    bool made(const Securities &securities) const;
    bool due(const Waiting &waiting) const;
    bool anyDue() const;
    // Whether a list waits for the history of securities not made yet.
    bool listWaits() const;
    // The securities whose history is made next: those a waiting list reads, else a piece of those
    // wanted ahead, unless a chart waits.
    std::vector<size_t> toMake() const;
    bool compositeStepDue() const;
    // Makes the positions' history on the market's date, from that of the weekday before where
    // made; kept unless the keeper moved on meanwhile.
    void make(const MarketFixture &market, const std::vector<size_t> &positions,
              const std::vector<std::shared_ptr<const PastDays>> &before);
    bool leftDate(int32_t date) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<MarketFixture> market_; // standing at the date made
    int32_t date_ = 0;
    // By position in the listing: the history made on the date (none yet), whether it is asked for,
    // and that of the weekday before, which the date's grows from.
    std::vector<std::shared_ptr<const PastDays>> made_, before_;
    std::vector<bool> wanted_;
    bool all_ = false, held_ = false, listsHeld_ = false, stop_ = false;
    std::vector<Waiting> waiting_;
    CompositeDrawer composites_;
    std::atomic<int64_t> securitiesMade_{0};
    std::thread lists_, compositesThread_;
};

} // namespace peers
