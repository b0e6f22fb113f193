/*
 * Checks the parsers for stock pool, board, web rights, pool catalogue and watch list replies.
 * Each test writes a reply body field by field with Body, frames it under a reply type and feeds
 * it to a NetDataCenter parser. It then checks the rows or request parameters that were filled.
 * Tests on the fixture first call the matching Request method, so that lastRecord() holds the
 * parameters tying the reply to its output list. An empty frame must empty that list.
 */
#include "FamiliesTestSupport.h"

#include "DataBase/NetData/StockBoardInf.h"
#include "DataBase/NetData/StockPoolInf.h"

namespace {

class PoolsTest : public FamilyTest {};

TEST_F(PoolsTest, PoolStocksWithTheirHeader) {
    // The list starts with one row, and after a one-row reply it must still hold exactly one.
    auto rows = base::make<NetDataCenter::StockPoolList>();
    rows->items.push_back(base::make<StockPoolInf>());
    center->RequestStockPoolStockList({}, 3, 0, 20, rows);
    auto params = lastRecord().reqParams;
    Body body;
    // Header: pool 3, total 57, a date and a row count of 1. The row then has a code, a name, type
    // 1, decimal 2 and a sell volume unit of 100.
    body.i16(3).i16(57).i32(20120608).i16(1).str("SZ000001").str("平安银行").i8(1).i8(2).i16(100);
    // Eight i32 fields follow, valued 1 to 8 by position, so each check below shows its slot:
    // close price is the 1st, capitals the 4th and 5th, entry time and price the 7th and 8th.
    for (int32_t v = 1; v <= 8; ++v)
        body.i32(v);
    center->ParseStockPoolStockList(body.frame(2950), params);
    EXPECT_EQ(params->get("PoolID").intValue(), 3);
    EXPECT_EQ(params->get("TotalCount").intValue(), 57);
    EXPECT_EQ(params->get("CurrentDate").intValue(), 20120608);
    ASSERT_EQ(rows->items.size(), 1u);
    const StockPoolInf &row = *rows->items[0];
    EXPECT_EQ(row.name, "平安银行");
    EXPECT_EQ(row.type, 1);
    EXPECT_EQ(row.decimal, 2);
    EXPECT_EQ(row.sellVolUnit, 100);
    EXPECT_EQ(row.closeprice, 1);
    EXPECT_EQ(row.circulatedCapital, 4);
    EXPECT_EQ(row.totalCapital, 5);
    EXPECT_EQ(row.enterPoolTime, 7);
    EXPECT_EQ(row.enterPoolPrice, 8);

    // An empty frame of the same type clears the rows.
    center->ParseStockPoolStockList(emptyFrame(2950), params);
    EXPECT_TRUE(rows->items.empty());
}

TEST(PoolsParsers, BoardsOfAStock) {
    NetDataCenter::PackList list;
    list.push_back(base::make<StockBoardInf>());
    // Count 1, then code, name, decimal 2, last price 1234, a range of -56 that must stay
    // negative, and board 9.
    NetDataCenter::ParseStockBoards(
        Body().i16(1).str("BK0001").str("银行").i8(2).i32(1234).i32(-56).i16(9).frame(2969), list);
    ASSERT_EQ(list.size(), 1u);
    auto board = itemAs<StockBoardInf>(list, 0);
    EXPECT_EQ(board->code, "BK0001");
    EXPECT_EQ(board->decimal, 2);
    EXPECT_EQ(board->lastPrice, 1234);
    EXPECT_EQ(board->range, -56);
    EXPECT_EQ(board->boardID, 9);
    NetDataCenter::ParseStockBoards(emptyFrame(2969), list);
    EXPECT_TRUE(list.empty());
}

TEST_F(PoolsTest, WebRightsReplyNeedsItsMarker) {
    center->RequestWebPower({});
    auto params = lastRecord().reqParams;
    center->ParseWebPower(Body().i8(2).i16(119).i16(5).i16(6).str("key-1").frame(2972), params);
    base::Dict dict = *params->get("rspDict").dict();
    EXPECT_EQ(dict.get("subType").intValue(), 119);
    EXPECT_EQ(dict.get("userKey").stringValue(), "key-1");

    // The same body with a first byte of 3 instead of 2 must leave the dictionary seen through the
    // handle above empty.
    center->ParseWebPower(Body().i8(3).i16(119).i16(5).i16(6).str("key-2").frame(2972), params);
    EXPECT_TRUE(dict.empty());
    // Parameters that no request set up are parsed too; the only check is that the call returns.
    center->ParseWebPower(Body().i8(2).i16(119).i16(5).i16(6).str("key-2").frame(2972),
                          base::make<ReqParams>());
}

TEST_F(PoolsTest, PoolCatalogueNestsItsSubPools) {
    // The stale entry is gone afterwards, so the parser replaces the array rather than appending
    // to it.
    base::Array pools{"stale"};
    center->RequestStockPoolConfigInfo({}, pools);
    // One pool (name, short name, id 4) with two sub-pools, each a name, short name, id, show type
    // and RGB colour.
    Bytes frame = Body()
                      .i16(1)
                      .str("强势股")
                      .str("强")
                      .i16(4)
                      .i16(2)
                      .str("甲")
                      .str("a")
                      .i16(41)
                      .i8(1)
                      .i32(0xFF0000)
                      .str("乙")
                      .str("b")
                      .i16(42)
                      .i8(2)
                      .i32(0x00FF00)
                      .frame(2949);
    center->ParseStockPoolConfigInfo(frame, lastRecord().reqParams);
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools[0]["PoolName"].stringValue(), "强势股");
    EXPECT_EQ(pools[0]["PoolID"].intValue(), 4);
    EXPECT_EQ(pools[0]["SubPoolArray"][1]["SubPoolID"].intValue(), 42);
    EXPECT_EQ(pools[0]["SubPoolArray"][0]["RGBValue"].intValue(), 0xFF0000);
    EXPECT_EQ(pools[0]["SubPoolArray"][1]["ShowType"].intValue(), 2);
}

