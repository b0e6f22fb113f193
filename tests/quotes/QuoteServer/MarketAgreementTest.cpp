// The figures of the whole market agree as they do at an exchange: an index's and a board's price,
// rise and fall counts and turnover follow from their members, an index future from its index, a
// currency pair moves as currencies do; at the open, in the morning, in the afternoon and at the
// close, and on the day after the turn.
#include "ServerReply.h"

#include "DataBase/ComAPI.h"
#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

using peers::Candle;
using peers::MarketFixture;
using peers::MarketModel;
using peers::QuoteServer;
using peers::Security;

namespace {

constexpr int32_t Friday = 20121207, Monday = 20121210;
constexpr int HuanshouGroup = 0x0010;

// Where the day stands: a minute of the Friday, or of the Monday the day turned to from Friday's
// close.
struct Moment {
    const char *name;
    bool turned;
    int minute;
};
const Moment Moments[] = {
    {"the open", false, 0},
    {"the morning", false, 60},
    {"the afternoon", false, 180},
    {"the close", false, MarketFixture::CloseMinute},
    {"the open after the turn", true, 0},
    {"the morning after the turn", true, 45},
    {"the afternoon after the turn", true, 200},
    {"the close after the turn", true, MarketFixture::CloseMinute},
};

// The indexes and boards whose figures follow their members.
const char *const Indexes[] = {"SH000001", "SH000016", "SH000300", "SZ399001", "SZ399006",
                               "BI000101", "BI000102", "BI000103", "BI000104", "BI000105",
                               "BI000106", "BI000107", "BI000108"};

// A security's list row as the client reads it.
struct Row {
    int32_t previousClose = 0, last = 0, high = 0, low = 0;
    int huanshou = 0;
};

// What the members of an index say at a moment: the change of the mean of their prices over their
// base prices (the index's definition), how far rounding their prices can move it, and how many
// rise, stay and fall.
struct Members {
    int count = 0, rise = 0, plane = 0, fall = 0;
    double change = 0, rounding = 0;
    int64_t volume = 0, circulated = 0;
};

Members membersOf(const MarketFixture &market, const Security &index) {
    Members m;
    double now = 0, before = 0, rounding = 0;
    for (const Security &stock : market.securities()) {
        if (!MarketModel::isMember(index, stock))
            continue;
        peers::QuoteRow row = peers::QuoteRow::of(market, stock, false);
        m.circulated += row.circulated;
        if (row.quote.last <= 0)
            continue; // suspended: no price today
        ++m.count;
        m.volume += row.quote.volume;
        (row.quote.last > row.previousClose   ? m.rise
         : row.quote.last < row.previousClose ? m.fall
                                              : m.plane)++;
        now += double(row.quote.last) / stock.closePrice;
        before += double(row.previousClose) / stock.closePrice;
        rounding += 1.0 / stock.closePrice;
    }
    m.change = now / before - 1;
    // Each price is within half a unit of its exact value, today's and the day before's.
    m.rounding = rounding / before;
    return m;
}

double changeOf(const Row &row) {
    return double(row.last) / row.previousClose - 1;
}

class MarketAgreementTest : public ::testing::Test {
protected:
    // One server stands on the Friday and one on the Monday, so that a test going through the
    // moments of both days draws each day once rather than turning one market back and forth.
    static void SetUpTestSuite() {
        for (QuoteServer *&day : servers)
            day = new QuoteServer(0, MarketFixture::whole());
    }
    static void TearDownTestSuite() {
        for (QuoteServer *&day : servers) {
            delete day;
            day = nullptr;
        }
        server = nullptr;
    }

    // Moves the market of the moment's day on to the moment. A market past it, or on another day
    // (a test may have moved it on by itself), starts from its day's open again: the Friday's, or
    // that of the Monday the day turns to from Friday's close. Every security's day is drawn from
    // the open again when the market moves back: the moments come in order.
    static void standAt(const Moment &moment) {
        server = servers[moment.turned];
        const int32_t day = moment.turned ? Monday : Friday;
        MarketFixture market = server->market();
        if (market.quotesDate() != day || market.minute() > moment.minute) {
            server->setMarketMinute(0);
            if (market.quotesDate() != day) {
                server->setQuotesDate(Friday);
                if (moment.turned) {
                    server->setMarketMinute(MarketFixture::CloseMinute);
                    server->stepDay();
                }
            }
        }
        server->setMarketMinute(moment.minute);
        ASSERT_EQ(server->market().quotesDate(), day);
    }

