#pragma once

#include "loopback/market/MarketFixture.h"

#include <vector>

// The indexes and boards whose days are their members' (the five market indexes and every board).
inline std::vector<peers::Security> indexesWithMembers(const peers::MarketFixture &market) {
    std::vector<peers::Security> out;
    for (const char *code : {"SH000001", "SH000016", "SH000300", "SZ399001", "SZ399006"})
        out.push_back(*market.find(code));
    for (const peers::Security &board : peers::MarketFixture::boards())
        out.push_back(*market.find(board.fullCode()));
    return out;
}

// The whole market with a history of a little over thirty weekdays: the boards' fund-flow list sums
// its members' flows of up to thirty days, all of them there, without first drawing the sixty days
// of five thousand shares that a history from its default start gives each row.
inline peers::MarketFixture wholeWithMonthsHistory() {
    peers::MarketFixture market = peers::MarketFixture::whole();
    market.setHistoryStart(market.weekdaysBefore(market.quotesDate(), 32).front());
    return market;
}
