// The whole market at an exchange's scale and with an exchange's spread of moves: 换手 spread about
// 1 % of the circulating shares, an index's market value, its mean share prices, days whose moves
// spread 2–3 % across the shares with some of them closing at their limits, and bonds and index
// funds moving as their kinds do.
#include "MemberIndexes.h"
#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

using peers::MarketFixture;
using peers::MarketModel;
using peers::QuoteRow;
using peers::Security;

namespace {

bool isAShare(const Security &s) {
    return s.type == MarketFixture::StockType &&
           ((s.market == "SH" && s.code.starts_with("6")) ||
            (s.market == "SZ" && (s.code.starts_with("00") || s.code.starts_with("30"))));
}

// The value at a fraction of the sorted values.
double quantile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(at * double(values.size() - 1))];
}

double deviation(const std::vector<double> &values) {
    double mean = 0, squares = 0;
    for (double v : values)
        mean += v / double(values.size());
    for (double v : values)
        squares += (v - mean) * (v - mean) / double(values.size());
    return std::sqrt(squares);
}

// The whole market at the default day's close, shared by the tests: its first reply is slow.
class MarketScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new peers::QuoteServer(0, MarketFixture::whole()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { server->setMarketMinute(MarketFixture::CloseMinute); }

    // 换手 at the close in percent of the A-shares `which` picks.
    std::vector<double> turnovers(const std::function<bool(const Security &)> &which) {
        MarketFixture market = server->market();
        std::vector<double> out;
        for (const Security &s : market.securities())
            if (isAShare(s) && !s.suspended && which(s))
                out.push_back(QuoteRow::of(market, s, false).huanshou / 100.0);
        return out;
    }

    static peers::QuoteServer *server;
};

peers::QuoteServer *MarketScaleTest::server = nullptr;

TEST_F(MarketScaleTest, ASharesTurnOverAboutOnePercentOfTheirCirculatingSharesADay) {
    auto all = [](const Security &) { return true; };
    auto bank = [](const Security &s) { return s.name.find("银行") != std::string::npos; };
    auto growth = [](const Security &s) { return s.code.starts_with("30"); };
    std::vector<double> market = turnovers(all);
    ASSERT_GT(market.size(), 4000u);
    double median = quantile(market, 0.5);
    double within =
        double(std::count_if(market.begin(), market.end(), [](double t) { return t >= 0.5 && t <= 3; })) /
        double(market.size());
    struct Case {
        const char *name;
        double value, low, high;
    } cases[] = {
        {"median 换手 %", median, 0.7, 1.4},
        {"share of the A-shares within 0.5–3 %", within, 0.7, 1},
        {"tenth percentile %", quantile(market, 0.1), 0.25, 0.8},
        {"ninetieth percentile %", quantile(market, 0.9), 1.6, 5},
        {"the busiest %", quantile(market, 1), 4, 30},
        {"the banks' median over the market's", quantile(turnovers(bank), 0.5) / median, 0, 0.6},
        {"the growth board's median over the market's", quantile(turnovers(growth), 0.5) / median, 1.3, 4},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.value >= c.low && c.value <= c.high)
            << c.name << ": " << c.value << ", expected " << c.low << "–" << c.high;
}