    Body ask(uint16_t type, const base::Data &body) { return ::ask(client(), type, body); }

    // The list row of a code (class 106), with its turnover.
    Row row(const std::string &code) {
        Row out;
        std::optional<Body> found = askCodeRow(client(), code, HuanshouGroup);
        if (!found)
            return out;
        Body &reply = *found;
        EXPECT_EQ(reply.str(), code);
        reply.str();
        reply.pos += 2;
        out.previousClose = reply.i32();
        reply.i32();
        out.last = reply.i32();
        out.high = reply.i32();
        out.low = reply.i32();
        reply.i32();
        out.huanshou = reply.num(2);
        return out;
    }

    // Rise, plane and fall of the member counts reply (2206); nothing when it has none.
    std::optional<std::array<int, 3>> riseFall(const std::string &code) {
        base::Data body;
        ComAPI::WriteString(body, code);
        Body reply = ask(2206, body);
        if (reply.pos == reply.bytes.size())
            return std::nullopt;
        return std::array<int, 3>{reply.num(2), reply.num(2), reply.num(2)};
    }

    // Runs `check` on each index and board at each moment, with its members in the market then.
    void eachIndexAtEachMoment(const std::function<void(const char *code, const Members &members)> &check) {
        for (const Moment &moment : Moments) {
            standAt(moment);
            MarketFixture market = server->market();
            for (const char *code : Indexes) {
                SCOPED_TRACE(testing::Message() << code << " at " << moment.name);
                check(code, membersOf(market, security(market, code)));
            }
        }
    }

    const Security &security(const MarketFixture &market, const std::string &code) {
        const Security *found = market.find(code);
        EXPECT_TRUE(found) << code;
        return found ? *found : market.securities().front();
    }

