// The quote server's alarm service as the alarm screens' data source meets it: alarms fire as the
// market moves, on every condition, once a day each; a "一次" alarm ends when it fires; the alarms
// and their history outlive the server on the folder they are kept in; an empty history is an empty
// list. The thresholds come from the market's own figures, found minute by minute, so that the
// cases hold whatever prices the market makes.
#include "DataSourcesFixture.h"

#include "Module/StockDataBaseMgnt/StockAlarmData.h"
#include "base/Uuid.h"
#include "loopback/alarms/AlarmBook.h"
#include "loopback/market/QuoteRow.h"

#include <cmath>
#include <fstream>

namespace datasources {
namespace {

using peers::AlarmBook;
using peers::MarketFixture;
using peers::Security;

struct AlarmLists : StockAlarmDataDelegate {
    base::Opt<void> updateCurrentAlarmArray(const base::Array &alarms) override {
        current = alarms;
        return log("current:" + std::to_string(alarms.size()));
    }
    base::Opt<void> updateCurrentAlarmFail(const Message &m) override {
        return log("currentFail:" + m.value_or(""));
    }
    base::Opt<void> updateHistoryAlarmArray(const base::Array &alarms) override {
        history = alarms;
        return log("history:" + std::to_string(alarms.size()));
    }
    base::Opt<void> updateHistoryAlarmFail(const Message &m) override {
        return log("historyFail:" + m.value_or(""));
    }
    base::Opt<void> updateAddAlarmSuccess() override { return log("add"); }
    base::Opt<void> updateAddAlarmFail(const Message &m) override { return log("addFail:" + m.value_or("")); }
    base::Opt<void> updateModifyAlarmSuccess() override { return log("modify"); }
    base::Opt<void> updateDeleteAlarmSuccess() override { return log("delete"); }
    base::Opt<void> log(std::string event) {
        events.push_back(std::move(event));
        return {};
    }
    std::vector<std::string> events;
    base::Array current, history;
};

// The figures an alarm watches, each made to rise as its condition comes nearer: the price (above),
// the price negated (below), the rise and the fall from the previous close and the turnover rate,
// in percent as the quote lists give them.
enum class Figure { PriceAbove, PriceBelow, DayRise, DayFall, Turnover };

double figureAt(const MarketFixture &market, const Security &security, Figure figure) {
    double scale = MarketFixture::priceScale(security.decimal);
    int32_t last = market.quote(security).last, previous = market.previousClose(security);
    switch (figure) {
    case Figure::PriceAbove:
        return last / scale;
    case Figure::PriceBelow:
        return -last / scale;
    case Figure::DayRise:
        return double(last - previous) * 100.0 / double(previous);
    case Figure::DayFall:
        return double(previous - last) * 100.0 / double(previous);
    case Figure::Turnover:
        return peers::QuoteRow::of(market, security, false).huanshou / 100.0;
    }
    return 0;
}

// A day's market at each of its minutes.
std::vector<MarketFixture> minutesOf(MarketFixture market, int32_t date) {
    market.setQuotesDate(date);
    std::vector<MarketFixture> day;
    for (int minute = 0; minute <= MarketFixture::CloseMinute; ++minute) {
        market.setMinute(minute);
        day.push_back(market);
    }
    return day;
}

// "8.4950" → "8.495", "3.100" → "3.10": the digits a threshold has, at least `decimals`.
std::string trimmed(std::string text, size_t decimals) {
    size_t keep = text.find('.') + 1 + decimals;
    while (text.size() > keep && text.back() == '0')
        text.pop_back();
    return text;
}

// An alarm the market crosses: set at minute `setAt`, where its condition does not hold, it holds
// first at `firesAt`, with the threshold `text` as the edit screen sends it (the price alarms half
// a price unit off the price they fire at).
struct Crossing {
    const Security *security = nullptr;
    int setAt = 0, firesAt = 0;
    double threshold = 0; // in the figure's own sense (the price below negated)
    std::string text;
    explicit operator bool() const { return security; }
};

Crossing findCrossing(const std::vector<MarketFixture> &day, Figure figure) {
    for (const Security &security : day.front().securities()) {
        if (security.type != MarketFixture::StockType || security.suspended || security.decimal != 2)
            continue;
        std::vector<double> f;
        for (const MarketFixture &minute : day)
            f.push_back(figureAt(minute, security, figure));
        for (int a = 10; a < 150; ++a) {
            int b = a + 1;
            while (b < MarketFixture::CloseMinute - 10 && f[size_t(b)] <= f[size_t(a)])
                ++b;
            if (b >= MarketFixture::CloseMinute - 10 || b - a < 2)
                continue;
            double low = f[size_t(a)], high = f[size_t(b)];
            Crossing crossing;
            crossing.security = &security;
            crossing.setAt = a;
            crossing.firesAt = b;
            if (figure == Figure::PriceAbove || figure == Figure::PriceBelow) {
                crossing.threshold = high - 0.005;
                crossing.text = base::str::format("%.3f", std::fabs(crossing.threshold));
                return crossing;
            }
            low = std::max(low, 0.0);
            double threshold = std::round((low + high) / 2 * 1000) / 1000;
            if (high <= 0 || threshold <= low + 1e-6 || threshold >= high - 1e-6)
                continue;
            crossing.threshold = threshold;
            crossing.text = base::str::format("%.3f", threshold);
            return crossing;
        }
    }
    return {};
}

class AlarmWatchTest : public DataSourcesTest {
protected:
    void SetUp() override {
        readyWithAccount();
        alarms->setDelegate(lists);
    }

