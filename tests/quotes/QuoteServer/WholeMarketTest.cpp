/*
 * Exercises a loopback quote server built once for the whole suite over the whole generated
 * market, speaking to it through raw clients that send numbered requests and parse each reply
 * field by field. Each test compares what the server sends with a MarketFixture snapshot taken
 * from the server, or with figures recomputed through QuoteRow, MarketModel and MarketSeries. The
 * server and its state are shared by every test: SetUp only puts the minute back to the close, so
 * a test that moves the date or clock restores it itself. Level-2 requests need an account added
 * on the server and a login on the same connection before them.
 */
#include "ServerReply.h"
#include "peers/RawClient.h"

#include "Common/Util_Json/Util_Json.h"
#include "DataBase/ComAPI.h"
#include "PYMethod.h"
#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/PropertyList.h"
#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using peers::MarketFixture;
using peers::QuoteServer;
using peers::Security;

namespace {

// A list row's fixed part; the optional groups are skipped by asking for none.
struct ListRow {
    // The code as the server writes it, with its market prefix, since security() looks it up that
    // way.
    std::string code;
    // The row's security type byte, the second of the two bytes after the name.
    int type = 0;
    // close is the first of the row's price fields and last the third; a suspended share's last
    // reads 0.
    int32_t close = 0, last = 0;
};

// total is the class's size as the server reports it, which can exceed rows when a page holds only
// part of the class.
struct ListPage {
    int total = 0;
    std::vector<ListRow> rows;
};

// Which securities a list holds.
using Check = std::function<bool(const Security &)>;

// The heads are captured by value, so the check outlives the call. A security matches when it is a
// stock of that market whose code starts with any of the heads; with no heads nothing matches.
Check stockOf(const char *market, std::vector<std::string> heads) {
    return [=](const Security &s) {
        return s.type == MarketFixture::StockType && s.market == market &&
               std::any_of(heads.begin(), heads.end(),
                           [&](const std::string &h) { return s.code.starts_with(h); });
    };
}

// Any market matches, so this fits classes that span exchanges, such as currencies or futures.
Check ofType(int type) {
    return [type](const Security &s) { return s.type == type; };
}

// A class named for an exchange lists that exchange's securities only.
Check ofTypeIn(int type, const char *market) {
    // Both the type and the exchange must match.
    return [=](const Security &s) { return s.type == type && s.market == market; };
}

// The members of the board at `index` of the market's boards.
Check memberOf(size_t index) {
    // Index b here goes with the list class BoardID + b * 10 used throughout the tests.
    return [index](const Security &s) { return peers::MarketModel::boardOf(s) == index; };
}

// A menu row: the menu it is in, the name it shows and the class it lists.
struct MenuRow {
    // menu is the source list's key or file name, used only to label failures and to pick out the
    // fund rows.
    std::string menu, name;
    int classID = 0;
};

// The rows of the board lists our news host serves: the stock menu's sub-menu, the big-order and
// the sector menu.
std::vector<MenuRow> servedMenuRows() {
    // A missing file reads as an empty string, so the JSON check below fails instead of the test
    // crashing.
    std::optional<base::Data> text = base::FileManager::read(QV_NEWS_ROOT "/wap/data/bkinfo.json");
    std::optional<base::Array> document = Util_Json::parseToArray(text ? text->toString() : "");
    EXPECT_TRUE(document) << "the served board lists read as JSON";
    std::vector<MenuRow> rows;
    // The menus sit under the first element's "data" array; with no document an empty value is
    // used and every menu below fails its check.
    base::Value lists = document ? (*document)[0]["data"][0] : base::Value();
    for (const char *menu : {"zdph", "ddejc", "jdtj"}) {
        base::Value items = lists[menu];
        // Each of the three menus must be present and hold at least one row.
        EXPECT_TRUE(items.array() && !items.array()->empty()) << menu;
        // A menu that is not an array is walked as an empty one.
        for (const base::Value &item : items.array() ? *items.array() : base::Array()) {
            EXPECT_TRUE(item.dict()) << menu << ": every item a row";
            // The class comes from the "type" string; text that is not a number turns into class 0
            // through atoi.
            rows.push_back({menu, Util_Json::strValueForKey("name", item),
                            std::atoi(Util_Json::strValueForKey("type", item).c_str())});
        }
    }
    return rows;
}

// The fund menu's exchange rows; the open funds' rows (2300 on) list by fund type.
std::vector<MenuRow> fundMenuRows() {
    // The fund menu is read from the app bundle's property list; with no such file the menu is
    // empty and the expectation fails.
    std::optional<std::string> path = base::Bundle::main().pathFor("FundModelMenu", "plist");
    std::optional<base::Value> menu = path ? base::PropertyList::read(*path) : std::nullopt;
    EXPECT_TRUE(menu && menu->array()) << "the bundle's fund menu";
    std::vector<MenuRow> rows;
    // Rows of class 2300 and above are dropped, as those list by fund type rather than by
    // exchange.
    for (const base::Value &row : menu && menu->array() ? *menu->array() : base::Array())
        if (row["CLASS_ID"].intValue() < 2300)
            rows.push_back(
                {"FundModelMenu", row["MENU_NAME"].stringValue(), int(row["CLASS_ID"].intValue())});
    return rows;
}

// One server serves the suite; each test gets its own connection and its own market copy.
class WholeMarketTest : public ::testing::Test {
protected:
    // Built before any test's fixture, so the client member below can take the server's port.
    static void SetUpTestSuite() { server = new QuoteServer(0, MarketFixture::whole()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Tests move the minute; starting each at the close keeps one test's minute from reaching the
    // next.
    void SetUp() override { server->setMarketMinute(MarketFixture::CloseMinute); }

    // Sends on this test's own connection; a level-2 login made on it lasts for the rest of the
    // test.
    Body ask(uint16_t type, const base::Data &body) { return ::ask(client, type, body); }
    // The whole class, page after page as the replies' size allows.
    ListPage whole(int classID, int sortField = 0, int order = 0) {
        // Pages of 500 are fetched from the count already held until the total is reached, so a
        // total of 1200 takes pages at 0, 500 and 1000. An empty page stops the loop, so a server
        // that sends fewer rows than its total cannot keep it going.
        ListPage all = page(classID, sortField, order, 0, 500);
        while (all.rows.size() < size_t(all.total)) {
            ListPage next = page(classID, sortField, order, int(all.rows.size()), 500);
            if (next.rows.empty())
                break;
            all.rows.insert(all.rows.end(), next.rows.begin(), next.rows.end());
        }
        return all;
    }
    ListPage page(int classID, int sortField, int order, int start, int count) {
        base::Data request;
        // Flags 0 asks for no optional field groups, so every row has only the fixed part parsed
        // below.
        for (int field : {classID, 0})
            ComAPI::WriteShort(request, field);
        ComAPI::WriteByte(request, sortField);
        ComAPI::WriteByte(request, order);
        ComAPI::WriteShort(request, start);
        ComAPI::WriteShort(request, count);
        Body reply = ask(2955, request);
        ListPage out;
        // The class goes out as a 16-bit short, so only its low 16 bits can come back; 0xfffd
        // compares as itself.
        EXPECT_EQ(reply.num(2), classID & 0xFFFF);
        // The flags word is skipped.
        reply.num(2);
        out.total = reply.num(2);
        int rows = reply.num(2);
        // Row layout: code, name, one byte, type byte, close, one price, last, three more 32-bit
        // figures, and for class 105 a trailing short.
        for (int i = 0; i < rows; ++i) {
            ListRow row;
            row.code = reply.str();
            reply.str();
            reply.num(1);
            row.type = reply.num(1);
            row.close = reply.i32();
            reply.i32();
            row.last = reply.i32();
            for (int k = 0; k < 3; ++k)
                reply.i32();
            if (classID == 105)
                reply.num(2);
            out.rows.push_back(row);
        }
        // Every byte must be consumed, so any drift between this layout and the server's shows up
        // as a failure for that class.
        EXPECT_EQ(reply.pos, reply.bytes.size()) << "class " << classID;
        return out;
    }
    const Security &security(const std::string &code) {
        // The local copy is replaced on every call, so a reference returned earlier is valid only
        // until the next call.
        market = server->market();
        const Security *found = market.find(code);
        EXPECT_TRUE(found) << code;
        // On a miss the first security stands in, so the test goes on after the failure is logged.
        return found ? *found : market.securities().front();
    }

    static QuoteServer *server;
    // Each test opens a fresh connection, so rights gained by a login end with the test.
    RawClient client{server->port()};
    // Only a placeholder until security() copies the server's market in.
    MarketFixture market = MarketFixture::standard(0);
};

QuoteServer *WholeMarketTest::server = nullptr;

// Seed 7 twice must give identical code tables and prices, seed 8 different ones.
TEST_F(WholeMarketTest, TheSameSeedMakesTheSameMarketOfFiveThousandSharesSearchableByInitials) {
    MarketFixture first = MarketFixture::whole(7), again = MarketFixture::whole(7),
                  other = MarketFixture::whole(8);
    for (const char *prefix : {"SH", "SZ"}) {
        EXPECT_EQ(first.codeTable(prefix).toString(), again.codeTable(prefix).toString()) << prefix;
        EXPECT_NE(first.codeTable(prefix).toString(), other.codeTable(prefix).toString()) << prefix;
    }
    std::map<std::string, int> initials;
    for (const Security &s : first.securities()) {
        EXPECT_EQ(first.quote(s).last, again.quote(s).last) << s.fullCode();
        // Only exchange stocks whose names lack 模拟 count towards the distinct pinyin initials.
        if (s.type == MarketFixture::StockType && s.name.find("模拟") == std::string::npos &&
            (s.market == "SH" || s.market == "SZ"))
            ++initials[s.pinyin];
    }
    // The generated names read as the search reads them.
    for (const Security &s : first.market("SZ")) {
        if (s.code.starts_with("30")) {
            EXPECT_EQ(s.pinyin, PYMethod::getPinYin(s.name)) << s.name;
        }
    }
    EXPECT_GT(initials.size(), 1000u) << "initials tell most stocks apart";

    // Class 0 is every share; paging it whole checks both its size and that the pages cover it.
    ListPage shares = whole(0);
    EXPECT_GE(shares.total, 4900);
    EXPECT_LE(shares.total, 5200);
    EXPECT_EQ(int(shares.rows.size()), shares.total);
}

TEST_F(WholeMarketTest, EachListClassListsItsOwnSecurities) {
    // Board b is listed by class BoardID + b * 10, added after the fixed classes.
    std::vector<Security> boards = MarketFixture::boards();
    struct Case {
        int classID;
        Check member;
    };
    std::vector<Case> cases = {
        {11, stockOf("SH", {"6"})},
        {12, stockOf("SH", {"9"})},
        {21, stockOf("SZ", {"00"})},
        {22, stockOf("SZ", {"20"})},
        {25, stockOf("SZ", {"30"})},
        {13, ofTypeIn(MarketFixture::BondType, "SH")},
        {23, ofTypeIn(MarketFixture::BondType, "SZ")},
        {14, ofTypeIn(MarketFixture::FundType, "SH")},
        {24, ofTypeIn(MarketFixture::FundType, "SZ")},
        {104, ofType(MarketFixture::CurrencyType)},
        {0xfffd, ofType(MarketFixture::FutureType)},
        {105, [](const Security &s) { return s.market == "BI"; }},
    };
    for (size_t b = 0; b < boards.size(); ++b)
        cases.push_back({QuoteServer::BoardID + int(b) * 10, memberOf(b)});
    // listedIn counts the classes each code appears in; classes keeps each class's codes for the
    // board check below.
    std::map<std::string, int> listedIn;
    std::map<int, std::set<std::string>> classes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.classID);
        ListPage listed = whole(c.classID);
        EXPECT_GT(listed.total, 0);
        EXPECT_EQ(int(listed.rows.size()), listed.total);
        for (const ListRow &row : listed.rows) {
            // Every listed row must satisfy its class's membership check.
            EXPECT_TRUE(c.member(security(row.code))) << row.code;
            ++listedIn[row.code];
            classes[c.classID].insert(row.code);
        }
    }
    // A bank share must be in exactly two classes, its exchange list and its board.
    EXPECT_EQ(listedIn["SH600036"], 2) << "a bank: Shanghai A and the bank board";
    // An unknown class gives a page whose total is 0.
    EXPECT_EQ(page(3001, 0, 0, 0, 10).total, 0) << "no such class";