    // The Friday's and the Monday's, and the one standAt stood at last.
    static std::array<QuoteServer *, 2> servers;
    static QuoteServer *server;
    // A connection to each, asked through the one of the day stood at.
    std::array<RawClient, 2> clients{RawClient(servers[0]->port()), RawClient(servers[1]->port())};
    RawClient &client() { return clients[server == servers[1]]; }
};

std::array<QuoteServer *, 2> MarketAgreementTest::servers{};
QuoteServer *MarketAgreementTest::server = nullptr;

TEST_F(MarketAgreementTest, AnIndexOrABoardMovesAsTheMeanOfItsMembers) {
    eachIndexAtEachMoment([&](const char *code, const Members &members) {
        Row shown = row(code);
        ASSERT_GT(members.count, 0);
        // Its own price is rounded too; a member without a price today moves it a little.
        double tolerance = members.rounding + 1.0 / shown.previousClose + 0.1 / members.count;
        EXPECT_NEAR(changeOf(shown), members.change, tolerance)
            << "the index " << 100 * changeOf(shown) << " %, its members " << 100 * members.change << " % ("
            << members.rise << " up, " << members.fall << " down)";
    });
}

TEST_F(MarketAgreementTest, TheContributionsAddUpToTheIndexsMove) {
    for (const Moment &moment : Moments) {
        standAt(moment);
        MarketFixture market = server->market();
        peers::MarketSeries series = server->series();
        for (const char *code : {"SH000001", "SZ399001"}) {
            SCOPED_TRACE(testing::Message() << code << " at " << moment.name);
            Row shown = row(code);
            std::vector<peers::MarketSeries::Contribution> rows =
                series.contributions(std::string(code, 2), 1);
            double points = 0;
            for (const auto &contribution : rows)
                points += contribution.points;
            Members members = membersOf(market, security(market, code));
            // Each member's points are rounded, by half a unit at most and a quarter on average, so
            // the sum's rounding stays within a few times the square root of their number; the
            // members' prices are rounded too.
            double tolerance = 2 * std::sqrt(double(rows.size())) +
                               (members.rounding + 0.1 / members.count) * shown.previousClose;
            EXPECT_NEAR(points, shown.last - shown.previousClose, tolerance);
        }
    }
}

TEST_F(MarketAgreementTest, AnIndexIsTheMeanOfItsMembersAtEveryMinuteOfTheDay) {
    for (bool turned : {false, true}) {
        standAt({"the close", turned, MarketFixture::CloseMinute});
        MarketFixture market = server->market();
        for (const char *code : {"SH000016", "BI000101"}) {
            SCOPED_TRACE(testing::Message() << code << (turned ? " after the turn" : ""));
            const Security &index = security(market, code);
            std::vector<peers::MinutePoint> line = market.minutes(index);
            ASSERT_EQ(line.size(), size_t(MarketFixture::MinutesPerDay));
            std::vector<double> now(line.size()), rounding(line.size());
            double before = 0;
            for (const Security &stock : market.securities()) {
                if (!MarketModel::isMember(index, stock) || market.quote(stock).last <= 0)
                    continue;
                std::vector<peers::MinutePoint> own = market.minutes(stock);
                ASSERT_EQ(own.size(), line.size()) << stock.fullCode();
                before += double(market.previousClose(stock)) / stock.closePrice;
                for (size_t i = 0; i < line.size(); ++i) {
                    now[i] += double(own[i].price) / stock.closePrice;
                    rounding[i] += 1.0 / stock.closePrice;
                }
            }
            int32_t indexBefore = market.previousClose(index);
            for (size_t i = 0; i < line.size(); ++i) {
                double tolerance = rounding[i] / before + 1.0 / indexBefore;
                EXPECT_NEAR(double(line[i].price) / indexBefore, now[i] / before, tolerance)
                    << "minute " << line[i].time;
            }
        }
    }
}

TEST_F(MarketAgreementTest, RiseAndFallCountsAreTheMembersAndLeanTheIndexsWay) {
    eachIndexAtEachMoment([&](const char *code, const Members &members) {
        std::optional<std::array<int, 3>> counts = riseFall(code);
        ASSERT_TRUE(counts) << "an index and a board count their members";
        EXPECT_EQ(*counts, (std::array<int, 3>{members.rise, members.plane, members.fall}));
        double change = changeOf(row(code));
        // Members' own moves spread them about the index's: a clear move of a wide index has more
        // of them its way.
        if (members.count >= 300 && std::fabs(change) >= 0.002) {
            EXPECT_EQ(change > 0, members.rise > members.fall)
                << 100 * change << " % with " << members.rise << " up and " << members.fall << " down";
        }
    });
}

TEST_F(MarketAgreementTest, AnIndexsOrABoardsTurnoverIsItsMembersVolumeOverTheirShares) {
    eachIndexAtEachMoment([&](const char *code, const Members &members) {
        ASSERT_GT(members.circulated, 0);
        // In 0.01 %, rounded half up.
        int expected = int((members.volume * 20000 + members.circulated) / (2 * members.circulated));
        EXPECT_EQ(row(code).huanshou, expected) << "换手 in 0.01 %";
    });
}

TEST_F(MarketAgreementTest, AnIndexFutureTracksItsIndexWithinASmallBasis) {
    const char *const futures[] = {"SFIF1212", "SFIF1301", "SFIF1303"};
    for (const Moment &moment : Moments) {
        standAt(moment);
        Row index = row("SH000300");
        for (const char *code : futures) {
            SCOPED_TRACE(testing::Message() << code << " at " << moment.name);
            Row future = row(code);
            // A future's price has one decimal, the index's two.
            EXPECT_NEAR(future.last * 10.0 / index.last, 1, 0.01) << "last";
            EXPECT_NEAR(future.high * 10.0 / index.high, 1, 0.011) << "high";
            EXPECT_NEAR(future.low * 10.0 / index.low, 1, 0.011) << "low";
            EXPECT_NEAR(future.previousClose * 10.0 / index.previousClose, 1, 0.01) << "昨收";
        }
    }
    // In its candles: the days of a quarter, and today's five-minute candles.
    standAt(Moments[2]);
    MarketFixture market = server->market();
    const Security &indexSecurity = security(market, "SH000300");
    for (int ktype : {7, 2}) {
        std::vector<Candle> index = market.candles(indexSecurity, ktype, 0, 60);
        for (const char *code : futures) {
            SCOPED_TRACE(testing::Message() << code << " candles of type " << ktype);
            std::vector<Candle> future = market.candles(security(market, code), ktype, 0, 60);
            ASSERT_EQ(future.size(), index.size());
            for (size_t i = 0; i < future.size(); ++i) {
                ASSERT_EQ(future[i].time, index[i].time);
                EXPECT_NEAR(future[i].close * 10.0 / index[i].close, 1, 0.01) << future[i].time;
                EXPECT_NEAR(future[i].open * 10.0 / index[i].open, 1, 0.01) << future[i].time;
            }
        }
    }
}

// A contract of an index future is worth 300 yuan a point: its 总额 is its 总手 at that size and the
// prices they traded at, through the day, in its minute candles and in its days, so that 总额 over
// 总手 and the multiplier is a price near its 均价 and its close.
TEST_F(MarketAgreementTest, AnIndexFuturesAmountIsItsContractsAtThreeHundredYuanAPoint) {
    const char *const futures[] = {"SFIF1212", "SFIF1301", "SFIF1303"};
    // In the future's price units (one decimal): 万 × 10,000 / (手 × 300) yuan a point.
    auto paid = [](int64_t amount, int64_t volume) {
        return double(amount) * 10000 / (double(volume) * 300) * 10;
    };
    for (const Moment &moment : Moments) {
        standAt(moment);
        for (const char *code : futures) {
            SCOPED_TRACE(testing::Message() << code << " at " << moment.name);
            base::Data body;
            ComAPI::WriteString(body, code);
            Body dynamic = ask(2940, body);
            ASSERT_EQ(dynamic.num(1), 1) << "a future's";
            int32_t last = dynamic.i32();
            dynamic.pos += 12;
            int32_t volume = dynamic.i32(), amount = dynamic.i32();
            dynamic.pos += 8;
            int32_t average = dynamic.i32();
            ASSERT_GT(volume, 0);
            EXPECT_NEAR(paid(amount, volume) / average, 1, 0.01)
                << "总额 " << amount << "万 of " << volume << "手";
            EXPECT_NEAR(double(average) / last, 1, 0.03) << "均价";
        }
    }
    standAt(Moments[2]);
    MarketFixture market = server->market();
    for (const char *code : futures)
        for (int ktype : {7, 2})
            for (const Candle &candle : market.candles(security(market, code), ktype, 0, 60)) {
                SCOPED_TRACE(testing::Message()
                             << code << " candle of type " << ktype << " at " << candle.time);
                ASSERT_GT(candle.volume, 0);
                EXPECT_NEAR(paid(candle.amount, candle.volume) / candle.close, 1, 0.05);
            }
}

TEST_F(MarketAgreementTest, ACurrencyPairMovesWellUnderOnePercentADay) {
    const char *const pairs[] = {"FEUSDCNY", "FEEURCNY", "FEHKDCNY", "FEJPYCNY", "FEEURUSD"};
    for (const Moment &moment : Moments) {
        standAt(moment);
        for (const char *code : pairs) {
            SCOPED_TRACE(testing::Message() << code << " at " << moment.name);
            Row pair = row(code);
            EXPECT_LT(std::fabs(changeOf(pair)), 0.01);
            EXPECT_LT(double(pair.high - pair.low) / pair.previousClose, 0.01) << "the day's range";
        }
        // Cross rates are made of the dollar rates.
        double cross = row("FEEURUSD").last / 1e4 * row("FEUSDCNY").last / 1e4;
        EXPECT_NEAR(row("FEEURCNY").last / 1e4 / cross, 1, 0.0005) << moment.name;
    }
    // A year of days.
    standAt(Moments[3]);
    MarketFixture market = server->market();
    for (const char *code : pairs) {
        SCOPED_TRACE(code);
        std::vector<Candle> days = market.dayCandles(security(market, code), 0, 250);
        ASSERT_EQ(days.size(), 250u);
        double squares = 0;
        for (size_t i = 1; i < days.size(); ++i) {
            double change = double(days[i].close) / days[i - 1].close - 1;
            squares += change * change;
            EXPECT_LT(std::fabs(change), 0.01) << days[i].time;
            EXPECT_LT(double(days[i].high - days[i].low) / days[i - 1].close, 0.01) << days[i].time;
        }
        EXPECT_LT(std::sqrt(squares / double(days.size() - 1)), 0.004) << "a typical day well under 1 %";
    }
}

TEST_F(MarketAgreementTest, AnIndexMovesAsAMarketDoesOverYears) {
    standAt(Moments[3]);
    MarketFixture market = server->market();
    for (const char *code :
         {"SH000001", "SZ399001", "SZ399006", "SH000300", "BI000104", "HKHSI", "IXDJIA", "IXIXIC"}) {
        SCOPED_TRACE(code);
        std::vector<Candle> days = market.dayCandles(security(market, code), 0, 1000);
        ASSERT_EQ(days.size(), 1000u);
        double squares = 0, largest = 0;
        for (size_t i = 1; i < days.size(); ++i) {
            double change = double(days[i].close) / days[i - 1].close - 1;
            squares += change * change;
            largest = std::max(largest, std::fabs(change));
        }
        double typical = std::sqrt(squares / double(days.size() - 1));
        EXPECT_GT(typical, 0.005);
        EXPECT_LT(typical, 0.02);
        EXPECT_LT(largest, 0.06) << "no day of an index's moves a share's limit";
    }
}

TEST_F(MarketAgreementTest, ADaysHighAndLowAreThoseOfItsMinutesAtEveryMoment) {
    const char *const codes[] = {"SH600000", "SH600036", "SZ300001", "SH900901", "SZ000002",
                                 "HK00700",  "SH000001", "SZ399006", "BI000103", "SFIF1301",
                                 "FEJPYCNY", "IXUDI",    "SH510050"};
    for (const Moment &moment : Moments) {
        standAt(moment);
        MarketFixture market = server->market();
        for (const char *code : codes) {
            SCOPED_TRACE(testing::Message() << code << " at " << moment.name);
            const Security &s = security(market, code);
            std::vector<peers::MinutePoint> line = market.minutes(s);
            ASSERT_EQ(line.size(), size_t(moment.minute + 1));
            int32_t high = line.front().price, low = high;
            for (const peers::MinutePoint &point : line) {
                high = std::max(high, point.price);
                low = std::min(low, point.price);
            }
            peers::Quote quote = market.quote(s);
            EXPECT_EQ(quote.high, high);
            EXPECT_EQ(quote.low, low);
            EXPECT_EQ(quote.open, line.front().price);
            EXPECT_EQ(quote.last, line.back().price);
        }
    }
}

TEST_F(MarketAgreementTest, TheDayAfterTheTurnOpensFromTheCloseShown) {
    const char *const codes[] = {"SH000001", "SH000016", "SH000300", "SZ399001", "SZ399006",
                                 "BI000101", "BI000105", "SFIF1212", "SFIF1303", "FEUSDCNY",
                                 "FEEURUSD", "HKHSI",    "IXDJIA",   "SH600000"};
    standAt(Moments[3]);
    std::map<std::string, int32_t> closes;
    for (const char *code : codes)
        closes[code] = row(code).last;
    server->stepDay();
    MarketFixture market = server->market();
    ASSERT_EQ(market.quotesDate(), Monday);
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(row(code).previousClose, closes[code]) << "Monday's 昨收 is Friday's close as it was shown";
        std::vector<Candle> days = market.dayCandles(security(market, code), 0, 2);
        ASSERT_EQ(days.size(), 2u);
        EXPECT_EQ(days[0].time, Friday);
        EXPECT_EQ(days[0].close, closes[code]) << "and the history's Friday";
    }
}

