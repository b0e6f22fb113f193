/*
 * Checks the startup exchange between the message layer and the servers: the navigation request
 * and its server-list reply, login with its result codes and account powers, the heartbeat that
 * needs a session, account error texts, friend recommendation, the server date and the product
 * menu tree. Each test either builds a request and reads its body through onlyRequestBody, or
 * feeds a reply made with Body and replyFrame to a Parse method and checks the layer's IO_ fields.
 * Some replies are short, empty or announce more entries than they hold, and the parsers must keep
 * what they read and go no further.
 */
#include "MessageTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

class StartupMessagesTest : public MessageLayerTest {
protected:
    // The bytes ComAPI::WriteString makes for text, so expected bodies use the same string
    // encoding as the requests.
    Bytes stringBytes(std::string_view text) {
        base::Data data;
        ComAPI::WriteString(data, text);
        return bytesOf(data);
    }
    // One entry of the account power array, indexed by rights bit.
    const base::Value power(size_t bit) { return center->IO_AccountPowerArray()[bit]; }
};

TEST_F(StartupMessagesTest, NavigationRequestBody) {
    center->RequestServerAddress({});
    ASSERT_EQ(coordinator->records.size(), 1u);
    const base::Data &data = coordinator->records[0].data;
    // Framed under the unmatched id: the coordinator sends it as 123.
    EXPECT_EQ(Bytes(data.bytes(), data.bytes() + 5), (Bytes{0x7D, 0xE8, 0x03, 0x00, 0x00}));
    EXPECT_EQ(center->deviceID().substr(0, 3), "219");
    // Body: client version, device id and platform name as strings, then one zero byte.
    Bytes body = concat({stringBytes("6.00"), stringBytes(center->deviceID()), stringBytes("ipad"), {0}});
    EXPECT_EQ(onlyRequestBody(), body);
    // Byte 5 is the low byte of the body length.
    EXPECT_EQ(data.bytes()[5], body.size());
}

TEST_F(StartupMessagesTest, ServerListsAndUpgradeNotice) {
    Body reply;
    // Layout: a count and that many strings for each of the two server lists, then the login news,
    // new version and download address, then the update and forced-update flag bytes.
    reply.shortValue(2).string("10.0.0.1:8001").string("10.0.0.2:8002");
    reply.shortValue(1).string("10.0.0.9:9000");
    reply.string("欢迎").string("2.1.0").string("http://example.invalid/app").byte(1).byte(1);
    center->ParseServerAddress(replyFrame(1000, reply.data).span());
    const IndexServerINF &inf = *center->IO_IndexServerINF;
    EXPECT_EQ(inf.serverAddrlist, (std::vector<std::string>{"10.0.0.1:8001", "10.0.0.2:8002"}));
    EXPECT_EQ(inf.wtserverAddrlist, (std::vector<std::string>{"10.0.0.9:9000"}));
    EXPECT_EQ(inf.loginnews, "欢迎");
    EXPECT_EQ(inf.newverno, "2.1.0");
    EXPECT_EQ(inf.downloadaddrs, "http://example.invalid/app");
    EXPECT_TRUE(inf.isupdate);
    EXPECT_TRUE(inf.isforceupdate);

    // Without its flag bytes a reply leaves no update pending from the one before.
    Body noFlags;
    // A count of -1 reads as no entries, so the three strings after it still land in the news,
    // version and download fields.
    noFlags.shortValue(0).shortValue(-1).string("").string("2.2").string("");
    center->ParseServerAddress(replyFrame(1000, noFlags.data).span());
    EXPECT_TRUE(inf.serverAddrlist.empty());
    EXPECT_TRUE(inf.wtserverAddrlist.empty());
    EXPECT_EQ(inf.newverno, "2.2");
    EXPECT_FALSE(inf.isupdate);
    EXPECT_FALSE(inf.isforceupdate);
}

TEST_F(StartupMessagesTest, ShortAndEmptyServerListReplies) {
    // Five servers announced, two present: the list holds what was read.
    Body shortReply;
    shortReply.shortValue(5).string("a:1").string("b:2");
    center->ParseServerAddress(replyFrame(1000, shortReply.data).span());
    EXPECT_EQ(center->IO_IndexServerINF->serverAddrlist, (std::vector<std::string>{"a:1", "b:2"}));
    // Reading stopped at the end of the body, so the fields after the list stay empty.
    EXPECT_EQ(center->IO_IndexServerINF->newverno, "");

    center->IO_IndexServerINF->newverno = "old";
    // An empty body clears what the earlier reply left, here a version set by hand.
    center->ParseServerAddress(replyFrame(1000, {}).span());
    EXPECT_TRUE(center->IO_IndexServerINF->serverAddrlist.empty());
    EXPECT_EQ(center->IO_IndexServerINF->newverno, "");
}

