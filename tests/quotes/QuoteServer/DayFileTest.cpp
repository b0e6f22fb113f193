#include "loopback/market/DayFile.h"
#include "loopback/alarms/AlarmBook.h"

#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using peers::DayClock;
using peers::KeptDay;
using peers::MarketFixture;

class DayFileTest : public ::testing::Test {
protected:
    DayFileTest() { base::FileManager::createDirectory(folder, true); }
    ~DayFileTest() override { base::FileManager::remove(folder); }

    std::string folder = base::FileManager::uniqueTemporaryPath();
    std::string path = base::Paths::join(folder, "quote-server-day");
};

// The accounts kept beside the market stand on a day and minute: whatever the day file says, or when
// it is lost, the market starts there or after it, never before; a day file at or past it is followed
// as before. A book kept before minutes were kept holds its date alone.
TEST_F(DayFileTest, TheMarketNeverStartsBeforeTheDayAndMinuteTheAccountsBesideItStandOn) {
    int32_t today = peers::calendarToday();
    const std::string kept = std::to_string(today);
    constexpr int live = DayClock::LiveStartMinute;
    struct Case {
        const char *name;
        std::string kept; // the day file's text; empty: lost
        peers::MarketMoment notBefore;
        int32_t quotesDate;
        int minute;
    } cases[] = {
        {"a lost day file, the book on a later day", "", {20121210}, 20121210, live},
        {"a lost day file, the book on an earlier day", "", {20121203, 230}, 20121207, 200},
        {"a lost day file, no book", "", {}, 20121207, 200},
        {"a lost day file, the book late on a later day", "", {20121210, 200}, 20121210, 200},
        {"a lost day file, the book early on a later day", "", {20121210, 5}, 20121210, live},
        {"a lost day file, the book later on the same day", "", {20121207, 220}, 20121207, 220},
        {"a lost day file, the book earlier on the same day", "", {20121207, 100}, 20121207, 200},
        {"today's file behind the book", kept + " 20121207 100", {20121210}, 20121210, live},
        {"today's file on the book's day", kept + " 20121210 100", {20121210}, 20121210, 100},
        {"today's file at an earlier minute of the book's day",
         kept + " 20121210 100",
         {20121210, 200},
         20121210,
         200},
        {"today's file at a later minute of the book's day",
         kept + " 20121210 220",
         {20121210, 200},
         20121210,
         220},
        {"today's file on a day before the book's late minute",
         kept + " 20121207 230",
         {20121210, 200},
         20121210,
         200},
        {"an older file whose next day is behind the book",
         "20000101 20121206 100",
         {20121210},
         20121210,
         live},
        {"an older file whose next day is the book's, kept late",
         "20000101 20121207 100",
         {20121210, 200},
         20121210,
         200},
        {"an older file whose next day is after the book",
         "20000101 20121210 100",
         {20121210, 230},
         20121211,
         live},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::FileManager::remove(path);
        if (!c.kept.empty())
            std::ofstream(path) << c.kept << '\n';
        KeptDay day = peers::startingDay(path, 20121207, 200, true, c.notBefore);
        EXPECT_EQ(day.quotesDate, c.quotesDate);
        EXPECT_EQ(day.minute, c.minute);
        EXPECT_EQ(day.calendarDate, today);
    }
}

// The day file is written as the accounts beside it are: whole, through the atomic write that syncs
// it and its folder, leaving nothing else beside it; a write that cannot be made says so and leaves
// the day kept before.
TEST_F(DayFileTest, TheDayIsWrittenWholeAndAFailedWriteSaysSo) {
    MarketFixture market = MarketFixture::standard();
    market.setMinute(120);
    ASSERT_TRUE(peers::keep(path, market));
    std::optional<KeptDay> kept = peers::keptDay(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->quotesDate, market.quotesDate());
    EXPECT_EQ(kept->minute, 120);
    EXPECT_EQ(base::FileManager::contents(folder), std::vector<std::string>{"quote-server-day"});

    std::string nowhere = base::Paths::join(base::Paths::join(folder, "missing"), "quote-server-day");
    EXPECT_FALSE(peers::keep(nowhere, market));
    EXPECT_FALSE(peers::keptDay(nowhere));
}

// The alarms kept beside the market tell the latest day they fired on, read without touching the
// folder: the day the market never starts before, for the quote server and the gateway alike.
TEST_F(DayFileTest, TheAlarmsTellTheLatestDayTheyFiredOn) {
    std::string alarms = base::Paths::join(folder, "alarms");
    EXPECT_EQ(peers::AlarmBook::keptDay(alarms), peers::MarketMoment{}) << "no folder";
    EXPECT_FALSE(base::FileManager::exists(alarms)) << "nor made";

    MarketFixture market = MarketFixture::standard();
    market.setMinute(MarketFixture::CloseMinute);
    peers::AlarmBook book;
    ASSERT_TRUE(book.keepIn(alarms));
    peers::Alarm never;
    never.code = "SH600000";
    never.high = 99999;
    book.add("u1", never, market);
    EXPECT_EQ(peers::AlarmBook::keptDay(alarms), peers::MarketMoment{}) << "nothing fired";

    peers::Alarm met = never;
    met.high = 0.01f;
    met.riseValid = met.fallValid = met.exchangeValid = met.newsValid = 1;
    book.add("u2", met, market);
    ASSERT_EQ(book.history("u2").size(), 1u);
    market.setQuotesDate(MarketFixture::weekdayAfter(market.quotesDate()));
    market.setMinute(150);
    book.add("u1", met, market);
    EXPECT_EQ(peers::AlarmBook::keptDay(alarms), (peers::MarketMoment{market.quotesDate(), 150}))
        << "the latest of every account's, at the minute it fired";
}

