/*
 * Tests how a chart center requests minute lines and merges the replies into a MinLinePack.
 * Replies are built either as plain bodies (minLineBody) or as coded frames
 * (chartframes::codedMinFrame) and passed to ParseMinLine with the fixture's pack in its params.
 * Results are read back as time, per-minute volume and running total. Tests fill the one shared
 * pack with hold() before parsing, which lets them check how replies join onto, replace or empty
 * minutes already held. Some tests also check the coordinator's request records and the minute
 * cache that LocalFileFunc saves and reads.
 */
#include "ChartMessagesFixture.h"

namespace {

using chartframes::Minute;

// One minute of a plain reply; holdVol is written only when the body is flagged as carrying it.
struct Row {
    int32_t time, price, totalVol, ave, holdVol;
};

// Plain body: a flag byte, a zero short, the position, the row count, then four ints per row plus
// a fifth when flagged. For example, two unflagged rows take 1 + 2 + 2 + 2 + 2 × 16 = 39 bytes.
base::Data minLineBody(int16_t position, const std::vector<Row> &rows, bool hold = false) {
    base::Data body;
    ComAPI::WriteByte(body, hold ? 1 : 0);
    ComAPI::WriteShort(body, 0);
    ComAPI::WriteShort(body, position);
    ComAPI::WriteShort(body, int(rows.size()));
    for (const Row &row : rows) {
        for (int32_t field : {row.time, row.price, row.totalVol, row.ave})
            ComAPI::WriteInt(body, field);
        if (hold)
            ComAPI::WriteInt(body, row.holdVol);
    }
    return body;
}

// The three figures the tests compare; vol is the per-minute volume the parser derives from
// successive running totals.
struct Shown {
    int32_t time, vol, totalVol;
    bool operator==(const Shown &) const = default;
};

// Projects the pack's items, in order, to their Shown figures.
std::vector<Shown> shown(const MinLinePack &pack) {
    std::vector<Shown> out;
    for (const auto &item : pack.rspArray) {
        auto minute = std::dynamic_pointer_cast<StkMinLineItem>(item);
        out.push_back({minute->time, minute->vol, minute->totalVol});
    }
    return out;
}

class MinLineMessages : public ChartMessages {
protected:
    // Shared by parse() and hold(); some tests replace it with a fresh pack.
    base::Ref<MinLinePack> pack = base::make<MinLinePack>("SH600000");