    static base::Dict edit(const Security &security, Figure figure, const std::string &threshold,
                           const std::string &limit) {
        base::Dict dict{{"STOCKCODE", security.fullCode()}, {"STOCKNAME", security.name}, {"LIMIT", limit}};
        const char *keys[] = {"HIGH", "LOW", "UPRATE", "DOWNRATE", "TURNOVER"};
        dict.set(keys[int(figure)], threshold);
        return dict;
    }
    base::Array history() {
        alarms->reqHistoryAlarmArray();
        settle();
        return lists->history;
    }
    base::Array current() {
        alarms->reqCurrentAlarmArray();
        settle();
        return lists->current;
    }
    void deleteAll() {
        std::vector<int32_t> ids;
        for (const peers::Alarm &alarm : quotes.alarms("u1"))
            ids.push_back(alarm.id);
        if (!ids.empty())
            alarms->reqDeleteAlarmArray(ids);
        settle();
    }
    // The day and time a history row tells.
    static std::string when(const MarketFixture &minute) {
        int32_t date = minute.quotesDate(), time = minute.minuteTime();
        return base::str::format("%04d-%02d-%02d %02d:%02d", date / 10000, date / 100 % 100, date % 100,
                                 time / 100, time % 100);
    }
    std::string folder() {
        if (folder_.empty())
            folder_ = base::FileManager::uniqueTemporaryPath();
        return folder_;
    }
    void TearDown() override {
        if (!folder_.empty())
            base::FileManager::remove(folder_);
        DataSourcesTest::TearDown();
    }

