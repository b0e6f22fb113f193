#include "loopback/quote/HistoryKeeper.h"

#include "loopback/market/InParts.h"
#include "loopback/market/QuoteRow.h"

#include <algorithm>

namespace peers {

namespace {

// The threads the history is drawn on: a whole market's reads every share's 59 days.
constexpr size_t HistoryThreads = 4;

// A security's position in the listing of the market the keeper stands on; nothing outside it.
std::optional<size_t> positionOf(const std::vector<Security> &listing, const Security *security) {
    if (listing.empty() || security < listing.data() || security >= listing.data() + listing.size())
        return std::nullopt;
    return size_t(security - listing.data());
}

} // namespace

HistoryKeeper::HistoryKeeper() : thread_([this] { run(); }) {}

HistoryKeeper::~HistoryKeeper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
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
        moveTo(market);
        // Also when some were asked for on this date before.
        wanted_.assign(wanted_.size(), true);
    }
    changed_.notify_all();
}

void HistoryKeeper::prepareComposites(const MarketFixture &market) {
    {
        std::lock_guard lock(mutex_);
        composites_ = true;
        moveTo(market);
    }
    changed_.notify_all();
}

void HistoryKeeper::follow(const MarketFixture &market) {
    {
        std::lock_guard lock(mutex_);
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
    compositeDays_ = 0;
}

void HistoryKeeper::want(const Securities &securities) {
    for (const Security *security : securities)
        if (std::optional<size_t> at = positionOf(market_->securities(), security))
            wanted_[*at] = true;
}

bool HistoryKeeper::made(const Securities &securities) const {
    return std::all_of(securities.begin(), securities.end(), [this](const Security *security) {
        std::optional<size_t> at = positionOf(market_->securities(), security);
        return !at || made_[*at];
    });
}

bool HistoryKeeper::ready(int32_t date, const Securities &securities, int compositeDays) const {
    std::lock_guard lock(mutex_);
    return !held_ && market_ && date_ == date && made(securities) && compositeDays_ >= compositeDays;
}

void HistoryKeeper::whenReady(int32_t date, Securities securities, std::function<void()> then,
                              int compositeDays) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({date, std::move(securities), std::move(then), compositeDays});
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

bool HistoryKeeper::due(const Waiting &waiting) const {
    return waiting.date != date_ ||
           (!held_ && made(waiting.securities) && compositeDays_ >= waiting.compositeDays);
}

bool HistoryKeeper::anyDue() const {
    return std::any_of(waiting_.begin(), waiting_.end(), [this](const Waiting &w) { return due(w); });
}

std::vector<size_t> HistoryKeeper::toMake() const {
    std::vector<size_t> positions;
    for (size_t at = 0; at < wanted_.size(); ++at)
        if (wanted_[at] && !made_[at])
            positions.push_back(at);
    return positions;
}

bool HistoryKeeper::compositesDue() const {
    return (all_ || composites_) && market_ && compositesDrawn_ != date_;
}

bool HistoryKeeper::stopDrawing(int32_t date, int done) {
    std::lock_guard lock(mutex_);
    if (stop_ || date_ != date)
        return true;
    compositeDays_ = std::max(compositeDays_, done);
    return anyDue() || listWaits();
}

bool HistoryKeeper::listWaits() const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [this](const Waiting &w) { return w.date == date_ && !made(w.securities); });
}

bool HistoryKeeper::leftDate(int32_t date) const {
    std::lock_guard lock(mutex_);
    return stop_ || date_ != date;
}

void HistoryKeeper::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || anyDue() || compositesDue() || !toMake().empty(); });
        if (stop_)
            return;
        auto first = std::stable_partition(waiting_.begin(), waiting_.end(),
                                           [this](const Waiting &w) { return !due(w); });
        std::vector<Waiting> ready(std::make_move_iterator(first), std::make_move_iterator(waiting_.end()));
        waiting_.erase(first, waiting_.end());
        if (!ready.empty()) {
            lock.unlock();
            for (Waiting &w : ready)
                w.then();
            lock.lock();
            continue;
        }
        MarketFixture market = *market_;
        if (compositesDue() && !listWaits()) {
            // First, unless a list waits for its history: the first chart of an index waits for
            // them. Left where it stands for a list that waits or a chart that can be answered, and
            // taken up again after it.
            int32_t date = date_;
            lock.unlock();
            bool whole =
                market.drawPastMemberMinutes([this, date](int done) { return stopDrawing(date, done); });
            lock.lock();
            if (whole && date_ == date) {
                compositesDrawn_ = date;
                compositeDays_ = MarketFixture::MinuteHistoryDays - 1;
            }
            continue;
        }
        std::vector<size_t> positions = toMake();
        std::vector<std::shared_ptr<const PastDays>> before = before_;
        lock.unlock();
        make(market, positions, before);
        lock.lock();
    }
}

void HistoryKeeper::make(const MarketFixture &market, const std::vector<size_t> &positions,
                         const std::vector<std::shared_ptr<const PastDays>> &before) {
    int32_t date = market.quotesDate();
    std::vector<std::shared_ptr<const PastDays>> made(positions.size());
    inParts(positions.size(), HistoryThreads, [&](size_t, size_t first, size_t end) {
        for (size_t i = first; i < end && !leftDate(date); ++i) {
            size_t at = positions[i];
            made[i] = QuoteRow::pastDays(market, market.securities()[at],
                                         at < before.size() ? before[at].get() : nullptr);
        }
    });
    std::lock_guard lock(mutex_);
    if (stop_ || date_ != date)
        return;
    for (size_t i = 0; i < positions.size(); ++i)
        made_[positions[i]] = made[i];
}

} // namespace peers
