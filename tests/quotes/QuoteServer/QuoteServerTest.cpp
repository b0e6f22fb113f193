/*
 * Drives a QuoteServer, and in one test a NavigationServer, through a raw socket client: each test
 * writes a request body with the ComAPI writers, sends it with a request type, attribute and
 * sequence id, and reads the reply field by field through Reply, whose position moves forward with
 * every read. The fixture gives each test one fresh server and one connected client, so a server
 * setter such as setQuotesDate, setLoginResult or addAccount affects the requests sent after it on
 * that connection. Helpers build the request bodies and decode the candle, code-table and
 * fund-series replies, which the tests compare with the server's own MarketFixture. Fields a test
 * does not check are skipped by reading and dropping them or by moving pos by their byte width, so
 * every skip has to match the reply's layout exactly.
 */
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "DataBase/ExternFiles/qvnbitstream.h"
#include "loopback/quote/NavigationServer.h"
#include "loopback/quote/QuoteServer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include <zlib.h>

using peers::QuoteServer;

namespace {

// A reply frame read field by field from behind its header.
struct Reply {
    // The whole frame as received, header included; pos indexes into it.
    std::vector<uint8_t> bytes;
    // Left at 0 here: ask moves it behind the header, and code that builds a Reply by hand has to
    // pass the header size itself.
    uint32_t pos = 0;

    // Parses the header again from the frame's first bytes on each call, so it does not depend on
    // pos.
    NTDataPageHead head() const { return *NTDataPageHead::read(bytes); }
    // Reads an unsigned field `width` bytes wide, moves pos past it and narrows the result to int.
    int num(int width) { return int(ComAPI::ReadNum(bytes, pos, width)); }
    int32_t i32() { return ComAPI::ReadInt(bytes, pos); }
    int64_t i64() { return ComAPI::ReadLongLong(bytes, pos); }
    std::string str() { return ComAPI::ReadString(bytes, pos); }
    // True only once every byte has been read, which is how the tests prove that nothing follows
    // the last field they parsed.
    bool atEnd() const { return pos == bytes.size(); }
};

class QuoteServerTest : public ::testing::Test {
protected:
    // Sends one request and waits for one frame, then checks that the reply echoes the request's
    // type and seqID, so a reply belonging to another request fails at once.
    Reply ask(uint16_t type, const base::Data &body = {}, uint16_t attribute = 0, uint8_t seqID = 7) {
        client.send(seqID, type, body, attribute);
        std::optional<std::vector<uint8_t>> frame = client.frame();
        EXPECT_TRUE(frame) << "no reply to " << type;
        // When no frame came, a zeroed frame of header size stands in, so the test goes on to fail
        // its field checks instead of dereferencing an empty optional.
        Reply reply{frame.value_or(std::vector<uint8_t>(NTDataPageHead::Size))};
        // Headers differ in length (the code-table reply uses the long one), so the body starts at
        // the header's own length, not at a fixed offset.
        reply.pos = reply.head().headerLength();
        EXPECT_EQ(reply.head().type, type);
        EXPECT_EQ(reply.head().seqID, seqID);
        return reply;
    }

    // Field order: an int 0, an empty string, then the name, then the password.
    static base::Data loginBody(const std::string &name, const std::string &password) {
        base::Data body;
        ComAPI::WriteInt(body, 0);
        ComAPI::WriteString(body, "");
        ComAPI::WriteString(body, name);
        ComAPI::WriteString(body, password);
        return body;
    }
    // The two prefix characters are copied raw, not as a ComAPI string; a crc of 0 asks for the
    // whole table, while the table's current checksum gets the short unchanged reply.
    static base::Data codeTableBody(const char *prefix, uint32_t crc) {
        base::Data body(prefix, 2);
        ComAPI::WriteInt(body, int32_t(crc));
        return body;
    }
    // A position of 0 asks for the newest candles; any other value asks for the `count` candles
    // before it, oldest first.
    static base::Data candleBody(const std::string &code, int period, int32_t position, int count) {
        base::Data body;
        ComAPI::WriteString(body, code);
        ComAPI::WriteByte(body, period);
        ComAPI::WriteInt(body, position);
        ComAPI::WriteShort(body, count);
        return body;
    }
    // An id of 0 asks for the newest item; any other id asks for the item before it.
    static base::Data newsBody(int32_t id) {
        base::Data body;
        ComAPI::WriteString(body, "test");
        ComAPI::WriteShort(body, 0);
        ComAPI::WriteInt(body, id);
        return body;
    }
    // The password comes before the name here, the reverse of loginBody; the code list is written
    // only for an upload.
    static base::Data syncBody(bool upload, const std::string &name, const std::string &password,
                               const std::vector<std::string> &codes = {}) {
        base::Data body;
        ComAPI::WriteByte(body, upload ? 1 : 0);
        ComAPI::WriteString(body, password);
        ComAPI::WriteString(body, name);
        if (upload) {
            ComAPI::WriteShort(body, int32_t(codes.size()));
            for (const std::string &code : codes)
                ComAPI::WriteString(body, code);
        }
        return body;
    }

    // Declared before client, because client's initializer reads server.port() and members are
    // built in declaration order.
    QuoteServer server;
    RawClient client{server.port()};
};

struct CodeRecord {
    std::string code, name, pinyin;
};

// Reads `count` triples of strings and expects them to end exactly at the end of the records, so a
// count that disagrees with the records fails here.
std::vector<CodeRecord> readCodeRecords(ByteView records, int count) {
    std::vector<CodeRecord> found;
    uint32_t pos = 0;
    for (int i = 0; i < count; ++i) {
        CodeRecord record;
        record.code = ComAPI::ReadString(records, pos);
        record.name = ComAPI::ReadString(records, pos);
        record.pinyin = ComAPI::ReadString(records, pos);
        found.push_back(record);
    }
    EXPECT_EQ(pos, records.size());
    return found;
}

} // namespace