// A download is taken only as a whole: every announced code there, nothing cut, nothing left over.
TEST_F(PoolsTest, WatchListDownloadIsTakenOnlyWhole) {
    struct Case {
        const char *name;
        Body body;
        bool whole;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"two codes", Body().i8(0).i16(2).str("SH600000").str("SZ000001"), true, {"SH600000", "SZ000001"}},
        {"an empty list", Body().i8(0).i16(0), true, {}},
        {"an empty code is still a code",
         Body().i8(0).i16(2).str("").str("SZ000001"),
         true,
         {"", "SZ000001"}},
        {"fewer codes than announced", Body().i8(0).i16(3).str("SH600000").str("SZ000001"), false, {}},
        {"no codes for the count", Body().i8(0).i16(2), false, {}},
        {"no count", Body().i8(0), false, {}},
        {"last code cut short", Body().i8(0).i16(2).str("SH600000").i16(8).raw({'S', 'Z'}), false, {}},
        {"a length that runs out at the end", Body().i8(0).i16(2).str("SH600000").i16(8), false, {}},
        {"a negative length", Body().i8(0).i16(1).i16(-2).raw({'S', 'H'}), false, {}},
        {"bytes left over", Body().i8(0).i16(1).str("SH600000").raw({0, 0}), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every failing case expects this list emptied, so half-read or earlier codes never
        // survive a bad download.
        base::Array list{"left from before"};
        center->RequestUpDownMyStocksByUserName({}, "u1", "pw", true, list, 1);
        auto params = lastRecord().reqParams;
        NetDataCenter::ParseUpDownMyStocksByUserName(c.body.frame(2912), params);
        // The leading zero byte comes back as resultFlag whether or not the codes were whole.
        EXPECT_EQ(params->get("resultFlag").intValue(), 0);
        EXPECT_EQ(params->get("isWhole").boolValue(), c.whole);
        std::vector<std::string> codes;
        for (const base::Value &code : list)
            codes.push_back(code.stringValue());
        EXPECT_EQ(codes, c.codes);
    }
}

} // namespace
