/*
 * Keeps, for each position of the current market's listing, the history made for its quotes date,
 * and steps the CompositeDrawer, on two threads that sleep on one mutex and condition variable.
 * Each public call changes state under the mutex and then wakes both threads. Heavy work (make,
 * drawPastMemberDay) runs unlocked on a copy of the market, and its result is kept only if the
 * date has not changed meanwhile. Callbacks waiting for a result always run with the mutex
 * released.
 */
#include "loopback/quote/HistoryKeeper.h"

#include "loopback/market/InParts.h"
#include "loopback/market/QuoteRow.h"

#include <algorithm>

namespace peers {

namespace {

// The securities whose history is made at once ahead of any list: small enough that a list or a
// chart asked meanwhile waits for one piece at most.
constexpr size_t AheadPiece = 256;

// A security's position in the listing of the market the keeper stands on; nothing outside it.
std::optional<size_t> positionOf(const std::vector<Security> &listing, const Security *security) {
    // Only the address is compared: a security equal in value but stored elsewhere gives nothing.
    // For example, the element at data() + 3 gives position 3.
    if (listing.empty() || security < listing.data() || security >= listing.data() + listing.size())
        return std::nullopt;
    return size_t(security - listing.data());
}

} // namespace

// The threads are the last members declared, so every field they read is built before they start.
HistoryKeeper::HistoryKeeper()
    : lists_([this] { runLists(); }), compositesThread_([this] { runComposites(); }) {}

// Both loops check stop_ first after waking, so setting it and waking all ends them before the
// joins.
HistoryKeeper::~HistoryKeeper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    lists_.join();
    compositesThread_.join();
}

void HistoryKeeper::prepare(const MarketFixture &market, const Securities &securities) {
    {
        std::lock_guard lock(mutex_);
        moveTo(market);
        want(securities);
    }
    changed_.notify_all();
}

void HistoryKeeper::prepareAll(const MarketFixture &market) {
    {
        std::lock_guard lock(mutex_);
        all_ = true;
        composites_.drawAll();
        moveTo(market);
        // Also when some were asked for on this date before.
        wanted_.assign(wanted_.size(), true);
    }
    changed_.notify_all();
}

void HistoryKeeper::follow(const MarketFixture &market) {
    {
        std::lock_guard lock(mutex_);
        // Nothing happens until prepare, prepareAll or whenDrawn has set a first market.
        if (!market_)
            return;
        moveTo(market);
    }
    changed_.notify_all();
}

void HistoryKeeper::moveTo(const MarketFixture &market) {
    if (market_ && date_ == market.quotesDate())
        return;
    size_t count = market.securities().size();
    // The old date's histories are grown from only when the new date is the weekday after it and
    // the listing has the same count, so that positions still match. Otherwise before_ is empty
    // and every history is made from nothing.
    bool turned =
        market_ && MarketFixture::weekdayAfter(date_) == market.quotesDate() && made_.size() == count;
    before_ = turned ? std::move(made_) : std::vector<std::shared_ptr<const PastDays>>{};
    made_.assign(count, nullptr);
    // What was asked for the day before is asked for the day after.
    std::vector<bool> asked = turned ? wanted_ : std::vector<bool>{};
    wanted_.assign(count, all_);
    for (size_t at = 0; at < asked.size(); ++at)
        wanted_[at] = wanted_[at] || asked[at];
    market_ = market;
    date_ = market.quotesDate();
    composites_.moveTo(date_);
}

void HistoryKeeper::want(const Securities &securities) {
    // Callers have run moveTo first, so market_ is set and wanted_ is sized to its listing;
    // securities outside it are skipped.
    for (const Security *security : securities)
        if (std::optional<size_t> at = positionOf(market_->securities(), security))
            wanted_[*at] = true;
}

bool HistoryKeeper::made(const Securities &securities) const {
    // Securities outside the listing count as made, and an empty list is made at once.
    return std::all_of(securities.begin(), securities.end(), [this](const Security *security) {
        std::optional<size_t> at = positionOf(market_->securities(), security);
        return !at || made_[*at];
    });
}

bool HistoryKeeper::ready(int32_t date, const Securities &securities) const {
    std::lock_guard lock(mutex_);
    return !held_ && !listsHeld_ && market_ && date_ == date && made(securities);
}

void HistoryKeeper::whenReady(int32_t date, Securities securities, std::function<void()> then) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({date, std::move(securities), std::move(then)});
    }
    changed_.notify_all();
}

bool HistoryKeeper::drawn(int32_t date, const Security &composite, int days) const {
    std::lock_guard lock(mutex_);
    // Unlike ready(), only hold() and not holdLists() keeps this false.
    return !held_ && market_ && composites_.drawn(date, composite, days);
}

void HistoryKeeper::whenDrawn(const MarketFixture &market, const Security &composite, int days,
                              std::function<void()> then) {
    {
        std::lock_guard lock(mutex_);
        moveTo(market);
        composites_.wait(market.quotesDate(), composite, days, std::move(then));
    }
    changed_.notify_all();
}

void HistoryKeeper::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    changed_.notify_all();
}

void HistoryKeeper::holdLists(bool held) {
    {
        std::lock_guard lock(mutex_);
        listsHeld_ = held;
    }
    changed_.notify_all();
}