// The listing's first securities, which hold its indexes and real stocks: a market small enough to
// build several of.
std::vector<Security> firstListed() {
    const std::vector<Security> &whole = MarketFixture::whole().securities();
    return {whole.begin(), whole.begin() + 200};
}

// A move keeps the day before's closes while the date stands: a move to another date, across the
// turn or to another history start finds those a market made at that date and start has.
TEST(MarketStepTest, TheDayBeforesClosesFollowTheDateAndTheHistoryStart) {
    struct Case {
        const char *move;
        std::function<void(MarketFixture &)> apply;
        int32_t date;
        int minute;
        bool historyStartsOnTheDate; // then a close is the security's base price
    };
    constexpr int32_t Tuesday = 20121211;
    const std::vector<Case> cases = {
        {"across the turn", [](MarketFixture &m) { m.step(3); }, Monday, 1, false},
        {"to another date", [](MarketFixture &m) { m.setQuotesDate(Monday); }, Monday,
         MarketFixture::CloseMinute - 1, false},
        {"to a history that starts on the date",
         [](MarketFixture &m) {
             m.setQuotesDate(Tuesday);
             m.setHistoryStart(Tuesday);
         },
         Tuesday, MarketFixture::CloseMinute - 1, true},
    };
    const std::vector<Security> listed = firstListed();
    const MarketFixture friday(listed, Friday);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.move);
        MarketFixture moved(listed, Friday);
        moved.setMinute(MarketFixture::CloseMinute - 1);
        c.apply(moved);
        ASSERT_EQ(moved.quotesDate(), c.date);
        ASSERT_EQ(moved.minute(), c.minute);
        const MarketFixture made(listed, c.date);
        int differ = 0;
        for (const Security &s : listed) {
            EXPECT_EQ(moved.previousClose(s), c.historyStartsOnTheDate ? s.closePrice : made.previousClose(s))
                << s.fullCode();
            differ += moved.previousClose(s) != friday.previousClose(s);
        }
        EXPECT_GT(differ, 0) << "the move changes the day before's closes";
    }
}

