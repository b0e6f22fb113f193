/*
 * Drives the net data centre's index library and minute-line library directly, reading back the
 * frames recorded by the coordinator and feeding hand-built reply bodies through the parse entry
 * points. Contributions go out as two halves and are readable only once both are parsed; their
 * pack is per market. Big-order requests continue from the held count until enough time passes,
 * and then start over. A disconnect lets every library ask again. Minute lines are seeded from a
 * local cache file only when it was saved for the current quotes date.
 */
#include "RequestersFixture.h"

#include "Common/FileFunc.h"
#include "DataBase/NetData/StkMinLineItem.h"

namespace requesters {
namespace {

// Builds a contribution reply framed as type 2929: a short row count, then for each row a code
// made by appending the index to "SH60000", the name "x", an int of 100 minus the index and the
// short 5. For example, row 3 is "SH600003", "x", 97, 5.
base::Data contributionReply(int rows) {
    base::Data body;
    ComAPI::WriteShort(body, rows);
    for (int i = 0; i < rows; ++i) {
        ComAPI::WriteString(body, "SH60000" + std::to_string(i));
        ComAPI::WriteString(body, "x");
        ComAPI::WriteInt(body, 100 - i);
        ComAPI::WriteShort(body, 5);
    }
    return frameOf(2929, body);
}

// Unlike the contribution reply, this body starts with the start position and then the row count,
// both shorts. Every row is the same order of SH600000.
base::Data bigOrderReply(int first, int rows) {
    base::Data body;
    ComAPI::WriteShort(body, first);
    ComAPI::WriteShort(body, rows);
    for (int i = 0; i < rows; ++i) {
        ComAPI::WriteString(body, "SH600000");
        ComAPI::WriteString(body, "x");
        ComAPI::WriteByte(body, 1);
        ComAPI::WriteShort(body, 930);
        ComAPI::WriteInt(body, 500);
    }
    return frameOf(2977, body);
}

class IndexRequests : public RequestersTest {
protected:
    // The requester is given as an observer name rather than a delegate reference.
    QuoteRequester me() const { return std::string("IndexObserver"); }
    IndexNetData &index() { return *center->IO_IndexLib; }
    // The start position of the last big-order request.
    int lastBigOrderStart() {
        // Skips the first 7 bytes of the last recorded frame and then the code string; the short
        // that follows is the start position that lastBigOrderStart returns.
        ByteView frame = coordinator->records.back().data.span();
        uint32_t at = 7;
        ComAPI::ReadString(frame, at);
        return ComAPI::ReadShort(frame, at);
    }
};

TEST_F(IndexRequests, ContributionsAreReadyOnlyAfterBothHalves) {
    index().reqIndexGX(me(), "SH000001");
    // One contribution request sends two frames, one per half.
    ASSERT_EQ(coordinator->count(2929), 2u);
    std::vector<int> orders;
    for (const auto &record : coordinator->records) {
        ByteView frame = record.data.span();
        EXPECT_EQ(frame[7], 'S');
        EXPECT_EQ(frame[8], 'H');
        // Byte 9 tells the halves apart: the first frame carries 1 and the second 0. Each asks for
        // 20 rows, read as the short at offset 12.
        orders.push_back(frame[9]);
        uint32_t at = 12;
        EXPECT_EQ(ComAPI::ReadShort(frame, at), 20);
    }
    EXPECT_EQ(orders, (std::vector<int>{1, 0}));

    // With only one half parsed, getIndexGXRspArray still returns null.
    NetDataCenter::ParseIndexGX(contributionReply(20).span(), coordinator->records[0].reqParams);
    EXPECT_FALSE(index().getIndexGXRspArray("SH000001"));
    // Another SH index sends nothing while the market's two halves are outstanding.
    index().reqIndexGX(me(), "SH000300");
    EXPECT_EQ(coordinator->count(2929), 2u) << "the market's pack is still waiting";
    NetDataCenter::ParseIndexGX(contributionReply(20).span(), coordinator->records[1].reqParams);
    // The second half completes the pack, which is shared by the market, so SH000300 sees all 20 +
    // 20 rows.
    auto rows = index().getIndexGXRspArray("SH000300");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 40u);