TEST_F(StartupMessagesTest, LoginRequestStoresTheAccountAndForgetsTheSession) {
    // First an accepted login with session 99, so the request below has a session to forget.
    center->ParseUserInf(replyFrame(2936, Body().byte(0).longLong(99).longLong(3).shortValue(0).data).span());
    center->RequestUserInf({}, "张三", "pw1");
    EXPECT_EQ(center->IO_L2UserName, "张三");
    EXPECT_EQ(center->IO_L2Password, "pw1");
    EXPECT_FALSE(center->IO_L2LoginSuccess);
    // Six zero bytes, then the user name and password strings.
    EXPECT_EQ(onlyRequestBody(), concat({{0, 0, 0, 0, 0, 0}, stringBytes("张三"), stringBytes("pw1")}));
    coordinator->records.clear();
    // With the session gone, no heartbeat is built.
    center->RequestHeartBeat();
    EXPECT_TRUE(coordinator->records.empty());
}

TEST_F(StartupMessagesTest, LoginResultsAndTheirTips) {
    struct Case {
        int result;
        bool accepted;
        const char *tip;
    };
    // Results 0, 6, 7 and 9 are accepted; 11 and 255 show no tip at all.
    const Case cases[] = {
        {0, true, "登陆成功"},
        {6, true, "登陆成功"},
        {7, true, "登陆成功"},
        {9, true, "登陆成功"},
        {1, false, "手机号码不存在"},
        {2, false, "密码或者用户名错误"},
        {3, false, "用户没有该权限"},
        {4, false, "帐户异常"},
        {5, false, "其它原因的错误"},
        {8, false, "账户已经过期"},
        {10, false, "账户登陆成功，帐户为免费用户"},
        {11, false, nullptr},
        {255, false, nullptr},
    };
    for (const Case &c : cases) {
        coordinator->tips.clear();
        coordinator->records.clear();
        Body reply;
        // Rights 0x7FFF set bits 0 to 14, one for each of the 15 powers, and a zero count means no
        // validity words follow.
        reply.byte(c.result).longLong(42).longLong(0x7FFF).shortValue(0).shortValue(0);
        center->ParseUserInf(replyFrame(2936, reply.data).span());
        EXPECT_EQ(center->IO_L2LoginSuccess, c.accepted) << c.result;
        EXPECT_EQ(coordinator->tips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{})
            << c.result;
        ASSERT_EQ(center->IO_AccountPowerArray().size(), 15u);
        // With every bit set, power 14 is valid only when the login was accepted.
        EXPECT_EQ(power(14)["IsValid"].boolValue(), c.accepted) << c.result;
        EXPECT_FALSE(power(0)["PowerName"].stringValue().empty());
        EXPECT_EQ(power(0)["ValidDate"].stringValue(), "--");
        // Only an accepted login leaves a session for the heartbeat.
        center->RequestHeartBeat();
        EXPECT_EQ(coordinator->records.size(), c.accepted ? 1u : 0u) << c.result;
    }
}

TEST_F(StartupMessagesTest, AReplyWithoutAResultIsNoAcceptance) {
    // An empty body has no result byte and is not read as result 0.
    center->ParseUserInf(replyFrame(2936, {}).span());
    EXPECT_FALSE(center->IO_L2LoginSuccess);
    EXPECT_TRUE(coordinator->tips.empty());
    center->RequestHeartBeat();
    EXPECT_TRUE(coordinator->records.empty());
}

TEST_F(StartupMessagesTest, ServiceEndDatesFromTheValidityWords) {
    // Word 0x218D298C: from 2012-03-05 to 2013-03-04. Bit 0 and 2 granted, bit 1 not; bit 2 has a
    // word whose end date is empty.
    Body reply;
    reply.byte(0)
        .longLong(1)
        .longLong(0b101)
        .shortValue(3)
        .intValue(0x218D298C)
        .intValue(0x218D298C)
        .intValue(0x0000298C);
    center->ParseUserInf(replyFrame(2936, reply.data).span());
    // Dates go to powers in word order, and power 3 gets no word and shows "--"; IsValid follows
    // the rights bit, not the date, so power 2 is valid with no end date.
    EXPECT_EQ(power(0)["ValidDate"].stringValue(), "2013-03-04");
    EXPECT_TRUE(power(0)["IsValid"].boolValue());
    EXPECT_EQ(power(1)["ValidDate"].stringValue(), "--");
    EXPECT_FALSE(power(1)["IsValid"].boolValue());
    EXPECT_EQ(power(2)["ValidDate"].stringValue(), "--");
    EXPECT_TRUE(power(2)["IsValid"].boolValue());
    EXPECT_EQ(power(3)["ValidDate"].stringValue(), "--");
}