    base::Ref<StockAlarmData> alarms = StockAlarmData::create("AlarmWatchTest");
    std::shared_ptr<AlarmLists> lists = std::make_shared<AlarmLists>();
    std::string folder_;
};

// What a firing says of each figure, behind the security and the moment.
std::string firingText(Figure figure, const MarketFixture &minute, const Security &security,
                       const Crossing &c) {
    double value = figureAt(minute, security, figure);
    switch (figure) {
    case Figure::PriceAbove:
        return base::str::format("价格%.2f高于预警价%s", value, trimmed(c.text, 2).c_str());
    case Figure::PriceBelow:
        return base::str::format("价格%.2f低于预警价%s", -value, trimmed(c.text, 2).c_str());
    case Figure::DayRise:
        return base::str::format("日涨幅%.2f%%达到预警涨幅%s%%", value, trimmed(c.text, 2).c_str());
    case Figure::DayFall:
        return base::str::format("日跌幅%.2f%%达到预警跌幅%s%%", value, trimmed(c.text, 2).c_str());
    case Figure::Turnover:
        return base::str::format("换手率%.2f%%达到预警换手率%s%%", value, trimmed(c.text, 2).c_str());
    }
    return "";
}

// Each case: an alarm on one condition, set where the market does not meet it, then the market
// moved minute by minute to the close: it fires at the first minute that meets it, once, with a row
// that says what and when. A "一次" alarm has left the list then; a "永久" one stays, and fires again
// on the next day at the first minute that meets it, if any does.
TEST_F(AlarmWatchTest, AnAlarmFiresOnceADayWhenTheMarketCrossesIt) {
    struct Case {
        const char *name;
        Figure figure;
        const char *limit;
    };
    const Case cases[] = {
        {"price above, once", Figure::PriceAbove, "一次"},
        {"price above, permanent", Figure::PriceAbove, "永久"},
        {"price below, once", Figure::PriceBelow, "一次"},
        {"price below, permanent", Figure::PriceBelow, "永久"},
        {"day rise, once", Figure::DayRise, "一次"},
        {"day rise, permanent", Figure::DayRise, "永久"},
        {"day fall, once", Figure::DayFall, "一次"},
        {"turnover, once", Figure::Turnover, "一次"},
        {"turnover, permanent", Figure::Turnover, "永久"},
    };
    const int32_t today = MarketFixture::DefaultQuotesDate;
    const std::vector<MarketFixture> day = minutesOf(quotes.market(), today);
    MarketFixture next = day.back();
    next.step();
    const std::vector<MarketFixture> nextDay = minutesOf(next, next.quotesDate());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Crossing crossing = findCrossing(day, c.figure);
        ASSERT_TRUE(crossing) << "the market crosses no such alarm";
        const Security &security = *crossing.security;
        SCOPED_TRACE(security.fullCode() + " " + crossing.text + " set at minute " +
                     std::to_string(crossing.setAt) + ", met at " + std::to_string(crossing.firesAt));
        quotes.setQuotesDate(today);
        quotes.setMarketMinute(crossing.setAt);
        const size_t before = history().size();

        alarms->reqAddAlarm(edit(security, c.figure, crossing.text, c.limit));
        settle();
        ASSERT_EQ(lists->events.back(), "add");
        EXPECT_EQ(history().size(), before) << "not met where it was set";
        quotes.stepDay(crossing.firesAt - crossing.setAt - 1);
        EXPECT_EQ(history().size(), before) << "nor before the market crosses it";

        quotes.stepDay(1);
        base::Array rows = history();
        ASSERT_EQ(rows.size(), before + 1);
        const MarketFixture &fired = day[size_t(crossing.firesAt)];
        EXPECT_EQ(rows[0]["STOCKCODE"].stringValue(), security.fullCode());
        EXPECT_EQ(rows[0]["STOCKNAME"].stringValue(), security.name);
        EXPECT_EQ(rows[0]["INFO"].stringValue(), security.name + "(" + security.fullCode() + ") " +
                                                     when(fired) + " " +
                                                     firingText(c.figure, fired, security, crossing));

        quotes.stepDay(MarketFixture::CloseMinute - crossing.firesAt);
        EXPECT_EQ(history().size(), before + 1) << "once a day, however long it holds";
        bool permanent = std::string(c.limit) == "永久";
        EXPECT_EQ(current().size(), permanent ? 1u : 0u);

        if (permanent) {
            // The next day: again at its first minute that meets it.
            auto meets = std::find_if(nextDay.begin(), nextDay.end(), [&](const MarketFixture &minute) {
                return figureAt(minute, security, c.figure) >= crossing.threshold;
            });
            quotes.stepDay(MarketFixture::MinutesPerDay);
            rows = history();
            ASSERT_EQ(rows.size(), before + 1 + (meets != nextDay.end() ? 1 : 0));
            if (meets != nextDay.end()) {
                EXPECT_EQ(rows[0]["INFO"].stringValue(),
                          security.name + "(" + security.fullCode() + ") " + when(*meets) + " " +
                              firingText(c.figure, *meets, security, crossing));
            }
            EXPECT_EQ(current().size(), 1u);
        }
        deleteAll();
    }
}

// An alarm already met where it is set fires there; changing a condition of a permanent alarm
// that fired today lets that one fire again, the others not.
TEST_F(AlarmWatchTest, AMetAlarmFiresAtOnceAndAChangedConditionIsWatchedAnew) {
    const Security &security = *quotes.market().find("SH600000");
    base::Dict alarm = edit(security, Figure::PriceAbove, "0.01", "永久");
    alarms->reqAddAlarm(alarm);
    settle();
    base::Array rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0]["INFO"].stringValue().find("高于预警价0.01"), std::string::npos);
    ASSERT_EQ(current().size(), 1u);
    int32_t id = int32_t(lists->current[0]["ALARMID"].intValue());

    alarm.set("TURNOVER", "0");
    alarms->reqModifyAlarm(alarm, id);
    settle();
    rows = history();
    ASSERT_EQ(rows.size(), 2u) << "the turnover is new; the price above fired today already";
    EXPECT_NE(rows[0]["INFO"].stringValue().find("达到预警换手率0.00%"), std::string::npos);
    alarm.set("HIGH", "0.02");
    alarms->reqModifyAlarm(alarm, id);
    settle();
    rows = history();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0]["INFO"].stringValue().find("高于预警价0.02"), std::string::npos);
}