// 市值 and 流通市值 in 亿, the mean share price (股票均价: the members' last prices' mean) and the
// volume-weighted one (加权均价: what the members' trades cost a share, their amount in renminbi over
// their volume), both in yuan at the index's decimals.
TEST_F(MarketScaleTest, AnIndexsDetailShowsItsMembersValueAndMeanSharePrices) {
    MarketFixture market = server->market();
    peers::MarketSeries series = server->series();
    struct Case {
        const char *code;
        double totalLow, totalHigh; // 亿
    } cases[] = {
        {"SH000001", 120000, 190000},
        {"SZ399001", 80000, 180000},
        {"SH000016", 40000, 120000},
        {"BI000101", 10000, 40000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const Security *index = market.find(c.code);
        ASSERT_TRUE(index);
        auto count = series.riseFallCount(*index);
        ASSERT_TRUE(count);
        double scale = MarketFixture::priceScale(index->decimal);
        double sum = 0, volume = 0, amount = 0;
        int traded = 0;
        for (const Security &s : series.membersOf(*index)) {
            peers::Quote q = market.quote(s);
            if (q.last <= 0)
                continue;
            ++traded;
            sum += q.last / double(MarketFixture::priceScale(s.decimal));
            volume += q.volume;
            amount += double(peers::MarketModel::inRenminbi(s, market.quotesDate(), q.amount));
        }
        ASSERT_GT(traded, 0);
        EXPECT_GE(count->totalValue, c.totalLow) << "市值 in 亿";
        EXPECT_LE(count->totalValue, c.totalHigh) << "市值 in 亿";
        EXPECT_LT(count->circulatedValue, count->totalValue) << "流通市值 below 市值";
        EXPECT_GT(count->circulatedValue, count->totalValue / 3) << "流通市值";
        EXPECT_NEAR(count->avePrice / scale, sum / traded, 0.01) << "股票均价";
        EXPECT_NEAR(count->weightingAvePrice / scale, amount * 100 / volume, 0.01) << "加权均价";
        for (double price : {count->avePrice / scale, count->weightingAvePrice / scale})
            EXPECT_TRUE(price >= 3 && price <= 30) << price << " yuan a share";
    }
}

TEST_F(MarketScaleTest, TheBoardsTurnoversTellThemApart) {
    MarketFixture market = server->market();
    std::set<int> shown;
    int16_t low = INT16_MAX, high = 0;
    for (const Security &board : MarketFixture::boards()) {
        QuoteRow row = QuoteRow::of(market, *market.find(board.fullCode()));
        int16_t turnover = row.huanshou;
        // Seven days turn over about seven times a day's, over the same members' shares.
        EXPECT_GT(row.transp7, 3 * turnover) << board.name;
        EXPECT_LT(row.transp7, 12 * turnover) << board.name;
        shown.insert(turnover);
        low = std::min(low, turnover);
        high = std::max(high, turnover);
    }
    EXPECT_GE(shown.size(), 6u) << "of " << MarketFixture::boards().size() << " boards";
    EXPECT_GE(high - low, 30) << "in 0.01 %: from " << low << " to " << high;
}

// An index's or a board's 总手 on every day of its history is what its members traded that day, and
// its 总额 what they paid (their trades' money, within the gap between a day's close and the prices
// it traded at through the day).
TEST_F(MarketScaleTest, AnIndexOrABoardTradesWhatItsMembersTradeOnEveryDay) {
    MarketFixture market = server->market();
    peers::MarketSeries series = server->series();
    constexpr int Days = 60;
    for (const Security &index : indexesWithMembers(market)) {
        SCOPED_TRACE(index.fullCode());
        std::vector<Security> members = series.membersOf(index);
        std::erase_if(members, [](const Security &s) { return s.suspended; });
        ASSERT_GT(members.size(), 5u);
        std::vector<peers::Candle> days = market.dayCandles(index, 0, Days);
        ASSERT_EQ(days.size(), size_t(Days));
        for (size_t d = 0; d < days.size(); ++d) {
            const peers::Candle &day = days[d];
            SCOPED_TRACE(day.time);
            int64_t volume = 0;
            for (const Security &s : members)
                volume += MarketFixture::dayVolume(s, day.time);
            EXPECT_EQ(day.volume, volume) << "总手 in 手";
            if ((Days - 1 - d) % 20 != 0)
                continue; // the members' money needs every member's trades: today and two days before
            int64_t amount = 0;
            for (const Security &s : members)
                amount += MarketFixture::dayCandle(s, day.time).amount;
            EXPECT_NEAR(double(day.amount), double(amount), 0.01 * double(amount)) << "总额 in 万";
        }
    }
}

// A part of a market never out-trades the whole: 上证50 and 沪深300 beside 上证指数 and 深证成指.
TEST_F(MarketScaleTest, AnIndexOfAPartOfAMarketTradesLessThanTheWhole) {
    MarketFixture market = server->market();
    constexpr int Days = 60;
    auto days = [&](const char *code) { return market.dayCandles(*market.find(code), 0, Days); };
    std::vector<peers::Candle> shanghai = days("SH000001"), sse50 = days("SH000016"),
                               csi300 = days("SH000300"), shenzhen = days("SZ399001");
    for (size_t d = 0; d < size_t(Days); ++d) {
        SCOPED_TRACE(shanghai[d].time);
        EXPECT_LT(sse50[d].volume, shanghai[d].volume);
        EXPECT_LT(sse50[d].amount, shanghai[d].amount);
        EXPECT_LT(csi300[d].volume, shanghai[d].volume + int64_t(shenzhen[d].volume));
        EXPECT_LT(csi300[d].amount, shanghai[d].amount + int64_t(shenzhen[d].amount));
    }
}

// An index's 换手 is its members' volume over their circulating shares, so its 总额 over their
// circulating value is about the same share, and seven and thirty days turn over about seven and
// thirty times a day's (the market's days busier and quieter than the usual by up to a half or
// so). A board's members' money, which its fund flows add up, is its 总额.
TEST_F(MarketScaleTest, AnIndexsTurnoverAndABoardsFlowsAgreeWithItsTotals) {
    MarketFixture market = server->market();
    peers::MarketSeries series = server->series();
    for (const Security &index : indexesWithMembers(market)) {
        SCOPED_TRACE(index.fullCode());
        QuoteRow row = QuoteRow::of(market, index);
        peers::Quote quote = market.quote(index);
        ASSERT_GT(row.huanshou, 0);
        EXPECT_GT(row.transp7, 3 * row.huanshou);
        EXPECT_LT(row.transp7, 14 * row.huanshou);
        EXPECT_GT(row.transp30, 15 * row.huanshou);
        EXPECT_LT(row.transp30, 60 * row.huanshou);
        int64_t membersAmount = 0;
        for (const Security &s : series.membersOf(index))
            membersAmount += market.quote(s).amount;
        EXPECT_NEAR(double(quote.amount), double(membersAmount), 0.01 * double(membersAmount))
            << "总额 in 万";
        if (std::optional<peers::MarketSeries::RiseFallCount> count = series.riseFallCount(index)) {
            double amountShare = 100.0 * quote.amount / (count->circulatedValue * 10000.0);
            EXPECT_NEAR(amountShare, row.huanshou / 100.0, 0.5 * row.huanshou / 100.0)
                << "总额 over 流通市值 in %";
        }
    }
}

// The ten weekdays up to the default day, each from the close of the one before.
std::vector<int32_t> tenDays() {
    MarketFixture market = MarketFixture::standard(0);
    std::vector<int32_t> days = market.weekdaysBefore(MarketFixture::DefaultQuotesDate, 10);
    days.erase(days.begin());
    days.push_back(MarketFixture::DefaultQuotesDate);
    return days;
}

TEST(MarketMovesTest, ADaysMovesSpreadTwoToThreePercentAndSomeSharesCloseAtTheirLimits) {
    MarketFixture market = MarketFixture::whole();
    std::vector<Security> shares;
    for (const Security &s : market.securities())
        if (isAShare(s))
            shares.push_back(s);
    int spreadDays = 0, limitDays = 0;
    std::vector<int32_t> days = tenDays();
    for (int32_t date : days) {
        int32_t before = market.weekdaysBefore(date, 1).front();
        std::vector<double> moves;
        int up = 0, down = 0;
        for (const Security &s : shares) {
            int32_t close = MarketModel::close(s, date), previous = MarketModel::close(s, before);
            MarketFixture::PriceLimits limits = MarketFixture::limitsOf(previous);
            EXPECT_TRUE(close >= limits.down && close <= limits.up) << s.fullCode() << " on " << date;
            up += close == limits.up;
            down += close == limits.down;
            moves.push_back(100.0 * (close - previous) / previous);
        }
        double spread = deviation(moves);
        spreadDays += spread >= 2 && spread <= 3;
        limitDays += up + down > 0;
    }
    EXPECT_GE(spreadDays, 7) << "days of ten whose moves spread 2–3 %";
    EXPECT_GE(limitDays, 6) << "days of ten with a share at 涨停 or 跌停";
}

// Two listings in one process (markets of two seeds) may price one code apart: each one's days are
// made from its own price, whichever was asked for first.
TEST(MarketMovesTest, OneCodePricedApartByTwoListingsMovesFromEachOnesPrice) {
    MarketFixture market = MarketFixture::whole();
    const Security &listed = *std::find_if(market.securities().begin(), market.securities().end(),
                                           [](const Security &s) { return isAShare(s) && !s.suspended; });
    Security twice = listed;
    twice.closePrice *= 2;
    for (int32_t date : tenDays()) {
        SCOPED_TRACE(testing::Message() << listed.fullCode() << " on " << date);
        peers::Candle once = MarketFixture::drawnDayCandle(listed, date),
                      doubled = MarketFixture::drawnDayCandle(twice, date);
        EXPECT_NEAR(doubled.close, 2 * once.close, 2);
        EXPECT_NEAR(doubled.high, 2 * once.high, 2);
        EXPECT_NEAR(doubled.low, 2 * once.low, 2);
        EXPECT_NEAR(MarketModel::close(twice, date), 2 * MarketModel::close(listed, date), 2);
        // A whole day's figures drawn along each one's own path, also for a day candle alike.
        peers::DayRecords::summary(listed, once);
        peers::DayTrades drawing(twice, once);
        EXPECT_EQ(peers::DayRecords::summary(twice, once).priced,
                  drawing.through(MarketFixture::CloseMinute).priced);
    }
}

// A bond moves tenths of a percent; an index fund follows its index within a few tenths.
TEST(MarketMovesTest, BondsAndIndexFundsMoveAsTheirKindsDo) {
    struct Case {
        const char *code;
        const char *index;  // the index it follows; none for a bond
        double move, range; // the most in percent: its day's move (off its index's), its 振幅
    } cases[] = {
        {"SH010107", nullptr, 0.6, 1.2},   {"SZ112001", nullptr, 0.6, 1.2},
        {"SH510300", "SH000300", 0.4, 10}, {"SH510050", "SH000016", 0.4, 10},
        {"SZ159901", "SZ399001", 0.4, 10},
    };
    MarketFixture market = MarketFixture::whole();
    for (const Case &c : cases) {
        const Security &security = *market.find(c.code);
        for (int32_t date : tenDays()) {
            SCOPED_TRACE(testing::Message() << c.code << " on " << date);
            int32_t before = market.weekdaysBefore(date, 1).front();
            auto dayMove = [&](const Security &s) {
                peers::Candle then = MarketFixture::dayCandle(s, before),
                              now = MarketFixture::dayCandle(s, date);
                return std::pair{100.0 * (now.close - then.close) / then.close,
                                 100.0 * (now.high - now.low) / then.close};
            };
            auto [move, range] = dayMove(security);
            double off = c.index ? move - dayMove(*market.find(c.index)).first : move;
            EXPECT_LE(std::fabs(off), c.move) << (c.index ? "off its index's move" : "its move");
            EXPECT_LE(range, c.range) << "振幅";
        }
    }
}

} // namespace
