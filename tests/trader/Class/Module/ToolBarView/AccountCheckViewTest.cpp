/*
 * Tests the tool bar's funds and holdings panel (AccountCheckView, opened by tag 100) against the
 * fixture's broker book and gateway. It checks the six fund fields per currency tab, dashes for
 * failed or missing data, the holdings page, three-decimal prices, and opening a holding on the
 * quote screens through the trade message centre. It also checks the sell button, which replaces
 * the panel with a filled TradeView using the holding's own account. FundsTest puts trades in the
 * book at construction. open and press open and close panels by tag, settle and settleSlides let
 * replies and slides finish, and sent counts the requests made per function number.
 */
#include "QueryPanelFixture.h"

#include "Class/Module/ToolBarView/AccountCheckView/AccountCheckView.h"
#include "Class/Module/ToolBarView/TradeView/TradeView.h"
#include "Components/CMViewController.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "loopback/broker/TradeBookFields.h"
#include "support/Golden.h"

namespace toolbar {

// Top-level screens by the names the trade message centre knows them by, noting what they open.
struct NotedScreen : CMViewController {
    // Records each code a holding asks to open, instead of pushing a real screen.
    std::vector<std::string> pushed;
    void PushStockVC(const std::string &code) override { pushed.push_back(code); }
};
// These empty subclasses differ only by type name. The quote-screen test below shows the market
// screen receiving codes while the free home screen receives none.
struct MarketViewController : NotedScreen {};
struct FreeFrontPageViewController : NotedScreen {};

namespace {

// "?" marks a missing label, so that the list still lines up field by field.
std::vector<std::string> values(AccountCheckView &panel) {
    std::vector<std::string> out;
    for (int i = 0; i < AccountCheckView::kFieldCount; ++i)
        out.push_back(panel.valueLabel(i) ? panel.valueLabel(i)->text() : "?");
    return out;
}

class FundsTest : public QueryPanelTest {
protected:
    // Trading first gives the book the holdings and funds the panels list.
    FundsTest() { book->trade(); }
    // A panel made as the tool bar makes it, before its replies have come.
    base::Ref<AccountCheckView> madeAndNotSettled() {
        // The panel is built and shown by hand, and nothing is settled afterwards, so its funds
        // and holdings requests are still outstanding when it is returned.
        logIn();
        showBar();
        auto panel = base::make<AccountCheckView>(gfx::Rect{654, 65, 320, 654});
        panel->parentView = host->viewRef();
        panel->toolBarView = bar;
        panel->ShowView();
        return panel;
    }
    // The holdings panel opened and the "卖" of a holding tapped: the order panel that replaced it.
    base::Ref<TradeView> sellHolding(int row) {
        // Returns null if the panel does not open, leaving the test to ASSERT on the result.
        auto panel = open<AccountCheckView>(100);
        if (!panel)
            return nullptr;
        tap(cell<AccountCell>(panel->table(), row)->sellBtn());
        settleSlides();
        settle();
        // The holdings panel must have left the view tree, having been replaced by the order
        // panel.
        EXPECT_EQ(panel->superview(), nullptr);
        return this->panel<TradeView>();
    }
};

TEST_F(FundsTest, TheFieldsShowZerosThenTheMarkedCurrency) {
    auto panel = madeAndNotSettled();
    // Before any reply arrives, every field reads zero.
    EXPECT_EQ(values(*panel), std::vector<std::string>(6, "0.00"));
    EXPECT_EQ(panel->valueLabel(0)->frame(), (gfx::Rect{80, 65, 80, 30}));
    EXPECT_EQ(panel->valueLabel(5)->frame(), (gfx::Rect{240, 125, 80, 30}));
    // 美元 marked while the funds are on their way.
    panel->SwitchCurrencyTab(212);
    settle();
    EXPECT_EQ(values(*panel),
              (std::vector<std::string>{"2500.00", "2500.00", "0.00", "2500.00", "0.00", "2500.00"}));
    // The marked tab is disabled, so tapping it again does nothing.
    EXPECT_FALSE(panel->currencyTab(1)->isEnabled()) << "美元 stays marked";
    EXPECT_TRUE(panel->currencyTab(0)->isEnabled());
    tap(*panel->currencyTab(0));
    EXPECT_EQ(panel->valueLabel(1)->text(), "100000.00");
    // The selected tab takes the funds colour and the other tab turns white.
    EXPECT_EQ(*panel->currencyTab(0)->backgroundColor(), *AccountCheckView::fundsColor());
    EXPECT_EQ(*panel->currencyTab(1)->backgroundColor(), *gfx::Color::white());
    // Funds (11104) and holdings (11146) are each asked exactly once, with funds first.
    EXPECT_EQ(std::vector<int>({sent(11104), sent(11146)}), std::vector<int>({1, 1}));
    size_t seen = 0;
    std::vector<int> order = sentSince(seen);
    EXPECT_LT(std::find(order.begin(), order.end(), 11104), std::find(order.begin(), order.end(), 11146))
        << "funds first";
}

TEST_F(FundsTest, AMissingRowOrFieldShowsDashes) {
    // The next funds reply fails with a reason. The panel shows dashes, and the tip carries the
    // reason after the list's name.
    book->failNext(11104, "系统忙");
    auto panel = open<AccountCheckView>(100);
    ASSERT_TRUE(panel);
    EXPECT_EQ(values(*panel), std::vector<std::string>(6, "--")) << "a failed reply";
    ASSERT_FALSE(tipTexts().empty());
    EXPECT_EQ(tipTexts().back(), "资金查询失败：系统忙");
    tap(*panel->currencyTab(1));
    settle();
    // The first tab has no funds at hand after the failure, so the next tab asks again. Returning
    // to a tab whose funds are held sends nothing.
    EXPECT_EQ(sent(11104), 2) << "the next tab asks again";
    EXPECT_EQ(values(*panel)[1], "2500.00") << "the dollars' funds";
    tap(*panel->currencyTab(0));
    settle();
    EXPECT_EQ(sent(11104), 2) << "funds at hand are not asked again";
    press(100);
    settleSlides();

    // The reply holds one row, with values 1.00 to 5.00 for the first five fields and nothing for
    // the sixth.
    gateway->setReply(11104, "21004=11105\x01"
                             "21000=0\x01"
                             "21002=\x01"
                             "1028=0\x01"
                             "1077=1.00\x01"
                             "1078=2.00\x01"
                             "1065=3.00\x01"
                             "1087=4.00\x01"
                             "1064=5.00\x01"
                             "21003=\x01");
    panel = open<AccountCheckView>(100);
    ASSERT_TRUE(panel);
    EXPECT_EQ(values(*panel), (std::vector<std::string>{"1.00", "2.00", "3.00", "4.00", "5.00", "--"}));
    // Tab 213 has no row in the reply, so all six fields show dashes.
    panel->SwitchCurrencyTab(213);
    EXPECT_EQ(values(*panel), std::vector<std::string>(6, "--")) << "no row for 港元";
}

TEST_F(FundsTest, TheHoldingsPage) {
    auto panel = open<AccountCheckView>(100);
    ASSERT_TRUE(panel);
    // Four holdings fit on one page, hence "从1到4条(共4条)".
    ASSERT_EQ(panel->dataArray().size(), 4u);
    EXPECT_EQ(panel->pageStrip().pageInfo(), "从1到4条(共4条)");
    EXPECT_EQ(panel->table().frame(), (gfx::Rect{0, 192, 320, 462}));
    auto first = cell<AccountCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLabel->text(), "平安银行");
    EXPECT_EQ(first->codeLabel->text(), "000001");
    EXPECT_EQ(first->valueLabel->text(), "13.88");
    EXPECT_EQ(first->amountLabel->text(), "3000");
    EXPECT_EQ(first->sellLabel->text(), "3000");
    EXPECT_EQ(first->noLabel->text(), "1\n");
    EXPECT_EQ(first->sellBtn().frame(), (gfx::Rect{300, 0, 20, 69}));
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/funds-panel"));
}

// A fund and a Shanghai B share are quoted in thousandths, and their holdings show them in their cost
// and price; bought at the market's price, they leave 总资产 of their currency as it was.
TEST_F(FundsTest, HoldingsQuotedInThousandthsShowThemAndABuyAtTheMarketLeavesTheTotal) {
    using peers::bookfields::decimalText;
    peers::MarketFixture whole = peers::MarketFixture::whole();
    const peers::Security &etf = *whole.find("SH510050"), &bShare = *whole.find("SH900901");
    int minute = peers::MarketFixture::CloseMinute;
    whole.setMinute(minute);
    // Steps back one minute at a time until both last prices have a nonzero third decimal, so a
    // display cut to two decimals would show up.
    while (whole.quote(etf).last % 10 == 0 || whole.quote(bShare).last % 10 == 0)
        whole.setMinute(--minute);
    book->setMarket(whole);
    book->setBanks({{"1001", "工商银行", 0, 0, 0, 0}, {"1003", "中国银行", 1, 0, 0, 0}});
    book->trade();
    struct Case {
        const peers::Security &security;
        const char *holder;
        int accountType, currencyTab;
    } cases[] = {{etf, "A880001", 3, 0}, {bShare, "C880001", 5, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.security.code);
        const std::string last = decimalText(whole.quote(c.security).last, 3);
        auto panel = open<AccountCheckView>(100);
        ASSERT_TRUE(panel);
        tap(*panel->currencyTab(c.currencyTab));
        const std::string total = panel->valueLabel(3)->text();
        // The limit is one thousandth above the last price, so the order crosses and deals at the
        // market. The cash paid then equals the value held, and the total stays the same.
        db->IO_TradeNetData()->RequestBuySell(std::monostate(), c.accountType, c.holder, 1, c.security.code,
                                              decimalText(whole.quote(c.security).last + 1, 3), "1000", 0);
        settle();
        press(100);
        settleSlides();

        panel = open<AccountCheckView>(100);
        ASSERT_TRUE(panel);
        tap(*panel->currencyTab(c.currencyTab));
        EXPECT_EQ(panel->valueLabel(3)->text(), total) << "总资产";
        const base::Array &rows = panel->dataArray();
        // Field 1036 is the holding's code, which is used to find its row and then its cell.
        auto held = std::find_if(rows.begin(), rows.end(), [&](const base::Value &row) {
            return row["1036"].stringValue() == c.security.code;
        });
        ASSERT_NE(held, rows.end());
        auto shown = cell<AccountCell>(panel->table(), int(held - rows.begin()));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->amountLabel->text(), "1000");
        EXPECT_EQ(shown->costLabel->text(), last) << "bought at the market's price";
        EXPECT_EQ(shown->valueLabel->text(), last);
        press(100);
        settleSlides();
    }
}