// The navigation server is pointed at this test's quote server, so the address it lists has to
// carry this server's port.
TEST_F(QuoteServerTest, NavigationServerListsTheQuoteServer) {
    peers::NavigationServer navigation(peers::NavigationInfo::pointingAt(server.port()));
    RawClient navClient(navigation.port());
    base::Data body;
    ComAPI::WriteString(body, "6.00");
    ComAPI::WriteString(body, "2190000");
    ComAPI::WriteString(body, "ipad");
    ComAPI::WriteByte(body, 0);
    navClient.send(0, 1000, body);

    auto frame = navClient.frame();
    ASSERT_TRUE(frame);
    // Built by hand with pos set to the fixed short header size, rather than through ask.
    Reply reply{*frame, NTDataPageHead::Size};
    // The request went out with seqID 0, so this 123 is the navigation server's own id and not an
    // echo.
    EXPECT_EQ(reply.head().seqID, 123);
    EXPECT_EQ(reply.head().type, 1000);
    EXPECT_EQ(reply.num(2), 1);
    EXPECT_EQ(reply.str(), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(reply.num(2), 0);
    reply.str();
    EXPECT_EQ(reply.str(), "1.0");
    reply.str();
    EXPECT_EQ(reply.num(1), 0);
    EXPECT_EQ(reply.num(1), 0);
    EXPECT_TRUE(reply.atEnd());
    ASSERT_EQ(navigation.received(1000).size(), 1u);
    // The navigation server keeps the request body exactly as it was sent.
    EXPECT_EQ(navigation.received(1000)[0].bytes().size(), body.length());

    // Anything else is left unanswered.
    navClient.send(5, 2963);
    // Waiting until the server is quiet makes the empty read below mean "no reply" rather than
    // "the reply has not arrived yet".
    ASSERT_TRUE(navigation.waitForQuiet());
    EXPECT_EQ(navClient.readFor(0), "");
}

// The quote server answers the same request type and lists its own address; the seqID of 123 is
// sent here, so ask's echo check covers it.
TEST_F(QuoteServerTest, QuoteServerAnswersNavigationWithItself) {
    Reply reply = ask(1000, {}, 0, 123);
    EXPECT_EQ(reply.num(2), 1);
    EXPECT_EQ(reply.str(), "127.0.0.1:" + std::to_string(server.port()));
}

// Results by case: 0 for the right password, 2 for a wrong one, 1 for an unknown name; a forced
// result overrides the check, and only 0 and 7 carry a session id, rights and the 15-entry list.
TEST_F(QuoteServerTest, LoginResults) {
    server.addAccount("13800000000", "secret", 0x5);
    struct Case {
        std::optional<int> forced;
        const char *name;
        const char *password;
        int result;
    } cases[] = {
        {std::nullopt, "13800000000", "secret", 0},
        {std::nullopt, "13800000000", "wrong", 2},
        {std::nullopt, "13900000000", "secret", 1},
        {8, "13800000000", "secret", 8},
        {7, "nobody", "", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // Set on every pass, so nullopt turns the real check back on after a forced case and no
        // forced value leaks into a later case.
        server.setLoginResult(c.forced);
        Reply reply = ask(2936, loginBody(c.name, c.password));
        EXPECT_EQ(reply.num(1), c.result);
        if (c.result == 0 || c.result == 7) {
            EXPECT_EQ(reply.i64(), server.lastSessionID());
            // The account's own rights (0x5) on a real success; a forced 7 grants AllRights.
            EXPECT_EQ(reply.i64(), c.result == 0 ? 0x5 : QuoteServer::AllRights);
            ASSERT_EQ(reply.num(2), 15);
            EXPECT_EQ(uint32_t(reply.i32()) & 0xFFFF, 0x298Cu); // starts 2012-03-05
        } else {
            EXPECT_EQ(reply.num(2), 0);
        }
        // Jumps to the frame's last two bytes, which are 0 for every result whatever came before
        // them.
        reply.pos = uint32_t(reply.bytes.size() - 2);
        EXPECT_EQ(reply.num(2), 0);
    }
    EXPECT_NE(server.lastSessionID(), 0);
}

TEST_F(QuoteServerTest, CodeTablesPlainCompressedAndUnchanged) {
    base::Data records = server.market().codeTable("SH");
    uint32_t crc = peers::MarketFixture::checksum(records);
    int count = int(server.market().market("SH").size());

    Reply plain = ask(2956, codeTableBody("SH", 0));
    // Even the plain code table comes with the long header.
    EXPECT_EQ(plain.head().headerLength(), NTDataPageHead::LongSize);
    EXPECT_EQ(plain.head().attribute, 0);
    // The 4-byte length is that of the uncompressed records, in the plain and the compressed reply
    // alike.
    EXPECT_EQ(plain.num(4), int(records.length()));
    EXPECT_EQ(uint32_t(plain.i32()), crc);
    EXPECT_EQ(plain.num(2), count);
    std::vector<CodeRecord> shanghai = readCodeRecords(ByteView(plain.bytes).subspan(plain.pos), count);
    ASSERT_GE(shanghai.size(), 4u);
    EXPECT_EQ(shanghai[0].code, "000001");
    EXPECT_EQ(shanghai[0].name, "上证指数");
    EXPECT_EQ(shanghai[0].pinyin, "SZZS");

    Reply zipped = ask(2956, codeTableBody("SH", 0), QuoteServer::CompressedAttribute);
    EXPECT_EQ(zipped.head().attribute, QuoteServer::CompressedAttribute);
    uLongf size = uLongf(zipped.num(4));
    EXPECT_EQ(uint32_t(zipped.i32()), crc);
    EXPECT_EQ(zipped.num(2), count);
    // The body less the 4 + 4 + 2 bytes already read is exactly the compressed stream.
    ASSERT_EQ(zipped.head().bodyLength - 10, zipped.bytes.size() - zipped.pos);
    // Sized by the announced length; uncompress writes the real length back into size.
    std::vector<uint8_t> inflated(size);
    ASSERT_EQ(uncompress(inflated.data(), &size, zipped.bytes.data() + zipped.pos,
                         uLong(zipped.bytes.size() - zipped.pos)),
              Z_OK);
    EXPECT_EQ(inflated, records.vector());

    // With compression turned off, a request that asks for it still gets a plain reply.
    server.setCompressCodeTables(false);
    EXPECT_EQ(ask(2956, codeTableBody("SH", 0), QuoteServer::CompressedAttribute).head().attribute, 0);

    // With the current checksum the server sends zero length and zero count and no records, and it
    // does not compress this reply.
    Reply unchanged = ask(2956, codeTableBody("SH", crc), QuoteServer::CompressedAttribute);
    EXPECT_EQ(unchanged.head().attribute, 0);
    EXPECT_EQ(unchanged.num(4), 0);
    EXPECT_EQ(uint32_t(unchanged.i32()), crc);
    EXPECT_EQ(unchanged.num(2), 0);
    EXPECT_TRUE(unchanged.atEnd());

    // A market without securities still answers, plainly, with no records.
    Reply empty = ask(2956, codeTableBody("HK", 0), QuoteServer::CompressedAttribute);
    EXPECT_EQ(empty.head().attribute, 0);
    // Skips the 4-byte length and the 4-byte crc.
    empty.pos += 8;
    EXPECT_EQ(empty.num(2), 0);
    EXPECT_TRUE(empty.atEnd());
}

TEST_F(QuoteServerTest, StandardMarketHoldsRealAndGeneratedCodes) {
    // With 5 passed, generated codes run up to SZ009005 and SZ009006 does not exist.
    peers::MarketFixture market = peers::MarketFixture::standard(5);
    struct Case {
        const char *code;
        const char *name;
        int type;
    } cases[] = {{"SH600000", "浦发银行", 1}, {"SH600519", "贵州茅台", 1}, {"SZ000001", "平安银行", 1},
                 {"SH000001", "上证指数", 0}, {"SZ399001", "深证成指", 0}, {"SZ009005", "深模拟05", 1}};
    for (const Case &c : cases) {
        const peers::Security *security = market.find(c.code);
        ASSERT_TRUE(security) << c.code;
        EXPECT_EQ(security->name, c.name);
        EXPECT_EQ(security->type, c.type);
    }
    EXPECT_FALSE(market.find("SZ009006"));
    // Lookups need the market prefix: a bare code is not found.
    EXPECT_FALSE(market.find("600000"));
}

TEST_F(QuoteServerTest, DayCandlesEndOnTheQuotesDateAndSkipWeekends) {
    struct Case {
        const char *code;
        int period;
        int32_t position;
        int count;
        std::vector<int32_t> dates;
    } cases[] = {
        {"SH000001", 7, 0, 1, {20121207}},                     // the quotes-date request
        {"SH000001", 7, 0, 3, {20121205, 20121206, 20121207}}, // oldest first
        {"SZ000001", 7, 20121210, 2, {20121206, 20121207}},    // before a Monday
        {"SZ000001", 7, 20121209, 1, {20121207}},              // before a Sunday
        {"SH999999", 7, 0, 5, {}},
        {"SH600000", 7, 0, -4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.position));
        Reply reply = ask(2944, candleBody(c.code, c.period, c.position, c.count));
        EXPECT_EQ(reply.head().attribute, 0);
        EXPECT_EQ(reply.num(1), 0);
        ASSERT_EQ(reply.num(2), int(c.dates.size()));
        for (int32_t date : c.dates) {
            EXPECT_EQ(reply.i32(), date);
            // Each candle is seven ints: date, open, high, low, close, a positive field and one
            // more that is skipped.
            int32_t open = reply.i32(), high = reply.i32(), low = reply.i32(), close = reply.i32();
            EXPECT_GT(low, 0);
            EXPECT_LE(low, std::min(open, close));
            EXPECT_GE(high, std::max(open, close));
            EXPECT_GT(reply.i32(), 0);
            reply.i32();
        }
        EXPECT_TRUE(reply.atEnd());
    }

    server.setQuotesDate(20121210);
    Reply moved = ask(2944, candleBody("SH000001", 7, 0, 1));
    // Skips the result byte and the 2-byte count to reach the first candle's date.
    moved.pos += 3;
    EXPECT_EQ(moved.i32(), 20121210);
}

TEST_F(QuoteServerTest, ServerTimeFollowsTheQuotesDateUnlessSet) {
    // By default the time is the quotes date 2012-12-07 at hour 15; the last two one-byte fields
    // are not checked.
    Reply reply = ask(2963);
    EXPECT_EQ(reply.num(2), 2012);
    EXPECT_EQ(reply.num(1), 12);
    EXPECT_EQ(reply.num(1), 7);
    EXPECT_EQ(reply.num(1), 15);
    reply.pos += 2;
    EXPECT_TRUE(reply.atEnd());

    server.setServerTime(20130102, 93015);
    Reply set = ask(2963);
    // Elements of a braced list are evaluated left to right, so the reads come out in reply order.
    std::vector<int> fields{set.num(2), set.num(1), set.num(1), set.num(1), set.num(1), set.num(1)};
    EXPECT_EQ(fields, (std::vector<int>{2013, 1, 2, 9, 30, 15}));
}

TEST_F(QuoteServerTest, BreakingNewsNewestAndOlderItems) {
    // With no news, id 0 and an empty text.
    Reply none = ask(2600, newsBody(0));
    EXPECT_EQ(none.i32(), 0);
    EXPECT_EQ(none.str(), "");

    server.addNews("第一条");
    EXPECT_EQ(server.addNews("第二条"), 2);
    struct Case {
        int32_t asked;
        int32_t id;
        const char *text;
    } cases[] = {{0, 2, "第二条"}, {2, 1, "第一条"}, {1, 0, ""}, {9, 2, "第二条"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        Reply reply = ask(2600, newsBody(c.asked));
        EXPECT_EQ(reply.i32(), c.id);
        EXPECT_EQ(reply.str(), c.text);
    }
}

// A live server adds an item a minute for as long as it runs: past the newest it keeps, the oldest
// goes, and asking for the item before the oldest kept finds none.
TEST_F(QuoteServerTest, BreakingNewsKeepsOnlyTheNewestItems) {
    // After kept + 2 items, ids 1 and 2 are dropped: asking for 4 gives 3, while asking for 3
    // finds nothing because 2 is gone.
    const auto kept = int32_t(QuoteServer::MostKeptNews);
    for (int32_t id = 1; id <= kept + 2; ++id)
        server.addNews("第" + std::to_string(id) + "条");
    struct Case {
        int32_t asked;
        int32_t id;
    } cases[] = {{0, kept + 2}, {4, 3}, {3, 0}, {2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        Reply reply = ask(2600, newsBody(c.asked));
        EXPECT_EQ(reply.i32(), c.id);
        EXPECT_EQ(reply.str(), c.id ? "第" + std::to_string(c.id) + "条" : "");
    }
}

TEST_F(QuoteServerTest, ProductClassTreeCountsItsEntries) {
    // Skips a short, a string and a short; the byte after them is 1 when the root has children,
    // and the short that follows is how many.
    Reply reply = ask(2937);
    reply.num(2);
    reply.str();
    reply.num(2);
    EXPECT_EQ(reply.num(1), 1);
    int children = reply.num(2);
    EXPECT_GT(children, 0);
    // Walks the tree depth first: every announced child is there and nothing follows.
    std::function<void(int)> walk = [&](int count) {
        for (int i = 0; i < count; ++i) {
            EXPECT_FALSE(reply.str().empty());
            reply.num(2);
            // A node's last short counts its children only when its flag byte is 1; otherwise it
            // is read and ignored.
            bool hasChildren = reply.num(1) == 1;
            int value = reply.num(2);
            if (hasChildren)
                walk(value);
        }
    };
    walk(children);
    EXPECT_TRUE(reply.atEnd());
}

TEST_F(QuoteServerTest, WatchListUploadThenDownload) {
    server.addAccount("u1", "pw");
    // An upload answers 0 and stores the codes in the order sent.
    EXPECT_EQ(ask(2912, syncBody(true, "u1", "pw", {"SH600000", "SZ000001"})).num(1), 0);
    EXPECT_EQ(server.watchList("u1"), (std::vector<std::string>{"SH600000", "SZ000001"}));

    Reply download = ask(2912, syncBody(false, "u1", "pw"));
    EXPECT_EQ(download.num(1), 0);
    EXPECT_EQ(download.num(2), 2);
    EXPECT_EQ(download.str(), "SH600000");
    EXPECT_EQ(download.str(), "SZ000001");
    EXPECT_TRUE(download.atEnd());

    struct Case {
        std::optional<int> forced;
        const char *name;
        const char *password;
        int result;
    } refusals[] = {{std::nullopt, "u1", "bad", 2}, {std::nullopt, "u2", "pw", 1}, {3, "u1", "pw", 3}};
    for (const Case &c : refusals) {
        server.setSyncResult(c.forced);
        Reply reply = ask(2912, syncBody(false, c.name, c.password));
        EXPECT_EQ(reply.num(1), c.result);
        EXPECT_TRUE(reply.atEnd());
    }
}

TEST_F(QuoteServerTest, QuoteListByCodesAndByClass) {
    base::Data byCodes;
    // 106 asks for rows by code; the request's first two shorts are echoed at the start of the
    // reply.
    ComAPI::WriteShort(byCodes, 106);
    ComAPI::WriteShort(byCodes, 0x0001);
    ComAPI::WriteShort(byCodes, 3);
    for (const char *code : {"SH600519", "SH999999", "SZ000001"})
        ComAPI::WriteString(byCodes, code);
    Reply codes = ask(2955, byCodes);
    EXPECT_EQ(codes.num(2), 106);
    EXPECT_EQ(codes.num(2), 0x0001);
    // SH999999 is unknown and dropped, so only two of the three codes come back.
    EXPECT_EQ(codes.num(2), 2);
    ASSERT_EQ(codes.num(2), 2);
    for (const char *code : {"SH600519", "SZ000001"}) {
        EXPECT_EQ(codes.str(), code);
        EXPECT_FALSE(codes.str().empty());
        // Per row: code, name, two single bytes, six positive ints, a short of 100 and one more
        // positive int.
        EXPECT_EQ(codes.num(1), 2);
        EXPECT_EQ(codes.num(1), 1);
        for (int i = 0; i < 6; ++i)
            EXPECT_GT(codes.i32(), 0);
        EXPECT_EQ(codes.num(2), 100);
        EXPECT_GT(codes.i32(), 0);
    }
    EXPECT_TRUE(codes.atEnd());

    base::Data boards;
    ComAPI::WriteShort(boards, 105); // class
    ComAPI::WriteShort(boards, 0);   // flags
    ComAPI::WriteByte(boards, 0);    // sort field: none, the fixture's order
    ComAPI::WriteByte(boards, 0);    // order
    ComAPI::WriteShort(boards, 1);   // start row
    ComAPI::WriteShort(boards, 2);   // rows
    Reply page = ask(2955, boards);
    EXPECT_EQ(page.num(2), 105);
    EXPECT_EQ(page.num(2), 0);
    // The total counts every board, while the page holds only the two rows asked for.
    EXPECT_EQ(page.num(2), int(peers::MarketFixture::boards().size())); // every board
    ASSERT_EQ(page.num(2), 2);
    EXPECT_EQ(page.str(), "BI000102"); // from row 1
    EXPECT_EQ(page.str(), "证券板块");
    EXPECT_EQ(page.num(1), 2);
    EXPECT_EQ(page.num(1), 0);
    // Skips six ints to reach the board's member-list id.
    page.pos += 24;
    EXPECT_EQ(page.num(2), 111); // the board's member-list id
}

TEST_F(QuoteServerTest, BoardsAreRankedByTheRequestsSortAndTheHangSengIndexIsQuoted) {
    base::Data ranked;
    ComAPI::WriteShort(ranked, 105);
    ComAPI::WriteShort(ranked, 0);
    // Sort field 1 ranks by last / close, and order 0 makes it descending.
    ComAPI::WriteByte(ranked, 1); // rise
    ComAPI::WriteByte(ranked, 0); // descending
    ComAPI::WriteShort(ranked, 0);
    ComAPI::WriteShort(ranked, 5);
    Reply page = ask(2955, ranked);
    page.pos += 4;
    EXPECT_EQ(page.num(2), int(peers::MarketFixture::boards().size()));
    ASSERT_EQ(page.num(2), 5);
    // Starts above any ratio, so the first row always passes.
    double previous = 1e9;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page.str().substr(0, 2), "BI");
        page.str();
        page.pos += 2;
        int32_t close = page.i32();
        page.i32();
        int32_t last = page.i32();
        // Skips three ints after the last price, then the trailing short.
        page.pos += 12;
        page.num(2);
        double rise = double(last) / close;
        EXPECT_LE(rise, previous) << "row " << i;
        previous = rise;
    }

    base::Data codes;
    ComAPI::WriteShort(codes, 106);
    ComAPI::WriteShort(codes, 0);
    ComAPI::WriteShort(codes, 3);
    for (const char *code : {"SH000001", "SZ399001", "HKHSI"})
        ComAPI::WriteString(codes, code);
    // The Hong Kong code is quoted next to the two mainland indexes, in the order asked.
    Reply quotes = ask(2955, codes);
    quotes.pos += 4;
    EXPECT_EQ(quotes.num(2), 3);
    ASSERT_EQ(quotes.num(2), 3);
    for (const char *code : {"SH000001", "SZ399001", "HKHSI"}) {
        EXPECT_EQ(quotes.str(), code);
        quotes.str();
        // Skips two single bytes and six ints to reach the next row's code.
        quotes.pos += 2 + 24;
    }
}

TEST_F(QuoteServerTest, HeartbeatsGoUnansweredAndUnknownRequestsGetAnEmptyReply) {
    base::Data session;
    ComAPI::WriteLongLong(session, 42);
    // Sent without waiting; if a reply came, the next frame would be it, and ask below would fail
    // its type and seqID checks.
    client.send(3, 2925, session);
    Reply reply = ask(2207, {}, 0, 4);
    EXPECT_EQ(reply.head().bodyLength, 0u);
    // The server did receive the heartbeat, so the missing reply is not a lost request.
    EXPECT_EQ(server.receivedCount(2925), 1u);
}

namespace {

// The candle times of a plain candle reply.
std::vector<int32_t> candleTimes(Reply reply) {
    reply.num(1);
    int count = reply.num(2);
    std::vector<int32_t> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(reply.i32());
        for (int field = 0; field < 6; ++field)
            reply.i32();
    }
    return times;
}

// Packs a minute into one int: year above bit 20, month at bits 16-19, day at 11-15, hour at 6-10,
// minute at 0-5. For example packed(20121207, 1459) is 2012<<20 | 12<<16 | 7<<11 | 14<<6 | 59 =
// 2110536635; years up to 2047 still fit in int32.
int32_t packed(int32_t date, int hhmm) {
    return (date / 10000) << 20 | (date / 100 % 100) << 16 | (date % 100) << 11 | (hhmm / 100) << 6 |
           hhmm % 100;
}

} // namespace

