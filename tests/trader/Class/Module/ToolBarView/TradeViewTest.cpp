/*
 * Tests the buy and sell order panel the toolbar opens with buttons 101 and 102, against a
 * loopback gateway and a TradeAccountBook that answers as a broker. OrderTest logs in and shows
 * the bar on first use, opens the panel, and offers helpers that load codes, type keys, script
 * security replies, fill the form and open the account picker. Tests read which requests left
 * through gateway->received(func): 11102 the security, 11104 the funds, 11110 and 11146 the buy
 * and sell volumes, 11116 the order. They read what the user was told through tipTexts and the
 * alerts. Replies are held, released or withheld at the gateway to test ordering and time-outs.
 */
#include "ToolBarFixture.h"

#include "Class/Module/ToolBarView/TradeView/AccountSelViewController.h"
#include "Class/Module/ToolBarView/TradeView/TradeView.h"
#include "Common/Util.h"
#include "Components/CMProgressWaitingView.h"
#include "DataBase/DataBase.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "DataBase/TradeQuery/TradeRequestWatch.h"
#include "DataBase/WT/TradeFrame.h"
#include "loopback/broker/TradeAccountBook.h"
#include "support/Golden.h"

#include "ui/NavigationController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace toolbar {
namespace {

// Prices become thousandths by rounding on the fourth decimal: "2.0105" gives 2011 and "2.0104"
// gives 2010. Surrounding spaces are trimmed, a missing integer or fraction part counts as zero,
// and empty or non-numeric text gives 0.
TEST(TradePrice, GatewayPricesBecomeThousandthsDigitByDigit) {
    struct Case {
        const char *text;
        int32_t thousandths;
    } cases[] = {
        {"2.01", 2010},   {"8.03", 8030},   {"1.001", 1001},   {"10.01", 10010}, {"0.07", 70},
        {"2.0105", 2011}, {"2.0104", 2010}, {"2.00949", 2009}, {"12", 12000},    {"3.", 3000},
        {".5", 500},      {"-1.25", -1250}, {"", 0},           {"abc", 0},       {" 4.2 ", 4200},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TradeView::PriceThousandths(c.text), c.thousandths) << c.text;
    // Every cent value from 0.01 to 100.00 is formatted as "%d.%02d" and must give exactly ten
    // times its cents. For example, cents 7 becomes "0.07" and must give 70, which a parse through
    // binary floating point could miss.
    int mismatches = 0;
    for (int cents = 1; cents <= 10000; ++cents) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
        mismatches += TradeView::PriceThousandths(text) != cents * 10;
    }
    EXPECT_EQ(mismatches, 0) << "every price from 0.01 to 100.00";
}

// The logged-in bar over the loopback gateway with its trading account book and the market's
// securities; the quote layer's code library holds a few securities for the search.
class OrderTest : public ToolBarTest {
protected:
    OrderTest() {
        // The book answers on the gateway's connection with the given date. trade() and the
        // standard market must be set before any test opens a panel.
        book = std::make_unique<peers::TradeAccountBook>(*gateway, "20121207");
        book->trade();
        book->setMarket(peers::MarketFixture::standard());
    }
    ~OrderTest() override {
        // The book answers what the test left asked (a volume asked by a pick) before it goes.
        settle();
        // The code library a search test fills is emptied, since the net data centre outlives each
        // test.
        DataBase::sharedDataBase()->IO_NetDataCenter()->IO_MktStockCodeLib = base::Array();
    }

    // Logs in and shows the bar only when needed, so repeated opens in a loop reuse one session.
    // The slide and then the panel's first queries (funds, and volume when a code is handed over)
    // are let finish before the panel is returned.
    base::Ref<TradeView> open(int tag) {
        if (!db->IO_TradeNetData()->isLoginSuccess())
            logIn();
        if (!bar)
            showBar();
        press(tag);
        settleSlides();
        settle();
        return panel<TradeView>();
    }
    // The code typed into the field and left.
    void load(TradeView &order, const std::string &code) {
        // Setting the text and calling codeEditingEnded stands for leaving the field. The settle
        // then lets the security query and the queries after it be answered.
        order.codeField().setText(code);
        order.codeEditingEnded();
        settle();
    }
    void type(TradeView &order, const std::string &text) {
        // Keys go one character at a time, so each passes through the field's per-key handling,
        // such as the six-character limit and the search list.
        order.codeField().becomeFirstResponder();
        for (char c : text)
            app.typeText(std::string(1, c));
        settle();
    }
    // A security reply of the gateway's made of these pairs.
    void scriptSecurity(std::string pairs) {
        // The scripted reply is a fixed header followed by one row, which the 21002 and 21003
        // markers open and close. The caller's pairs form the row's fields.
        gateway->setReply(11102, "21004=11103\x01"
                                 "21000=0\x01"
                                 "21002=\x01" +
                                     pairs + "21003=\x01");
    }
    void fillForm(TradeView &order, const std::string &code, const std::string &volume) {
        load(order, code);
        order.volumeField().setText(volume);
    }
    // Taps the account button and answers the picker it shows, its view loaded; none when it shows none.
    static AccountSelViewController *openPicker(TradeView &order) {
        order.accountAction();
        if (!order.accountPopover())
            return nullptr;
        auto *nav = dynamic_cast<ui::NavigationController *>(&order.accountPopover()->content());
        auto *picker =
            nav ? dynamic_cast<AccountSelViewController *>(nav->viewControllers().front().get()) : nullptr;
        if (picker)
            picker->view();
        return picker;
    }

    std::unique_ptr<peers::TradeAccountBook> book;
};

// The login's accounts: two Shanghai A-share accounts.
const std::string twoShanghaiAccounts = "21002=\x01"
                                        "1021=3\x01"
                                        "1019=A880001\x01"
                                        "21003=\x01"
                                        "21002=\x01"
                                        "1021=3\x01"
                                        "1019=A880002\x01"
                                        "21003=\x01";

// Joins each pair as "tag=value\x01". For example, {{1036, "600000"}} gives "1036=600000\x01".
std::string pairs(std::initializer_list<std::pair<int, std::string>> list) {
    std::string text;
    for (const auto &[tag, value] : list)
        text += std::to_string(tag) + "=" + value + "\x01";
    return text;
}

TEST_F(OrderTest, TheBuyPanelShowsFundsThenTheLoadedSecurity) {
    base::Ref<TradeView> order = open(101);
    ASSERT_TRUE(order);
    // The default funds reply gives 100000.00. The panel starts with the first login account and
    // "--" for the volume and name.
    EXPECT_EQ(order->fundsLine().text(), "可用资金: 100000.00") << "the renminbi row's funds";
    EXPECT_EQ(order->accountButton().currentTitle(), "A880001");
    EXPECT_EQ(order->tradeButton().currentTitle(), "买入");
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --");
    EXPECT_EQ(order->nameLabel().text(), "--");
    struct Geometry {
        ui::View &view;
        gfx::Rect frame;
        int tag;
    } controls[] = {
        {order->accountButton(), {10, 51, 240, 43}, 0},      {order->codeField(), {10, 102, 120, 28}, 231},
        {order->nameLabel(), {140, 102, 110, 28}, 0},        {order->priceField(), {10, 138, 240, 28}, 232},
        {order->volumeLine(), {10, 174, 240, 28}, 235},      {order->volumeField(), {41, 210, 178, 28}, 233},
        {order->subButton(), {10, 210, 28, 28}, 100},        {order->addButton(), {222, 210, 28, 28}, 101},
        {order->fundsLine(), {10, 246, 240, 28}, 234},       {order->tradeButton(), {10, 282, 240, 28}, 236},
        {order->buySellPanelView(), {10, 354, 240, 177}, 0}, {order->upLimitLabel(), {58, 539, 72, 28}, 0},
        {order->downLimitLabel(), {178, 539, 72, 28}, 0},
    };
    for (const Geometry &g : controls) {
        EXPECT_EQ(g.view.frame(), g.frame);
        EXPECT_EQ(g.view.tag, g.tag);
    }

    // Loading 600000 gives exchange 1 and account type 3. A buy fills in the best ask formatted
    // with three decimals, and exactly one buy volume query is sent.
    load(*order, "600000");
    EXPECT_EQ(order->nameLabel().text(), "浦发银行");
    EXPECT_EQ(order->curExchangeNum(), 1);
    EXPECT_EQ(order->curAccountType(), 3);
    EXPECT_EQ(order->priceField().text(), Util::FormatPrice(order->curStockInf()->sellPrice[0], 3))
        << "best ask";
    EXPECT_NE(order->volumeLine().text(), "可买数量: --") << "asked with funds, price, type and exchange";
    EXPECT_EQ(gateway->received(11110).size(), 1u);
    // The rendered window is compared with the stored "trade/buy-panel" image.
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/buy-panel"));
}