    // The board a stock's boards reply names lists the stock among its members.
    for (const char *code : {"SH600036", "SH600000", "SZ000001", "SZ300001", "SZ002594", "SH601988"}) {
        SCOPED_TRACE(code);
        base::Data request;
        ComAPI::WriteString(request, code);
        // The boards reply: a row count, then per row the board's name, a second string, a byte,
        // two 32-bit figures and the board's list class.
        Body reply = ask(2969, request);
        int rows = reply.num(2);
        EXPECT_EQ(rows, 1);
        for (int i = 0; i < rows; ++i) {
            std::string board = reply.str();
            reply.str();
            reply.num(1);
            reply.i32();
            reply.i32();
            int id = reply.num(2);
            // An id the lists above never produced reads as an empty set, so the count is 0 and
            // the check fails.
            EXPECT_TRUE(classes[id].count(code)) << board << " (" << id << ")";
        }
    }
}

// The names of the boards a stock's boards reply (2969) lists.
std::vector<std::string> boardsReplied(RawClient &client, const std::string &code) {
    base::Data request;
    ComAPI::WriteString(request, code);
    // Unlike the loop in the test above, the second string of each row is kept.
    Body reply = ask(client, 2969, request);
    std::vector<std::string> names;
    // A reply with no body left reads as no rows instead of being read past its end.
    for (int rows = reply.atEnd() ? 0 : reply.num(2); rows > 0; --rows) {
        reply.str();
        names.push_back(reply.str());
        reply.num(1);
        reply.i32();
        reply.i32();
        reply.num(2);
    }
    return names;
}

// 上证50, 沪深300 and 创业板指 hold 50, 300 and 100 shares as their detail counts them (上涨 + 平盘 +
// 下跌), the largest by free-float value (circulating shares at the base price) of the Shanghai
// A-shares, of both exchanges' and of the growth board: every member worth more than any share left
// out.
TEST_F(WholeMarketTest, TheRankedIndexesHoldTheLargestSharesOfWhatTheyTrack) {
    // The snapshot and the series are taken once, with the minute at the close.
    MarketFixture now = server->market();
    peers::MarketSeries series = server->series();
    Check aShare = [](const Security &s) {
        return stockOf("SH", {"6"})(s) || stockOf("SZ", {"00", "30"})(s);
    };
    struct Case {
        const char *code;
        int members;
        Check among;
    } cases[] = {
        {"SH000016", 50, stockOf("SH", {"6"})},
        {"SH000300", 300, aShare},
        {"SZ399006", 100, stockOf("SZ", {"30"})},
    };
    // Free-float value in 元: circulating lots times the close price, brought back from its scaled
    // integer form by the price scale.
    auto value = [](const Security &s) {
        return double(peers::MarketModel::circulatedLots(s)) * s.closePrice /
               MarketFixture::priceScale(s.decimal);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        base::Data request;
        ComAPI::WriteString(request, c.code);
        Body reply = ask(2206, request);
        // The index detail reply starts with the counts of rising, flat and falling members, whose
        // sum is the member count.
        int rise = reply.num(2), plane = reply.num(2), fall = reply.num(2);
        EXPECT_EQ(rise + plane + fall, c.members) << "上涨" << rise << " 平盘" << plane << " 下跌" << fall;
        const Security &index = security(c.code);
        std::vector<Security> members = series.membersOf(index);
        std::set<std::string> held;
        // Starts at infinity so the first member sets it.
        double smallestIn = INFINITY;
        for (const Security &s : members) {
            EXPECT_TRUE(c.among(s)) << s.fullCode();
            held.insert(s.fullCode());
            smallestIn = std::min(smallestIn, value(s));
        }
        std::vector<std::string> largerLeftOut;
        // A non-member counts against the index when it is at least as valuable as the smallest
        // member; suspended shares are let off.
        for (const Security &s : now.securities())
            if (c.among(s) && !s.suspended && !held.count(s.fullCode()) && value(s) >= smallestIn)
                largerLeftOut.push_back(s.fullCode() + " " + s.name);
        // The message, with its front(), is streamed only when the check fails, that is when the
        // vector holds at least one entry.
        EXPECT_TRUE(largerLeftOut.empty())
            << largerLeftOut.size() << " shares worth more than a member are left out, the first "
            << largerLeftOut.front();
    }
}

// Each A-share is in one board, the one of its industry: a real share's by what it is, a generated
// share's by the business its name ends in; no board holds more than a real industry does.
TEST_F(WholeMarketTest, EachAShareIsInTheOneBoardOfItsIndustry) {
    struct Named {
        const char *code, *board;
    } named[] = {
        {"SH600519", "白酒板块"}, {"SZ000858", "白酒板块"}, {"SZ000568", "白酒板块"},
        {"SH600030", "证券板块"}, {"SH601318", "保险板块"}, {"SH600104", "汽车板块"},
        {"SH600276", "医药板块"}, {"SZ000002", "地产板块"}, {"SH600036", "银行板块"},
        {"SZ000001", "银行板块"}, {"SH601398", "银行板块"}, {"SH600028", "能源板块"},
    };
    // Each named real share must be in exactly the one board given for it.
    for (const Named &n : named)
        EXPECT_EQ(boardsReplied(client, n.code), std::vector<std::string>{n.board}) << n.code;

    // The boards' member lists, as the 板块 tab and the board list ask for them.
    std::map<std::string, std::vector<std::string>> boardsOf;
    std::vector<Security> boards = MarketFixture::boards();
    // Every board's whole list is read and each member code collects the board names it is listed
    // under.
    for (size_t b = 0; b < boards.size(); ++b) {
        const Security &board = boards[b];
        ListPage listed = whole(QuoteServer::BoardID + int(b) * 10);
        EXPECT_GE(listed.total, 3) << board.name;
        // Each board needs at least 3 members and at most 600.
        EXPECT_LE(listed.total, 600) << board.name << ": more than an industry holds";
        for (const ListRow &row : listed.rows)
            boardsOf[row.code].push_back(board.name);
    }
    // A generated name ending in one of these words must be in the paired board.
    const std::pair<const char *, const char *> Businesses[] = {
        {"医药", "医药板块"}, {"制药", "医药板块"}, {"软件", "计算机板块"}, {"科技", "计算机板块"},
        {"电子", "电子板块"}, {"化工", "化工板块"}, {"物流", "交运板块"},   {"材料", "建材板块"},
        {"建设", "建筑板块"}, {"能源", "能源板块"}, {"食品", "食品板块"},   {"纺织", "纺织板块"},
    };
    MarketFixture now = server->market();
    for (const Security &s : now.securities()) {
        // Only A-shares are checked: Shanghai 6, Shenzhen 00 and 30.
        if (!stockOf("SH", {"6"})(s) && !stockOf("SZ", {"00", "30"})(s))
            continue;
        const std::vector<std::string> &in = boardsOf[s.fullCode()];
        // ASSERT stops the test at the first A-share not in exactly one board, since in.front()
        // below needs one.
        ASSERT_EQ(in.size(), 1u) << s.fullCode() << " " << s.name;
        for (const auto &[word, board] : Businesses)
            if (s.name.ends_with(word))
                EXPECT_EQ(in.front(), board) << s.fullCode() << " " << s.name;
        // Only a name containing 银行 may be in the bank board.
        if (s.name.find("银行") == std::string::npos)
            EXPECT_NE(in.front(), "银行板块") << s.fullCode() << " " << s.name;
    }
}

// Each row the news host serves for the stock, big-order and sector menus, and each exchange row
// of the fund menu, lists what its name says, all of it: an exchange's securities of its kind, or a
// board's members. The Shenzhen exchange funds are in the fund menu's lists.
TEST_F(WholeMarketTest, EveryMenuRowListsWhatItNames) {
    // Each menu name a row can show, mapped to the securities its list must hold.
    std::map<std::string, Check> named = {
        {"沪深A股",
         [](const Security &s) {
             return stockOf("SH", {"6"})(s) || stockOf("SZ", {"00", "30"})(s);
         }},
        {"上证A股", stockOf("SH", {"6"})},
        {"上证B股", stockOf("SH", {"9"})},
        {"深证A股", stockOf("SZ", {"00"})},
        {"深证B股", stockOf("SZ", {"20"})},
        {"创业板", stockOf("SZ", {"30"})},
        {"上证基金", ofTypeIn(MarketFixture::FundType, "SH")},
        {"深证基金", ofTypeIn(MarketFixture::FundType, "SZ")},
    };
    std::vector<Security> boards = MarketFixture::boards();
    // Each board name lists that board's members; a board whose name equals a key above would
    // replace that key's check.
    for (size_t b = 0; b < boards.size(); ++b)
        named[boards[b].name] = memberOf(b);
    std::vector<MenuRow> rows = servedMenuRows();
    for (const MenuRow &row : fundMenuRows())
        rows.push_back(row);
    MarketFixture now = server->market();
    std::set<std::string> funds;
    for (const MenuRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.menu << ": " << row.name << " (" << row.classID << ")");
        auto check = named.find(row.name);
        // A row whose name is not mapped stops the test, as there is nothing to check its list
        // against.
        ASSERT_NE(check, named.end()) << "a name that says what it lists";
        std::set<std::string> expected, listed;
        for (const Security &s : now.securities())
            if (check->second(s))
                expected.insert(s.fullCode());
        for (const ListRow &listedRow : whole(row.classID).rows)
            listed.insert(listedRow.code);
        EXPECT_FALSE(expected.empty());
        // The list must equal the expected set exactly: nothing missing, nothing extra.
        EXPECT_EQ(listed, expected);
        // The codes listed by the fund menu's rows are collected for the Shenzhen fund check at
        // the end.
        if (row.menu == "FundModelMenu")
            funds.insert(listed.begin(), listed.end());
    }
    for (const char *code : {"SZ159901", "SZ184688"})
        EXPECT_TRUE(funds.count(code)) << code << " is in a fund list";
}