// A server with no alarm to watch moves several minutes at once: the market then stands where as
// many single steps leave it, across the close too. The listing's first securities hold its indexes
// and real stocks; each market has records of its own, so neither reads what the other drew.
TEST(MarketStepTest, SeveralMinutesAtOnceStandWhereSingleStepsDo) {
    const std::vector<Security> listed = firstListed();
    MarketFixture stepped(listed, Friday), jumped(listed, Friday);
    stepped.setMinute(MarketFixture::CloseMinute - 2);
    jumped.setMinute(MarketFixture::CloseMinute - 2);
    for (int i = 0; i < 5; ++i)
        stepped.step();
    jumped.step(5);
    ASSERT_EQ(jumped.quotesDate(), Monday);
    ASSERT_EQ(jumped.minute(), 2);
    ASSERT_EQ(stepped.quotesDate(), Monday);
    ASSERT_EQ(stepped.minute(), 2);
    for (const Security &s : jumped.securities()) {
        SCOPED_TRACE(s.fullCode());
        peers::Quote a = stepped.quote(s), b = jumped.quote(s);
        EXPECT_EQ(std::tie(a.open, a.last, a.high, a.low, a.volume, a.amount),
                  std::tie(b.open, b.last, b.high, b.low, b.volume, b.amount));
        EXPECT_EQ(stepped.previousClose(s), jumped.previousClose(s));
        EXPECT_EQ(stepped.traded(s).priced, jumped.traded(s).priced);
        EXPECT_EQ(stepped.speedBase(s), jumped.speedBase(s));
    }
}