TEST_F(OrderTest, TheFundsAreThoseOfTheRenminbiRowElseOfTheFirst) {
    struct Case {
        const char *name, *rows, *funds;
    } cases[] = {
        {"renminbi second",
         "21002=\x01"
         "1028=1\x01"
         "1078=10.00\x01"
         "21003=\x01"
         "21002=\x01"
         "1028=0\x01"
         "1078=20.00\x01"
         "21003=\x01",
         "20.00"},
        {"no renminbi",
         "21002=\x01"
         "1028=2\x01"
         "1078=30.00\x01"
         "21003=\x01",
         "30.00"},
        {"no row", "", "--"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway->setReply(11104, std::string("21004=11105\x01"
                                             "21000=0\x01") +
                                     c.rows);
        base::Ref<TradeView> order = open(101);
        ASSERT_TRUE(order);
        EXPECT_EQ(order->fundsLine().text(), std::string("可用资金: ") + c.funds);
        // After every outcome, the empty reply included, the progress view has stopped.
        EXPECT_FALSE(order->progressView()->isAnimating());
        // Pressing the buy button again ends this case's panel, so the next case's open asks for
        // the funds anew.
        press(101);
        settleSlides();
    }
}

TEST_F(OrderTest, TheSecurityReplyFillsTheRecordExactly) {
    struct Case {
        const char *name;
        int tag;
        const char *ask1, *bid1, *last, *price;
    } cases[] = {
        {"buy takes the best ask", 101, "2.01", "8.03", "1.001", "2.010"},
        {"sell takes the best bid", 102, "2.01", "8.03", "1.001", "8.030"},
        {"buy without an ask takes the last", 101, "0", "8.03", "10.01", "10.010"},
        {"sell without a bid takes the last", 102, "2.01", "0.000", "10.01", "10.010"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptSecurity(pairs({{1036, "600000"},
                              {1037, "浦发银行"},
                              {1003, "1"},
                              {1021, "3"},
                              {1167, c.ask1},
                              {1168, "2.02"},
                              {1156, c.bid1},
                              {1159, "9.99"},
                              {1160, "8.01"},
                              {1172, "10.01"},
                              {1173, "8.03"},
                              {1178, "9.10"},
                              {1181, c.last},
                              {1151, "300"},
                              {1162, "700"}}));
        base::Ref<TradeView> order = open(c.tag);
        ASSERT_TRUE(order);
        load(*order, "600000");
        const StockBasicInf &record = *order->curStockInf();
        // The expected record traces each tag: 1168 "2.02" gives sellPrice[1] 2020, 1160 gives
        // buyPrice[3] 8010, 1172 and 1173 give high 10010 and low 8030, 1178 gives close 9100, and
        // 1151 and 1162 give the first bid and ask volumes.
        EXPECT_EQ(record.sellPrice[0], TradeView::PriceThousandths(c.ask1));
        EXPECT_EQ(record.sellPrice[1], 2020);
        EXPECT_EQ(record.buyPrice[0], TradeView::PriceThousandths(c.bid1));
        EXPECT_EQ(record.buyPrice[2], 0) << "1159 is no bid";
        EXPECT_EQ(record.buyPrice[3], 8010);
        EXPECT_EQ(record.highprice, 10010);
        EXPECT_EQ(record.lowprice, 8030);
        EXPECT_EQ(record.closeprice, 9100);
        EXPECT_EQ(record.buyVol[0], 300);
        EXPECT_EQ(record.sellVol[0], 700);
        EXPECT_EQ(order->priceField().text(), c.price);
        // The up and down limit labels show the high (1172) and low (1173) fields with three
        // decimals.
        EXPECT_EQ(order->upLimitLabel().text(), "10.010");
        EXPECT_EQ(order->downLimitLabel().text(), "8.030");
        press(c.tag);
        settleSlides();
    }
}

TEST_F(OrderTest, RepliesForAnotherCodeAreIgnored) {
    base::Ref<TradeView> order = open(101);
    // The scripted reply names 000001 while 600000 was asked, so nothing is loaded and the
    // exchange stays -1.
    scriptSecurity(pairs({{1036, "000001"}, {1037, "平安银行"}, {1003, "2"}, {1021, "2"}, {1181, "14.52"}}));
    load(*order, "600000");
    EXPECT_EQ(order->nameLabel().text(), "--");
    EXPECT_EQ(order->curExchangeNum(), -1);
}

TEST_F(OrderTest, TheAccountFollowsTheSecuritysTypeAndTheDefaultMark) {
    // Login accounts: 0SZ1 of type 2, then ASH1 and ASH2 of type 3. The 1394=1 field marks ASH2 as
    // the default of its type.
    gateway->setLoginAccountRows("21002=\x01"
                                 "1021=2\x01"
                                 "1019=0SZ1\x01"
                                 "21003=\x01"
                                 "21002=\x01"
                                 "1021=3\x01"
                                 "1019=ASH1\x01"
                                 "21003=\x01"
                                 "21002=\x01"
                                 "1021=3\x01"
                                 "1019=ASH2\x01"
                                 "1394=1\x01"
                                 "21003=\x01");
    base::Ref<TradeView> order = open(101);
    EXPECT_EQ(order->accountStr(), "0SZ1") << "the first account at creation";
    load(*order, "600000");
    // For a Shanghai security, the account marked default among type-3 accounts wins over the
    // first one, ASH1.
    EXPECT_EQ(order->accountStr(), "ASH2") << "the default one of the type";
    EXPECT_EQ(order->accountButton().currentTitle(), "ASH2");
    load(*order, "000002");
    EXPECT_EQ(order->accountStr(), "0SZ1") << "the first of the type";

    AccountSelViewController *picker = openPicker(*order);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "选择账号");
    // With 000002 loaded, the picker lists the Shenzhen account first: rows 0SZ1, ASH1, ASH2, with
    // row 0 selected.
    EXPECT_EQ(picker->pickerView().selectedRow(0), 0);
    EXPECT_EQ(picker->rowTitle(2), "ASH2");
    size_t alerts = app.alerts().size();
    // Row 1 is ASH1, a Shanghai account, which a Shenzhen security refuses. The account stays
    // 0SZ1, one kAccountMismatch alert is added, and the picker returns to row 0.
    picker->didSelect(1);
    EXPECT_EQ(order->accountStr(), "0SZ1") << "a Shanghai account for a Shenzhen security is refused";
    ASSERT_EQ(app.alerts().size(), alerts + 1);
    EXPECT_EQ(app.alerts().back().message, TradeView::kAccountMismatch);
    EXPECT_EQ(picker->pickerView().selectedRow(0), 0) << "back on the chosen account";
    app.pressAlertButton(0);

    load(*order, "600000");
    picker = openPicker(*order);
    ASSERT_NE(picker, nullptr);
    std::vector<std::string> rows{picker->rowTitle(0), picker->rowTitle(1), picker->rowTitle(2)};
    // With a Shanghai security, the type-3 accounts come first in login order, then 0SZ1. ASH2 is
    // preselected as the default.
    EXPECT_EQ(rows, (std::vector<std::string>{"ASH1", "ASH2", "0SZ1"})) << "the security's exchange first";
    EXPECT_EQ(picker->pickerView().selectedRow(0), 1) << "ASH2, the default";
    picker->didSelect(0);
    EXPECT_EQ(order->accountStr(), "ASH1");
    EXPECT_EQ(order->curAccountType(), 3);
    // cruSelAccount is the account's index in the login list: 0SZ1 is 0, ASH1 is 1, ASH2 is 2.
    EXPECT_EQ(order->cruSelAccount(), 1) << "its place in the login's list";
    EXPECT_TRUE(order->accountPopover()->isVisible()) << "the picker stays open";
}

// The login gave no account of the security's market type, only a Shanghai B-share account: the
// order is refused, not sent with it for Shenzhen nor for a Shanghai A-share, and the picker refuses
// the account as well.
TEST_F(OrderTest, AnOrderWithAnAccountOfAnotherMarketIsRefused) {
    // The only account is of type 5, which fits neither a Shenzhen security nor a Shanghai A
    // share, the two cases below.
    gateway->setLoginAccountRows("21002=\x01"
                                 "1021=5\x01"
                                 "1019=CSH1\x01"
                                 "21003=\x01");
    base::Ref<TradeView> order = open(101);
    struct Case {
        const char *name, *code, *securityName;
    } cases[] = {{"another exchange", "000002", "万科A"},
                 {"A shares of the same exchange", "600000", "浦发银行"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fillForm(*order, c.code, "100");
        EXPECT_EQ(order->nameLabel().text(), c.securityName);
        EXPECT_EQ(order->accountStr(), "CSH1");
        // The trade button gives kAccountMismatch instead of a confirmation, and the picker gives
        // the same alert for row 0.
        tap(order->tradeButton());
        EXPECT_EQ(alertTexts().back(), TradeView::kAccountMismatch);
        EXPECT_FALSE(order->confirmation());
        app.pressAlertButton(0);

        AccountSelViewController *picker = openPicker(*order);
        ASSERT_NE(picker, nullptr);
        size_t alerts = app.alerts().size();
        picker->didSelect(0);
        ASSERT_EQ(app.alerts().size(), alerts + 1);
        EXPECT_EQ(app.alerts().back().message, TradeView::kAccountMismatch);
        app.pressAlertButton(0);
        settle();
    }
    // No order (11116) ever leaves in either case.
    EXPECT_TRUE(gateway->received(11116).empty());
}

// The gateway's own login lists the customer's B-share accounts: loading a B share chooses the
// account of its type, the picker offers it first, and the buy goes through in the share's currency,
// the renminbi untouched.
TEST_F(OrderTest, ABShareIsBoughtWithTheAccountThePickerOffers) {
    std::vector<peers::Security> securities = peers::MarketFixture::standard().securities();
    // Two B shares are added to the standard market. The case table pairs each with its holder,
    // type, exchange, currency index and login index.
    securities.push_back({"SH", "900901", "电子B股", "DZBG", peers::MarketFixture::StockType, 3, 650});
    securities.push_back({"SZ", "200011", "深物业B", "SWYB", peers::MarketFixture::StockType, 2, 560});
    book->setMarket(peers::MarketFixture(securities, peers::MarketFixture::DefaultQuotesDate));
    struct Case {
        const char *code, *holder, *type, *exchange;
        int currency;
        size_t loginIndex;
    } cases[] = {{"900901", "C880001", "5", "1", 1, 2}, {"200011", "2880001", "4", "2", 2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        base::Ref<TradeView> order = open(101);
        // Funds are read per currency before the order: index 0 is renminbi and c.currency the
        // share's own.
        const long renminbi = book->funds(0), paidIn = book->funds(c.currency);
        fillForm(*order, c.code, "100");
        EXPECT_EQ(order->accountStr(), c.holder) << "the default account of the share's type";
        EXPECT_NE(order->volumeLine().text(), TradeView::kNoMarketAccount);

        AccountSelViewController *picker = openPicker(*order);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->rowTitle(0), c.holder) << "the fitting account first";
        size_t alerts = app.alerts().size();
        picker->didSelect(0);
        EXPECT_EQ(app.alerts().size(), alerts) << "the account is taken";
        EXPECT_EQ(order->accountStr(), c.holder);
        EXPECT_EQ(order->cruSelAccount(), int(c.loginIndex));

        order->accountPopover()->dismiss(false);
        tap(order->tradeButton());
        // Button 1 is the confirmation's 确定, so the order is sent. Button 0, 返回, would send
        // nothing.
        ASSERT_TRUE(app.pressAlertButton(1));
        settle();
        std::vector<peers::TradeRequest> sent = gateway->received(11116);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().value(1036), c.code);
        EXPECT_EQ(sent.back().value(1019), c.holder);
        EXPECT_EQ(sent.back().value(1021), c.type);
        EXPECT_EQ(sent.back().value(1003), c.exchange);
        ASSERT_FALSE(tipTexts().empty());
        EXPECT_EQ(tipTexts().back().rfind("委托成功", 0), 0u) << tipTexts().back();
        // After the buy, only the share's currency has fallen and the renminbi is the same.
        EXPECT_LT(book->funds(c.currency), paidIn) << "paid in the share's currency";
        EXPECT_EQ(book->funds(0), renminbi);
        press(101);
        settleSlides();
    }
}

// The stand-alone gateway's account, on its linked banks and the whole market: its 港元 came in from
// its bank in 港元, which takes them back and brings them in again, and 200011 is bought and sold with
// 2880001 as the panel's picker offers it, paid for and brought in in 港元, the renminbi untouched.
TEST_F(OrderTest, AShenzhenBShareIsTradedInHongKongDollarsWithThePickersAccount) {
    peers::MarketFixture market = peers::MarketFixture::whole();
    market.setMinute(peers::MarketFixture::CloseMinute);
    book->setMarket(market);
    book->setBanks(peers::TradeAccountBook::linkedBanks());
    book->trade();
    const peers::Security &share = *market.find("SZ200011");
    // 1000 shares of 200011 are held by 2880001 before login, so the sell case below has something
    // to sell.
    book->setHolding("2880001", "200011", {share.name, 1000, 0, 1000L * market.quote(share).last * 10});
    const long hongKong = book->funds(2);
    ASSERT_GT(hongKong, 0) << "brought in from the bank in 港元";
    logIn();
    for (int toBank : {1, 0}) {
        // "100.00" goes to the bank (toBank 1) and then back (0). The 港元 funds count cents: they
        // drop by 10000 and then return to hongKong.
        db->IO_TradeNetData()->RequestTransfer(std::monostate(), toBank, "1004", "", "", "100.00", 2);
        settle();
        EXPECT_EQ(book->funds(2), hongKong - (toBank ? 10000 : 0)) << (toBank ? "to the bank" : "back");
    }

    struct Case {
        const char *name;
        int tag;
        long moved; // the 港元 the order moves: out for a buy, in for a sell
    } cases[] = {{"buy", 101, -1}, {"sell", 102, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Ref<TradeView> order = open(c.tag);
        const long renminbi = book->funds(0), funds = book->funds(2);
        fillForm(*order, "200011", "100");
        AccountSelViewController *picker = openPicker(*order);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->rowTitle(0), "2880001");
        picker->didSelect(0);
        EXPECT_EQ(order->accountStr(), "2880001");
        order->accountPopover()->dismiss(false);
        tap(order->tradeButton());
        ASSERT_TRUE(app.pressAlertButton(1));
        settle();
        ASSERT_FALSE(tipTexts().empty());
        EXPECT_EQ(tipTexts().back().rfind("委托成功", 0), 0u) << tipTexts().back();
        std::vector<peers::TradeRequest> sent = gateway->received(11116);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().value(1019), "2880001");
        EXPECT_EQ(sent.back().value(1036), "200011");
        EXPECT_GT((book->funds(2) - funds) * c.moved, 0) << "in 港元";
        EXPECT_EQ(book->funds(0), renminbi);
        press(c.tag);
        settleSlides();
    }
    // The holding ends at 1000 again: 100 bought and 100 sold.
    EXPECT_EQ(book->holding("200011")->volume, 1000) << "bought 100, sold 100";
}