// An exchange bond's 手 is ten bonds of 100元 face: every bond's 总额 is its 总手 × 10 at the prices it
// traded, today, on each day of its history and in each minute candle, and its big orders are the
// trades of over 100万元 by that count.
TEST_F(WholeMarketTest, EveryBondsAmountIsTenBondsALotAtItsPrices) {
    // The bond big-order reply needs level-2 rights, so an account is added and logged into on a
    // separate connection.
    server->addAccount("bonds", "pw", QuoteServer::Level2Right);
    RawClient level2{server->port()};
    login(level2, "bonds", "pw");
    MarketFixture now = server->market();
    int bonds = 0;
    for (const Security &bond : now.securities()) {
        if (bond.type != MarketFixture::BondType)
            continue;
        ++bonds;
        SCOPED_TRACE(bond.fullCode());
        const double scale = MarketFixture::priceScale(bond.decimal);
        // 总额 in 万 between the low and the high price of the candle's bonds, give or take the 万
        // each amount is rounded to (a minute candle's is the difference of two).
        auto within = [&](const char *what, int32_t time, int32_t low, int32_t high, int64_t volume,
                          int32_t amount) {
            // A lot is ten bonds, so volume lots are volume × 10 bonds; the amount in 万 must lie
            // between the low and high price times that count over 10,000, with one 万 of slack
            // each way. For a low of 100元 and 5 lots, that is 50 bonds, 5000元, 0.5万.
            double bondsTraded = double(volume) * 10;
            EXPECT_GE(amount, low / scale * bondsTraded / 10000 - 1) << what << " " << time;
            EXPECT_LE(amount, high / scale * bondsTraded / 10000 + 1) << what << " " << time;
        };
        peers::Quote today = now.quote(bond);
        ASSERT_GT(today.volume, 0);
        within("today", now.quotesDate(), today.low, today.high, today.volume, today.amount);
        for (const peers::Candle &day : now.dayCandles(bond, 0, 60))
            within("day", day.time, day.low, day.high, day.volume, day.amount);
        for (const peers::Candle &minute : now.candles(bond, 1, 0, 100000))
            within("minute", minute.time, minute.low, minute.high, minute.volume, minute.amount);

        int big = 0;
        // A trade is big when its price in 元 times its lots times 10 bonds passes 100万元; the
        // comparison adds 1 or 0.
        for (const peers::Trade &trade : peers::recordOf(now, bond).trades())
            big += trade.price / scale * trade.volume * 10 > 1000000;
        base::Data request;
        ComAPI::WriteString(request, bond.fullCode());
        // Start 0 and a count of 30000 ask for every order in one reply.
        ComAPI::WriteShort(request, 0);
        ComAPI::WriteShort(request, 30000);
        Body orders = ::ask(level2, 2976, request);
        // Fourteen shorts and two further bytes precede the big-order count.
        orders.pos += 14 * 2 + 2;
        EXPECT_EQ(orders.num(2), big) << "big orders";
    }
    // The whole market holds five bonds.
    EXPECT_EQ(bonds, 5);
}