TEST_F(FundsTest, AHoldingOpensOnTheQuoteScreensThatShowSecurities) {
    auto panel = open<AccountCheckView>(100);
    ASSERT_TRUE(panel);
    auto market = base::make<MarketViewController>();
    auto freeHome = base::make<FreeFrontPageViewController>();
    base::Ref<TradeMsgCenter> center = TradeMsgCenter::sharedTradeMsgCenter();
    center->setCurrentActiveVCHandle(market);
    // Tapping a name pushes the code with its market prefix to the active market screen.
    tap(*cell<AccountCell>(panel->table(), 1)->nameLabel); // 000858, Shenzhen
    tap(*cell<AccountCell>(panel->table(), 2)->nameLabel); // 600000, Shanghai
    EXPECT_EQ(market->pushed, (std::vector<std::string>{"SZ000858", "SH600000"}));
    center->setCurrentActiveVCHandle(freeHome);
    // With the free home screen active, the tap opens nothing.
    tap(*cell<AccountCell>(panel->table(), 2)->nameLabel);
    EXPECT_TRUE(freeHome->pushed.empty());

    center->setCurrentActiveVCHandle(market);
    // Field 1019 holds a shareholder code that the login does not know, so no market prefix can be
    // chosen.
    base::Array rows{base::Dict{{"1036", "600519"}, {"1019", "X999"}}};
    panel->UpdateHoldArray(rows, "");
    panel->layoutIfNeeded();
    tap(*cell<AccountCell>(panel->table(), 0)->nameLabel);
    EXPECT_EQ(market->pushed.back(), "600519") << "an unknown shareholder code gives the bare code";
    // Clears the active handle so later tests do not push into this screen.
    center->setCurrentActiveVCHandle({});
}