// A login whose shareholder accounts are all of one exchange, a security of the other and one of
// its own that the account holds.
struct OneExchangeLogin {
    // One login's data: its name, account type and account, a code of the other exchange, one of
    // its own exchange, and the volume its own holding shows.
    const char *name, *type, *account, *otherCode, *ownCode, *ownHeld;
};

class OneExchangeOrderTest : public OrderTest, public ::testing::WithParamInterface<OneExchangeLogin> {};

// No account of the security's market: the volume line shows no figure but says so, and no volume is
// asked, not at a new price either; the order is refused. A security of the account's own market then
// has its volume asked with that account and shown.
TEST_P(OneExchangeOrderTest, NoVolumeIsShownOrAskedWithAnAccountOfAnotherMarket) {
    const OneExchangeLogin &login = GetParam();
    gateway->setLoginAccountRows("21002=\x01" + pairs({{1021, login.type}, {1019, login.account}}) +
                                 "21003=\x01");
    struct Side {
        const char *name;
        int tag, func;
        // The buy volume of 11100 is 100000.00 divided by 9.00, about 11111, rounded down to
        // hundreds.
        std::string volume; // of the security of the account's market, at 9.00
    } sides[] = {
        {"buy", 101, 11110, "可买数量: 11100"}, // 100000.00 at 9.00
        {"sell", 102, 11146, std::string("可卖数量: ") + login.ownHeld},
    };
    for (const Side &side : sides) {
        SCOPED_TRACE(side.name);
        base::Ref<TradeView> order = open(side.tag);
        size_t asked = gateway->received(side.func).size();
        fillForm(*order, login.otherCode, "100");
        // ReturnSelBuySellValue gives a new price as a book row does. With an account of another
        // market, this must ask no volume either.
        order->ReturnSelBuySellValue("9.00");
        settle();
        EXPECT_EQ(order->accountStr(), login.account);
        EXPECT_EQ(order->volumeLine().text(), TradeView::kNoMarketAccount);
        EXPECT_EQ(gateway->received(side.func).size(), asked) << "nothing asked with the account";
        tap(order->tradeButton());
        EXPECT_EQ(alertTexts().back(), TradeView::kAccountMismatch);
        EXPECT_FALSE(order->confirmation());
        app.pressAlertButton(0);

        // A code of the account's own exchange then has its volume asked with that account, at
        // 9.00 for the buy.
        load(*order, login.ownCode);
        order->ReturnSelBuySellValue("9.00");
        settle();
        ASSERT_GT(gateway->received(side.func).size(), asked);
        EXPECT_EQ(gateway->received(side.func).back().value(1019), login.account);
        EXPECT_EQ(order->volumeLine().text(), side.volume);
        press(side.tag);
        settleSlides();
    }
    EXPECT_TRUE(gateway->received(11116).empty());
}

INSTANTIATE_TEST_SUITE_P(
    OrderTest, OneExchangeOrderTest,
    ::testing::Values(OneExchangeLogin{"OnlyShenzhen", "2", "0880001", "600000", "000858", "1000"},
                      OneExchangeLogin{"OnlyShanghai", "3", "A880001", "000858", "600000", "5000"}),
    [](const auto &info) { return std::string(info.param.name); });

// A pick from the search list is asked in its market: the Shanghai index is not the Shenzhen
// stock of the same digits, which the gateway answers for it.
TEST_F(OrderTest, ASecurityPickedFromTheListKeepsItsMarket) {
    base::Ref<TradeView> order = open(101);
    // A pick from the list carries its market prefix. SH000001 is asked with exchange "1", and the
    // gateway's answer of a Shenzhen stock is not loaded.
    order->ReturnSelectedStock("SH000001");
    settle();
    ASSERT_EQ(gateway->received(11102).size(), 1u);
    EXPECT_EQ(gateway->received(11102).back().value(1003), "1");
    EXPECT_EQ(order->nameLabel().text(), "--") << "not 平安银行";
    EXPECT_EQ(order->curExchangeNum(), -1);
    EXPECT_EQ(order->codeField().text(), "");
    ASSERT_FALSE(tipTexts().empty());
    // The tip joins kSecurityFailed and kOtherMarket with a full-width colon, and the code field
    // is emptied.
    EXPECT_EQ(tipTexts().back(), std::string(TradeView::kSecurityFailed) + "：" + TradeView::kOtherMarket);

    order->ReturnSelectedStock("SZ000001");
    settle();
    EXPECT_EQ(gateway->received(11102).back().value(1003), "2");
    EXPECT_EQ(order->nameLabel().text(), "平安银行");
    EXPECT_EQ(order->curExchangeNum(), 2);
    // Leaving the field after a pick has loaded the code sends no third security query.
    order->codeEditingEnded();
    settle();
    EXPECT_EQ(gateway->received(11102).size(), 2u) << "leaving the field asks nothing again";
}

// The detail screen of the Shanghai index hands it over with its market, at the panel's opening
// and to the open panel: the gateway's Shenzhen stock of the same digits is never loaded for it.
TEST_F(OrderTest, ASecurityHandedOverKeepsItsMarket) {
    // A code handed over before the panel opens is asked at creation, with its digits in 1036 and
    // its market in 1003.
    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("SH000001");
    base::Ref<TradeView> order = open(101);
    settle();
    ASSERT_EQ(gateway->received(11102).size(), 1u);
    EXPECT_EQ(gateway->received(11102).back().value(1036), "000001");
    EXPECT_EQ(gateway->received(11102).back().value(1003), "1");
    EXPECT_EQ(order->nameLabel().text(), "--") << "not 平安银行";
    EXPECT_EQ(order->curExchangeNum(), -1);

    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("SZ000001");
    settle();
    EXPECT_EQ(gateway->received(11102).back().value(1003), "2");
    EXPECT_EQ(order->nameLabel().text(), "平安银行");
    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("SH000001");
    settle();
    // Each change of market is a new query, even for the same digits: three queries in all, and
    // the name is cleared for the index.
    EXPECT_EQ(gateway->received(11102).size(), 3u) << "the same digits in the other market are asked";
    EXPECT_EQ(order->nameLabel().text(), "--") << "平安银行 is not kept for the index";
}

TEST_F(OrderTest, WithoutAccountsThePickerAndTheOrderRefuse) {
    // An empty account list: the account button has no title and opens no picker.
    gateway->setLoginAccountRows("");
    base::Ref<TradeView> order = open(101);
    EXPECT_EQ(order->accountButton().currentTitle(), "");
    tap(order->accountButton());
    ASSERT_FALSE(alertTexts().empty());
    EXPECT_EQ(alertTexts().back(), "未能查询到股东账号！");
    EXPECT_EQ(app.alerts().back().title, "提示");
    EXPECT_FALSE(order->accountPopover());
    app.pressAlertButton(0);
    fillForm(*order, "600000", "100");
    tap(order->tradeButton());
    // Even with a full form, the trade button refuses while there are no accounts.
    EXPECT_EQ(alertTexts().back(), "没有股东账号不能交易。");
}