    // A new market sends its own two halves. The bare code "X" sends none, leaving 4 frames in
    // all.
    index().reqIndexGX(me(), "SZ399001");
    index().reqIndexGX(me(), "X");
    EXPECT_EQ(coordinator->count(2929), 4u);
}

TEST_F(IndexRequests, BigOrdersStartOverAfterSixtySeconds) {
    index().reqIndexBigInfo(me(), "SH000001");
    EXPECT_EQ(lastBigOrderStart(), 0);
    // The first reply holds 30 rows, so the next ask within the minute starts at 30.
    center->ParseRspArray(2977, bigOrderReply(0, 30).span(), coordinator->records.back().reqParams);
    clock.advance(59);
    index().reqIndexBigInfo(me(), "SH000300");
    EXPECT_EQ(lastBigOrderStart(), 30) << "the same market's list goes on";
    center->ParseRspArray(2977, bigOrderReply(30, 5).span(), coordinator->records.back().reqParams);
    // The 35 rows are held under SH000001, although the second reply answered a request made for
    // SH000300.
    EXPECT_EQ(index().getIndexBigInfoRspArray("SH000001")->size(), 35u);
    // After another 61 seconds the next ask starts at 0 and the held list is emptied first.
    clock.advance(61);
    index().reqIndexBigInfo(me(), "SH000001");
    EXPECT_EQ(lastBigOrderStart(), 0);
    EXPECT_TRUE(index().getIndexBigInfoRspArray("SH000001")->empty());
    // A repeat while that request awaits its reply is refused, so only 3 frames were ever sent.
    index().reqIndexBigInfo(me(), "SH000001");
    EXPECT_EQ(coordinator->count(2977), 3u) << "busy";
}

TEST_F(IndexRequests, AReconnectAsksAgain) {
    index().reqIndexGX(me(), "SH000001");
    index().reqIndexBigInfo(me(), "SH000001");
    center->IO_MLib->reqMinLine(me(), "SH600000");
    // Without the disconnect, the second round would meet packs still awaiting replies. After it,
    // each library asks again: 2 more contribution frames and one more of each of the others.
    center->OnDisConnect();
    index().reqIndexGX(me(), "SH000001");
    index().reqIndexBigInfo(me(), "SH000001");
    center->IO_MLib->reqMinLine(me(), "SH600000");
    EXPECT_EQ(coordinator->count(2929), 4u);
    EXPECT_EQ(coordinator->count(2977), 2u);
    EXPECT_EQ(coordinator->count(2942), 2u);
}

TEST_F(IndexRequests, RiseFallLineIsPerIndex) {
    index().reqIndexRiseFallLine(me(), "SH000001");
    index().reqIndexRiseFallLine(me(), "SZ399001");
    // A bare market code sends nothing. The two real indexes each get their own pack, which exists
    // (non-null) as soon as it is requested, before any reply.
    index().reqIndexRiseFallLine(me(), "SH");
    EXPECT_EQ(coordinator->count(2965), 2u);
    EXPECT_TRUE(index().getIndexRiseFallLineRspArray("SH000001"));
    EXPECT_FALSE(index().getIndexRiseFallLineRspArray("SH000300"));
}

TEST_F(RequestersTest, MinutesAreSeededFromTodaysCache) {
    std::vector<base::Ref<StkMinLineItem>> minutes;
    for (int i = 0; i < 30; ++i) {
        auto m = base::make<StkMinLineItem>();
        m->time = 930 + i;
        m->price = 1000;
        minutes.push_back(m);
    }
    // One cache is saved under the fixture's quotes date and the other under an earlier day. Only
    // the first is used to seed a pack.
    ASSERT_TRUE(LocalFileFunc::saveMinLine("SH600000", minutes, 20120305));
    ASSERT_TRUE(LocalFileFunc::saveMinLine("SZ000002", minutes, 20120302));
    MLineNetData mlines(center);
    // The trailing 7 is the tag, carried in the request's params.
    mlines.reqMinLine(std::string("M"), "SH600000", 7);
    mlines.reqMinLine(std::string("M"), "SZ000002");
    mlines.reqMinLine(std::string("M"), "S");
    // The too-short code "S" sends no request.
    ASSERT_EQ(coordinator->records.size(), 2u);
    auto pack = mlines.getMinLinePack("SH600000");
    EXPECT_EQ(pack->rspArray.size(), 30u);
    EXPECT_EQ(pack->pos, 30);
    EXPECT_EQ(coordinator->records[0].reqParams->get("tag").intValue(), 7);
    ByteView frame = coordinator->records[0].data.span();
    uint32_t at = 7;
    ComAPI::ReadString(frame, at);
    // The ask starts after the 30 cached minutes, matching the pack's pos.
    EXPECT_EQ(ComAPI::ReadShort(frame, at), 30);
    EXPECT_TRUE(mlines.getMinLineRspArray("SZ000002")->empty()) << "another day's file is stale";
    // Saving and removing drops the pack from the library.
    mlines.saveAndRemoveMinLine("SH600000");
    EXPECT_FALSE(mlines.getMinLinePack("SH600000"));
}

// A pack left holding the minutes of the day before (its chart hidden across the turn) drops them
// before it asks again: seeded from the new day's cache when there is one, else asking for the
// whole day.
TEST_F(RequestersTest, AnotherDaysMinutesAreDroppedBeforeAsking) {
    auto minutes = [](int count, int32_t price) {
        std::vector<base::Ref<StkMinLineItem>> out;
        for (int i = 0; i < count; ++i) {
            auto m = base::make<StkMinLineItem>();
            m->time = 930 + i;
            m->price = price;
            out.push_back(m);
        }
        return out;
    };
    // The test runs twice: once with no cache for the new day, so the whole day is asked for, and
    // once with 25 cached minutes.
    for (size_t todaysCache : {size_t(0), size_t(25)}) {
        SCOPED_TRACE(todaysCache);
        // Removing the file keeps the previous iteration's cache from seeding this one.
        std::filesystem::remove(FileFunc::getFilePath("data/minline/SH600000.dat"));
        center->IO_QuotesDate = 20120302;
        ASSERT_TRUE(LocalFileFunc::saveMinLine("SH600000", minutes(30, 700), 20120302));
        MLineNetData mlines(center);
        mlines.reqMinLine(std::string("M"), "SH600000");
        ASSERT_EQ(mlines.getMinLineRspArray("SH600000")->size(), 30u);
        // Marks the pack idle, so the next request is not refused as busy.
        mlines.setAllIdle();

        center->IO_QuotesDate = 20120305;
        if (todaysCache > 0) {
            ASSERT_TRUE(LocalFileFunc::saveMinLine("SH600000", minutes(int(todaysCache), 900), 20120305));
        }
        coordinator->records.clear();
        mlines.reqMinLine(std::string("M"), "SH600000");
        const base::Ref<MinLinePack> pack = mlines.getMinLinePack("SH600000");
        // The previous day's 30 minutes (price 700) are gone. Only the new day's cached minutes
        // (price 900) remain, if any.
        ASSERT_EQ(pack->rspArray.size(), todaysCache);
        for (const auto &item : pack->rspArray)
            EXPECT_EQ(std::dynamic_pointer_cast<StkMinLineItem>(item)->price, 900);
        ASSERT_EQ(coordinator->records.size(), 1u);
        ByteView frame = coordinator->records[0].data.span();
        uint32_t at = 7;
        ComAPI::ReadString(frame, at);
        // The start position equals the count seeded from today's cache, so 0 asks for the whole
        // day.
        EXPECT_EQ(ComAPI::ReadShort(frame, at), int(todaysCache));
    }
}

} // namespace
} // namespace requesters