TEST_F(StartupMessagesTest, ManyValidityWordsAndFewBytes) {
    Body seventy;
    // Rights -1 set every bit; of 70 words the 15th reaches power 14, the last power.
    seventy.byte(0).longLong(1).longLong(-1).shortValue(70);
    for (int i = 0; i < 70; ++i)
        seventy.intValue(0x218D298C);
    seventy.shortValue(0);
    center->ParseUserInf(replyFrame(2936, seventy.data).span());
    EXPECT_EQ(power(14)["ValidDate"].stringValue(), "2013-03-04");

    // 65,535 words announced and one present.
    Body cut;
    cut.byte(0).longLong(1).longLong(-1).shortValue(0xFFFF).intValue(0x218D298C);
    center->ParseUserInf(replyFrame(2936, cut.data).span());
    // Reading stops at the end of the body, so only power 0 gets a date.
    EXPECT_EQ(power(0)["ValidDate"].stringValue(), "2013-03-04");
    EXPECT_EQ(power(1)["ValidDate"].stringValue(), "--");
}

TEST_F(StartupMessagesTest, HeartbeatOnlyWithASession) {
    center->RequestHeartBeat();
    EXPECT_TRUE(coordinator->records.empty());
    // This reply ends after the rights, with no validity count, and is still accepted.
    center->ParseUserInf(replyFrame(2936, Body().byte(0).longLong(-2).longLong(0).data).span());
    center->RequestHeartBeat();
    EXPECT_EQ(coordinator->records[0].reqType, 2925);
    // Session -2 as eight bytes, low byte first.
    EXPECT_EQ(onlyRequestBody(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(StartupMessagesTest, AccountErrorTexts) {
    const std::pair<int, std::string> cases[] = {
        {1, "很抱歉，该账号已从其他位置登陆。\n若非您本人所为，则您的密码可能已经被盗。请立即登陆 "},
        {2, "很抱歉，账号异常，请重新登陆！"},
        {7, "很抱歉，账号异常(错误代码:7)，请重新登陆！"},
        {-3, "很抱歉，账号异常(错误代码:-3)，请重新登陆！"},
    };
    for (const auto &[reason, text] : cases) {
        // Set before each call to show that the error drops the login.
        center->IO_L2LoginSuccess = true;
        std::string shown = center->ParseAccountError(replyFrame(2907, Body().byte(reason).data).span());
        // Codes other than 1 and 2 get the generic text with the number in it, negative ones too.
        EXPECT_EQ(shown.substr(0, text.size()), text) << reason;
        EXPECT_FALSE(center->IO_L2LoginSuccess);
    }
    // Reason 1's text goes on past the prefix checked above.
    std::string stolen = center->ParseAccountError(replyFrame(2907, Body().byte(1).data).span());
    EXPECT_NE(stolen.find("/login.jsp 修改密码！"), std::string::npos);
}

TEST_F(StartupMessagesTest, RecommendAFriend) {
    center->RequestRecommUser({}, "u1", "139");
    // User string, bytes 1 and 0, then the phone string.
    EXPECT_EQ(onlyRequestBody(), concat({stringBytes("u1"), {1, 0}, stringBytes("139")}));
    center->ParseRecommUser(replyFrame(2908, Body().byte(200).data).span());
    // The reply's status byte is stored as it is.
    EXPECT_EQ(center->IO_RecommUserStatu, 200);
}

TEST_F(StartupMessagesTest, ServerDate) {
    center->RequestServerTime({});
    EXPECT_EQ(coordinator->records[0].reqType, 2963);
    EXPECT_TRUE(onlyRequestBody().empty());
    Body reply;
    // A short year, then month, day and three more bytes; the date is 2012*10000 + 6*100 + 8 =
    // 20120608.
    reply.shortValue(2012).byte(6).byte(8).byte(9).byte(30).byte(0);
    center->ParseServerTime(replyFrame(2963, reply.data).span());
    EXPECT_EQ(center->IO_ServerDate, 20120608);
    // An empty reply leaves the earlier date in place.
    center->ParseServerTime(replyFrame(2963, {}).span());
    EXPECT_EQ(center->IO_ServerDate, 20120608);
}

// Entries of the product tree: name, two skipped bytes, has-children flag, count or class id.
Body &entry(Body &body, std::string_view name, bool children, int value) {
    return body.string(name).byte(0).byte(0).byte(children ? 1 : 0).shortValue(value);
}

// The root record: a short, the name, a short, the has-children flag, then the number of top-level
// entries.
Body treeRoot(bool rootHasChildren, int count) {
    Body body;
    body.shortValue(0).string("root").shortValue(0).byte(rootHasChildren ? 1 : 0).shortValue(count);
    return body;
}

TEST_F(StartupMessagesTest, ProductTreeNumbersEntriesDepthFirst) {
    center->RequestMerchandiseMenu({});
    EXPECT_EQ(coordinator->records[0].reqType, 2937);
    EXPECT_TRUE(onlyRequestBody().empty());

    // Menu ids number entries depth-first from 1: 能源 is 1, its three children are 2 to 4, and 黄金
    // is 5.
    Body tree = treeRoot(true, 2);
    entry(tree, "能源", true, 3);
    entry(tree, "原油", false, 11);
    entry(tree, "燃油", false, 12);
    // 0xFFFF as a class id is read as -1.
    entry(tree, "沥青", false, 0xFFFF);
    entry(tree, "黄金", false, 20);
    center->ParseProdClass(replyFrame(2937, tree.data).span());

    const base::Array &list = center->IO_ProdClassList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["MENU_NAME"].stringValue(), "能源");
    EXPECT_EQ(list[0]["MENU_ID"].stringValue(), "MENU_PRODUCT_1");
    EXPECT_TRUE(list[0]["HasSubMenu"].boolValue());
    // A branch has sub-menus and no class id; a leaf has a class id and no sub-menu array.
    EXPECT_TRUE(list[0]["CLASS_ID"].isNull());
    const base::Value children = list[0]["SUB_MENU_ARRAY"];
    ASSERT_TRUE(children.array());
    ASSERT_EQ(children.array()->size(), 3u);
    EXPECT_EQ(children[0]["MENU_ID"].stringValue(), "MENU_PRODUCT_2");
    EXPECT_EQ(children[0]["CLASS_ID"].intValue(), 11);
    EXPECT_EQ(children[2]["MENU_ID"].stringValue(), "MENU_PRODUCT_4");
    EXPECT_EQ(children[2]["CLASS_ID"].intValue(), -1);
    EXPECT_FALSE(children[2]["HasSubMenu"].boolValue());
    EXPECT_EQ(list[1]["MENU_ID"].stringValue(), "MENU_PRODUCT_5");
    EXPECT_EQ(list[1]["CLASS_ID"].intValue(), 20);
    EXPECT_TRUE(list[1]["SUB_MENU_ARRAY"].isNull());
}

TEST_F(StartupMessagesTest, ProductTreesThatYieldNothing) {
    Body leaf = treeRoot(true, 1);
    entry(leaf, "黄金", false, 20);
    center->ParseProdClass(replyFrame(2937, leaf.data).span());
    ASSERT_EQ(center->IO_ProdClassList().size(), 1u);

    Body flat = treeRoot(false, 1);
    entry(flat, "黄金", false, 20);
    // A root without the children flag yields an empty list, which replaces the list from the
    // earlier parse.
    center->ParseProdClass(replyFrame(2937, flat.data).span());
    EXPECT_TRUE(center->IO_ProdClassList().empty());

    center->ParseProdClass(replyFrame(2937, leaf.data).span());
    // An empty body also clears an earlier list.
    center->ParseProdClass(replyFrame(2937, {}).span());
    EXPECT_TRUE(center->IO_ProdClassList().empty());
}

TEST_F(StartupMessagesTest, ProductTreeCountsAreBoundedByTheBytes) {
    // 65535 entries announced and one present: the list holds the one that was read.
    Body tree = treeRoot(true, 0xFFFF);
    entry(tree, "黄金", false, 20);
    center->ParseProdClass(replyFrame(2937, tree.data).span());
    EXPECT_EQ(center->IO_ProdClassList().size(), 1u);
}

TEST_F(StartupMessagesTest, AProductTreeNestedBeyondAnyRealDepthIsRefused) {
    // Each level one entry with one child: thousands of levels fit in one frame.
    Body tree = treeRoot(true, 1);
    // 9000 single-child levels: the whole parse is refused, leaving an empty list and no partial
    // tree.
    for (int i = 0; i < 9000; ++i)
        entry(tree, "", true, 1);
    center->ParseProdClass(replyFrame(2937, tree.data).span());
    EXPECT_TRUE(center->IO_ProdClassList().empty());

    Body deepButReal = treeRoot(true, 1);
    for (int i = 0; i < 5; ++i)
        entry(deepButReal, "级", true, 1);
    // Five branch levels take the numbers 1 to 5, so the leaf is numbered 6.
    entry(deepButReal, "品种", false, 7);
    center->ParseProdClass(replyFrame(2937, deepButReal.data).span());
    ASSERT_EQ(center->IO_ProdClassList().size(), 1u);
    base::Value level = center->IO_ProdClassList()[0];
    for (int i = 0; i < 5; ++i)
        level = level["SUB_MENU_ARRAY"][0];
    EXPECT_EQ(level["CLASS_ID"].intValue(), 7);
    EXPECT_EQ(level["MENU_ID"].stringValue(), "MENU_PRODUCT_6");
}

} // namespace