TEST_F(OrderTest, TheSellPanelShowsTheSellableVolumeOfTheHolding) {
    base::Ref<TradeView> order = open(102);
    EXPECT_EQ(order->tradeButton().currentTitle(), "卖出");
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: --");
    load(*order, "600000");
    // The sell volume comes from the default book's holding of 600000, and no buy volume query is
    // sent.
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: 5000");
    EXPECT_TRUE(gateway->received(11110).empty()) << "a sell asks the holdings, not 11110";
    // The rendered window is compared with the stored "trade/sell-panel" image.
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/sell-panel"));
}

// Two Shanghai A-share accounts of the login hold 600000, A880001 4900 shares and A880002 100, and
// the gateway lists A880002's first. Each volume is asked for the account the order goes with, shows
// that account's, and is asked again when the picker changes the account.
TEST_F(OrderTest, TheVolumeIsThatOfTheOrdersAccount) {
    gateway->setLoginAccountRows(twoShanghaiAccounts);
    // A880001 holds 4900 and A880002 holds 100. The buy volume depends only on funds and price, so
    // both accounts show 11100 at 9.00.
    book->setHolding("A880001", "600000", {"浦发银行", 4900, 0, 4900 * 8120});
    book->setHolding("A880002", "600000", {"浦发银行", 100, 0, 100 * 8120});
    struct Case {
        const char *name;
        int tag, func;
        std::string first, second; // the volume line for A880001, then A880002
    } cases[] = {
        {"sell", 102, 11146, "可卖数量: 4900", "可卖数量: 100"},
        {"buy", 101, 11110, "可买数量: 11100", "可买数量: 11100"}, // 100000.00 at 9.00
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Ref<TradeView> order = open(c.tag);
        size_t asked = gateway->received(c.func).size();
        load(*order, "600000");
        // A buy needs a price before it asks for a volume, so 9.00 is given as a book row would
        // give it.
        if (c.tag == 101) {
            order->ReturnSelBuySellValue("9.00");
            settle();
        }
        EXPECT_EQ(order->accountButton().currentTitle(), "A880001");
        ASSERT_GT(gateway->received(c.func).size(), asked);
        EXPECT_EQ(gateway->received(c.func).back().value(1019), "A880001");
        EXPECT_EQ(order->volumeLine().text(), c.first);

        asked = gateway->received(c.func).size();
        // The dictionary with index 1 stands for choosing A880002 in the picker. Exactly one new
        // volume query must follow.
        order->ReturnSelectedValueDict(base::Dict{{"1019", "A880002"}, {"1021", "3"}}, 1);
        settle();
        ASSERT_EQ(gateway->received(c.func).size(), asked + 1) << "another account asks again";
        EXPECT_EQ(gateway->received(c.func).back().value(1019), "A880002");
        EXPECT_EQ(order->volumeLine().text(), c.second);
        press(c.tag);
        settleSlides();
    }
}

// The gateway holds the answer for the first account while the picker changes it: that answer says
// nothing of the account now chosen.
TEST_F(OrderTest, AVolumeAnsweredForTheAccountBeforeIsNotShown) {
    gateway->setLoginAccountRows(twoShanghaiAccounts);
    book->setHolding("A880002", "600000", {"浦发银行", 100, 0, 100 * 8120});
    base::Ref<TradeView> order = open(102);
    // The sell volume replies are held at the gateway, and each resume lets the next one through.
    gateway->addFault(peers::TradeFault::on(11146, 2).split(1));
    load(*order, "600000");
    order->ReturnSelectedValueDict(base::Dict{{"1019", "A880002"}, {"1021", "3"}}, 1);
    gateway->resume();
    settle();
    // The first reply released answers A880001, whose default holding is 5000. The line stays "--"
    // because A880002 is chosen now.
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: --") << "A880001's 5000 are not A880002's";
    gateway->resume();
    settle();
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: 100");
    ASSERT_EQ(gateway->received(11146).size(), 2u);
}

// A refused volume query names what failed, with the gateway's reason when it gave one, leaves
// "--", and is asked again at the next price (the same one, a book row tapped) or account.
TEST_F(OrderTest, AFailedVolumeQuerySaysSoAndIsAskedAgain) {
    gateway->setLoginAccountRows(twoShanghaiAccounts);
    // samePrice gives the field's own price again, as a book row tap at that price would.
    // otherAccount chooses A880002.
    auto samePrice = [](TradeView &order) { order.ReturnSelBuySellValue(order.priceField().text()); };
    auto otherAccount = [](TradeView &order) {
        order.ReturnSelectedValueDict(base::Dict{{"1019", "A880002"}, {"1021", "3"}}, 1);
    };
    struct Case {
        const char *name;
        int tag, func;
        std::string reason, tip;
        std::function<void(TradeView &)> again;
    } cases[] = {
        {"buy, with a reason", 101, 11110, "委托价格超出涨跌停限制",
         "可买数量查询失败：委托价格超出涨跌停限制", samePrice},
        {"buy, without a reason", 101, 11110, "", "可买数量查询失败", otherAccount},
        {"sell, with a reason", 102, 11146, "系统忙", "可卖数量查询失败：系统忙", samePrice},
        {"sell, without a reason", 102, 11146, "", "可卖数量查询失败", otherAccount},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Ref<TradeView> order = open(c.tag);
        std::string none = order->volumeLine().text();
        book->failNext(c.func, c.reason);
        size_t tips = tipTexts().size();
        load(*order, "600000");
        // The failed query leaves the line as it was at opening, the "--" form.
        EXPECT_EQ(order->volumeLine().text(), none);
        ASSERT_EQ(tipTexts().size(), tips + 1);
        EXPECT_EQ(tipTexts().back(), c.tip);
        size_t asked = gateway->received(c.func).size();
        c.again(*order);
        settle();
        // The action in c.again sends exactly one new query, whose answer fills the line.
        EXPECT_EQ(gateway->received(c.func).size(), asked + 1);
        EXPECT_NE(order->volumeLine().text(), none);
        press(c.tag);
        settleSlides();
    }
}

// Without funds no buy volume is asked; the next security or price asks for the funds again, once
// while they are out, and their answer asks for the volume at the price in the field.
TEST_F(OrderTest, FailedFundsAreAskedAgainAtTheNextPrice) {
    // The funds query that opening the panel sends fails without a reason, so the funds line shows
    // "--".
    book->failNext(11104, "");
    base::Ref<TradeView> order = open(101);
    EXPECT_EQ(tipTexts().back(), "资金查询失败") << "refused without a reason";
    EXPECT_EQ(order->fundsLine().text(), "可用资金: --");

    book->failNext(11104, "系统忙");
    load(*order, "600000");
    // Loading a security sends a second funds query while funds are missing. With no funds, no buy
    // volume is asked.
    EXPECT_EQ(gateway->received(11104).size(), 2u) << "the security asks for the funds";
    EXPECT_EQ(tipTexts().back(), "资金查询失败：系统忙");
    EXPECT_TRUE(gateway->received(11110).empty()) << "no funds, no 11110";
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --");

    // The third funds query's reply is held. Both the edited price and the book price 8.10 arrive
    // while it is out, yet only three funds queries are sent in all.
    gateway->addFault(peers::TradeFault::on(11104).split(1));
    order->priceField().setText("8.00");
    order->priceField().becomeFirstResponder();
    order->priceField().resignFirstResponder();
    settle();
    order->ReturnSelBuySellValue("8.10");
    settle();
    EXPECT_EQ(gateway->received(11104).size(), 3u) << "asked once while out";
    gateway->resume();
    settle();
    EXPECT_EQ(order->fundsLine().text(), "可用资金: 100000.00");
    ASSERT_EQ(gateway->received(11110).size(), 1u);
    // On release, the volume is asked at 8.10, the price in the field. 100000 divided by 8.10 is
    // about 12345, so 12300 is shown.
    EXPECT_EQ(gateway->received(11110).back().value(1041), "8.10");
    EXPECT_EQ(order->volumeLine().text(), "可买数量: 12300");
}

// Text that is no whole number stays as typed, for the order's check to name.
TEST_F(OrderTest, TheVolumeButtonsStepByAHundredNeverBelowZero) {
    base::Ref<TradeView> order = open(101);
    struct Case {
        const char *before;
        int tag;
        const char *after;
    } cases[] = {{"", 101, "100"},      {"", 100, "0"},         {"50", 100, "0"},      {"250", 100, "150"},
                 {"250", 101, "350"},   {"abc", 101, "abc"},    {"-100", 101, "-100"}, {"1e3", 100, "1e3"},
                 {"12.5", 101, "12.5"}, {"1,000", 100, "1,000"}};
    for (const Case &c : cases) {
        order->volumeField().setText(c.before);
        tap(c.tag == 100 ? order->subButton() : order->addButton());
        EXPECT_EQ(order->volumeField().text(), c.after) << c.before << " " << c.tag;
    }
}

TEST_F(OrderTest, ABookRowSetsThePrice) {
    base::Ref<TradeView> order = open(101);
    load(*order, "600000");
    BuySellPanelView &book = order->buySellPanelView();
    book.tableView().layoutIfNeeded();
    // Row 0 of the book table is the fifth ask, so its price is sellPrice[4].
    base::Ref<ui::TableCell> ask5 = book.tableView().cellForRow({0, 0});
    ASSERT_TRUE(ask5);
    tap(*ask5);
    EXPECT_EQ(order->priceField().text(), Util::FormatPrice(order->curStockInf()->sellPrice[4], 3));
}

TEST_F(OrderTest, TheCodeFieldTakesSixCharactersAndFewerForgetTheSecurity) {
    base::Ref<TradeView> order = open(101);
    // Seven keys are typed, and the seventh is refused, leaving six characters.
    type(*order, "6000001");
    EXPECT_EQ(order->codeField().text(), "600000") << "a seventh character is refused";
    order->codeEditingEnded();
    settle();
    EXPECT_EQ(order->nameLabel().text(), "浦发银行");
    // With five characters left, the security is forgotten: name, code, exchange, price and limit
    // all return to their empty values.
    app.pressBackspace();
    settle();
    EXPECT_EQ(order->codeField().text(), "60000");
    EXPECT_EQ(order->nameLabel().text(), "--");
    EXPECT_EQ(order->curInputCode(), "");
    EXPECT_EQ(order->curExchangeNum(), -1);
    EXPECT_EQ(order->priceField().text(), "");
    EXPECT_EQ(order->upLimitLabel().text(), "--");
}