bool HistoryKeeper::due(const Waiting &waiting) const {
    // A wait for a date the keeper has left is due at once, so its caller looks again.
    return waiting.date != date_ || (!held_ && !listsHeld_ && made(waiting.securities));
}

bool HistoryKeeper::anyDue() const {
    return std::any_of(waiting_.begin(), waiting_.end(), [this](const Waiting &w) { return due(w); });
}

bool HistoryKeeper::listWaits() const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [this](const Waiting &w) { return w.date == date_ && !made(w.securities); });
}

std::vector<size_t> HistoryKeeper::toMake() const {
    std::vector<size_t> positions;
    if (listsHeld_ || !market_)
        return positions;
    // Securities waited for come first, in listing order. Only when none is missing and no chart
    // waits does a piece of those wanted ahead follow. For example, with 1000 wanted and none
    // made, positions 0 to 255.
    std::vector<bool> asked(made_.size());
    for (const Waiting &w : waiting_)
        if (w.date == date_)
            for (const Security *security : w.securities)
                if (std::optional<size_t> at = positionOf(market_->securities(), security); at && !made_[*at])
                    asked[*at] = true;
    for (size_t at = 0; at < asked.size(); ++at)
        if (asked[at])
            positions.push_back(at);
    if (!positions.empty() || composites_.chartWaits())
        return positions;
    for (size_t at = 0; at < wanted_.size() && positions.size() < AheadPiece; ++at)
        if (wanted_[at] && !made_[at])
            positions.push_back(at);
    return positions;
}

void HistoryKeeper::runLists() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // When the predicate holds and nothing is due, toMake is not empty, because no state
        // changes under the lock in between.
        changed_.wait(lock, [&] { return stop_ || anyDue() || !toMake().empty(); });
        if (stop_)
            return;
        // Moves the due waits to the end while keeping the order of both groups, so callbacks run
        // in the order they were queued.
        auto first = std::stable_partition(waiting_.begin(), waiting_.end(),
                                           [this](const Waiting &w) { return !due(w); });
        std::vector<Waiting> ready(std::make_move_iterator(first), std::make_move_iterator(waiting_.end()));
        waiting_.erase(first, waiting_.end());
        if (!ready.empty()) {
            // Unlocked because a callback may call back into the keeper, and the mutex is not
            // recursive.
            lock.unlock();
            for (Waiting &w : ready)
                w.then();
            lock.lock();
            continue;
        }
        // These are copies, so make can run without the lock while the date moves on.
        MarketFixture market = *market_;
        std::vector<size_t> positions = toMake();
        std::vector<std::shared_ptr<const PastDays>> before = before_;
        lock.unlock();
        make(market, positions, before);
        lock.lock();
        // A chart's drawing ahead may go on once no list waits.
        changed_.notify_all();
    }
}

bool HistoryKeeper::compositeStepDue() const {
    std::optional<CompositeDrawer::Step> step = market_ ? composites_.next() : std::nullopt;
    // A step ahead of any chart waits while a list waits for unmade securities.
    return step && (!step->ahead() || !listWaits());
}

void HistoryKeeper::runComposites() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::vector<std::function<void()>> ready;
        changed_.wait(lock, [&] {
            // takeDue is called with the lock held, and the predicate returns true as soon as it
            // hands anything over, so no callback taken is lost.
            ready = composites_.takeDue(held_);
            return stop_ || !ready.empty() || compositeStepDue();
        });
        if (stop_)
            return;
        if (!ready.empty()) {
            lock.unlock();
            for (std::function<void()> &then : ready)
                then();
            lock.lock();
            continue;
        }
        CompositeDrawer::Step step = *composites_.next();
        MarketFixture market = *market_;
        lock.unlock();
        // The copy's date is passed back to drew, so the step is recorded for the date it was
        // drawn on.
        market.drawPastMemberDay(step.newest, step.composite);
        lock.lock();
        composites_.drew(market.quotesDate(), step);
        // The lists' drawing ahead may go on once no chart waits.
        changed_.notify_all();
    }
}

void HistoryKeeper::make(const MarketFixture &market, const std::vector<size_t> &positions,
                         const std::vector<std::shared_ptr<const PastDays>> &before) {
    int32_t date = market.quotesDate();
    std::vector<std::shared_ptr<const PastDays>> made(positions.size());
    // Each range stops early once the keeper leaves the date or stops. leftDate takes the mutex,
    // so make must be called unlocked.
    inParts(positions.size(), machineThreads(), [&](size_t, size_t first, size_t end) {
        for (size_t i = first; i < end && !leftDate(date); ++i) {
            size_t at = positions[i];
            made[i] = QuoteRow::pastDays(market, market.securities()[at],
                                         at < before.size() ? before[at].get() : nullptr);
        }
    });
    // Counted also when the result is dropped below.
    securitiesMade_ += int64_t(positions.size());
    std::lock_guard lock(mutex_);
    // Results for a date the keeper left are thrown away. On the same date every entry was made,
    // because leftDate stayed false.
    if (stop_ || date_ != date)
        return;
    for (size_t i = 0; i < positions.size(); ++i)
        made_[positions[i]] = made[i];
}

bool HistoryKeeper::leftDate(int32_t date) const {
    std::lock_guard lock(mutex_);
    return stop_ || date_ != date;
}

} // namespace peers