// A day file that names no trading day and minute is refused where it is read and said once on
// standard error; the day kept beside the market stands, and no server starts on what it names.
TEST_F(DayFileTest, ADayFileNamingNoTradingDayIsRefusedAndTheKeptDayStands) {
    const std::string today = std::to_string(peers::calendarToday());
    struct Case {
        const char *name;
        std::string text;
    } cases[] = {
        {"a day past the month's end", today + " 20121232 100"},
        {"a day no month has", today + " 20121240 100"},
        {"the 30th of February", today + " 20120230 100"},
        {"a Saturday", today + " 20121208 100"},
        {"a minute past the close", today + " 20121210 241"},
        {"a quotes date of seven digits", today + " 2012121 100"},
        {"a number cut off", today + " 20121210"},
        {"a number too many", today + " 20121210 100 7"},
        {"a signed number", today + " +20121210 100"},
        {"words", "garbled"},
        {"nothing", ""},
    };
    const peers::MarketMoment kept{20121207, 150};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path) << c.text << '\n';
        ::testing::internal::CaptureStderr();
        KeptDay day = peers::startingDay(path, MarketFixture::DefaultQuotesDate, std::nullopt, true, kept);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(day.quotesDate, kept.quotesDate);
        EXPECT_EQ(day.minute, *kept.minute);
        size_t first = said.find(path);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(path, first + 1), std::string::npos) << "said once: " << said;
    }
}

// The alarms' history keeps when each firing happened ("2012-12-07 10:42"): the latest firing dates
// the market at its minute. A firing on no trading day, or at a time no trading minute has, dates
// nothing and is said once for its file; the other firings still count, and the file stays.
TEST_F(DayFileTest, AnAlarmFiringOnNoTradingDayDatesNothing) {
    std::string alarms = base::Paths::join(folder, "alarms");
    MarketFixture market = MarketFixture::standard();
    peers::Alarm met;
    met.code = "SH600000";
    met.high = 0.01f; // met at once
    {
        peers::AlarmBook book;
        ASSERT_TRUE(book.keepIn(alarms));
        market.setMinute(60);
        book.add("u1", met, market);
        // u2's alarm stays ("永久"), its condition marked as fired on the day.
        met.riseValid = met.fallValid = met.exchangeValid = met.newsValid = 1;
        market.setQuotesDate(20121210);
        market.setMinute(200);
        book.add("u2", met, market);
    }
    const peers::MarketMoment first{20121207, 60}, second{20121210, 200};
    ASSERT_EQ(peers::AlarmBook::keptDay(alarms), second);
    std::string file = base::Paths::join(alarms, peers::AlarmBook::fileName("u2"));
    std::optional<base::Value> good = base::PropertyList::read(file);
    ASSERT_TRUE(good);

    // The firing of u2's history, or the day its alarm's condition fired, changed.
    using Change = std::function<void(base::Dict & fired, base::Array & firedOn)>;
    struct Case {
        const char *name;
        Change change;
        peers::MarketMoment latest; // u2's alarm still tells its day, without the minute
        const char *said;           // what is wrong, as said
    } cases[] = {
        {"a date past the month's end",
         [](base::Dict &fired, base::Array &) { fired.set("date", 20121240); },
         {20121210},
         "a firing on 20121240, no trading day;"},
        {"a Sunday",
         [](base::Dict &fired, base::Array &) { fired.set("date", 20121209); },
         {20121210},
         "a firing on 20121209, no trading day;"},
        // The date is a trading day: only the time is wrong.
        {"the lunch break",
         [](base::Dict &fired, base::Array &) { fired.set("time", 1200); },
         {20121210},
         "a firing at 2012-12-10 12:00, a trading day but no trading minute;"},
        {"no time of day",
         [](base::Dict &fired, base::Array &) { fired.set("time", 2460); },
         {20121210},
         "a firing at 2012-12-10 24:60, a trading day but no trading minute;"},
        {"the alarm's day past the month's end",
         [](base::Dict &, base::Array &firedOn) { firedOn[0] = 20121232; }, second,
         "a firing on 20121232, no trading day;"},
        {"both on no trading day",
         [](base::Dict &fired, base::Array &firedOn) {
             fired.set("date", 20121240);
             firedOn[0] = 20121240;
         },
         first, "a firing on 20121240, no trading day;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Value changed = good->deepCopy();
        base::Dict &account = *changed.dict();
        base::Dict &alarm = *(*account.find("alarms")->array())[0].dict();
        c.change(*(*account.find("history")->array())[0].dict(), *alarm.find("firedOn")->array());
        ASSERT_TRUE(base::PropertyList::write(changed, file, 0600));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(peers::AlarmBook::keptDay(alarms), c.latest);
        std::string said = ::testing::internal::GetCapturedStderr();
        size_t named = said.find(file);
        EXPECT_NE(named, std::string::npos) << said;
        EXPECT_EQ(said.find(file, named + 1), std::string::npos) << "said once: " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(base::FileManager::exists(file)) << "nothing set aside";
    }
}

} // namespace