TEST_F(OrderTest, TheSearchListsCodesAndInitialsAndAPickLoadsTheCode) {
    base::Array stocks;
    // 300 Shenzhen codes from 100000 to 100299, all with the initials SC. Every one of them
    // contains "1".
    for (int i = 0; i < 300; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%06d", 100000 + i);
        stocks.add(base::Dict{{"SCode", code}, {"SName", "生成"}, {"SPinY", "SC"}});
    }
    DataBase::sharedDataBase()->IO_NetDataCenter()->IO_MktStockCodeLib = base::Array{
        base::Dict{
            {"title", "SH"},
            {"Lib", base::Array{base::Dict{{"SCode", "600000"}, {"SName", "浦发银行"}, {"SPinY", "PFYH"}},
                                base::Dict{{"SCode", "601600"}, {"SName", "中国铝业"}, {"SPinY", "ZGLY"}},
                                base::Dict{{"SCode", "900600"}, {"SName", "六百"}, {"SPinY", "L600"}},
                                base::Dict{{"SCode", "000600"}, {"SName", "建投能源"}, {"SPinY", "600"}}}}},
        base::Dict{{"title", "SZ"}, {"Lib", stocks}}};
    base::Ref<TradeView> order = open(101);
    type(*order, "600");
    ASSERT_TRUE(order->searchPopover());
    EXPECT_TRUE(order->searchPopover()->isVisible());
    std::vector<std::pair<std::string, int>> ranked;
    for (const base::Value &row : order->searchResultArray())
        ranked.emplace_back(row["code"].stringValue(), int(row["order"].intValue()));
    std::vector<std::pair<std::string, int>> expected{
        {"SH000600", 100}, {"SH600000", 99}, {"SH601600", 96}, {"SH900600", 96}};
    EXPECT_EQ(ranked, expected) << "initials only for codes without the text";

    order->codeField().setText("");
    type(*order, "1");
    // "1" matches all 300 generated codes, but only 70 are listed.
    EXPECT_EQ(order->searchResultArray().size(), 70u) << "the best 70 of at most 200";

    order->codeField().setText("");
    type(*order, "pfy");
    ASSERT_EQ(order->searchResultArray().size(), 1u);
    // After the initials pfy find the one row, the pick fills the code field, closes the search
    // list and loads the name.
    order->ReturnSelectedStock("SH600000");
    settle();
    EXPECT_EQ(order->codeField().text(), "600000");
    EXPECT_FALSE(order->searchPopover());
    EXPECT_EQ(order->nameLabel().text(), "浦发银行");
}

TEST_F(OrderTest, TheOrderButtonChecksInOrder) {
    base::Ref<TradeView> order = open(101);
    struct Case {
        const char *code, *price, *volume, *refusal;
    } cases[] = {
        {"60000", "8.00", "100", "股票代码须为完整 6 位。"},
        {"600000", "", "100", "委托价格必须填写。"},
        {"600000", "8.00", "", "委托数量必须填写。"},
    };
    for (const Case &c : cases) {
        load(*order, c.code);
        order->priceField().setText(c.price);
        order->volumeField().setText(c.volume);
        tap(order->tradeButton());
        EXPECT_EQ(alertTexts().back(), c.refusal);
        EXPECT_EQ(app.alerts().back().title, "提示");
        app.pressAlertButton(0);
    }
    EXPECT_TRUE(gateway->received(11116).empty());
}

TEST_F(OrderTest, PriceAndVolumeMustBeNumbersABrokerTakes) {
    // The expected refusal text comes from TradeView with the argument 3.
    const std::string badPrice = TradeView::badPriceText(3);
    struct Case {
        const char *price, *volume;
        std::string refusal; // empty: the confirmation comes
    } cases[] = {
        {"-100", "100", badPrice},
        {"8,50", "100", badPrice},
        {"1e3", "100", badPrice},
        {"abc", "100", badPrice},
        {"8.1234", "100", badPrice},
        {"0", "100", badPrice},
        {"0.000", "100", badPrice},
        {" 8.5", "100", badPrice},
        {".5", "100", badPrice},
        {"8.", "100", badPrice},
        {"8.5.1", "100", badPrice},
        {"８.5", "100", badPrice},
        {"8.50", "-100", TradeView::kBadVolume},
        {"8.50", "1e3", TradeView::kBadVolume},
        {"8.50", "0", TradeView::kBadVolume},
        {"8.50", "abc", TradeView::kBadVolume},
        {"8.50", "100.5", TradeView::kBadVolume},
        {"8.50", "1,000", TradeView::kBadVolume},
        {"8.50", " 100", TradeView::kBadVolume},
        {"8.5", "100", ""},
        {"8.123", "100", ""},
        {"12", "00100", ""},
    };
    base::Ref<TradeView> order = open(101);
    load(*order, "600000");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.price) + " / " + c.volume);
        order->priceField().setText(c.price);
        order->volumeField().setText(c.volume);
        tap(order->tradeButton());
        ASSERT_FALSE(app.visibleAlerts().empty());
        if (c.refusal.empty()) {
            EXPECT_EQ(app.visibleAlerts().back()->title(), "委托买入");
        } else {
            EXPECT_EQ(app.visibleAlerts().back()->title(), "提示");
            EXPECT_EQ(app.visibleAlerts().back()->message(), c.refusal);
        }
        // Button 0 is 返回 on the confirmation or the refusal's only button, so no case sends an
        // order.
        app.pressAlertButton(0);
    }
    driver.runUntilIdle();
    EXPECT_TRUE(gateway->received(11116).empty());
}

TEST_F(OrderTest, ATypedCodeNotYetLoadedIsAskedForAndTheOrderWaitsForIt) {
    base::Ref<TradeView> order = open(101);
    load(*order, "600000");
    size_t seen = gateway->received().size();
    // The code changes without leaving the field. The trade button then loads it (11102, then
    // 11110) and refuses with kNotReady rather than ordering.
    order->codeField().setText("000002");
    order->volumeField().setText("100");
    tap(order->tradeButton());
    EXPECT_EQ(alertTexts().back(), TradeView::kNotReady);
    EXPECT_EQ(sentSince(seen), (std::vector<int>{11102, 11110})) << "the code loaded, no order";
    EXPECT_EQ(order->curExchangeNum(), 2) << "the new security's exchange";
    app.pressAlertButton(0);
    // Once the code is loaded, the same tap brings the buy confirmation.
    tap(order->tradeButton());
    EXPECT_EQ(app.alerts().back().title, "委托买入");
}

TEST_F(OrderTest, TheConfirmationSendsTheLoadedSecurityAndClearsTheFormAtOnce) {
    base::Ref<TradeView> order = open(102);
    fillForm(*order, "000858", "200");
    std::string price = order->priceField().text();
    tap(order->tradeButton());
    ASSERT_FALSE(app.visibleAlerts().empty());
    base::Ref<ui::Alert> alert = app.visibleAlerts().back();
    EXPECT_EQ(alert->title(), "委托卖出");
    // The confirmation lists account, name, code, volume and price, each on its own line, and
    // left-aligned.
    EXPECT_EQ(alert->message(), "    股东帐号：0880001\n    股票名称：五粮液\n    股票代码：000858\n"
                                "    委托数量：200\n    委托价格：" +
                                    price + "\n        是否交易？\n");
    EXPECT_EQ(alert->buttonTitle(0), "返回");
    EXPECT_EQ(alert->buttonTitle(1), "确定");
    EXPECT_EQ(alert->messageLabel().textAlignment(), gfx::Align::Left);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/order-confirmation"));
    ASSERT_TRUE(app.pressAlertButton(0));
    driver.runUntilIdle();
    EXPECT_TRUE(gateway->received(11116).empty()) << "返回 sends nothing";

    tap(order->tradeButton());
    ASSERT_TRUE(app.pressAlertButton(1));
    // 确定 empties the form at once, before any reply, and starts the order timer.
    EXPECT_EQ(order->codeField().text(), "") << "emptied before the reply";
    EXPECT_EQ(order->priceField().text(), "");
    EXPECT_EQ(order->volumeField().text(), "");
    EXPECT_EQ(order->nameLabel().text(), "--");
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: --");
    EXPECT_TRUE(order->isOrderTimerRunning());
    settle();
    std::vector<peers::TradeRequest> sent = gateway->received(11116);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value(1036), "000858");
    EXPECT_EQ(sent[0].value(1003), "2");
    EXPECT_EQ(sent[0].value(1021), "2");
    EXPECT_EQ(sent[0].value(1019), "0880001");
    // 1026 is "1" for this sell. The buy in TheOrderSentIsTheOrderTheConfirmationShowed sends "0".
    EXPECT_EQ(sent[0].value(1026), "1");
    EXPECT_EQ(sent[0].value(1040), "200");
    EXPECT_EQ(sent[0].value(1041), price);
    EXPECT_FALSE(order->isOrderTimerRunning());
    ASSERT_FALSE(tipTexts().empty());
    // The book's first order number is E0. The tip repeats the side, code and volume.
    EXPECT_EQ(tipTexts().back(), "委托成功，委托编号：E0（卖出 000858，200股）");
    EXPECT_TRUE(book->order("E0"));
}

// An order the gateway never answers: the connection gives up after 10 s, before the panel's 15 s,
// and the user is sent to today's orders all the same, once.
TEST_F(OrderTest, AnOrderTheConnectionGivesUpOnSendsTheUserToTodaysOrders) {
    base::Ref<TradeView> order = open(101);
    // The gateway never answers the order.
    gateway->addFault(peers::TradeFault::on(11116).silence());
    fillForm(*order, "600000", "100");
    tap(order->tradeButton());
    ASSERT_TRUE(app.pressAlertButton(1));
    EXPECT_TRUE(order->isOrderTimerRunning());
    // The order timer ends at 10.5 s with the unanswered advice. Ten more seconds, past the
    // panel's 15 s, add none.
    driver.advance(10.5);
    EXPECT_FALSE(order->isOrderTimerRunning());
    ASSERT_FALSE(app.alerts().empty());
    EXPECT_EQ(app.alerts().back().title, TradeView::kUnansweredTitle);
    EXPECT_EQ(app.alerts().back().message, TradeView::kUnanswered);
    size_t alerts = app.alerts().size();
    driver.advance(10);
    EXPECT_EQ(app.alerts().size(), alerts) << "no second advice at 15 s";
}

