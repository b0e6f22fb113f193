/*
 * Keeps, for the current quotes date, how many newest past days are drawn for every composite
 * together and for single composites. It holds callbacks that wait on those counts; next() picks
 * the step to draw and drew() records it.
 */
#include "loopback/quote/CompositeDrawer.h"

#include <algorithm>

namespace peers {

namespace {

// The days before the quotes date whose members' minutes are kept.
constexpr int PastDays = MarketFixture::MinuteHistoryDays - 1;

} // namespace

void CompositeDrawer::moveTo(int32_t date) {
    // The same date keeps its progress; waiting callbacks and all_ survive a move.
    if (date == date_)
        return;
    date_ = date;
    allDays_ = 0;
    ownDays_.clear();
}

void CompositeDrawer::drawAll() {
    all_ = true;
}

int CompositeDrawer::daysDrawn(const Security &composite) const {
    auto own = ownDays_.find(composite.fullCode());
    // Example: allDays_ 2 and the composite's own 3 give 3.
    return std::max(allDays_, own == ownDays_.end() ? 0 : own->second);
}

bool CompositeDrawer::drawn(int32_t date, const Security &composite, int days) const {
    // Asking for more than PastDays days is satisfied once PastDays are drawn.
    return date == date_ && daysDrawn(composite) >= std::min(days, PastDays);
}

void CompositeDrawer::wait(int32_t date, const Security &composite, int days, std::function<void()> then) {
    waiting_.push_back({date, &composite, days, std::move(then)});
}

bool CompositeDrawer::due(const Waiting &waiting) const {
    return waiting.date != date_ || drawn(waiting.date, *waiting.composite, waiting.days);
}

std::vector<std::function<void()>> CompositeDrawer::takeDue(bool held) {
    std::vector<std::function<void()>> ready;
    std::erase_if(waiting_, [&](Waiting &w) {
        // While held, only callbacks for the current date stay; those for a date left still run.
        if (w.date == date_ && (held || !due(w)))
            return false;
        ready.push_back(std::move(w.then));
        return true;
    });
    return ready;
}

bool CompositeDrawer::chartWaits() const {
    return std::any_of(waiting_.begin(), waiting_.end(), [this](const Waiting &w) { return !due(w); });
}

std::optional<CompositeDrawer::Step> CompositeDrawer::next() const {
    for (const Waiting &w : waiting_)
        if (!due(w))
            return Step{w.composite, daysDrawn(*w.composite)};
    if (all_ && allDays_ < PastDays)
        return Step{nullptr, allDays_};
    return std::nullopt;
}

void CompositeDrawer::drew(int32_t date, const Step &step) {
    // A step finished after the date moved is ignored; max keeps a repeated step from lowering the
    // count.
    if (date != date_)
        return;
    if (step.ahead()) {
        allDays_ = std::max(allDays_, step.newest + 1);
        return;
    }
    int &own = ownDays_[step.composite->fullCode()];
    own = std::max(own, step.newest + 1);
}

} // namespace peers