    // Handing the pack through paramsWith is how the parser finds where to put the minutes.
    void parse(const base::Data &frame) { center->ParseMinLine(frame.span(), paramsWith(pack)); }
    // Appends minutes as if an earlier reply had delivered them, leaving pos, readCount and the
    // cache untouched.
    void hold(const std::vector<Shown> &minutes) {
        for (const Shown &m : minutes) {
            auto item = base::make<StkMinLineItem>();
            item->time = m.time;
            item->vol = m.vol;
            item->totalVol = m.totalVol;
            pack->rspArray.push_back(item);
        }
    }
};

// The request body is the code string followed by a position short; a pack pos of -1 goes out as
// 0, and the attribute carries the pack's tag.
TEST_F(MinLineMessages, RequestAsksFromThePacksPositionForACodedReply) {
    auto requester = base::make<ChartRequester>();
    pack->setDelegate(requester);
    pack->tag = 2;
    pack->pos = -1;
    center->RequestMinLine(pack);
    base::Data expected;
    ComAPI::WriteString(expected, "SH600000");
    ComAPI::WriteShort(expected, 0);
    EXPECT_EQ(onlyRequestBody(), expected);
    EXPECT_EQ(onlyRequestAttribute(), 2);
    const QuoteRequestRecord &record = coordinator->records.back();
    EXPECT_EQ(record.reqType, 2942);
    EXPECT_EQ(std::get<base::Ref<DataPoolDelegate>>(record.delegate).get(), requester.get());
    EXPECT_EQ(record.reqParams->object("pack"), pack);
    EXPECT_EQ(record.reqParams->get("code"), base::Value("SH600000"));
    EXPECT_EQ(record.reqParams->get("tag"), base::Value(2));
    // The request marks the pack busy, so asking again before a reply adds no second record.
    EXPECT_FALSE(pack->isIdle);

    center->RequestMinLine(pack);
    EXPECT_EQ(coordinator->records.size(), 1u);

    auto named = base::make<MinLinePack>("SZ000002");
    named->setDelegate(std::string("MinLineNotify"));
    named->pos = 37;
    center->RequestMinLine(named);
    ASSERT_EQ(coordinator->records.size(), 2u);
    EXPECT_EQ(std::get<std::string>(coordinator->records.back().delegate), "MinLineNotify");
    uint32_t pos = 7 + 10;
    EXPECT_EQ(ComAPI::ReadShort(coordinator->records.back().data.span(), pos), 37);
}

// Volumes are differences of running totals: 100, 150, 180 give 100, 50, 30. The second reply
// starts at 932 and replaces it, giving 200 − 150 = 50. Minute 933 reports a total of 0 and shows
// 0, while 934 still gets 260 − 200 = 60.
TEST_F(MinLineMessages, RepliesJoinOnWithVolumesFromTheRunningTotal) {
    parse(reply(
        2942,
        minLineBody(3, {{930, 1000, 100, 1000, 0}, {931, 1001, 150, 1000, 0}, {932, 999, 180, 1000, 0}})));
    EXPECT_EQ(shown(*pack), (std::vector<Shown>{{930, 100, 100}, {931, 50, 150}, {932, 30, 180}}));
    EXPECT_EQ(pack->pos, 3);

    parse(reply(
        2942,
        minLineBody(4, {{932, 999, 200, 1000, 0}, {933, 1002, 0, 1000, 0}, {934, 1003, 260, 1000, 0}})));
    EXPECT_EQ(
        shown(*pack),
        (std::vector<Shown>{{930, 100, 100}, {931, 50, 150}, {932, 50, 200}, {933, 0, 0}, {934, 60, 260}}));
    EXPECT_EQ(pack->pos, 4);
    // A completed parse leaves the pack idle and stamps its update tick.
    EXPECT_TRUE(pack->isIdle);
    EXPECT_GT(pack->updateTick, 0);
}

// Held 930 and 931 stay as they are. The last held minute, 932, takes the reply's total of 180, so
// its volume becomes 180 − 150 = 30.
TEST_F(MinLineMessages, MinutesNotLaterThanTheLastHeldAreSkipped) {
    hold({{930, 100, 100}, {931, 50, 150}, {932, 10, 160}});
    parse(reply(2942, minLineBody(3, {{930, 1, 100, 1, 0}, {931, 1, 150, 1, 0}, {932, 1, 180, 1, 0}})));
    EXPECT_EQ(shown(*pack), (std::vector<Shown>{{930, 100, 100}, {931, 50, 150}, {932, 30, 180}}));
}

// With the flag set, each row's fifth int lands in holdVol.
TEST_F(MinLineMessages, HoldVolumesAreReadWhenFlagged) {
    parse(reply(2942, minLineBody(1, {{930, 1000, 5, 1000, 77}}, true)));
    ASSERT_EQ(pack->rspArray.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<StkMinLineItem>(pack->rspArray[0])->holdVol, 77);
}

// Each of these frames clears ten held minutes and leaves the pack idle. A reply at position 0
// does so even though it carries a row.
TEST_F(MinLineMessages, EmptyRepliesEmptyThePack) {
    const std::vector<std::pair<std::string, base::Data>> cases = {
        {"empty body", reply(2942, base::Data())},
        {"header cut short", base::Data::fromString("\x01\x7e")},
        {"position 0", reply(2942, minLineBody(0, {{1000, 1, 1, 1, 0}}))},
    };
    for (const auto &[name, frame] : cases) {
        pack->rspArray.clear();
        hold({{930, 1, 1},
              {931, 1, 2},
              {932, 1, 3},
              {933, 1, 4},
              {934, 1, 5},
              {935, 1, 6},
              {936, 1, 7},
              {937, 1, 8},
              {938, 1, 9},
              {939, 1, 10}});
        // Reset to busy so that the idle check below shows the parse itself set it.
        pack->isIdle = false;
        parse(frame);
        EXPECT_TRUE(pack->rspArray.empty()) << name;
        EXPECT_TRUE(pack->isIdle) << name;
    }
}

// Minutes held past the server's day (a cache from a run that got further into the day, or
// yesterday's minutes) give way to the reply's day, in the pack and in the cache, so that the chart
// never stays empty while the server has minutes. A reply that does not carry the day from its first
// minute makes the pack ask for the whole day at once.
TEST_F(MinLineMessages, AReplyBehindTheHeldMinutesWinsAndRewritesTheCache) {
    // Minutes from 930 upward with totals rising 10 a minute, so 25 minutes end at 954 with a
    // total of 250.
    auto day = [](int minutes) {
        std::vector<Row> rows;
        for (int i = 0; i < minutes; ++i)
            rows.push_back({930 + i, 1000 + i, 10 * (i + 1), 1000, 0});
        return rows;
    };
    struct Case {
        const char *name;
        std::vector<Row> rows;
        size_t held;
        bool asksAgain;
    };
    const std::vector<Row> server = day(25);
    const Case cases[] = {
        {"the whole day", server, 25, false},
        {"the last two minutes", {server[23], server[24]}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        coordinator->records.clear();
        pack->rspArray.clear();
        // Forty held and cached minutes reach 969, later in the day than the server's 25.
        for (const Row &row : day(40)) {
            auto item = base::make<StkMinLineItem>();
            item->time = row.time;
            item->totalVol = row.totalVol;
            pack->rspArray.push_back(item);
        }
        ASSERT_TRUE(LocalFileFunc::saveMinLine("SH600000", pack->rspArray, 20120305));
        // Marks all 40 as read, so the reply's position 25 lies behind what is held.
        pack->readCount = pack->pos = 40;
        pack->isIdle = false;
        parse(reply(2942, minLineBody(25, c.rows)));

        // A whole-day reply replaces the 40 held minutes. The two-minute tail cannot be joined, so
        // the pack and cache end empty and a new request goes out.
        ASSERT_EQ(pack->rspArray.size(), c.held);
        if (c.held) {
            EXPECT_EQ(shown(*pack).back(), (Shown{954, 10, 250}));
        }
        std::vector<base::Ref<StkMinLineItem>> cached;
        LocalFileFunc::readMinLine("SH600000", cached, 20120305);
        EXPECT_EQ(cached.size(), c.held) << "the cache holds the server's day, or nothing";
        EXPECT_EQ(pack->readCount, int32_t(c.held));
        ASSERT_EQ(coordinator->records.size(), c.asksAgain ? 1u : 0u);
        EXPECT_EQ(pack->isIdle, !c.asksAgain);
        if (c.asksAgain) {
            // The new request's position short, at body offset 10, is zero.
            EXPECT_EQ(onlyRequestBody().subdata(10, 2), base::Data::fromString(std::string("\0\0", 2)))
                << "from the day's first minute";
        }
    }
}

// Minutes held from the day before the server's turned give way to the new day, whether it has
// fewer or more minutes than were held, and whatever quotes date was current when they were taken
// in: the pack holds what a fresh pack takes from the server's day, and so does the cache of the
// quotes date. A reply of only the minutes after those held cannot be joined on: the pack empties
// and asks for the whole day.
TEST_F(MinLineMessages, AnotherDaysMinutesGiveWayToTheServersDay) {
    const int32_t Yesterday = 20120302, Today = center->IO_QuotesDate;
    // The trading minutes of a day as the coded layout steps them, their figures from `base`.
    auto day = [](int minutes, int32_t base) {
        std::vector<Row> rows;
        for (int i = 0; i < minutes; ++i) {
            // Maps an index to clock minutes: indices 0 to 120 run from 9:30 to 11:30, and index
            // 121 onward starts at 13:01. For example, i = 121 gives 781 minutes, written as 1301.
            int clock = i < 121 ? 9 * 60 + 30 + i : 13 * 60 + 1 + (i - 121);
            // Totals grow by `base` each minute, so every minute's volume is `base`.
            rows.push_back({clock / 60 * 100 + clock % 60, base + i, base * (i + 1), base, 0});
        }
        return rows;
    };
    // Builds a coded frame whose position and count are the row count; only price, total and
    // average are coded, not the time.
    auto coded = [](const std::vector<Row> &rows) {
        chartframes::MinFrame layout;
        layout.position = layout.count = int16_t(rows.size());
        for (const Row &row : rows)
            layout.coded.push_back({row.price, row.totalVol, row.ave});
        return chartframes::codedMinFrame(layout);
    };
    struct Case {
        const char *name;
        int32_t heldOn;
        int minutes;
        bool isCoded;
        // Index of the first minute sent; a value above zero sends only the tail after the held
        // minutes.
        int from;
    };
    const Case cases[] = {
        {"a coded day of more minutes than held", Yesterday, 60, true, 0},
        {"a coded day of fewer minutes than held", Yesterday, 25, true, 0},
        {"a plain day of more minutes than held", Yesterday, 60, false, 0},
        {"taken in before the quotes date moved", Today, 60, true, 0},
        {"the minutes after those held", Yesterday, 60, false, 39},
    };
    const std::vector<Row> yesterday = day(40, 700);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Row> today = day(c.minutes, 900);
        pack = base::make<MinLinePack>("SH600000");
        std::vector<Shown> held;
        for (const Row &row : yesterday)
            held.push_back({row.time, 0, row.totalVol});
        hold(held);
        pack->date = c.heldOn;
        pack->readCount = pack->pos = 40;
        pack->isIdle = false;
        coordinator->records.clear();
        // Removing the cache file means whatever is read back afterwards was written by this
        // parse.
        std::filesystem::remove(FileFunc::getFilePath("data/minline/SH600000.dat"));

        const std::vector<Row> sent(today.begin() + c.from, today.end());
        // Plain replies announce the whole day's position even when they carry only the tail from
        // index 39.
        parse(c.isCoded ? coded(sent) : reply(2942, minLineBody(int16_t(c.minutes), sent)));
        std::vector<base::Ref<StkMinLineItem>> cached;
        LocalFileFunc::readMinLine("SH600000", cached, Today);
        if (c.from > 0) {
            EXPECT_TRUE(pack->rspArray.empty());
            EXPECT_TRUE(cached.empty());
            ASSERT_EQ(coordinator->records.size(), 1u);
            EXPECT_EQ(onlyRequestBody().subdata(10, 2), base::Data::fromString(std::string("\0\0", 2)))
                << "from the day's first minute";
            continue;
        }
        EXPECT_TRUE(coordinator->records.empty());
        EXPECT_EQ(cached.size(), pack->rspArray.size());
        // The expected result is what a fresh pack makes of the full coded day.
        auto fresh = base::make<MinLinePack>("SH600000");
        center->ParseMinLine(coded(today).span(), paramsWith(fresh));
        ASSERT_EQ(fresh->rspArray.size(), size_t(c.minutes));
        EXPECT_EQ(shown(*pack), shown(*fresh));
        EXPECT_EQ(pack->date, Today);
    }
}

// Null params, params without a pack, and a pack of another kind; the test passes as long as these
// calls return.
TEST_F(MinLineMessages, ReplyWithoutItsPackIsIgnored) {
    base::Data frame = reply(2942, minLineBody(1, {{930, 1, 1, 1, 0}}));
    center->ParseMinLine(frame.span(), nullptr);
    center->ParseMinLine(frame.span(), base::make<ReqParams>());
    center->ParseMinLine(frame.span(), paramsWith(base::make<KLinePack>("SH600000", 7)));
}

// The first 20-minute reply writes no cache file. The next reply, at position 21 overlapping
// minute 19, writes all 21 minutes, and the last one's volume is 210 − 200 = 10.
TEST_F(MinLineMessages, GrowingDaysAreCachedForTheQuotesDate) {
    std::vector<Row> rows;
    for (int i = 0; i < 21; ++i)
        rows.push_back({930 + i, 1000, 10 * (i + 1), 1000, 0});
    parse(reply(2942, minLineBody(20, std::vector<Row>(rows.begin(), rows.begin() + 20))));
    EXPECT_FALSE(std::filesystem::exists(FileFunc::getFilePath("data/minline/SH600000.dat")));

    parse(reply(2942, minLineBody(21, {rows[19], rows[20]})));
    EXPECT_EQ(pack->readCount, 21);
    std::vector<base::Ref<StkMinLineItem>> cached;
    ASSERT_TRUE(LocalFileFunc::readMinLine("SH600000", cached, 20120305));
    ASSERT_EQ(cached.size(), 21u);
    EXPECT_EQ(cached[20]->vol, 10);

    // The current minute sent again does not grow the day: nothing is written.
    std::filesystem::remove(FileFunc::getFilePath("data/minline/SH600000.dat"));
    // Minute 20 resent at the same position adds nothing, so no file appears.
    parse(reply(2942, minLineBody(21, {rows[20]})));
    EXPECT_EQ(pack->rspArray.size(), 21u);
    EXPECT_FALSE(std::filesystem::exists(FileFunc::getFilePath("data/minline/SH600000.dat")));
}

// Times come from the first session's start: 900, 901, 902. Both the coded part and the plain part
// are expanded, giving volumes of 130 − 100 = 30 and 170 − 130 = 40.
TEST_F(MinLineMessages, CodedReplyIsExpandedAndItsSessionsKept) {
    chartframes::MinFrame layout;
    layout.position = 3;
    layout.count = 3;
    layout.sessions = {{900, 1000}, {1300, 1330}};
    layout.coded = {{1000, 100, 1000}, {1002, 130, 1001}};
    layout.plain = {{1003, 170, 1001}};
    pack->code = "QQ000001";
    parse(chartframes::codedMinFrame(layout));
    EXPECT_EQ(shown(*pack), (std::vector<Shown>{{900, 100, 100}, {901, 30, 130}, {902, 40, 170}}));
    // The sessions stay with MarketTimes after the parse, and the count is asked for another QQ
    // code.
    EXPECT_EQ(MarketTimes::Instance().getMinCount("QQ000009"), 92);
}

// A session from 600 that ends at 500 runs past midnight, and all 1381 minutes fit. The last
// minute is at 500, its volume is 10 because totals step by 10, and its fourth coded field gives
// holdVol 5.
TEST_F(MinLineMessages, LongSessionDaysFitTheExpansion) {
    chartframes::MinFrame layout;
    layout.hold = true;
    layout.sessions = {{600, 500}};
    layout.position = 1381;
    layout.count = 1381;
    for (int i = 0; i < 1381; ++i)
        layout.coded.push_back({1000 + i % 7, 10 * (i + 1), 1000, 5});
    parse(chartframes::codedMinFrame(layout));
    ASSERT_EQ(pack->rspArray.size(), 1381u);
    auto last = std::dynamic_pointer_cast<StkMinLineItem>(pack->rspArray.back());
    EXPECT_EQ(last->time, 500);
    EXPECT_EQ(last->vol, 10);
    EXPECT_EQ(last->holdVol, 5);
}

TEST_F(MinLineMessages, PartlyExpandedReplyChangesNothing) {
    hold({{930, 1, 1}, {931, 1, 2}});
    pack->pos = 2;
    pack->isIdle = false;
    chartframes::MinFrame layout;
    layout.position = 2;
    layout.count = 3;
    layout.sessions = {{900, 1000}};
    layout.coded = {{1000, 100, 1000}, {5000000, 130, 1001}, {1, 140, 1}};
    base::Data frame = chartframes::codedMinFrame(layout);
    // Drops the last 8 bytes and sets byte 5 to the cut length less 7, so only the body is short.
    base::Data cut = frame.subdata(0, frame.length() - 8);
    cut.mutableBytes()[5] = uint8_t(cut.length() - 7);
    pack->code = "RR000001";
    parse(cut);
    // The held minutes and pos are unchanged and the pack is idle, yet the frame's single session
    // is still registered for the code.
    EXPECT_EQ(shown(*pack), (std::vector<Shown>{{930, 1, 1}, {931, 1, 2}}));
    EXPECT_EQ(pack->pos, 2);
    EXPECT_TRUE(pack->isIdle);
    EXPECT_EQ(MarketTimes::Instance().getMinCount("RR000001"), 61);

    // A plain tail the body does not hold is as much a failure.
    base::Data noTail = chartframes::codedMinFrame(layout);
    noTail.mutableBytes()[16] = 1;
    parse(noTail);
    EXPECT_EQ(pack->rspArray.size(), 2u);

    // More minutes than any day holds.
    base::Data tooLong = chartframes::codedMinFrame(layout);
    tooLong.mutableBytes()[14] = 0x00;
    tooLong.mutableBytes()[15] = 0x08;
    parse(tooLong);
    EXPECT_EQ(pack->rspArray.size(), 2u);
    // A rejected reply writes no cache file for the code.
    EXPECT_FALSE(std::filesystem::exists(FileFunc::getFilePath("data/minline/RR000001.dat")));
}

} // namespace