// The order waits behind a reply that comes late, so the panel's 15 s ends first; the connection's
// own time-out later adds no second advice.
TEST_F(OrderTest, AnOrderUnansweredAfterFifteenSecondsSendsTheUserToTodaysOrders) {
    base::Ref<TradeView> order = open(101);
    // The buy volume reply is held, and the order queues behind it until the resume.
    gateway->addFault(peers::TradeFault::on(11110).split(1));
    fillForm(*order, "600000", "100");
    gateway->addFault(peers::TradeFault::on(11116).silence());
    tap(order->tradeButton());
    ASSERT_TRUE(app.pressAlertButton(1));
    driver.advance(9);
    EXPECT_TRUE(gateway->received(11116).empty()) << "still queued";
    gateway->resume();
    settle();
    ASSERT_EQ(gateway->received(11116).size(), 1u);
    // The panel's timer started at 确定: 9 + 6.5 = 15.5 s, which is past 15 s. The connection's own
    // 10 s after sending, near 19 s, is still ahead and must add no second advice.
    driver.advance(6.5);
    EXPECT_FALSE(order->isOrderTimerRunning());
    auto advice = [&] {
        return std::count_if(app.alerts().begin(), app.alerts().end(),
                             [](const auto &alert) { return alert.message == TradeView::kUnanswered; });
    };
    EXPECT_EQ(advice(), 1);
    driver.advance(10);
    EXPECT_EQ(advice(), 1);
}

// The fields change behind the open confirmation (typed, or a book row tapped); "确定" sends what
// the confirmation showed.
TEST_F(OrderTest, TheOrderSentIsTheOrderTheConfirmationShowed) {
    gateway->setLoginAccountRows(twoShanghaiAccounts);
    base::Ref<TradeView> order = open(101);
    fillForm(*order, "600000", "300");
    std::string price = order->priceField().text();
    tap(order->tradeButton());
    ASSERT_FALSE(app.visibleAlerts().empty());
    std::string shown = app.visibleAlerts().back()->message();
    order->priceField().setText("9.99");
    order->volumeField().setText("5000");
    // After the confirmation opened, price, volume and account all change. The order sent must
    // still carry the confirmation's 300, its price and A880001.
    order->ReturnSelectedValueDict(base::Dict{{"1019", "A880002"}, {"1021", "3"}}, 1);
    ASSERT_EQ(order->accountStr(), "A880002");
    ASSERT_TRUE(app.pressAlertButton(1));
    settle();
    std::vector<peers::TradeRequest> sent = gateway->received(11116);
    ASSERT_EQ(sent.size(), 1u);
    std::map<int, std::string> expected{{1036, "600000"}, {1041, price}, {1040, "300"}, {1019, "A880001"},
                                        {1003, "1"},      {1021, "3"},   {1026, "0"}};
    for (const auto &[tag, value] : expected)
        EXPECT_EQ(sent[0].value(tag), value) << tag;
    EXPECT_NE(shown.find("委托价格：" + price + "\n"), std::string::npos);
    EXPECT_NE(shown.find("委托数量：300\n"), std::string::npos);
    EXPECT_NE(shown.find("股东帐号：A880001\n"), std::string::npos);
}

// The detail screen hands a security over while the confirmation is open: the confirmation closes
// and nothing is sent, whatever is pressed after.
TEST_F(OrderTest, ASecurityHandedOverWhileConfirmingClosesTheConfirmationUnsent) {
    base::Ref<TradeView> order = open(101);
    fillForm(*order, "600000", "100");
    tap(order->tradeButton());
    ASSERT_TRUE(order->confirmation());
    // The hand-over closes the open confirmation. The guard only keeps a stray alert from sending
    // if one were shown.
    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("SZ000002");
    EXPECT_FALSE(order->confirmation());
    EXPECT_TRUE(app.visibleAlerts().empty());
    if (!app.visibleAlerts().empty())
        app.pressAlertButton(1);
    settle();
    EXPECT_TRUE(gateway->received(11116).empty());
    EXPECT_FALSE(order->isOrderTimerRunning());
    EXPECT_EQ(order->nameLabel().text(), "万科A") << "the handed-over security is loaded";
    // The form's volume survives the hand-over while the new security loads.
    EXPECT_EQ(order->volumeField().text(), "100") << "the form is kept for a new confirmation";
}

// The panel's popover and registration end with it; the order's watch is the request's and still
// tells the user, once, that its answer never came.
TEST_F(OrderTest, ThePopoverAndRegistrationEndWithThePanelButNotTheOrdersWatch) {
    base::Ref<TradeView> order = open(101);
    gateway->addFault(peers::TradeFault::on(11116).silence());
    fillForm(*order, "600000", "100");
    tap(order->tradeButton());
    ASSERT_TRUE(app.pressAlertButton(1));
    type(*order, "60");
    ASSERT_TRUE(order->searchPopover());
    base::Ref<ui::Popover> popover = order->searchPopover();
    EXPECT_EQ(TradeMsgCenter::sharedTradeMsgCenter()->tradeViewHandle(), order);
    base::Weak<TradeView> weak = order;
    order.reset();
    // The lock ends the panel while the search popover is up. Once the last reference is released,
    // the panel is gone, the popover is hidden and the centre's handle is null.
    bar->LockToolBar(); // the auto-lock while the popover is up
    settleSlides();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(TradeMsgCenter::sharedTradeMsgCenter()->tradeViewHandle());
    size_t tips = tipTexts().size();
    // 20 s later, the order's watch has still given exactly one advice and no tip.
    driver.advance(20);
    auto advice = std::count_if(app.alerts().begin(), app.alerts().end(),
                                [](const auto &alert) { return alert.message == TradeView::kUnanswered; });
    EXPECT_EQ(advice, 1);
    EXPECT_EQ(tipTexts().size(), tips) << "the lost answer is no failure";
}

// One order at a time: a second one waits for the first's answer, which names the order it answers;
// the second, once sent and lost, still gets its advice.
TEST_F(OrderTest, ASecondOrderWaitsForTheFirstsAnswerWhichNamesItsOrder) {
    base::Ref<TradeView> order = open(101);
    fillForm(*order, "600000", "100");
    // The first order's reply is held, so the order stays unanswered.
    gateway->addFault(peers::TradeFault::on(11116).split(1));
    tap(order->tradeButton());
    ASSERT_TRUE(app.pressAlertButton(1));
    settle();
    ASSERT_EQ(gateway->received(11116).size(), 1u);

    fillForm(*order, "000858", "200");
    tap(order->tradeButton());
    EXPECT_FALSE(order->confirmation());
    ASSERT_FALSE(alertTexts().empty());
    // A second order is refused with kOrderPending while the first waits, and the first order's
    // timer keeps running.
    EXPECT_EQ(alertTexts().back(), TradeView::kOrderPending);
    app.pressAlertButton(0);
    EXPECT_TRUE(order->isOrderTimerRunning()) << "the first order's watch runs on";

    gateway->resume();
    settle();
    ASSERT_FALSE(tipTexts().empty());
    // The released answer names the first order, 600000 and 100. The form typed for the second
    // order is kept.
    EXPECT_EQ(tipTexts().back(), "委托成功，委托编号：E0（买入 600000，100股）");
    EXPECT_FALSE(order->isOrderTimerRunning());

    EXPECT_EQ(order->volumeField().text(), "200") << "the answer keeps the volume typed for the next order";
    gateway->addFault(peers::TradeFault::on(11116).silence());
    tap(order->tradeButton());
    ASSERT_TRUE(order->confirmation());
    ASSERT_TRUE(app.pressAlertButton(1));
    settle();
    ASSERT_EQ(gateway->received(11116).size(), 2u);
    EXPECT_EQ(gateway->received(11116)[1].value(1036), "000858");
    // The second order is withheld. After 16 s it gets its own advice, one in all.
    driver.advance(16);
    auto advice = std::count_if(app.alerts().begin(), app.alerts().end(),
                                [](const auto &alert) { return alert.message == TradeView::kUnanswered; });
    EXPECT_EQ(advice, 1);
}

// An order that never left (the session ended under the form) is refused, not lost: the refusal is
// told, with no advice and no timer.
TEST_F(OrderTest, AnOrderRefusedBeforeItLeftGetsTheRefusal) {
    base::Ref<TradeView> order = open(101);
    fillForm(*order, "600000", "100");
    // The session is closed before the order. tradeAction is called directly, and button 1
    // confirms.
    db->disconnectTradeServer({});
    settle();
    size_t alerts = app.alerts().size();
    order->tradeAction();
    ASSERT_TRUE(app.pressAlertButton(1));
    EXPECT_FALSE(order->isOrderTimerRunning());
    settle();
    ASSERT_FALSE(tipTexts().empty());
    // An order refused before it left is told as a failure with the connection's text. No timer
    // runs, and no advice is given beyond the confirmation.
    EXPECT_EQ(tipTexts().back(), "委托失败：交易服务器已断开，请重新登录！（买入 600000，100股）");
    driver.advance(16);
    EXPECT_EQ(app.alerts().size(), alerts + 1) << "only the confirmation";
}

// The volume line speaks for the security shown: the held reply for the code before is not shown for
// the new one, the line is emptied as the new code loads, and a failed query leaves "--".
TEST_F(OrderTest, TheVolumeLineBelongsToTheSecurityShown) {
    base::Ref<TradeView> order = open(101);
    load(*order, "600000");
    ASSERT_NE(order->volumeLine().text(), "可买数量: --");
    // Buy volume replies are held, so the answers for 600036 and 000858 wait behind 600000's.
    gateway->addFault(peers::TradeFault::on(11110).split(1));
    load(*order, "600036");
    load(*order, "000858");
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --") << "emptied as the new code loads";
    book->failNext(11110, "系统忙");
    size_t tips = tipTexts().size();
    gateway->resume();
    settle();
    EXPECT_EQ(order->nameLabel().text(), "五粮液");
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --");
    // Three volume queries were sent in all, but only the failure for 000858, the code shown,
    // produces a tip.
    ASSERT_EQ(tipTexts().size(), tips + 1) << "only the shown code's failure speaks";
    EXPECT_EQ(tipTexts().back(), "可买数量查询失败：系统忙");
    EXPECT_EQ(gateway->received(11110).size(), 3u);
}