TEST_F(FundsTest, SellReplacesThePanelByTheFilledSellPanel) {
    auto order = sellHolding(2);
    ASSERT_TRUE(order);
    // The tool bar remembers the sell tab (102) as the one now shown.
    EXPECT_EQ(bar->prevType(), 102);
    EXPECT_EQ(order->tradeButton().currentTitle(), "卖出");
    EXPECT_EQ(order->codeField().text(), "600000");
    ASSERT_GE(sent(11102), 1);
    // The quote request asks in the holding's market, where field 1003 is "1" for Shanghai.
    EXPECT_EQ(gateway->received(11102).back().value(1003), "1") << "asked in the holding's market";
    EXPECT_EQ(order->nameLabel().text(), "浦发银行");
    EXPECT_EQ(order->priceField().text(), "8.12");
    // The volume is left for the trader to fill in.
    EXPECT_EQ(order->volumeField().text(), "");
}

// With two Shanghai accounts, a holding is sold from the account it is held in, not from the
// type's default; a holding handed over under an account the login does not list takes the default.
TEST_F(FundsTest, SellGoesWithTheHoldersAccount) {
    book->setMarket(peers::MarketFixture::standard());
    // Field 1394=1 marks A880002 as the default Shanghai account. Holding 2 is held under A880001,
    // which is listed second.
    gateway->setLoginAccountRows("21002=\x01"
                                 "1021=3\x01"
                                 "1019=A880002\x01"
                                 "1394=1\x01"
                                 "21003=\x01"
                                 "21002=\x01"
                                 "1021=3\x01"
                                 "1019=A880001\x01"
                                 "21003=\x01"
                                 "21002=\x01"
                                 "1021=2\x01"
                                 "1019=0880001\x01"
                                 "21003=\x01");
    auto order = sellHolding(2);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->nameLabel().text(), "浦发银行");
    EXPECT_EQ(order->accountStr(), "A880001");
    EXPECT_EQ(order->accountButton().currentTitle(), "A880001");
    order->volumeField().setText("100");
    tap(order->tradeButton());
    // Button 1 of the order confirmation sends the order.
    ASSERT_TRUE(app.pressAlertButton(1));
    settle();
    ASSERT_EQ(sent(11116), 1);
    EXPECT_EQ(gateway->received(11116).back().value(1019), "A880001");
    EXPECT_EQ(tipTexts().back(), "委托成功，委托编号：E0（卖出 600000，100股）");

    bar->SetTradeCode("SH600000", "浦发银行", "8.12", "4900", "A880001");
    settle();
    EXPECT_EQ(order->accountStr(), "A880001");
    size_t asked = gateway->received(11102).size();
    // An account the login does not list switches at once to the type's default and sends no new
    // quote request, as the unchanged count of 11102 confirms.
    bar->SetTradeCode("SH600000", "浦发银行", "8.12", "4900", "A889999");
    EXPECT_EQ(order->accountStr(), "A880002")
        << "the security on show: at once, the login lists no such account";
    settle();
    EXPECT_EQ(gateway->received(11102).size(), asked);
}