// What a move carries on from (the trades so far, the day's highest and lowest price, the whole
// day's amount added up at the close) starts over when the market is set back: at every minute the
// quote is what the day's minutes and its record of trades say.
TEST(MarketStepTest, AMarketSetBackStandsWhereItsMinutesAndTradesDo) {
    const std::vector<Security> listed = firstListed();
    MarketFixture market(listed, Friday);
    for (int minute : {200, 30, MarketFixture::CloseMinute, 100, 101}) {
        market.setMinute(minute);
        for (const Security &s : listed) {
            if (s.suspended)
                continue;
            SCOPED_TRACE(testing::Message() << s.fullCode() << " at minute " << minute);
            std::vector<peers::MinutePoint> line = market.minutes(s);
            ASSERT_EQ(line.size(), size_t(minute + 1));
            auto [low, high] = std::minmax_element(
                line.begin(), line.end(), [](const auto &a, const auto &b) { return a.price < b.price; });
            peers::Quote quote = market.quote(s);
            EXPECT_EQ(std::tie(quote.high, quote.low, quote.last),
                      std::tie(high->price, low->price, line.back().price));
            // An index's or a board's trades are its members'.
            peers::DayRecordView record = peers::recordOf(market, s);
            std::vector<peers::TradedSum> members = market.memberMinutes(s, market.quotesDate());
            peers::TradedSum traded = members.empty()
                                          ? peers::TradedSum{record.totals().volume, record.amount(minute)}
                                          : members.back();
            EXPECT_EQ(quote.volume, traded.volume);
            EXPECT_EQ(quote.amount, traded.amount);
            if (minute == MarketFixture::CloseMinute) {
                Candle day =
                    members.empty() ? MarketFixture::dayCandle(s, Friday) : market.dayCandles(s, 0, 1).back();
                EXPECT_EQ(std::tie(quote.amount, quote.high, quote.low),
                          std::tie(day.amount, day.high, day.low));
            }
        }
    }
}

} // namespace
