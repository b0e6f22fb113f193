#include "loopback/market/DayFile.h"
#include "loopback/alarms/AlarmBook.h"

#include "base/FileManager.h"
#include "base/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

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

// The accounts kept beside the market stand on a day: whatever the day file says, or when it is
// lost, the market starts on that day or after it, never before; a day file at or past it is
// followed as before.
TEST_F(DayFileTest, TheMarketNeverStartsBeforeTheDayTheAccountsBesideItStandOn) {
    int32_t today = peers::calendarToday();
    struct Case {
        const char *name;
        std::string kept; // the day file's text; empty: lost
        int32_t notBefore;
        int32_t quotesDate;
        int minute;
    } cases[] = {
        {"a lost day file, the book on a later day", "", 20121210, 20121210, DayClock::LiveStartMinute},
        {"a lost day file, the book on an earlier day", "", 20121203, 20121207, 200},
        {"a lost day file, no book", "", 0, 20121207, 200},
        {"today's file behind the book", std::to_string(today) + " 20121207 100", 20121210, 20121210,
         DayClock::LiveStartMinute},
        {"today's file on the book's day", std::to_string(today) + " 20121210 100", 20121210, 20121210, 100},
        {"an older file whose next day is behind the book", "20000101 20121206 100", 20121210, 20121210,
         DayClock::LiveStartMinute},
        {"an older file whose next day is after the book", "20000101 20121210 100", 20121210, 20121211,
         DayClock::LiveStartMinute},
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
    EXPECT_EQ(peers::AlarmBook::keptDay(alarms), 0) << "no folder";
    EXPECT_FALSE(base::FileManager::exists(alarms)) << "nor made";

    MarketFixture market = MarketFixture::standard();
    market.setMinute(MarketFixture::CloseMinute);
    peers::AlarmBook book;
    ASSERT_TRUE(book.keepIn(alarms));
    peers::Alarm never;
    never.code = "SH600000";
    never.high = 99999;
    book.add("u1", never, market);
    EXPECT_EQ(peers::AlarmBook::keptDay(alarms), 0) << "nothing fired";

    peers::Alarm met = never;
    met.high = 0.01f;
    met.riseValid = met.fallValid = met.exchangeValid = met.newsValid = 1;
    book.add("u2", met, market);
    ASSERT_EQ(book.history("u2").size(), 1u);
    market.setQuotesDate(MarketFixture::weekdayAfter(market.quotesDate()));
    book.add("u1", met, market);
    EXPECT_EQ(peers::AlarmBook::keptDay(alarms), market.quotesDate()) << "the latest of every account's";
}

} // namespace