TEST_F(OrderTest, APanelSlidingOutLeavesTheRepliesToItsSuccessor) {
    base::Ref<TradeView> buy = open(101);
    book->failNext(11104, "系统忙");
    // Pressing 102 swaps the buy panel for a new sell panel while the failing funds reply is still
    // out.
    press(102); // the buy panel slides out while the sell panel asks for the funds
    settle();
    base::Ref<TradeView> sell = panel<TradeView>();
    ASSERT_TRUE(sell);
    EXPECT_NE(sell, buy);
    std::vector<std::string> tips = tipTexts();
    // The failing funds reply produces one tip, not one per panel.
    EXPECT_EQ(std::count(tips.begin(), tips.end(), "资金查询失败：系统忙"), 1) << "one tip, not two";
}

TEST_F(OrderTest, CodesHandedOverLoadIntoTheOpenPanel) {
    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("SH600036");
    base::Ref<TradeView> order = open(101);
    EXPECT_EQ(order->codeField().text(), "600036") << "the detail screen's code at creation";
    EXPECT_EQ(order->nameLabel().text(), "招商银行");
    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("SZ000002");
    settle();
    EXPECT_EQ(order->codeField().text(), "000002");
    EXPECT_EQ(order->nameLabel().text(), "万科A");
    // A code without a market prefix is asked with exchange "0".
    TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView("600036");
    settle();
    EXPECT_EQ(gateway->received(11102).back().value(1003), "0") << "a bare code is asked in any market";
    EXPECT_EQ(order->nameLabel().text(), "招商银行");

    press(102);
    settleSlides();
    settle();
    base::Ref<TradeView> sell = panel<TradeView>();
    ASSERT_TRUE(sell);
    size_t asked = gateway->received(11102).size();
    // SetTradeCode fills the name and price at once from its arguments. The query after it sets
    // the exchange and code, and the volume line shows the holding's 200. The volume field stays
    // empty.
    bar->SetTradeCode("SH600519", "贵州茅台", "201.30", "200", "");
    EXPECT_EQ(sell->nameLabel().text(), "贵州茅台") << "the holding first";
    EXPECT_EQ(sell->priceField().text(), "201.30");
    settle();
    EXPECT_EQ(gateway->received(11102).size(), asked + 1);
    EXPECT_EQ(gateway->received(11102).back().value(1003), "1");
    EXPECT_EQ(sell->codeField().text(), "600519");
    EXPECT_EQ(sell->volumeLine().text(), "可卖数量: 200");
    EXPECT_EQ(sell->volumeField().text(), "") << "the volume is not used";

    // A price of "--" leaves the field empty until the query's answer fills in the best bid, as
    // sells do.
    bar->SetTradeCode("000002", "万科A", "--", "0", "");
    EXPECT_EQ(sell->priceField().text(), "") << "a holding without a price gives none";
    settle();
    EXPECT_EQ(sell->priceField().text(), Util::FormatPrice(sell->curStockInf()->buyPrice[0], 3));
}

// However a security query fails, it is said, and the next press asks again instead of answering
// "not ready" for good.
TEST_F(OrderTest, AFailedSecurityQueryIsSaidAndTheNextPressAsksAgain) {
    const std::string failed = TradeView::kSecurityFailed;
    struct Case {
        const char *name;
        std::function<void()> fail;
        std::string tip;
    } cases[] = {
        {"refused with a reason", [&] { book->failNext(11102, "系统忙"); }, failed + "：系统忙"},
        {"refused without one", [&] { book->failNext(11102, ""); }, failed},
        {"unreadable", [&] { gateway->addFault(peers::TradeFault::on(11102).withWrongKey()); },
         failed + "：密钥验证失败"},
        {"of an unknown kind", [&] { gateway->addFault(peers::TradeFault::on(11102).withPacktype(14)); },
         failed + "：" + TradeDataBase::kUnknownReplyText},
    };
    base::Ref<TradeView> order = open(101);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading an empty code clears the security left by the case before.
        load(*order, "");
        c.fail();
        size_t asked = gateway->received(11102).size();
        fillForm(*order, "600000", "100");
        ASSERT_FALSE(tipTexts().empty());
        EXPECT_EQ(tipTexts().back(), c.tip);
        EXPECT_EQ(order->curInputCode(), "");
        EXPECT_EQ(order->nameLabel().text(), "--");
        order->priceField().setText("8.00");
        tap(order->tradeButton());
        EXPECT_EQ(alertTexts().back(), TradeView::kNotReady);
        app.pressAlertButton(0);
        settle();
        // Two queries per case: the one the fill sends, which fails, and the one the trade button
        // sends again after kNotReady.
        EXPECT_EQ(gateway->received(11102).size(), asked + 2) << "asked again";
        EXPECT_EQ(order->nameLabel().text(), "浦发银行");
        tap(order->tradeButton());
        ASSERT_TRUE(order->confirmation());
        app.pressAlertButton(0);
    }
}

TEST_F(OrderTest, ASecurityReplyWithoutItsRowIsAFailureAskedAgain) {
    base::Ref<TradeView> order = open(101);
    // The reply has a header but no row.
    gateway->setReply(11102, "21004=11103\x01"
                             "21000=0\x01");
    load(*order, "600000");
    ASSERT_FALSE(tipTexts().empty());
    EXPECT_EQ(tipTexts().back(), TradeView::kSecurityFailed);
    EXPECT_EQ(order->curInputCode(), "");
    load(*order, "600000");
    // Typing the same code again after the failure sends a second query instead of treating the
    // code as already loaded.
    EXPECT_EQ(gateway->received(11102).size(), 2u) << "the same code typed again asks again";
}