TEST_F(AlarmWatchTest, AnEmptyHistoryIsAnEmptyList) {
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(lists->events, std::vector<std::string>{"history:0"});
}

// A new server on the folder the alarms are kept in has them all, their history and what fired
// today, and the client reads them from it as it read them before.
TEST_F(AlarmWatchTest, AlarmsAndHistoryOutliveTheServerOnTheirFolder) {
    ASSERT_TRUE(quotes.keepAlarmsIn(folder()));
    const Security &security = *quotes.market().find("SH600000");
    alarms->reqAddAlarm(edit(security, Figure::PriceAbove, "0.01", "永久")); // fires, stays
    alarms->reqAddAlarm(edit(security, Figure::PriceAbove, "0.01", "一次")); // fires, ends
    base::Dict unmet = edit(security, Figure::PriceBelow, "0.01", "一次");
    unmet.set("UPRATE", "10.5");
    unmet.set("DOWNRATE", "10.5");
    unmet.set("TURNOVER", "99.125");
    alarms->reqAddAlarm(unmet);
    settle();
    const base::Array listed = current(), fired = history();
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(fired.size(), 2u);
    const std::vector<peers::Alarm> kept = quotes.alarms("u1");
    const std::vector<peers::FiredAlarm> told = quotes.alarmHistory("u1");

    peers::QuoteServer second(0, MarketFixture::standard());
    ASSERT_TRUE(second.keepAlarmsIn(folder()));
    second.addAccount("u1", "pw");
    EXPECT_EQ(second.alarms("u1"), kept);
    EXPECT_EQ(second.alarmHistory("u1"), told);
    second.setMarketMinute(MarketFixture::CloseMinute);
    EXPECT_EQ(second.alarmHistory("u1"), told) << "what fired today does not fire again";

    quotes.stop();
    coordinator::navigation().setInfo(peers::NavigationInfo::pointingAt(second.port()));
    restart();
    DataBase::setSharedDataBase(db);
    loginWithAccount();
    ASSERT_TRUE(waitForEnd());
    settle();
    base::Ref<StockAlarmData> again = StockAlarmData::create("AlarmWatchTestAgain");
    auto heard = std::make_shared<AlarmLists>();
    again->setDelegate(heard);
    again->reqCurrentAlarmArray();
    again->reqHistoryAlarmArray();
    settle();
    EXPECT_EQ(heard->events, (std::vector<std::string>{"current:2", "history:2"}));
    EXPECT_EQ(heard->current, listed);
    EXPECT_EQ(heard->history, fired);
    second.stop();
}

// A file that does not read is kept aside and its account starts with none; a write cut before its
// rename leaves a temporary that the next start clears.
TEST_F(AlarmWatchTest, ADamagedFileIsKeptAsideAndTheServerStartsWithout) {
    const std::string file = base::Paths::join(folder(), AlarmBook::fileName("u1"));
    const std::string leftover =
        base::Paths::join(folder(), "." + AlarmBook::fileName("u1") + "." + base::newUuid());
    struct Case {
        const char *name;
        std::string contents;
    };
    const Case cases[] = {
        {"not a property list", "garbage"},
        {"another shape", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"a threshold of another type",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key><integer>1</integer>"
         "<key>account</key><string>u1</string><key>lastAlarmID</key><integer>1</integer>"
         "<key>alarms</key><array><dict><key>id</key><string>1</string></dict></array>"
         "<key>history</key><array/></dict></plist>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::FileManager::remove(folder());
        ASSERT_TRUE(base::FileManager::createDirectory(folder(), true));
        std::ofstream(file) << c.contents;
        std::ofstream(leftover) << "half";
        peers::QuoteServer server(0, MarketFixture::standard());
        ASSERT_TRUE(server.keepAlarmsIn(folder()));
        EXPECT_TRUE(server.alarms("u1").empty());
        EXPECT_TRUE(server.alarmHistory("u1").empty());
        EXPECT_EQ(base::FileManager::contents(folder()),
                  std::vector<std::string>{AlarmBook::fileName("u1") + ".damaged"});
        server.stop();
    }
}

} // namespace
} // namespace datasources
