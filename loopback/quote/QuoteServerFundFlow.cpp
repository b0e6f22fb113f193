// The boards' fund flows of the loopback quote server: a board's inflow, outflow and amount in 万
// for the day, five days and thirty days are its members' added up, each member's from its record
// of trades (the part of its amount bought at the ask flows in, the rest out), so that they move
// with the day. Lists sort by a cycle's net flow with fields 17, 18 and 19.
#include "loopback/quote/QuoteServer.h"

#include "loopback/market/QuoteRow.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace peers {

namespace {

constexpr int DayNetField = 17, WeekNetField = 18, MonthNetField = 19;
// The days before today's of the five- and thirty-day flows.
constexpr int WeekPast = 4, MonthPast = 29;

// A member's inflow, outflow and amount of the last WeekPast and MonthPast days before today.
void sumPastFlows(const PastDays &past, std::array<int64_t, 3> &week, std::array<int64_t, 3> &month) {
    size_t days = past.candles.size();
    for (size_t d = days - std::min<size_t>(days, MonthPast); d < days; ++d) {
        std::array<int64_t, 3> day{past.flows[d].first, past.flows[d].second, past.candles[d].amount};
        for (size_t i = 0; i < 3; ++i) {
            month[i] += day[i];
            if (d + WeekPast >= days)
                week[i] += day[i];
        }
    }
}

int32_t capped(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

const QuoteServer::BoardFlows *QuoteServer::boardFlows(const Security &board) const {
    static const std::vector<Security> boardList = boards();
    std::string code = board.fullCode();
    if (std::none_of(boardList.begin(), boardList.end(),
                     [&code](const Security &b) { return b.fullCode() == code; }))
        return nullptr;
    const std::vector<const Security *> &members = classMembers(boardListID(board));
    BoardFlows &now = boardFlows_[code];
    if (now.date == market_.quotesDate() && now.minute == market_.minute())
        return &now;
    // The days before today's change only with the quotes date.
    if (pastFlowsDate_ != market_.quotesDate())
        addUpPastFlows();
    const BoardFlows &past = pastBoardFlows_[code];
    now = {market_.quotesDate(), market_.minute(), {}, past.week, past.month};
    for (const Security *member : members) {
        Quote quote = market_.quote(*member);
        QuoteRow::Flow flow = QuoteRow::flowOf(quote.amount, market_.traded(*member));
        for (std::array<int64_t, 3> *cycle : {&now.day, &now.week, &now.month}) {
            (*cycle)[0] += flow.in;
            (*cycle)[1] += flow.out;
            (*cycle)[2] += quote.amount;
        }
    }
    return &now;
}

// Every board's flows of the days before the quotes date at once, from the members' kept days
// (QuoteRow::pastDays): each member's read once, however many boards hold it.
void QuoteServer::addUpPastFlows() const {
    using Sums = std::array<int64_t, 3>;
    std::unordered_map<const Security *, std::pair<Sums, Sums>> memberSums;
    for (const Security &board : boards()) {
        BoardFlows &past = pastBoardFlows_[board.fullCode()];
        past = {};
        for (const Security *member : classMembers(boardListID(board))) {
            auto [at, added] = memberSums.try_emplace(member);
            auto &[week, month] = at->second;
            if (added)
                sumPastFlows(*QuoteRow::pastDays(market_, *member), week, month);
            for (size_t i = 0; i < 3; ++i) {
                past.week[i] += week[i];
                past.month[i] += month[i];
            }
        }
    }
    pastFlowsDate_ = market_.quotesDate();
}

void QuoteServer::fillBoardFundFlow(QuoteRow &row) const {
    const BoardFlows *flows = boardFlows(row.security);
    if (!flows)
        return;
    row.fundIn = capped(flows->day[0]);
    row.fundOut = capped(flows->day[1]);
    row.fundIn5 = capped(flows->week[0]);
    row.fundOut5 = capped(flows->week[1]);
    row.fundAmount5 = capped(flows->week[2]);
    row.fundIn30 = capped(flows->month[0]);
    row.fundOut30 = capped(flows->month[1]);
    row.fundAmount30 = capped(flows->month[2]);
}

std::optional<double> QuoteServer::fundFlowSortKey(const Security &security, int field) const {
    if (field != DayNetField && field != WeekNetField && field != MonthNetField)
        return std::nullopt;
    QuoteRow row = QuoteRow::of(market_, security, field != DayNetField);
    fillBoardFundFlow(row);
    if (field == DayNetField)
        return double(row.fundIn) - double(row.fundOut);
    if (field == WeekNetField)
        return double(row.fundIn5) - double(row.fundOut5);
    return double(row.fundIn30) - double(row.fundOut30);
}

void QuoteServer::setEmptyLists(bool empty) {
    emptyLists_ = empty;
}

} // namespace peers
