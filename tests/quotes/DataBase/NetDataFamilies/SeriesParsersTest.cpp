/*
 * Checks the series parsers: trade ticks and deals, big orders for a stock and for the market, the
 * rise-fall line, and the ParseRspArray entry that routes replies to them. Every parser takes a
 * list and a position: a reply either replaces the list from the start or appends after it, and
 * the position moves to the first row's position plus the rows read. Unpaged lists are trimmed to
 * their newest hundred. The SeriesEntryTest cases also cover the pack state set on a reply, the
 * shorter-day restart with its follow-up request, the cap on following full pages, exrights saved
 * per quotes date, and the two-part contribution reply.
 */
#include "FamiliesTestSupport.h"

#include "DataBase/NetData/IndexGXItem.h"
#include "DataBase/NetData/NewExrightItem.h"
#include "DataBase/NetData/SeriesNumber.h"
#include "DataBase/NetData/StkMinLineItem.h"
#include "Module/StockDataBaseMgnt/LocalFileFunc/LocalFileFunc.h"

namespace {

// The top bit of a tick's price word marks an outer-side trade; the parsers strip it. For example,
// a price word of 1200 with this bit set reads back as price 1200 with isOuterPan true.
constexpr uint32_t OuterFlag = 0x80000000u;

// hold is written only into futures replies.
struct Tick {
    int32_t time, price, vol, hold;
    bool outer;
};

// Layout: a futures byte, the first row's position, a row count, then for each row time, price
// with the outer bit, volume and, for futures only, open interest. A non-negative announced count
// is written in place of the real one, so a reply can promise more rows than it holds.
Bytes tickReply(int32_t first, const std::vector<Tick> &ticks, bool futures = false, int announced = -1) {
    Body body;
    body.i8(futures ? 1 : 0).i32(first).i16(announced < 0 ? int32_t(ticks.size()) : announced);
    for (const Tick &t : ticks) {
        body.i32(t.time).i32(int32_t(uint32_t(t.price) | (t.outer ? OuterFlag : 0))).i32(t.vol);
        if (futures)
            body.i32(t.hold);
    }
    return body.frame(2970);
}

// Times count up from 93000 and prices from 1000, with volume 10 and even rows outer: row 0 is
// outer, row 1 inner.
std::vector<Tick> ticks(int count) {
    std::vector<Tick> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({93000 + i, 1000 + i, 10, 0, i % 2 == 0});
    return rows;
}

// A list of `count` placeholder rows.
NetDataCenter::PackList heldRows(size_t count) {
    NetDataCenter::PackList list;
    for (size_t i = 0; i < count; ++i)
        list.push_back(base::make<StkStrikeDetailItem>());
    return list;
}

TEST(SeriesParsers, TicksReplaceFromTheStartAndAppendLater) {
    NetDataCenter::PackList list = heldRows(4);
    int32_t newPos = -1;
    auto params = base::make<ReqParams>();
    // The reply starts at position 0, so it replaces the four held rows instead of adding to them;
    // newPos becomes 0 + 30.
    NetDataCenter::ParseStkStrikeDetail(tickReply(0, ticks(30)), list, newPos, false, params.get());
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(newPos, 30);
    EXPECT_EQ(params->get("rspPos").intValue(), 0);
    EXPECT_EQ(params->get("rspCount").intValue(), 30);
    auto first = itemAs<StkStrikeDetailItem>(list, 0);
    EXPECT_EQ(first->time, 93000);
    EXPECT_EQ(first->dealPrice, 1000);
    EXPECT_TRUE(first->isOuterPan);
    EXPECT_FALSE(itemAs<StkStrikeDetailItem>(list, 1)->isOuterPan);

    // A reply starting at 30 appends, and each row's pos is its first position plus its index: 30
    // + 4 = 34.
    NetDataCenter::ParseStkStrikeDetail(tickReply(30, ticks(5)), list, newPos, false, params.get());
    EXPECT_EQ(list.size(), 35u);
    EXPECT_EQ(newPos, 35);
    EXPECT_EQ(itemAs<StkStrikeDetailItem>(list, 34)->pos, 34);
}

TEST(SeriesParsers, UnpagedTicksKeepTheNewestHundred) {
    NetDataCenter::PackList list = heldRows(98);
    base::Ref<base::Object> fourth = list[3];
    int32_t newPos = 0;
    // 98 held + 5 read = 103, so the oldest 3 are dropped, and the old fourth row moves to the
    // front; newPos = 500 + 5.
    NetDataCenter::ParseStkStrikeDetail(tickReply(500, ticks(5)), list, newPos, false, nullptr);
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list[0], fourth);
    EXPECT_EQ(newPos, 505);

