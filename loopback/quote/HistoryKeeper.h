#pragma once

#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketFixture.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace peers {

// Makes the days before the quotes date that the list rows' history reads (QuoteRow::pastDays) on
// threads of its own, so that a list sorted by a 60-day field or a first board fund-flow list never
// holds the server's answering thread while they are drawn; keeping every security's, or asked for
// them by a chart, it first draws the indexes' and boards' past member minutes too, the newest day
// first, so that their minute candles are answered off the answering thread as well.
// Each security's are made once a date, grown by a day from the weekday before's where those were
// made. Work for a date the market left stops where it is.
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
    // The same for every security of the market, on this date and on every date moved to after.
    void prepareAll(const MarketFixture &market);
    // Moves to the market's quotes date and draws the indexes' and boards' past member minutes
    // there, and on every date moved to after.
    void prepareComposites(const MarketFixture &market);
    // Moves to the market's quotes date: a turn of the day, where what is kept grows.
    void follow(const MarketFixture &market);
    // Whether the history of those securities on `date` is made (and handed out), and the indexes'
    // and boards' past member minutes of the newest `compositeDays` days before it.
    bool ready(int32_t date, const Securities &securities, int compositeDays = 0) const;
    // Runs `then` on the keeper's thread once ready(date, securities, compositeDays), or once the
    // keeper moved to another date (the caller looks again).
    void whenReady(int32_t date, Securities securities, std::function<void()> then, int compositeDays = 0);
    // While held, a history made is not handed out: what waits for it keeps waiting.
    void hold(bool held);

private:
    struct Waiting {
        int32_t date = 0;
        Securities securities;
        std::function<void()> then;
        int compositeDays = 0;
    };
    void run();
    // Callers hold the mutex.
    void moveTo(const MarketFixture &market);
    void want(const Securities &securities);
    bool made(const Securities &securities) const;
    bool due(const Waiting &waiting) const;
    bool anyDue() const;
    // Whether something waits for the history of securities not made yet (a list).
    bool listWaits() const;
    std::vector<size_t> toMake() const;
    // Whether the indexes' and boards' past member minutes of the date are still to be drawn (those
    // of the days drawn before are kept).
    bool compositesDue() const;
    // Asked by the drawing before each day: notes the days done, and whether to stop there (the
    // keeper stops or left the date, something waiting can be answered, or a list waits for the
    // securities' history, which is made first).
    bool stopDrawing(int32_t date, int done);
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
    bool all_ = false, composites_ = false, held_ = false, stop_ = false;
    int32_t compositesDrawn_ = 0; // the date they were all drawn for
    int compositeDays_ = 0;       // the newest days before the date whose are drawn
    std::vector<Waiting> waiting_;
    std::thread thread_;
};

} // namespace peers