// Every row's 换手 is its 总手 over its circulating shares in 0.01 %, rounded half up as the client
// shows it (0.0378 % reads 0.04), not cut off.
TEST_F(WholeMarketTest, EveryRowsTurnoverIsItsVolumeOverTheCirculatingSharesRoundedHalfUp) {
    // Field groups for volume and turnover, so each row carries the lot size, its volume and its
    // turnover after the fixed part.
    constexpr int VolumeAndTurnover = 0x0001 | 0x0010;
    // A minute within the day, with the local copy refreshed to match it.
    server->setMarketMinute(45);
    market = server->market();
    int rows = 0, total = 0;
    // The first pass runs while total is still 0; after that the loop goes on until start reaches
    // the reported total.
    for (int start = 0; start == 0 || start < total;) {
        base::Data request;
        for (int field : {0, VolumeAndTurnover})
            ComAPI::WriteShort(request, field);
        ComAPI::WriteByte(request, 0);
        ComAPI::WriteByte(request, 0);
        ComAPI::WriteShort(request, start);
        ComAPI::WriteShort(request, 500);
        Body reply = ask(2955, request);
        reply.pos += 4; // class and flags
        total = reply.num(2);
        int n = reply.num(2);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            std::string code = reply.str();
            reply.str();
            // Skips the type bytes and the six 32-bit prices of the fixed part.
            reply.pos += 2 + 6 * 4;
            EXPECT_EQ(reply.num(2), 100) << "shares per lot";
            // The volume is read as unsigned 32 bits.
            int64_t volume = uint32_t(reply.i32());
            int turnover = reply.num(2);
            int64_t circulated = peers::QuoteRow::circulatedOf(security(code));
            ASSERT_GT(circulated, 0) << code;
            // llround rounds half away from zero, which is half up for these non-negative ratios:
            // 378 over 1,000,000 is 3.78 and reads 4.
            EXPECT_EQ(turnover, std::llround(double(volume) * 10000 / double(circulated)))
                << code << ": 总手 " << volume << " over " << circulated << " 手";
            ++rows;
        }
        start += n;
    }
    EXPECT_EQ(rows, total) << "a page of all A-shares";
}

