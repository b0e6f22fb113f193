/*
 * Checks the message layer's core bookkeeping: how request frames are headed and sized, how
 * sequence ids are handed out, which request records reach the coordinator, which replies count as
 * empty, and how the quotes date, the login session and the refresh timer react to replies,
 * disconnects and time. CoreTest cases run on the shared MessageLayerTest fixture and read the
 * requests the coordinator recorded. RefreshTimerTest builds its own layer on a virtual clock, so
 * the 30-second timer can be stepped by hand. The last test checks the StockInterface sort-code
 * tables on their own.
 */
#include "MessageTestSupport.h"

#include "DataBase/NetData/KLineItem.h"
#include "DataBase/NetData/RequestPosItem.h"
#include "DataBase/NetData/StockInterface.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/VirtualClock.h"

#include <utime.h>

#include <set>

namespace {

using Bytes = std::vector<uint8_t>;

class CoreTest : public MessageLayerTest {};

// A request is framed under the id no reply matches (125) until the coordinator sends it under
// an id of its own.
TEST_F(CoreTest, FrameHeaderCarriesIdTypeAttributeAndLength) {
    base::Data frame;
    Bytes body(10, 0xAB);
    ASSERT_TRUE(center->MakeNTDataPage(frame, 2955, body, 77));
    // Header for type 2955: id byte 0x7D (125), the type 0x0B8B written low byte first, a zero
    // attribute, then the length 10 as two bytes; the 77 passed in does not show up in it.
    Bytes expected = concat({{0x7D, 0x8B, 0x0B, 0x00, 0x00, 0x0A, 0x00}, body});
    EXPECT_EQ(bytesOf(frame), expected);

    base::Data codes, compressed;
    ASSERT_TRUE(center->MakeCompressNTDataPage(codes, 2956, body));
    ASSERT_TRUE(center->MakeCompressNTDataPage(compressed, 2944, body));
    // Byte 3 is the low byte of the attribute: the compressing builder puts 4 there for type 2956
    // and 2 for type 2944.
    EXPECT_EQ(codes.bytes()[3], 4);
    EXPECT_EQ(compressed.bytes()[3], 2);
}

TEST_F(CoreTest, SequenceIdsRunFrom1To249WithoutTheUnmatchedId) {
    // The counter starts at 1, so the first request goes out with 2.
    EXPECT_EQ(center->getNewSeqID(2955), 2);
    std::vector<int> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(center->getNewSeqID(2955));
    for (size_t i = 1; i < ids.size(); ++i) {
        // Each id is the previous one plus one, except that 124 jumps to 126 and 249 wraps to 1,
        // so 0 and 125 never come out of this loop.
        int expected = ids[i - 1] == 124 ? 126 : ids[i - 1] == 249 ? 1 : ids[i - 1] + 1;
        ASSERT_EQ(ids[i], expected) << "after " << ids[i - 1];
    }
    // 600 draws cover the whole cycle, so every value from 1 to 249 except 125 appears: 248
    // distinct ids.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 248u);
}

TEST_F(CoreTest, NavigationRequestTakesIdZeroAndRestartsTheCount) {
    for (int i = 0; i < 40; ++i)
        center->getNewSeqID(2955);
    // Type 1000 gets 0 and restarts the counter even after 40 other requests, so the next two get
    // 1 and 2 and the counter ends at 2.
    EXPECT_EQ(center->getNewSeqID(1000), 0);
    EXPECT_EQ(center->getNewSeqID(2963), 1);
    EXPECT_EQ(center->getNewSeqID(2963), 2);
    EXPECT_EQ(center->m_seqID(), 2);
}

TEST_F(CoreTest, BuildersTakeNoId) {
    center->RequestServerAddress({});
    center->RequestServerTime({});
    // Building a request frames it under 125 and leaves the counter at its starting value of 1;
    // the id is given out later.
    ASSERT_EQ(coordinator->records.size(), 2u);
    for (const QuoteRequestRecord &record : coordinator->records) {
        EXPECT_EQ(record.seqID, 125);
        EXPECT_EQ(record.data.bytes()[0], 125);
    }
    EXPECT_EQ(center->m_seqID(), 1);
}

TEST_F(CoreTest, ABodyTooLongForTheHeaderIsRefusedWithoutTakingAnId) {
    base::Data frame;
    // 0x10000 bytes is one more than the 16-bit length field can hold.
    Bytes body(0x10000, 0);
    EXPECT_FALSE(center->MakeNTDataPage(frame, 2955, body));
    EXPECT_TRUE(frame.empty());
    // The refused build must not use up an id.
    EXPECT_EQ(center->m_seqID(), 1);

    // 7000 codes also make a body too long, so the request is dropped before any record reaches
    // the coordinator.
    std::vector<std::string> codes(7000, "SH600000");
    center->RequestPauseList({}, 0, codes, base::make<StockQuoteList>(), 1);
    EXPECT_TRUE(coordinator->records.empty());
}

TEST_F(CoreTest, RecordsNameTheRequesterAndCarryTheParameters) {
    auto requester = base::make<RecordingRequester>();
    auto rows = base::make<StockQuoteList>();
    center->RequestRealInformation(requester, 0);
    center->RequestRealInformation(std::string("BreakNewsViewControllerNotify"), 4);
    center->RequestServerTime({});
    ASSERT_EQ(coordinator->records.size(), 3u);

    const QuoteRequestRecord &first = coordinator->records[0];
    EXPECT_EQ(first.reqType, 2600);
    // The record's seqID matches the id byte that opens its frame.
    EXPECT_EQ(first.seqID, first.data.bytes()[0]);
    // A requester object is kept as a reference, a notification name as a string, and a request
    // made with neither as monostate; the server-time request below also carries no parameters.
    ASSERT_TRUE(std::holds_alternative<base::Ref<DataPoolDelegate>>(first.delegate));
    EXPECT_EQ(std::get<base::Ref<DataPoolDelegate>>(first.delegate).get(), requester.get());
    ASSERT_TRUE(first.reqParams);
    EXPECT_EQ(first.reqParams->get("reqType").intValue(), 2600);
    EXPECT_EQ(first.reqParams->get("reqid").intValue(), 0);

    const QuoteRequestRecord &second = coordinator->records[1];
    ASSERT_TRUE(std::holds_alternative<std::string>(second.delegate));
    EXPECT_EQ(std::get<std::string>(second.delegate), "BreakNewsViewControllerNotify");
    EXPECT_EQ(second.reqParams->get("reqid").intValue(), 4);

    const QuoteRequestRecord &third = coordinator->records[2];
    EXPECT_TRUE(std::holds_alternative<std::monostate>(third.delegate));
    EXPECT_FALSE(third.reqParams);
}

TEST_F(CoreTest, EmptyPacks) {
    // A frame cut off after its first length byte still counts as empty, and so does a declared
    // length of 0.
    EXPECT_TRUE(NetDataCenter::IsEmptyPack(Bytes{1, 0x8B, 0x0B, 0, 0, 0}));
    EXPECT_TRUE(NetDataCenter::IsEmptyPack(Bytes{1, 0x8B, 0x0B, 0, 0, 0, 0}));
    // Length 1 followed by a body byte is not empty.
    EXPECT_FALSE(NetDataCenter::IsEmptyPack(Bytes{1, 0x8B, 0x0B, 0, 0, 1, 0, 9}));
    // Code tables announce their length in four bytes.
    EXPECT_TRUE(NetDataCenter::IsEmptyPack(Bytes{1, 0x8C, 0x0B, 0, 0, 1, 0, 0}));
    // A real 2956 reply with a one-byte body is not empty once its length is read as four bytes.
    EXPECT_FALSE(NetDataCenter::IsEmptyPack(bytesOf(replyFrame(2956, Body().byte(1).data))));
}

TEST_F(CoreTest, StockDetailRequestNumbers) {
    center->addStockDetailReqNo(3);
    center->addStockDetailReqNo(5);
    // Adding 3 twice and removing it once leaves it invalid, so a duplicate add is not counted
    // twice.
    center->addStockDetailReqNo(3);
    EXPECT_TRUE(center->isValidStockDetailReqNo(3));
    EXPECT_FALSE(center->isValidStockDetailReqNo(4));
    center->removeStockDetailReqNo(3);
    EXPECT_FALSE(center->isValidStockDetailReqNo(3));
    EXPECT_TRUE(center->isValidStockDetailReqNo(5));
}

// The quotes date comes from a day-candle reply for the Shanghai index with the layer's own tag.
TEST_F(CoreTest, QuotesDateComesOnlyFromTheIndexDayCandleReply) {
    struct Case {
        const char *name;
        int type;
        std::string code;
        int32_t ktype;
        int32_t tag;
        int candles;
        int32_t expected;
    };
    // Only the first case meets every condition (type 2944, SH000001, ktype 7, tag 100001, exactly
    // one candle); changing any one of them leaves the date at 0.
    const Case cases[] = {
        {"match", 2944, "SH000001", 7, 100001, 1, 20130304},
        {"two candles", 2944, "SH000001", 7, 100001, 2, 0},
        {"no candle", 2944, "SH000001", 7, 100001, 0, 0},
        {"other tag", 2944, "SH000001", 7, 1, 1, 0},
        {"other code", 2944, "SZ399001", 7, 100001, 1, 0},
        {"week candle", 2944, "SH000001", 8, 100001, 1, 0},
        {"intraday reply", 2942, "SH000001", 7, 100001, 1, 0},
    };
    for (const Case &c : cases) {
        // Reset for each case, since only a matching reply writes it.
        center->IO_QuotesDate = 0;
        auto pack = base::make<KLinePack>(c.code, c.ktype);
        pack->tag = c.tag;
        for (int i = 0; i < c.candles; ++i) {
            auto candle = base::make<KLineItem>();
            candle->time = 20130304 - i;
            pack->rspArray.push_back(candle);
        }
        auto params = base::make<ReqParams>();
        params->setObject("pack", pack);
        center->DataPoolCallBack(c.type, params);
        EXPECT_EQ(center->IO_QuotesDate, c.expected) << c.name;
    }
    // A null or empty parameter set has no pack; these calls only have to return without touching
    // anything.
    center->DataPoolCallBack(2944, nullptr);
    center->DataPoolCallBack(2944, base::make<ReqParams>());
}

// An accepted login reply: result 0, then the session and the rights as 64-bit values, then two
// zero shorts.
base::Data acceptedLogin(int64_t session, int64_t rights) {
    return replyFrame(2936,
                      Body().byte(0).longLong(session).longLong(rights).shortValue(0).shortValue(0).data);
}

TEST_F(CoreTest, ALostConnectionEndsTheSessionButKeepsTheAccount) {
    center->RequestUserInf({}, "13800000000", "secret");
    center->ParseUserInf(acceptedLogin(0x0102030405060708, 1).span());
    ASSERT_TRUE(center->IO_L2LoginSuccess);
    // Disconnecting drops the login flag, the account powers and the session, so no heartbeat is
    // built, but keeps the user name and password; ClearLevel2Account empties those.
    center->OnDisConnect();
    EXPECT_FALSE(center->IO_L2LoginSuccess);
    EXPECT_TRUE(center->IO_AccountPowerArray().empty());
    EXPECT_FALSE(center->isValidPower(0));
    coordinator->records.clear();
    center->RequestHeartBeat();
    EXPECT_TRUE(coordinator->records.empty());
    EXPECT_EQ(center->IO_L2UserName, "13800000000");
    EXPECT_EQ(center->IO_L2Password, "secret");

    center->ClearLevel2Account();
    EXPECT_EQ(center->IO_L2UserName, "");
    EXPECT_EQ(center->IO_L2Password, "");
}

class RefreshTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock is made current before the layer is created so the layer's timer runs
        // on it; TearDown destroys the layer before it removes the clock.
        base::Clock::setCurrent(&clock);
        center = NetDataCenter::create();
        center->theDelegate = coordinator;
    }
    void TearDown() override {
        center.reset();
        base::Clock::setCurrent(nullptr);
    }

    base::VirtualClock clock;
    base::Ref<RecordingCoordinator> coordinator = base::make<RecordingCoordinator>();
    base::Ref<NetDataCenter> center;
};

