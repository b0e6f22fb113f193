#pragma once

#include "loopback/market/MarketFixture.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace peers {

// What is drawn of the indexes' and boards' members' minutes of the days before the quotes date
// (MarketFixture::drawPastMemberDay), and what is drawn next: the days a waiting chart reads first,
// its own composite's alone and the newest day first, so that its answer never waits for the
// others; then, when the whole market's are wanted, every composite's, a day at a time. The history
// keeper draws the steps on a thread of their own and guards this with its lock.
class CompositeDrawer {
public:
    // A day's drawing: the day `newest` weekdays before the weekday before the date, of one
    // composite, or of every one (none: the drawing ahead that nothing waits for).
    struct Step {
        const Security *composite = nullptr;
        int newest = 0;
        bool ahead() const { return composite == nullptr; }
    };

    // Moves to a quotes date: nothing of it is drawn yet, and what waits for another date is due.
    void moveTo(int32_t date);
    // Every composite's days are drawn too, on this date and those moved to after.
    void drawAll();
    // Whether the newest `days` days of the composite are drawn on `date`.
    bool drawn(int32_t date, const Security &composite, int days) const;
    // `then` runs once drawn(date, composite, days), or once the drawer moved to another date.
    void wait(int32_t date, const Security &composite, int days, std::function<void()> then);
    // Takes out what waits and can run now; none while `held`, except what waits for a date left.
    std::vector<std::function<void()>> takeDue(bool held);
    // Whether a chart waits for days not drawn yet.
    bool chartWaits() const;
    // The next day to draw for a waiting chart, else ahead when wanted; nothing when all is drawn.
    std::optional<Step> next() const;
    // Notes a step drawn on `date`.
    void drew(int32_t date, const Step &step);

private:
    struct Waiting {
        int32_t date = 0;
        const Security *composite = nullptr;
        int days = 0;
        std::function<void()> then;
    };
    int daysDrawn(const Security &composite) const;
    bool due(const Waiting &waiting) const;

    int32_t date_ = 0;
    bool all_ = false;
    int allDays_ = 0;                    // the newest days drawn for every composite
    std::map<std::string, int> ownDays_; // the newest days drawn for a composite on its own
    std::vector<Waiting> waiting_;
};

} // namespace peers