// A holding handed over by the tool bar to the sell panel already showing its security switches the
// account at once; the volume line, which was the other account's, is asked again for this one.
TEST_F(FundsTest, AHoldingHandedToTheSellPanelShowingItAsksTheVolumeOfItsAccount) {
    book->setMarket(peers::MarketFixture::standard());
    // Here A880001 is the default. The holding is then handed over again, this time under the
    // second Shanghai account.
    gateway->setLoginAccountRows("21002=\x01"
                                 "1021=3\x01"
                                 "1019=A880001\x01"
                                 "1394=1\x01"
                                 "21003=\x01"
                                 "21002=\x01"
                                 "1021=3\x01"
                                 "1019=A880002\x01"
                                 "21003=\x01");
    auto order = sellHolding(2);
    ASSERT_TRUE(order);
    ASSERT_EQ(order->accountStr(), "A880001");
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: 5000");
    size_t asked = gateway->received(11146).size();

    // Switching accounts on the security already shown blanks the sellable volume at once, because
    // it belonged to the other account.
    bar->SetTradeCode("SH600000", "浦发银行", "8.12", "0", "A880002");
    EXPECT_EQ(order->accountStr(), "A880002");
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: --") << "A880001's shares are not A880002's";
    settle();
    // Exactly one volume request follows, and it names the new account in field 1019.
    ASSERT_EQ(gateway->received(11146).size(), asked + 1);
    EXPECT_EQ(gateway->received(11146).back().value(1019), "A880002");
    EXPECT_EQ(order->volumeLine().text(), "可卖数量: 0");
}

TEST_F(FundsTest, SellWithTheConnectionDownClosesTheBar) {
    auto panel = open<AccountCheckView>(100);
    ASSERT_TRUE(panel);
    // Disconnecting before the tap makes the sell fall back to relaunching the login, after which
    // the whole bar closes.
    db->disconnectTradeServer({});
    settle();
    tap(cell<AccountCell>(panel->table(), 0)->sellBtn());
    settleSlides();
    settle();
    EXPECT_EQ(launches(), 1);
    EXPECT_TRUE(bar->isClose());
    EXPECT_EQ(bar->superview(), nullptr);
}

} // namespace
} // namespace toolbar