// A refusal names the order, with the gateway's reason or without, whatever the reason reads. A
// reply that came damaged, cannot be read or classified, or one of another function (a success or a refusal
// of it), is a lost answer: at once the advice that the outcome is unknown, with the reason such a reply, or
// a plain one ahead of it, gave beside it, and no failure or success. A plain reply under the enciphered
// order's number proves nothing of the session's key and is not the answer: a plain "success" ahead of the
// gateway's own refusal leaves the refusal to be told.
TEST_F(OrderTest, AnOrderIsRefusedByNameOrLost) {
    base::Ref<TradeView> order = open(101);
    // unproven is the unknown-outcome advice, a line break and the label. The cases append the
    // reason a plain reply gave.
    const std::string unknown = TradeView::kOutcomeUnknown;
    const std::string unproven = unknown + "\n" + TradeRequestWatch::kUnprovenReasonLabel;
    struct Case {
        const char *name;
        std::function<void()> fault;
        // A case sets tip for a refusal or advice for a lost answer. The other stays empty, and
        // the check below picks the branch.
        std::string tip = {};    // a refusal's tip
        std::string advice = {}; // or a lost answer's advice
    } cases[] = {
        {"refused with a reason", [&] { book->failNext(11116, "资金不足"); },
         "委托失败：资金不足（买入 600000，100股）"},
        {"refused without one", [&] { book->failNext(11116, ""); }, "委托失败（买入 600000，100股）"},
        {"refused by the broker's own rules", [&] { order->priceField().setText("99.99"); },
         "委托失败：委托价格超过涨停价格（买入 600000，100股）"},
        {"refused with the connection's words",
         [&] { book->failNext(11116, TradeDataBase::kDisconnectedText); },
         "委托失败：交易服务器已断开，请重新登录！（买入 600000，100股）"},
        {"unreadable", [&] { gateway->addFault(peers::TradeFault::on(11116).withWrongKey()); }, "", unknown},
        {"with a damaged checksum", [&] { gateway->addFault(peers::TradeFault::on(11116).withBadCRC()); }, "",
         unknown},
        {"with an empty payload", [&] { gateway->addFault(peers::TradeFault::on(11116).cutPayload(0)); }, "",
         unknown},
        {"not inflating", [&] { gateway->addFault(peers::TradeFault::on(11116).withBadZlib()); }, "",
         unknown},
        {"of an unknown kind", [&] { gateway->addFault(peers::TradeFault::on(11116).withPacktype(14)); }, "",
         unknown},
        {"without a function", [&] { book->failNext(11116, "资金不足", false); }, "", unproven + "资金不足"},
        {"refused in plain, then damaged",
         [&] {
             // A plain refusal comes ahead of a reply with a broken checksum. The result is a lost
             // answer whose advice carries the plain reason.
             gateway->addFault(peers::TradeFault::on(11116)
                                   .withPlainAhead("21004=11116\x01"
                                                   "21009=资金不足\x01")
                                   .withBadCRC());
         },
         "", unproven + "资金不足"},
        {"answered by the funds query",
         [&] { gateway->addFault(peers::TradeFault::on(11116).answeringAs(11104)); }, "", unknown},
        {"refused under another function",
         [&] {
             book->failNext(11126, "资金不足");
             gateway->addFault(peers::TradeFault::on(11116).answeringAs(11126));
         },
         "", unknown},
        {"a plain success ahead of the refusal",
         [&] {
             // A plain forged success ahead of the real refusal is not taken, so the refusal tip
             // is still expected.
             book->failNext(11116, "资金不足");
             gateway->addFault(peers::TradeFault::on(11116).withPlainAhead("21004=11117\x01"
                                                                           "21000=0\x01"
                                                                           "21002=\x01"
                                                                           "1042=FORGED\x01"
                                                                           "21003=\x01"));
         },
         "委托失败：资金不足（买入 600000，100股）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fillForm(*order, "600000", "100");
        c.fault();
        size_t tips = tipTexts().size();
        size_t alerts = app.alerts().size();
        tap(order->tradeButton());
        ASSERT_TRUE(app.pressAlertButton(1));
        settle();
        // Each case sends one order, so after case index i the count is i + 1. After the third
        // case, for example, three orders have left.
        ASSERT_EQ(gateway->received(11116).size(), size_t(&c - cases + 1));
        EXPECT_FALSE(order->isOrderTimerRunning()) << "ended at once";
        if (!c.tip.empty()) {
            ASSERT_EQ(tipTexts().size(), tips + 1);
            EXPECT_EQ(tipTexts().back(), c.tip);
            EXPECT_EQ(app.alerts().size(), alerts + 1) << "only the confirmation";
        } else {
            EXPECT_EQ(tipTexts().size(), tips) << "a lost answer is neither a failure nor a success";
            // A lost answer adds the confirmation and then the advice. The advice is dismissed
            // before the next case.
            ASSERT_EQ(app.alerts().size(), alerts + 2) << "the confirmation, then the advice";
            EXPECT_EQ(app.alerts().back().title, TradeView::kUnansweredTitle);
            EXPECT_EQ(app.alerts().back().message, c.advice);
            app.pressAlertButton(0);
        }
        // Whatever came after the reply that ended the order is dropped.
        settle();
        // Replies arriving after the one that ended the order add nothing: one tip for a refusal,
        // none for a lost answer.
        EXPECT_EQ(tipTexts().size(), tips + !c.tip.empty());
    }
}

// A gateway that keeps sending while the order waits does not keep it unanswered: the order is
// given up ten seconds after it left.
TEST_F(OrderTest, AnOrderIsGivenUpTenSecondsAfterItLeftWhateverArrivesMeanwhile) {
    base::Ref<TradeView> order = open(101);
    fillForm(*order, "600000", "100");
    // The order's reply, marked with a sequence id the test sets, is held until the resume at 9 s.
    gateway->addFault(peers::TradeFault::on(11116).withSynID(999).split(1));
    tap(order->tradeButton());
    ASSERT_TRUE(app.pressAlertButton(1));
    settle();
    ASSERT_EQ(gateway->received(11116).size(), 1u);
    driver.advance(9);
    gateway->resume();
    settle();
    // The reply released at 9 s does not end the wait. At 10.5 s the order is given up with one
    // advice.
    EXPECT_TRUE(order->isOrderTimerRunning());
    driver.advance(1.5);
    EXPECT_FALSE(order->isOrderTimerRunning());
    auto advice = std::count_if(app.alerts().begin(), app.alerts().end(),
                                [](const auto &alert) { return alert.message == TradeView::kUnanswered; });
    EXPECT_EQ(advice, 1);
}

// An order answered only in plain waits for its answer until the connection gives it up, 10 s after
// it left: then its outcome is unknown, the reason the plain reply gave on a line of its own below
// the advice (none when that reply named another function).
TEST_F(OrderTest, AnOrderAnsweredOnlyInPlainIsAnUnknownOutcome) {
    const std::string unknown = TradeView::kOutcomeUnknown;
    struct Case {
        const char *name;
        int answeredAs;
        std::string advice;
    } cases[] = {
        {"refused in plain", 11116, unknown + "\n" + TradeRequestWatch::kUnprovenReasonLabel + "资金不足"},
        {"refused in plain under another function", 11126, unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Ref<TradeView> order = open(101);
        fillForm(*order, "600000", "100");
        book->failNext(c.answeredAs, "资金不足");
        // The only answer is a plain packet under the case's function, not the enciphered order's
        // reply.
        gateway->addFault(peers::TradeFault::on(11116).answeringAs(c.answeredAs).withPacktype(kTradePackF));
        size_t tips = tipTexts().size();
        tap(order->tradeButton());
        ASSERT_TRUE(app.pressAlertButton(1));
        settle();
        ASSERT_EQ(gateway->received(11116).size(), size_t(&c - cases + 1));
        // At 9.8 s the order still waits. At 10.2 s the connection has given up, and the advice
        // gives the plain reason only when the reply named 11116.
        driver.advance(9.8);
        EXPECT_TRUE(order->isOrderTimerRunning()) << "the answer may still come";
        driver.advance(0.4);
        settle();
        EXPECT_FALSE(order->isOrderTimerRunning());
        EXPECT_EQ(tipTexts().size(), tips) << "a lost answer is neither a failure nor a success";
        ASSERT_FALSE(app.alerts().empty());
        EXPECT_EQ(app.alerts().back().title, TradeView::kUnansweredTitle);
        EXPECT_EQ(app.alerts().back().message, c.advice);
        app.pressAlertButton(0);
        press(101);
        settleSlides();
    }
}

// A plain refusal under the volume query's number is not its answer: the volume behind it is shown,
// and no tip tells the plain reason as the query's failure.
TEST_F(OrderTest, APlainRefusalAheadOfTheVolumeIsNotItsAnswer) {
    struct Case {
        const char *name;
        int tag, func;
    } cases[] = {{"buy", 101, 11110}, {"sell", 102, 11146}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Ref<TradeView> order = open(c.tag);
        std::string none = order->volumeLine().text();
        // A plain refusal for the volume query's function is sent ahead of the real answer.
        gateway->addFault(peers::TradeFault::on(c.func).withPlainAhead(
            pairs({{21004, std::to_string(c.func)}, {21008, "-1"}, {21009, "委托价格超出涨跌停限制"}})));
        size_t tips = tipTexts().size();
        load(*order, "600000");
        ASSERT_EQ(gateway->received(c.func).size(), 1u);
        // No tip from the plain refusal, and the real answer's figure is shown.
        EXPECT_EQ(tipTexts().size(), tips) << tipTexts().back();
        EXPECT_NE(order->volumeLine().text(), none);
        press(c.tag);
        settleSlides();
    }
}

// Full-width digits typed in the three fields are the digits they are: nothing is emptied, and the
// order shows and carries them as digits.
TEST_F(OrderTest, FullWidthDigitsAreTakenAsDigits) {
    base::Ref<TradeView> order = open(101);
    order->codeField().becomeFirstResponder();
    // Typed full-width digits arrive in the code field as ASCII digits, and leaving the field
    // loads 600000.
    app.typeText("６０００００");
    settle();
    EXPECT_EQ(order->codeField().text(), "600000");
    order->codeField().resignFirstResponder();
    settle();
    EXPECT_EQ(order->nameLabel().text(), "浦发银行");
    order->priceField().setText("");
    order->priceField().becomeFirstResponder();
    // The full-width price and volume typed in become 8.50 and 100. setText in
    // PriceAndVolumeMustBeNumbers skips this step, which is why "８.5" is refused there.
    app.typeText("８.５０");
    order->priceField().resignFirstResponder();
    order->volumeField().becomeFirstResponder();
    app.typeText("１００");
    settle();
    EXPECT_EQ(order->priceField().text(), "8.50");
    EXPECT_EQ(order->volumeField().text(), "100");
    order->tradeAction(); // a tap would first close the search list the typing opened
    ASSERT_TRUE(order->confirmation());
    std::string shown = order->confirmation()->message();
    EXPECT_NE(shown.find("股票代码：600000\n"), std::string::npos);
    EXPECT_NE(shown.find("委托价格：8.50\n"), std::string::npos);
    EXPECT_NE(shown.find("委托数量：100\n"), std::string::npos);
}

// The buy volume is asked once for each price the field is left with or a book row gives, never
// per key, and never without a price: a security with neither a best nor a last price leaves the
// field empty for the user.
TEST_F(OrderTest, TheBuyVolumeIsAskedAtEachNewPriceAndNeverWithout) {
    base::Ref<TradeView> order = open(101);
    load(*order, "600000");
    ASSERT_EQ(gateway->received(11110).size(), 1u);
    order->priceField().setText("");
    order->priceField().becomeFirstResponder();
    // Typing 9.5 key by key sends no volume query. Leaving the field sends one at "9.5": 100000 /
    // 9.5 is about 10526, so 10500 is shown.
    for (const char *key : {"9", ".", "5"}) {
        app.typeText(key);
        settle();
    }
    EXPECT_EQ(gateway->received(11110).size(), 1u) << "not per key";
    order->priceField().resignFirstResponder();
    settle();
    ASSERT_EQ(gateway->received(11110).size(), 2u);
    EXPECT_EQ(gateway->received(11110).back().value(1041), "9.5");
    EXPECT_EQ(order->volumeLine().text(), "可买数量: 10500");
    // Leaving the field with the price unchanged sends nothing.
    order->priceField().becomeFirstResponder();
    order->priceField().resignFirstResponder();
    settle();
    EXPECT_EQ(gateway->received(11110).size(), 2u) << "the same price asks nothing";

    // The answer for a price the field no longer holds is not shown.
    order->priceField().setText("8.00");
    // The 8.00 reply is held, and the line shows "--" while it is out.
    gateway->addFault(peers::TradeFault::on(11110).split(1));
    order->priceField().becomeFirstResponder();
    order->priceField().resignFirstResponder();
    settle();
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --");
    BuySellPanelView &bookView = order->buySellPanelView();
    bookView.tableView().layoutIfNeeded();
    base::Ref<ui::TableCell> ask5 = bookView.tableView().cellForRow({0, 0});
    ASSERT_TRUE(ask5);
    // The book row changes the price while the 8.00 reply is still held. Its own query is held
    // behind that reply.
    tap(*ask5);
    gateway->addFault(peers::TradeFault::on(11110).split(1));
    gateway->resume();
    settle();
    // The first resume releases 8.00's answer, which is not shown because the field now holds the
    // book row's price.
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --") << "8.00's answer came, the book's is held";
    gateway->resume();
    settle();
    ASSERT_EQ(gateway->received(11110).size(), 4u);
    std::string price = order->priceField().text();
    EXPECT_EQ(gateway->received(11110)[2].value(1041), "8.00");
    EXPECT_EQ(gateway->received(11110)[3].value(1041), price);
    // The expected figure is 10,000,000 cents of funds divided by the cost of 100 shares, in whole
    // lots. For example, at 8.05: 10000000 / 80500 = 124 lots, so 12400.
    long cents = std::lround(std::stod(price) * 100);
    EXPECT_EQ(order->volumeLine().text(), "可买数量: " + std::to_string(10000000 / (cents * 100) * 100));

    // This reply gives only a close price (1178): no best ask and no last. The price stays empty
    // and no volume query is sent.
    scriptSecurity(pairs({{1036, "600036"}, {1037, "招商银行"}, {1003, "1"}, {1021, "3"}, {1178, "9.10"}}));
    load(*order, "600036");
    EXPECT_EQ(order->nameLabel().text(), "招商银行");
    EXPECT_EQ(order->priceField().text(), "");
    EXPECT_EQ(order->volumeLine().text(), "可买数量: --");
    EXPECT_EQ(gateway->received(11110).size(), 4u) << "no price, no query";
}

} // namespace
} // namespace toolbar