TEST_F(QuoteServerTest, CandlesOfEveryPeriodOverAFiniteHistory) {
    struct Case {
        const char *name;
        int period;
        int32_t position;
        int count;
        std::vector<int32_t> times;
    } cases[] = {
        {"weeks end on their last day", 8, 0, 3, {20121123, 20121130, 20121207}},
        {"weeks before a position", 8, 20121130, 1, {20121123}},
        {"the month so far", 9, 0, 2, {20121130, 20121207}},
        {"one-minute", 1, 0, 2, {packed(20121207, 1459), packed(20121207, 1500)}},
        {"sixty-minute", 5, 0, 1, {packed(20121207, 1500)}},
        {"five-minute before the first of the day", 2, packed(20121207, 935), 1, {packed(20121206, 1500)}},
        {"the history's first day ends a chain", 7, 20080103, 5, {20080102}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(candleTimes(ask(2944, candleBody("SH600000", c.period, c.position, c.count))), c.times);
    }
}

TEST_F(QuoteServerTest, CodedCandlesAndMinutesExpandToThePlainOnes) {
    for (int period : {1, 7, 8, 9}) {
        SCOPED_TRACE(period);
        Reply plain = ask(2944, candleBody("SZ000002", period, 0, 60));
        Reply coded = ask(2944, candleBody("SZ000002", period, 0, 60), QuoteServer::CodedAttribute);
        EXPECT_EQ(coded.head().attribute, QuoteServer::CodedAttribute);
        uint32_t size = 0;
        // The first call, with an empty buffer, only reports the size needed; the second fills the
        // buffer.
        NewExpandKLineData(coded.bytes, {}, size);
        std::vector<uint8_t> out(size);
        NewExpandKLineData(coded.bytes, out, size);
        ASSERT_EQ(out.size(), plain.bytes.size());
        // Leaves the first seven bytes out of the comparison and requires the rest to match byte
        // for byte.
        EXPECT_TRUE(std::equal(out.begin() + 7, out.end(), plain.bytes.begin() + 7));
    }

    base::Data body;
    ComAPI::WriteString(body, "SH600000");
    ComAPI::WriteShort(body, 100);
    Reply minutes = ask(2942, body);
    EXPECT_EQ(minutes.num(1), 0);
    minutes.num(2);
    // Asking from 100 gives the day's 241 minutes in all, and the reply holds 142.
    EXPECT_EQ(minutes.num(2), 241);
    EXPECT_EQ(minutes.num(2), 142) << "the last minute held comes again";
    EXPECT_EQ(minutes.i32(), 1109);
    // Coded minutes carry no time: the reader steps them from the session's first minute, so a
    // coded reply, whatever the minutes held, is the whole day, minute for minute the plain one.
    Reply coded = ask(2942, body, QuoteServer::CodedAttribute);
    EXPECT_EQ(coded.head().attribute, QuoteServer::CodedAttribute);
    uint32_t size = 0;
    NewExpandMinData(coded.bytes, {}, size, nullptr);
    std::vector<uint8_t> out(size);
    EXPECT_EQ(NewExpandMinData(coded.bytes, out, size, nullptr), 241);
    // Assigning {} clears the body before it is refilled; position 0 asks for the whole day, which
    // is what the coded reply expands to.
    ComAPI::WriteString(body = {}, "SH600000");
    ComAPI::WriteShort(body, 0);
    Reply day = ask(2942, body);
    ASSERT_EQ(out.size(), day.bytes.size());
    EXPECT_TRUE(std::equal(out.begin() + 7, out.end(), day.bytes.begin() + 7));
}

TEST_F(QuoteServerTest, ExrightEventsShowInTheDayCandles) {
    base::Data body;
    ComAPI::WriteString(body, "SH600000");
    Reply events = ask(2966, body);
    // The count short is 2, and the first event reads as date 20110603 with a value of 10000.
    ASSERT_EQ(events.num(2), 2);
    EXPECT_EQ(events.i32(), 20110603);
    EXPECT_EQ(events.i32(), 10000);
    // Before the 10-for-10 bonus the price stood about twice as high.
    Reply days = ask(2944, candleBody("SH600000", 7, 20110607, 3));
    days.num(1);
    ASSERT_EQ(days.num(2), 3);
    std::vector<int32_t> closes;
    for (int i = 0; i < 3; ++i) {
        std::vector<int32_t> fields;
        for (int f = 0; f < 7; ++f)
            fields.push_back(days.i32());
        // The fifth int of each candle is its close.
        closes.push_back(fields[4]);
    }
    // The first candle comes before the event and stands over 1.7 times the second; the second and
    // third are within 20 % of each other.
    EXPECT_GT(closes[0], closes[1] * 17 / 10);
    EXPECT_GT(closes[1] * 12 / 10, closes[2]);
    ComAPI::WriteString(body = {}, "SH600016");
    EXPECT_TRUE(ask(2966, body).atEnd()) << "no events: an empty reply";
}

TEST_F(QuoteServerTest, DetailRepliesAndBoardMembers) {
    base::Data stock, fund;
    ComAPI::WriteString(stock, "SH600000");
    ComAPI::WriteString(fund, "OF000009");
    Reply base = ask(2939, stock);
    EXPECT_EQ(base.str(), "SH600000");
    EXPECT_EQ(base.str(), "浦发银行");
    // The base info's type byte is 1 for this stock; the fund's own base request gives 5.
    EXPECT_EQ(base.num(1), 1);
    Reply fundBase = ask(2310, fund);
    fundBase.str();
    fundBase.str();
    EXPECT_EQ(fundBase.num(1), 5);
    // Without a level-2 login the reply is empty; logging in on the same connection is enough for
    // the next request.
    EXPECT_TRUE(ask(2915, stock).atEnd()) << "no level-2 without an account";
    server.addAccount("l2", "pw", QuoteServer::Level2Right);
    ask(2936, loginBody("l2", "pw"));
    EXPECT_FALSE(ask(2915, stock).atEnd());

    base::Data list;
    ComAPI::WriteShort(list, QuoteServer::BoardID);
    ComAPI::WriteShort(list, 0);
    // Sort field 9 with order 1 puts the lowest code first; 8 members in all, and all 8 fit in a
    // page of 25.
    ComAPI::WriteByte(list, 9);
    ComAPI::WriteByte(list, 1);
    ComAPI::WriteShort(list, 0);
    ComAPI::WriteShort(list, 25);
    Reply members = ask(2955, list);
    EXPECT_EQ(members.num(2), QuoteServer::BoardID);
    members.num(2);
    EXPECT_EQ(members.num(2), 8);
    EXPECT_EQ(members.num(2), 8);
    EXPECT_EQ(members.str(), "SZ000001") << "the lowest code first";
}

// A login's rights belong to its connection: kept while it is open, dropped when it closes, so that a
// server that runs for months keeps nothing of clients long gone.
TEST_F(QuoteServerTest, LoginRightsGoWithTheirConnection) {
    server.addAccount("l2", "pw", QuoteServer::Level2Right);
    ask(2936, loginBody("l2", "pw"));
    {
        RawClient second(server.port());
        // Even with a wrong password, this second login counts as a connection with rights while
        // it stays open.
        second.send(1, 2936, loginBody("l2", "wrong"));
        ASSERT_TRUE(second.frame());
        EXPECT_EQ(server.connectionsWithRights(), 2u);
    }
    // Leaving the block closes the second client; the wait lets the server see the close before
    // the count is checked.
    ASSERT_TRUE(server.waitForOpenConnections(1, RawClient::ReplyLimit));
    EXPECT_EQ(server.connectionsWithRights(), 1u);
    base::Data stock;
    ComAPI::WriteString(stock, "SH600000");
    EXPECT_FALSE(ask(2915, stock).atEnd()) << "the open connection keeps its level-2 rights";
}

// Each day's 昨收 is the close of the day candle before it as the server serves it (on an ex-rights
// day less the event), and the limits and the list rows follow from it; when the day turns, the day
// just closed gives the next one's.
TEST_F(QuoteServerTest, ThePreviousCloseIsTheCloseOfTheDayBefore) {
    struct Case {
        const char *name;
        const char *code;
        int32_t date;
        int32_t dayBefore;
        // Taken off the day before's close to give the day's 昨收, e.g. 50 on SH600000's ex-dividend
        // day.
        int32_t takenOff; // the ex-rights event of the day
    } cases[] = {
        {"a stock on a Thursday", "SH600000", 20121206, 20121205, 0},
        {"an index on a Thursday", "SH000001", 20121206, 20121205, 0},
        {"a stock on a Monday", "SZ000002", 20121203, 20121130, 0},
        {"an index on a Monday", "SZ399001", 20121203, 20121130, 0},
        {"a stock on the first day of a month", "SH600036", 20120801, 20120731, 0},
        {"an index on the first day of a month", "SH000001", 20120801, 20120731, 0},
        {"a stock on its ex-dividend day", "SH600000", 20120605, 20120604, 50},
    };
    // 昨收, 涨停 and 跌停 of the base info.
    auto limits = [this](const std::string &code) {
        base::Data body;
        ComAPI::WriteString(body, code);
        Reply base = ask(2939, body);
        base.str();
        base.str();
        // After code and name, four bytes are skipped, then 昨收, 涨停 and 跌停 in that order.
        base.pos += 4;
        return std::array<int32_t, 3>{base.i32(), base.i32(), base.i32()};
    };
    // 昨收 and the last price of the list row.
    auto listed = [this](const std::string &code) {
        base::Data body;
        for (int field : {106, 0, 1})
            ComAPI::WriteShort(body, field);
        ComAPI::WriteString(body, code);
        Reply row = ask(2955, body);
        // Skips the four echoed and count shorts, then code and name and two single bytes; the int
        // between 昨收 and the last price is not checked.
        row.pos += 8;
        row.str();
        row.str();
        row.pos += 2;
        int32_t close = row.i32();
        row.i32();
        return std::array<int32_t, 2>{close, row.i32()};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setQuotesDate(c.date);
        // The two newest day candles: the day before, then the quotes date itself.
        Reply days = ask(2944, candleBody(c.code, QuoteServer::DayPeriod, 0, 2));
        days.num(1);
        ASSERT_EQ(days.num(2), 2);
        std::array<std::array<int32_t, 7>, 2> candles{};
        for (auto &candle : candles)
            for (int32_t &field : candle)
                field = days.i32();
        ASSERT_EQ(candles[0][0], c.dayBefore);
        int32_t close = candles[0][4] - c.takenOff;
        // 昨收 × 1.1 and × 0.9 rounded half up to the tick.
        int32_t up = (close * 11 + 5) / 10, down = (close * 9 + 5) / 10;
        EXPECT_EQ(limits(c.code), (std::array<int32_t, 3>{close, up, down})) << "昨收, 涨停, 跌停";
        EXPECT_EQ(listed(c.code), (std::array<int32_t, 2>{close, candles[1][4]}))
            << "the list row's 昨收 and its last price, which closes the day's candle";
        EXPECT_LE(candles[1][2], up) << "the day's high within its limits";
        EXPECT_GE(candles[1][3], down) << "the day's low within its limits";
    }

    server.setQuotesDate(20121207);
    Reply friday = ask(2944, candleBody("SH600000", QuoteServer::DayPeriod, 0, 1));
    // Skips the result byte, the count, the date and open, high, low to reach the close.
    friday.pos += 3 + 4 * 4;
    int32_t fridayClose = friday.i32();
    // Turns the quotes date to the next trading day, here the Monday after.
    server.stepDay();
    EXPECT_EQ(limits("SH600000")[0], fridayClose) << "the day turned: Friday's close is Monday's 昨收";
}

namespace {

// A fund's value series as its detail reads it (2311): date, value and second value of each day.
using FundSeries = std::vector<std::array<int32_t, 3>>;

FundSeries readFundSeries(Reply reply) {
    // A negative count is clamped to zero and gives an empty series; each day is three ints.
    FundSeries days(size_t(std::max(reply.num(2), 0)));
    for (auto &day : days)
        for (int32_t &field : day)
            field = reply.i32();
    EXPECT_TRUE(reply.atEnd());
    return days;
}

// A fund page (2331) of `count` rows of a fund type, in the funds' own order.
base::Data fundPageBody(int fundType, int count) {
    // Three shorts (0, 0, row count), then three bytes with the fund type last.
    base::Data body;
    for (int field : {0, 0, count})
        ComAPI::WriteShort(body, field);
    for (int field : {0, 0, fundType})
        ComAPI::WriteByte(body, field);
    return body;
}

} // namespace

// One net-value series per fund: its page row's values and growth of the day are the last two days of
// the series its detail draws, and its quote trades at them. Values on the page at four decimals, in
// the series at the fund's own (three for the first stock fund); rates in percent × 10,000.
TEST_F(QuoteServerTest, AFundsPageRowIsTheLastTwoDaysOfItsValueSeries) {
    for (int fundType = 0; fundType <= peers::MarketFixture::MoneyFundType; ++fundType) {
        bool money = fundType == peers::MarketFixture::MoneyFundType;
        // Money funds have rows of 6 ints, the other types rows of 10.
        Reply page = ask(QuoteServer::OpenFundListType, fundPageBody(fundType, 100));
        EXPECT_EQ(page.num(1), fundType);
        page.num(2);
        int rows = page.num(2);
        ASSERT_EQ(rows, peers::MarketFixture::FundsPerType);
        for (int r = 0; r < rows; ++r) {
            std::string code = page.str();
            page.str();
            std::vector<int32_t> row;
            for (int k = 0; k < (money ? 6 : 10); ++k)
                row.push_back(page.i32());
            SCOPED_TRACE(code);
            const peers::Security *fund = peers::MarketFixture::findFund(code);
            ASSERT_TRUE(fund);
            base::Data codeBody;
            ComAPI::WriteString(codeBody, code);
            FundSeries series = readFundSeries(ask(2311, codeBody));
            ASSERT_GE(series.size(), 2u);
            const auto &today = series.back(), &before = series[series.size() - 2];
            // Raises a series value from the fund's own decimals to the page's four, so a
            // three-decimal fund's values are scaled by one decimal place.
            int32_t scale = peers::MarketFixture::priceScale(4 - fund->decimal);
            // Date, value and second value, today's and the day before's.
            EXPECT_EQ(row[0], today[0]);
            EXPECT_EQ(row[3], before[0]);
            EXPECT_EQ(row[1], today[1] * scale) << (money ? "万份收益" : "净值");
            EXPECT_EQ(row[4], before[1] * scale) << (money ? "上期万份收益" : "上期净值");
            EXPECT_EQ(row[2], money ? today[2] : today[2] * scale) << (money ? "七日收益率" : "累计净值");
            EXPECT_EQ(row[5], money ? before[2] : before[2] * scale)
                << (money ? "上期七日收益率" : "上期累计");
            if (!money)
                EXPECT_EQ(row[6], std::lround((today[1] - before[1]) * 1e6 / before[1])) << "日增长率";
            if (r > 0)
                continue;
            // The first fund's quote: 昨收 and 最新 the same two days.
            base::Data byCode;
            for (int field : {106, 0, 1})
                ComAPI::WriteShort(byCode, field);
            ComAPI::WriteString(byCode, code);
            Reply quote = ask(2955, byCode);
            // Skips the three echoed shorts before the row count.
            quote.pos += 6;
            ASSERT_EQ(quote.num(2), 1);
            EXPECT_EQ(quote.str(), code);
            quote.str();
            quote.pos += 2;
            EXPECT_EQ(quote.i32(), before[1]) << "昨收";
            quote.i32();
            EXPECT_EQ(quote.i32(), today[1]) << "最新";
        }
    }
}

// A fund's value moves by a fund's day moves: a stock fund about as the market does and with it, a
// mixed one less, a guaranteed and a bond fund little; a money-market fund's income per 10,000 shares
// stays near its level and gives a yield of a few percent a year.
TEST_F(QuoteServerTest, AFundsValueMovesAsItsKindDoes) {
    struct Case {
        int fundType;
        const char *kind;
        double largest, typical; // the most in percent: a day's move, the root mean square of them
        bool withTheMarket;      // its moves take the sign of the 沪深300's on days it moves 1 % or more
    } cases[] = {
        {0, "精选", 7, 2.5, true},   {1, "成长", 7, 2.5, true},  {2, "债券", 0.5, 0.15, false},
        {3, "混合", 4.5, 1.5, true}, {4, "保本", 2, 0.6, false}, {5, "货币", 3, 1.5, false},
    };
    peers::MarketFixture market = server.market();
    std::map<int32_t, double> marketMoves;
    // Day moves of the 沪深300 in percent, keyed by date; the first candle has no move.
    std::vector<peers::Candle> index = market.dayCandles(*market.find("SH000300"), 0, 200);
    for (size_t d = 1; d < index.size(); ++d)
        marketMoves[index[d].time] = 100.0 * (index[d].close - index[d - 1].close) / index[d - 1].close;
    for (const Case &c : cases) {
        // Every fourth fund of each type is checked.
        for (int row = 0; row < peers::MarketFixture::FundsPerType; row += 4) {
            const peers::Security &fund = *peers::MarketFixture::fund(c.fundType, row);
            SCOPED_TRACE(testing::Message() << c.kind << " " << fund.fullCode());
            base::Data codeBody;
            ComAPI::WriteString(codeBody, fund.fullCode());
            FundSeries series = readFundSeries(ask(2311, codeBody));
            ASSERT_GE(series.size(), 100u);
            double squares = 0, largest = 0;
            for (size_t d = 1; d < series.size(); ++d) {
                double move = 100.0 * (series[d][1] - series[d - 1][1]) / series[d - 1][1];
                squares += move * move;
                largest = std::max(largest, std::fabs(move));
                // operator[] gives 0 for a date with no index move, which never reaches the 1 %
                // test.
                double marketMove = marketMoves[series[d][0]];
                if (c.withTheMarket && std::fabs(marketMove) >= 1)
                    EXPECT_GT(move * marketMove, 0)
                        << series[d][0] << ": " << move << " % on a market's " << marketMove << " %";
            }
            EXPECT_LE(largest, c.largest) << "its largest day move in %";
            // The root mean square of the series.size() - 1 day moves.
            EXPECT_LE(std::sqrt(squares / double(series.size() - 1)), c.typical)
                << "its typical day move in %";
            if (c.fundType == peers::MarketFixture::MoneyFundType)
                for (const auto &day : series)
                    EXPECT_TRUE(day[2] >= 15000 && day[2] <= 70000) << day[0] << ": 七日收益率 " << day[2];
        }
    }
}
