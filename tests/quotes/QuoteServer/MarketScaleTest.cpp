// The whole market at an exchange's scale and with an exchange's spread of moves: 换手 spread about
// 1 % of the circulating shares, an index's market value, its mean share prices, days whose moves
// spread 2–3 % across the shares with some of them closing at their limits, and bonds and index
// funds moving as their kinds do.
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
// volume-weighted one (加权均价: what the members' trades cost a share, their amount over their
// volume), both in yuan at the index's decimals.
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
            amount += q.amount;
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