    // A paged request keeps everything.
    NetDataCenter::ParseStkStrikeDetail(tickReply(505, ticks(3)), list, newPos, true, nullptr);
    EXPECT_EQ(list.size(), 103u);
}

TEST(SeriesParsers, AnnouncedRowsBeyondTheBytesPushNothingOut) {
    NetDataCenter::PackList list = heldRows(90);
    int32_t newPos = 0;
    auto params = base::make<ReqParams>();
    // 30000 rows are announced but only 2 are present: only the 2 read are added (90 + 2, no
    // trimming), and both newPos and rspCount count just those.
    NetDataCenter::ParseStkStrikeDetail(tickReply(200, ticks(2), false, 30000), list, newPos, false,
                                        params.get());
    EXPECT_EQ(list.size(), 92u);
    EXPECT_EQ(newPos, 202);
    EXPECT_EQ(params->get("rspCount").intValue(), 2);
}

TEST(SeriesParsers, EmptyTickReplyEmptiesAndRestarts) {
    NetDataCenter::PackList list = heldRows(3);
    int32_t newPos = 9;
    // An empty frame clears the list and resets the position from 9 to 0.
    NetDataCenter::ParseDealDetail(emptyFrame(2971), list, newPos, false, nullptr);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(newPos, 0);
}

TEST(SeriesParsers, FuturesTicksAreClassifiedAgainstThePreviousOpenInterest) {
    // incVol is this row's open interest minus the previous row's, and type is the class the
    // parser derives from that change, the volume and the outer flag.
    struct Case {
        int32_t hold, vol;
        bool outer;
        int32_t incVol;
        int8_t type;
    };
    // Each follows a first row with open interest 1,000.
    const Case cases[] = {
        {1010, 10, true, 10, 5}, // both sides open
        {990, 10, true, -10, 6}, // both sides close
        {1004, 10, false, 4, 3}, // opened 7, closed 3, inner
        {1004, 10, true, 4, 1},  // outer
        {996, 10, true, -4, 4},  // opened 3, closed 7, outer
        {996, 10, false, -4, 2}, // inner
        {1000, 10, true, 0, 7},  // opened 5, closed 5
        {1000, 10, false, 0, 8}, //
        {1020, 10, true, 20, 0}, // more change than volume
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hold);
        NetDataCenter::PackList list;
        int32_t newPos = 0;
        // The first row is outer with 1,000 open interest, and each case's row follows it in a
        // fresh list.
        NetDataCenter::ParseStkStrikeDetail(
            tickReply(0, {{93000, 3500, 4, 1000, true}, {93001, 3501, c.vol, c.hold, c.outer}}, true), list,
            newPos, false, nullptr);
        ASSERT_EQ(list.size(), 2u);
        auto first = itemAs<StkStrikeDetailItem>(list, 0);
        // The first row has no earlier open interest, so it gets type 0 and change 0 whatever its
        // flag.
        EXPECT_EQ(first->dealType, 0);
        EXPECT_EQ(first->incVol, 0);
        EXPECT_EQ(first->holdVol, 1000);
        auto row = itemAs<StkStrikeDetailItem>(list, 1);
        EXPECT_EQ(row->holdVol, c.hold);
        EXPECT_EQ(row->incVol, c.incVol);
        EXPECT_EQ(row->dealType, c.type);
    }
}