// The turnover in 0.01 %, rounded half up in integers, at the edges: a half exactly, just below it,
// no volume, no shares, and volumes whose 10,000-fold passes 32 bits.
TEST(TurnoverTest, TurnoverRoundsHalfUpAtItsEdges) {
    struct Case {
        const char *name;
        int64_t volume, circulated, turnover;
    };
    // Worked cases: 1 × 10,000 / 20,000 is 0.5 and rounds to 1, over 20,001 it is 0.49998 and
    // rounds to 0; 3,000,000,000 × 10,000 / 6,000,000,000 is 5000; 1,000,000 × 10,000 /
    // 3,000,000,000 is 3.33 and reads 3; no shares reads 0 rather than dividing by zero.
    const Case cases[] = {
        {"a half exactly", 1, 20000, 1},
        {"just below a half", 1, 20001, 0},
        {"0.0378 %", 378, 1000000, 4},
        {"0.0349 %", 349, 1000000, 3},
        {"no volume", 0, 1000000, 0},
        {"no shares", 1000, 0, 0},
        {"a volume past 32 bits", 3000000000, 6000000000, 5000},
        {"its 10,000-fold past 32 bits", 1000000, 3000000000, 3},
        {"a half exactly of a market's volume", 3000000000, 20000000000000, 2},
        {"just below a half of a market's volume", 2999999999, 20000000000000, 1},
        {"past 100 %", 7000000000, 1000000000, 70000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(peers::QuoteRow::turnoverOf(c.volume, c.circulated), c.turnover) << c.name;
}

TEST_F(WholeMarketTest, EverySortableFieldSortsBothWaysAndPagesAgree) {
    const int fields[] = {1,  2,  3,  4,  5,  6,  7,  8,  10,  11,  12,  13,  14,  15,  16,  17, 18,
                          19, 20, 21, 22, 23, 24, 25, 26, 246, 247, 248, 249, 250, 253, 254, 255};
    MarketFixture now = server->market();
    for (int field : fields) {
        for (int order : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "field " << field << " order " << order);
            // Class 25 is the growth board's list; its first 200 rows are sorted and checked.
            ListPage all = page(25, field, order, 0, 200);
            std::vector<double> keys;
            for (const ListRow &row : all.rows)
                keys.push_back(*peers::QuoteRow::of(now, *now.find(row.code)).sortKey(field));
            // Order 1 must come out ascending, order 0 descending.
            EXPECT_TRUE(order == 1 ? std::is_sorted(keys.begin(), keys.end())
                                   : std::is_sorted(keys.rbegin(), keys.rend()));
            if (order == 0) {
                // Checked once per field, that the keys are not all equal, else any order would
                // pass.
                EXPECT_GT(std::set<double>(keys.begin(), keys.end()).size(), 1u) << "the field varies";
            }
            // A second page from offset 50 must start where the first page's row 50 is and report
            // the same total.
            ListPage second = page(25, field, order, 50, 50);
            ASSERT_EQ(second.rows.size(), 50u);
            EXPECT_EQ(second.rows.front().code, all.rows[50].code);
            EXPECT_EQ(second.total, all.total);
        }
    }
}

TEST_F(WholeMarketTest, ADeepPageAskedFirstAgreesWithTheWholeRankingAfterAStep) {
    server->setMarketMinute(100);
    // The deep page is asked for right after the day steps, before any page above it, so it must
    // rank correctly by itself.
    server->stepDay();
    ListPage deep = page(0, 1, 0, 4000, 50);
    ListPage all = whole(0, 1, 0);
    ASSERT_EQ(deep.rows.size(), 50u);
    // More than 4050 rows, so rows 4000 to 4049 of the whole ranking exist.
    ASSERT_GT(all.rows.size(), 4050u);
    for (size_t i = 0; i < deep.rows.size(); ++i)
        EXPECT_EQ(deep.rows[i].code, all.rows[4000 + i].code) << i;
    MarketFixture now = server->market();
    std::vector<double> rises;
    std::set<std::string> codes;
    for (const ListRow &row : all.rows) {
        const Security &s = *now.find(row.code);
        rises.push_back(*peers::QuoteRow::quoteKey(now, s, 1));
        codes.insert(row.code);
    }
    // The whole ranking by field 1 must run from largest to smallest, with each share once.
    EXPECT_TRUE(std::is_sorted(rises.rbegin(), rises.rend()));
    EXPECT_EQ(codes.size(), all.rows.size()) << "each share once";
}

TEST_F(WholeMarketTest, SteppingMovesPricesVolumesAndTheServerTimeTogether) {
    server->setMarketMinute(60);
    MarketFixture before = server->market();
    // Shanghai A-shares sorted by field 9 ascending, read before and after stepping.
    ListPage first = whole(11, 9, 1);
    server->stepDay(2);
    MarketFixture after = server->market();
    ListPage moved = whole(11, 9, 1);
    ASSERT_EQ(first.rows.size(), moved.rows.size());
    int changed = 0;
    for (size_t i = 0; i < first.rows.size(); ++i) {
        const Security &s = *after.find(moved.rows[i].code);
        changed += moved.rows[i].last != first.rows[i].last;
        EXPECT_GE(after.quote(s).volume, before.quote(s).volume) << s.fullCode();
        if (moved.rows[i].last > 0) {
            // Each price traded must lie within the limits derived from the row's close.
            MarketFixture::PriceLimits limits = MarketFixture::limitsOf(moved.rows[i].close);
            EXPECT_LE(moved.rows[i].last, limits.up) << "within limit-up";
            EXPECT_GE(moved.rows[i].last, limits.down) << "within limit-down";
        }
    }
    // More than half the rows must show a different last price after the step.
    EXPECT_GT(changed, int(first.rows.size()) / 2);
    // The time reply: a year short, two skipped bytes, then the hour and minute bytes.
    Body time = ask(2963, {});
    EXPECT_EQ(time.num(2), 2012);
    time.pos += 2;
    EXPECT_EQ(time.num(1), 10);
    EXPECT_EQ(time.num(1), 32) << "10:32, two minutes on from 10:30";

    // From the close, stepping opens the next day at minute 0; the date is put back at the end,
    // since the server is shared with later tests.
    server->setMarketMinute(MarketFixture::CloseMinute);
    int32_t closeDate = server->market().quotesDate();
    server->stepDay();
    EXPECT_GT(server->market().quotesDate(), closeDate) << "after the close the next day opens";
    EXPECT_EQ(server->market().minute(), 0);
    server->setQuotesDate(MarketFixture::DefaultQuotesDate);
}

TEST_F(WholeMarketTest, TheDayFollowsTheClockItIsGiven) {
    // A clock whose wall and monotonic time both read the settable seconds, so the test controls
    // the passing of time.
    struct StepClock : base::Clock {
        double now() const override { return seconds; }
        double monotonic() const override { return seconds; }
        double seconds = 0;
    } clock;
    server->setMarketMinute(0);
    // With 3 seconds per minute, 10 seconds is 3.33 minutes and 11 seconds 3.67; both give minute
    // 3 because only whole minutes count.
    server->moveWith(&clock, 3.0);
    clock.seconds = 10;
    // Any request gives the server its turn to read the clock.
    ask(2963, {});
    EXPECT_EQ(server->market().minute(), 3) << "three whole minutes of three seconds";
    clock.seconds = 11;
    ask(2963, {});
    EXPECT_EQ(server->market().minute(), 3);
    // Detaches the clock so it can go out of scope and later tests run unclocked.
    server->moveWith(nullptr, 0);
}

TEST_F(WholeMarketTest, EveryKindHasABookTicksAndMinutesConsistentWithItsQuote) {
    server->setMarketMinute(90);
    MarketFixture now = server->market();
    peers::MarketSeries series = server->series();
    // One security of each kind the market holds, from exchange shares to index futures,
    // currencies and boards.
    std::vector<std::string> codes = {"SH600000", "SH900901", "SZ300001", "SZ200011", "SH010107",
                                      "SH510050", "HK00700",  "HKHSI",    "IXDJIA",   "SFIF1212",
                                      "FEUSDCNY", "BI000102", "SH000001"};
    for (const std::string &code : codes) {
        SCOPED_TRACE(code);
        const Security &s = *now.find(code);
        peers::Quote quote = now.quote(s);
        ASSERT_GT(quote.last, 0);
        peers::OrderBook book = peers::QuoteRow::book(now, s);
        // The best bid is at or below the last price and the best ask above it.
        EXPECT_LE(book.bidPrice[0], quote.last);
        EXPECT_GT(book.askPrice[0], quote.last);
        for (size_t i = 1; i < peers::OrderBook::Levels; ++i) {
            // Bids deeper in the book must fall strictly; empty levels read 0 and are skipped.
            if (book.bidPrice[i] > 0) {
                EXPECT_LT(book.bidPrice[i], book.bidPrice[i - 1]);
            }
        }
        std::vector<peers::MinutePoint> minutes = now.minutes(s);
        // At minute 90 there are 91 minute points, minutes 0 through 90, the last matching the
        // quote.
        ASSERT_EQ(minutes.size(), 91u);
        EXPECT_EQ(minutes.back().price, quote.last);
        EXPECT_EQ(minutes.back().totalVol, quote.volume);
        int64_t ticked = 0;
        // The ticks' volumes must add up to the day's volume.
        for (const auto &tick : series.ticks(s))
            ticked += tick.volume;
        EXPECT_EQ(ticked, quote.volume);
    }

    base::Data request;
    ComAPI::WriteString(request, "SFIF1212");
    ComAPI::WriteInt(request, 0);
    ComAPI::WriteShort(request, 5);
    // Ticks request: the code, a 32-bit start of 0 and a count of 5; the reply's first byte flags
    // the open interest.
    Body ticks = ask(2970, request);
    EXPECT_EQ(ticks.num(1), 1) << "a future's ticks carry the open interest";

    const Security *untraded = nullptr;
    // Keeps the last suspended security of the market.
    for (const Security &s : now.securities())
        untraded = s.suspended ? &s : untraded;
    ASSERT_TRUE(untraded);
    EXPECT_EQ(now.quote(*untraded).last, 0);
    EXPECT_TRUE(now.minutes(*untraded).empty());
}

TEST_F(WholeMarketTest, LevelTwoQueuesAndSeriesNeedLevelTwoRights) {
    server->setMarketMinute(30);
    base::Data queue;
    ComAPI::WriteString(queue, "SH600000");
    ComAPI::WriteInt(queue, 0);
    // Without rights the queue reply has no body: the read position after the header already
    // equals the size.
    EXPECT_EQ(ask(2917, queue).pos, ask(2917, queue).bytes.size()) << "no rights: empty";

    server->addAccount("l2", "pw", QuoteServer::Level2Right);
    login(client, "l2", "pw");
    MarketFixture now = server->market();
    peers::OrderBook book = peers::QuoteRow::book(now, *now.find("SH600000"));
    // The queue reply: a 32-bit figure skipped, a side count of 2, then per side a sell flag, the
    // price, a skipped figure, an order count and each order's shares.
    Body reply = ask(2917, queue);
    reply.i32();
    ASSERT_EQ(reply.num(1), 2);
    for (int side = 0; side < 2; ++side) {
        bool sell = reply.num(1) != 0;
        EXPECT_EQ(reply.i32(), sell ? book.askPrice[0] : book.bidPrice[0]);
        reply.i32();
        int orders = reply.num(2);
        int64_t shares = 0;
        for (int i = 0; i < orders; ++i)
            shares += reply.i32();
        // The orders add up to the book's level-one volume in lots, 100 shares each.
        EXPECT_EQ(shares, 100 * int64_t(sell ? book.askVolume[0] : book.bidVolume[0]));
    }
    for (uint16_t type : {2922, 2923, 2924}) {
        Body series = ask(type, queue);
        // At minute 30 each of these series has 31 rows, minutes 0 through 30.
        EXPECT_EQ(series.num(2), 31) << type << ": a row per minute so far";
    }

    // The rights are the connection's: another one that has not logged in gets nothing.
    RawClient other{server->port()};
    // A connection that has not logged in gets an empty reply even after the other one did.
    Body none = ::ask(other, 2917, queue);
    EXPECT_EQ(none.pos, none.bytes.size()) << "no rights on a connection without a login";
}

TEST_F(WholeMarketTest, ATruncatedOrOversizedRequestGetsAPageThatParsesAndTheServerGoesOn) {
    base::Data cut;
    // Only the class goes out, with no flags, sort or range.
    ComAPI::WriteShort(cut, 11);
    Body reply = ask(2955, cut);
    reply.num(2);
    reply.num(2);
    // The total is still the whole class's, as paged in full by whole(11).
    EXPECT_EQ(reply.num(2), whole(11).total) << "the class as a whole";
    EXPECT_EQ(reply.num(2), 0) << "no rows asked for";
    // 6000 rows cannot fit one frame, so fewer whole rows than the total come back and page()
    // still parses them to the end.
    ListPage asked = page(0, 0, 0, 0, 6000);
    EXPECT_LT(asked.rows.size(), size_t(asked.total)) << "a page no frame can hold is cut short, whole rows";
    // Later requests are still answered.
    EXPECT_GT(page(25, 0, 0, 0, 10).total, 0);

    // A futures page past its end: the total, no rows.
    base::Data products;
    ComAPI::WriteShort(products, QuoteServer::IndexFuturesClassID);
    ComAPI::WriteByte(products, 0);
    ComAPI::WriteByte(products, 0);
    // Start 40 lies past the futures there are, so the reply holds the total, no rows and nothing
    // after them.
    ComAPI::WriteShort(products, 40);
    ComAPI::WriteShort(products, 10);
    Body futures = ask(2938, products);
    EXPECT_EQ(futures.num(2), int(server->market().market("SF").size()));
    EXPECT_EQ(futures.num(2), 0);
    EXPECT_EQ(futures.pos, futures.bytes.size());
    // A user-key request cut after its marker, or of another sub-type, gets no key.
    for (int subType : {-1, 120}) {
        base::Data keyRequest;
        ComAPI::WriteByte(keyRequest, 2);
        if (subType >= 0)
            ComAPI::WriteShort(keyRequest, subType);
        Body key = ask(2972, keyRequest);
        EXPECT_EQ(key.pos, key.bytes.size()) << subType;
    }
    // The server still answers list requests after the malformed ones.
    EXPECT_GT(page(11, 0, 0, 0, 10).total, 0);
}

} // namespace