TEST_F(RefreshTimerTest, SendsTheHeartbeatAndQuotesDateEvery30sWhileConnected) {
    center->ParseUserInf(acceptedLogin(0x1122334455667788, 0).span());
    // Nothing is sent at 29.9 s; crossing 30 s fires one tick that sends the heartbeat and then
    // the quotes-date request.
    clock.advance(29.9);
    EXPECT_TRUE(coordinator->records.empty());
    clock.advance(0.2);
    ASSERT_EQ(coordinator->records.size(), 2u);
    const QuoteRequestRecord &heartbeat = coordinator->records[0];
    EXPECT_EQ(heartbeat.reqType, 2925);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(heartbeat.delegate));
    Bytes body(heartbeat.data.bytes() + 7, heartbeat.data.bytes() + heartbeat.data.length());
    // The heartbeat body is the session 0x1122334455667788 written low byte first, right after the
    // 7-byte header.
    EXPECT_EQ(body, (Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(coordinator->records[1].reqType, 2944);

    // Ticks send nothing while the connection is down; after reconnecting, the next 30 s send both
    // requests again.
    coordinator->connected = false;
    clock.advance(60);
    EXPECT_EQ(coordinator->records.size(), 2u);
    coordinator->connected = true;
    clock.advance(30);
    EXPECT_EQ(coordinator->records.size(), 4u);
}

// Stale intraday caches go on the 60th tick, half an hour after start, connected or not.
TEST_F(RefreshTimerTest, ClearsStaleChartCachesEveryHalfHour) {
    coordinator->connected = false;
    center->IO_QuotesDate = 20121207;
    std::string dir = base::Paths::join(base::Paths::documents(), "data", "minline");
    ASSERT_TRUE(base::FileManager::createDirectory(dir, true));
    auto makeStale = [&](const std::string &name) {
        std::string path = base::Paths::join(dir, name);
        EXPECT_TRUE(base::FileManager::writeAtomically(path, base::Data::fromString("x")));
        // Sets both the access and modification times to one fixed old value, which is what makes
        // the file stale.
        struct utimbuf old = {946684800, 946684800};
        EXPECT_EQ(utime(path.c_str(), &old), 0);
        return path;
    };
    std::string first = makeStale("SH600000.dat");
    // 59*30+1 = 1771 s covers the ticks at 30 through 1770 s, 59 of them, so the file is still
    // there.
    clock.advance(59 * 30 + 1);
    EXPECT_TRUE(base::FileManager::exists(first));
    // The tick at 1800 s is the 60th and deletes it.
    clock.advance(30);
    EXPECT_FALSE(base::FileManager::exists(first));

    std::string second = makeStale("SZ000001.dat");
    // The count carries on: 59 more ticks reach 3570 s, and the 120th tick, at 3600 s, deletes the
    // second file.
    clock.advance(59 * 30);
    EXPECT_TRUE(base::FileManager::exists(second));
    clock.advance(30);
    EXPECT_FALSE(base::FileManager::exists(second));
}

TEST_F(RefreshTimerTest, StopsWithTheLayer) {
    center->ParseUserInf(acceptedLogin(7, 0).span());
    // Destroying the layer stops its timer, so 120 s of ticks record nothing.
    center.reset();
    clock.advance(120);
    EXPECT_TRUE(coordinator->records.empty());
}

TEST(StockInterfaceTest, SortCodesOfProductAndFundLists) {
    // Each listed field id maps to its sort code, and unlisted ids (600, 605, 9) come back
    // unchanged; fields 2 and 3 share code 3.
    const std::pair<int, int> prod[] = {{9, 0},   {1, 1},   {4, 2}, {2, 3},
                                        {512, 4}, {517, 5}, {3, 3}, {600, 600}};
    for (auto [field, code] : prod)
        EXPECT_EQ(StockInterface::GetProdSortID(field), code) << field;
    const std::pair<int, int> open[] = {{603, 1}, {604, 2}, {607, 3},  {608, 4},
                                        {609, 5}, {610, 6}, {605, 605}};
    for (auto [field, code] : open)
        EXPECT_EQ(StockInterface::GetOpenFundSortID(field), code) << field;
    const std::pair<int, int> curr[] = {{611, 1}, {612, 2}, {9, 9}};
    for (auto [field, code] : curr)
        EXPECT_EQ(StockInterface::GetCurrFundSortID(field), code) << field;
}

} // namespace