TEST(SeriesParsers, DealsHaveNoFuturesFlag) {
    // There is no leading futures byte here: the first position is 7, the count 1, then time,
    // price with the outer bit, and volume. newPos is 7 + 1.
    Bytes frame = Body().i32(7).i16(1).i32(93000).i32(int32_t(1200 | OuterFlag)).i32(5).frame(2971);
    NetDataCenter::PackList list;
    int32_t newPos = 0;
    NetDataCenter::ParseDealDetail(frame, list, newPos, false, nullptr);
    ASSERT_EQ(list.size(), 1u);
    auto row = itemAs<StkStrikeDetailItem>(list, 0);
    EXPECT_EQ(row->pos, 7);
    EXPECT_EQ(row->dealPrice, 1200);
    EXPECT_TRUE(row->isOuterPan);
    EXPECT_EQ(row->dealVol, 5);
    EXPECT_EQ(newPos, 8);
}

// Ten i16 ratios, then for the newer form four i16 fields the parser must pass over.
Body bigOrderHead(std::initializer_list<int32_t> ratios, bool skipped) {
    Body body;
    for (int32_t v : ratios)
        body.i16(v);
    if (skipped)
        body.i16(-1).i16(-1).i16(-1).i16(-1);
    return body;
}

TEST(SeriesParsers, StockBigOrdersRunNewestFirstAndSkipUnknownTypes) {
    // First position 40 and 3 rows. The second row has type 6, which this form does not know, and
    // its six bytes are skipped, as long as a time and a volume.
    Bytes frame = bigOrderHead({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true)
                      .i16(40)
                      .i16(3)
                      .i8(2)
                      .i16(931)
                      .i32(500)
                      .i8(6)
                      .raw({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})
                      .i8(5)
                      .i16(932)
                      .i32(700)
                      .frame(2976);
    StockBasicInf inf;
    NetDataCenter::PackList list;
    int32_t newPos = 0;
    NetDataCenter::ParseStockDDDetailV2(frame, list, newPos, inf);
    // The ten head values land by position: 1st buyZDRate, 6th sellTDDRate, then 7 to 10 in the
    // organ and plain buy/sell volumes.
    EXPECT_EQ(inf.buyZDRate, 1);
    EXPECT_EQ(inf.sellTDDRate, 6);
    EXPECT_EQ(inf.organBuyDDVol, 7);
    EXPECT_EQ(inf.organSellDDVol, 8);
    EXPECT_EQ(inf.buyDDVol, 9);
    EXPECT_EQ(inf.sellDDVol, 10);
    // Two of the three announced rows are kept, newest first, so time 932 leads; newPos still
    // counts all three: 40 + 3.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(itemAs<StockDDDetailItem>(list, 0)->time, 932);
    EXPECT_EQ(itemAs<StockDDDetailItem>(list, 0)->vol, 700);
    EXPECT_EQ(itemAs<StockDDDetailItem>(list, 1)->type, 2);
    EXPECT_EQ(newPos, 43);

    // The older form orders the volumes differently and has no skipped fields.
    Bytes old =
        bigOrderHead({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false).i16(0).i16(1).i8(6).i16(933).i32(9).frame(2931);
    // This reply's one row goes in front of the two already held, making three; here the 7th value
    // is buyDDVol and the 10th organSellDDVol.
    NetDataCenter::ParseStockDDDetail(old, list, newPos, inf);
    EXPECT_EQ(inf.buyDDVol, 7);
    EXPECT_EQ(inf.organSellDDVol, 10);
    EXPECT_EQ(itemAs<StockDDDetailItem>(list, 0)->type, 6);
    EXPECT_EQ(list.size(), 3u);

    // An empty reply clears the rows and zeroes the head values.
    NetDataCenter::ParseStockDDDetail(emptyFrame(2931), list, newPos, inf);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(inf.buyZDRate + inf.sellDDVol, 0);
}

TEST(SeriesParsers, MarketBigOrdersKeepTheNewestHundred) {
    NetDataCenter::PackList list = heldRows(99);
    Body body;
    // First position 10 and count 2; each row is a code, a name, a byte, an i16 and an i32. 99 + 2
    // = 101 is trimmed to 100, with the newest row last; newPos is 10 + 2.
    body.i16(10).i16(2);
    for (const char *code : {"SH600000", "SH600004"})
        body.str(code).str("名").i8(1).i16(1000).i32(300);
    int32_t newPos = 0;
    NetDataCenter::ParseIndexDDDetailV2(body.frame(2977), list, newPos);
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(itemAs<IndexDDDetailItem>(list, 99)->code, "SH600004");
    EXPECT_EQ(itemAs<IndexDDDetailItem>(list, 98)->name, "名");
    EXPECT_EQ(newPos, 12);
}

TEST(SeriesParsers, RiseFallLineReplacesItsLastPoint) {
    NetDataCenter::PackList list;
    for (int i = 0; i < 100; ++i)
        list.push_back(base::make<SeriesNumber>(i));
    int32_t newPos = 0;
    // A count of 3, then three signed byte points. The first, -5, overwrites the held last point
    // 99, and the other two append: 99 + 3 = 102 rows, with newPos 101, the new last point's
    // index.
    NetDataCenter::ParseIndexRiseFallLine(Body().i16(3).i8(-5).i8(6).i8(7).frame(2965), list, newPos);
    ASSERT_EQ(list.size(), 102u);
    EXPECT_EQ(newPos, 101);
    EXPECT_EQ(itemAs<SeriesNumber>(list, 98)->value, 98);
    EXPECT_EQ(itemAs<SeriesNumber>(list, 99)->value, -5);

    NetDataCenter::ParseIndexRiseFallLine(emptyFrame(2965), list, newPos);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(newPos, 0);
}

class SeriesEntryTest : public FamilyTest {};

TEST_F(SeriesEntryTest, ReplyMarksThePackIdleAndMovesItsPosition) {
    // The pack starts with no position, -1.
    auto pack = packAt("SH600000", -1);
    center->RequestStkStrikeDetail({}, pack);
    // Routed by the reply type, the parse marks the pack idle and stores newPos as its position.
    center->ParseRspArray(2970, tickReply(0, ticks(3)), lastRecord().reqParams);
    EXPECT_TRUE(pack->isIdle);
    EXPECT_EQ(pack->pos, 3);
    EXPECT_EQ(pack->rspArray.size(), 3u);

    // Parsers without a position leave -1.
    center->ParseRspArray(2969, Body().i16(0).frame(2969), packParams(pack));
    EXPECT_EQ(pack->pos, -1);
}

// A day's list whose reply ends before the position asked holds the next, shorter day: it starts
// over, and its new day's rows go out under the request's own parameters, with those of the
// requests the reply also answered, before any is answered. They are kept when the new quotes date
// is heard of afterwards.
TEST_F(SeriesEntryTest, AReplyFromAShorterDayAsksTheNewDaysRowsUnderItsOwnRequest) {
    center->IO_QuotesDate = 20251203;
    // The request asks from 40, but the reply starts at 0 with 3 rows and ends at 3, short of 40.
    auto pack = packAt("SH600000", 40);
    center->RequestStkStrikeDetail({}, pack);
    const base::Ref<ReqParams> asked = lastRecord().reqParams;
    EXPECT_FALSE(NetDataCenter::RowsFollow(*asked));
    // Such a reply empties the list, resets the position and marks that rows follow.
    center->ParseRspArray(2970, tickReply(0, ticks(3)), asked);
    EXPECT_TRUE(NetDataCenter::RowsFollow(*asked));
    EXPECT_TRUE(pack->rspArray.empty());
    EXPECT_EQ(pack->pos, -1);
    EXPECT_EQ(lastType(), 2944) << "the quotes date is asked";

    auto alsoAnswered = base::make<ReqParams>(*asked);
    // One request is sent under the asked parameters, with the also-answered ones listed as
    // replaced; sending it clears RowsFollow on both.
    ASSERT_TRUE(center->RequestFollowingRows({}, 2970, {alsoAnswered, asked}));
    EXPECT_EQ(lastType(), 2970);
    EXPECT_EQ(lastRecord().reqParams, asked);
    EXPECT_EQ(lastRecord().replaced, std::vector<base::Ref<ReqParams>>{alsoAnswered});
    // Position -1 with a count of -30 asks for the last 30 rows of the day.
    EXPECT_EQ(lastBody(), Body().str("SH600000").i32(-1).i16(-30).bytes()) << "the day's latest rows";
    EXPECT_FALSE(pack->isIdle);
    for (const base::Ref<ReqParams> &params : {asked, alsoAnswered})
        EXPECT_FALSE(NetDataCenter::RowsFollow(*params));

    // The reply starts at 5 with 3 rows, so the position is 5 + 3 = 8.
    center->ParseRspArray(2970, tickReply(5, ticks(3)), asked);
    EXPECT_FALSE(NetDataCenter::RowsFollow(*asked)) << "asked from no position";
    EXPECT_EQ(pack->rspArray.size(), 3u);
    EXPECT_EQ(pack->pos, 8);
    center->RequestStkStrikeDetail({}, pack);
    EXPECT_EQ(pack->rspArray.size(), 3u) << "the date is not known yet";
    center->ParseRspArray(2970, tickReply(8, {}), lastRecord().reqParams);
    // This is the first date change after the restart, so the rows are kept and the next request
    // resumes at 8 for 30 rows.
    center->IO_QuotesDate = 20251204;
    center->RequestStkStrikeDetail({}, pack);
    EXPECT_EQ(pack->rspArray.size(), 3u) << "the rows are the new date's";
    EXPECT_EQ(lastBody(), Body().str("SH600000").i32(8).i16(30).bytes());

    // A later turn starts the list again as before.
    center->ParseRspArray(2970, tickReply(8, {}), lastRecord().reqParams);
    // A second date change clears the list and asks for the day's latest rows again.
    center->IO_QuotesDate = 20251205;
    center->RequestStkStrikeDetail({}, pack);
    EXPECT_TRUE(pack->rspArray.empty());
    EXPECT_EQ(lastBody(), Body().str("SH600000").i32(-1).i16(-30).bytes());
}

// The rows behind a full page are asked before the requester hears, but only so far: a server that
// answers every page full never keeps the request from ending.
TEST_F(SeriesEntryTest, PagesFollowAFullOneOnlySoFar) {
    auto pack = packAt("SH600000", 0);
    center->RequestStkStrikeDetail({}, pack);
    const base::Ref<ReqParams> asked = lastRecord().reqParams;
    int followed = 0;
    // Every page from this server is full. The loop bound of 1000 only guards the test; the parser
    // must stop setting RowsFollow well before 100 pages.
    for (int32_t first = 0; followed < 1000; first += 30) {
        center->ParseRspArray(2970, tickReply(first, ticks(30)), asked);
        if (!NetDataCenter::RowsFollow(*asked))
            break;
        ASSERT_TRUE(center->RequestFollowingRows({}, 2970, {asked}));
        ++followed;
    }
    EXPECT_GT(followed, 0) << "a full page is followed";
    EXPECT_LT(followed, 100) << "the request ends";
}

TEST_F(SeriesEntryTest, BigOrdersWithoutTheirRecordAreNotParsed) {
    auto pack = packAt("SH600000", 12);
    pack->isIdle = false;
    Bytes frame = bigOrderHead({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true).i16(0).i16(0).frame(2976);
    // The record is a RequestPosItem, not a StockBasicInf, so the reply is not parsed: the pack is
    // still marked idle, but its position stays 12.
    center->ParseRspArray(2976, frame, packParams(pack, base::make<RequestPosItem>("x")));
    EXPECT_TRUE(pack->isIdle);
    EXPECT_EQ(pack->pos, 12);

    auto record = base::make<StockBasicInf>();
    // With a StockBasicInf record, the reply fills it, and the position becomes 0 + 0 rows.
    center->ParseRspArray(2976, frame, packParams(pack, record));
    EXPECT_EQ(record->sellDDVol, 10);
    EXPECT_EQ(pack->pos, 0);

    // Null parameters, and parameters with no pack, must both be ignored; the only check is that
    // the calls return.
    center->ParseRspArray(2970, tickReply(0, ticks(3)), nullptr);
    center->ParseRspArray(2970, tickReply(0, ticks(3)), base::make<ReqParams>());
}

TEST_F(SeriesEntryTest, ExrightsAreKnownOnlyAfterANonEmptyReply) {
    auto pack = packAt("SH600000", -1);
    pack->rspArray = heldRows(2);
    // An empty reply drops the held rows but does not mark the pack as answered.
    center->ParseRspArray(2966, emptyFrame(2966), packParams(pack));
    EXPECT_TRUE(pack->rspArray.empty());
    EXPECT_FALSE(pack->isRsp);

    // Each event is date, give, pei, peiPrice and profit; here give is 1000 and profit 1500.
    Bytes frame = Body().i16(1).i32(20120608).i32(1000).i32(0).i32(0).i32(1500).frame(2966);
    center->ParseRspArray(2966, frame, packParams(pack));
    EXPECT_TRUE(pack->isRsp);
    ASSERT_EQ(pack->rspArray.size(), 1u);
    auto event = itemAs<NewExrightItem>(pack->rspArray, 0);
    EXPECT_EQ(event->date, 20120608);
    EXPECT_EQ(event->give, 1000);
    EXPECT_EQ(event->profit, 1500);
}

TEST_F(SeriesEntryTest, ExrightsAreStoredForTheQuotesDate) {
    // The quotes date is the key the exrights are saved under.
    center->IO_QuotesDate = 20120608;
    auto pack = packAt("SH600000", -1);
    Bytes frame = Body()
                      .i16(2)
                      .i32(20110601)
                      .i32(1000)
                      .i32(0)
                      .i32(0)
                      .i32(0)
                      .i32(20120601)
                      .i32(0)
                      .i32(3000)
                      .i32(80000)
                      .i32(0)
                      .frame(2966);
    center->ParseRspArray(2966, frame, packParams(pack));

    std::vector<base::Ref<NewExrightItem>> stored;
    // Reading with the quotes date finds both events; reading with any other date, as on the next
    // line, finds nothing.
    ASSERT_TRUE(LocalFileFunc::readExright("SH600000", stored, 20120608));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]->pei, 3000);
    EXPECT_EQ(stored[1]->peiPrice, 80000);
    EXPECT_FALSE(LocalFileFunc::readExright("SH600000", stored, 20120611));
}

Bytes contributionReply(std::initializer_list<const char *> codes) {
    // Count, then per code: the code, name "n", an i32 digit of -25 and an i16 rise-fall of 310.
    Body body;
    body.i16(int32_t(codes.size()));
    for (const char *code : codes)
        body.str(code).str("n").i32(-25).i16(310);
    return body.frame(2929);
}

TEST_F(SeriesEntryTest, SecondContributionReplyGoesBehindTheFirstInReverse) {
    auto pack = base::make<IndexGXPack>("SH");
    pack->isIdle = false;
    center->RequestIndexGX({}, pack, 1, 20);
    auto params = lastRecord().reqParams;
    // After the first part, the pack is neither ready nor idle; only the second part finishes it.
    center->ParseIndexGX(contributionReply({"X", "Y"}), params);
    EXPECT_FALSE(pack->isReady);
    EXPECT_FALSE(pack->isIdle);
    center->ParseIndexGX(contributionReply({"A", "B", "C"}), params);
    EXPECT_TRUE(pack->isReady);
    EXPECT_TRUE(pack->isIdle);
    std::string order;
    for (size_t i = 0; i < pack->rspArray.size(); ++i)
        order += itemAs<IndexGXItem>(pack->rspArray, i)->code;
    // The first reply's rows keep their order, and the second's are appended in reverse: X Y then
    // C B A.
    EXPECT_EQ(order, "XYCBA");
    auto row = itemAs<IndexGXItem>(pack->rspArray, 0);
    EXPECT_EQ(row->digit, -25);
    EXPECT_EQ(row->risefall, 310);
}

} // namespace
