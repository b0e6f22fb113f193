/*
 * Exercises the bank transfer panel of the trader toolbar. It starts with the pure rule functions:
 * amount format, which refusal comes first, and history texts. It then drives the real panel
 * through the `TransferTest` fixture over the loopback gateway, whose `TradeAccountBook` keeps
 * bank balances, funds and transfer rows. Each case taps views, lets the driver settle, and then
 * checks three things: the requests the gateway received, by function id and field key; the alerts
 * and tips shown; and whether the waiting indicator runs. Faults built with `split(1)` hold a
 * reply until `gateway->resume()`, which lets cases act while a request is outstanding.
 * `silence()` faults are ended by advancing the driver's clock instead.
 */
#include "ToolBarFixture.h"

#include "Class/Module/ToolBarView/TransAccountView/BankSelViewController.h"
#include "Class/Module/ToolBarView/TransAccountView/BankToAccountView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransAccountView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferCell.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferQueryView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferRequests.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferRules.h"
#include "Components/CMProgressWaitingView.h"
#include "DataBase/TradeQuery/TradeRequestWatch.h"
#include "DataBase/WT/TradeInterface.h"
#include "DataBase/WT/TradeNetCodec.h"
#include "loopback/broker/TradeAccountBook.h"
#include "support/Golden.h"

#include "ui/NavigationController.h"

#include <algorithm>

namespace toolbar {
namespace {

using Bank = peers::TradeAccountBook::BankRow;

// An accepted amount is plain ASCII digits with at most two decimals and a value above zero. "007"
// shows leading zeros pass. "0" and "0.00" fail on value, "12.345" on a third decimal, and ".5"
// and "5." because the point needs digits on both sides. Signs, exponents, surrounding spaces and
// the full-width digit are all refused.
TEST(TransferRules, AmountsArePositiveWithAtMostTwoDecimals) {
    for (const char *good : {"100", "0.5", "12.34", "0.01", "007"})
        EXPECT_TRUE(transfer::isTransferAmount(good)) << good;
    for (const char *bad :
         {"", "0", "0.00", "abc", "12.345", "-5", "1e3", ".5", "5.", "1.2.3", " 5", "5 ", "１"})
        EXPECT_FALSE(transfer::isTransferAmount(bad)) << bad;
}

// `transferRefusal` and `balanceRefusal` are checked side by side on the same entries. The balance
// check never looks at the amount, so the "no amount" and "letters" cases refuse a transfer but
// pass a balance query. Its password texts point the user at the fields above. Rules 0 and 7 ask
// for no password in either check, rule 1 for the bank's and rule 2 for the fund's.
TEST(TransferRules, TheFirstFailedCheckIsTheOneShown) {
    // Rule 3 asks for both passwords; each case leaves out one more entry than the next.
    transfer::Entry full{"1001", 0, 3, "b", "f", "10"};
    // `entry` follows the `Entry` order shown in `full`: bank code, currency index (-1 for none),
    // rule, bank password, fund password, amount. A null `transfer` or `balance` text means that
    // check must pass.
    struct Case {
        const char *what;
        transfer::Entry entry;
        const char *transfer, *balance;
    } cases[] = {
        {"no bank", {"", -1, 3, "", "", ""}, "没有可转帐的银行！", "没有可转帐的银行！"},
        {"no currency", {"1001", -1, 3, "", "", ""}, "请选择币种！", "请选择币种！"},
        {"no bank password",
         {"1001", 0, 3, "", "", ""},
         "请输入银行密码！",
         "请在上面输入框中输入银行密码！"},
        {"no fund password",
         {"1001", 0, 3, "b", "", ""},
         "请输入资金密码！",
         "请在上面输入框中输入资金密码！"},
        {"no amount", {"1001", 0, 3, "b", "f", ""}, "请输入转帐金额！", nullptr},
        {"letters", {"1001", 0, 3, "b", "f", "ten"}, "请输入正确的转帐金额！", nullptr},
        {"rule 0 needs no password", {"1001", 0, 0, "", "", "10"}, nullptr, nullptr},
        {"rule 7 needs no password", {"1001", 0, 7, "", "", "10"}, nullptr, nullptr},
        {"rule 1: the bank's",
         {"1001", 0, 1, "", "", "10"},
         "请输入银行密码！",
         "请在上面输入框中输入银行密码！"},
        {"rule 2: the fund's",
         {"1001", 0, 2, "", "", "10"},
         "请输入资金密码！",
         "请在上面输入框中输入资金密码！"},
        {"everything", full, nullptr, nullptr},
    };
    // `value_or("-")` and the null-to-"-" mapping put "no refusal" and "expected none" on the same
    // footing. A case expecting null therefore fails if any text comes back, and the reverse also
    // holds.
    for (const Case &c : cases) {
        std::optional<std::string> transfer = transfer::transferRefusal(c.entry);
        std::optional<std::string> balance = transfer::balanceRefusal(c.entry);
        EXPECT_EQ(transfer.value_or("-"), c.transfer ? c.transfer : "-") << c.what;
        EXPECT_EQ(balance.value_or("-"), c.balance ? c.balance : "-") << c.what;
    }
}

// The info text is key 1273, followed after a space by the serial from 1191 only when that key
// exists. Key 1028 selects the currency text, and a row without 1028 shows "--" rather than a
// default currency.
TEST(TransferRules, HistoryTexts) {
    base::Dict row{{"1273", "转账成功"}, {"1191", "S1"}, {"1028", "2"}};
    EXPECT_EQ(transfer::historyInfo(row), "转账成功 银行流水号:S1");
    EXPECT_EQ(transfer::historyCurrency(row), "港元");
    base::Dict bare{{"1273", "待确认"}};
    EXPECT_EQ(transfer::historyInfo(bare), "待确认") << "without a serial number";
    EXPECT_EQ(transfer::historyCurrency(bare), "--");
}

// The logged-in bar over the loopback gateway's account book, with the transfer panel.
class TransferTest : public ToolBarTest {
protected:
    // The book is built over the fixture's gateway, so the fixture must already have created
    // `gateway`. Its day string is the origin that `daysBefore` counts back from, which the
    // history dates are compared against.
    TransferTest() { book = std::make_unique<peers::TradeAccountBook>(*gateway, "20121207"); }

    // Logs in and shows the bar only when they are not already up, so a case may call `open()`
    // again after closing the panel. It settles the slide animation before the network, so the
    // panel exists and has sent its first requests before it is returned.
    base::Ref<TransAccountView> open() {
        if (!db->IO_TradeNetData()->isLoginSuccess())
            logIn();
        if (!bar)
            showBar();
        press(TraderToolBarView::kTransferTag);
        settleSlides();
        settle();
        return panel<TransAccountView>();
    }
    // Yields null when the shown content is another view type. For example, `shown()` with the
    // default `BankToAccountView` returns null while the history tab is up, and later cases rely
    // on that.
    template <class T = BankToAccountView> base::Ref<T> shown(TransAccountView &transfers) {
        return std::dynamic_pointer_cast<T>(transfers.prevContentView());
    }
    // The tab view is rebuilt on each switch, so callers must use the returned reference and not
    // one kept from before the switch.
    template <class T = BankToAccountView> base::Ref<T> switchTo(TransAccountView &transfers, int tag) {
        tap(transfers.tabButton(tag));
        settle();
        return shown<T>(transfers);
    }
    // The bank and currency pickers live as the first controller of a navigation controller inside
    // the tab's popover. Calling `view()` loads the picker so its rows exist before a case calls
    // `didSelect` or `rowTitle`.
    BankSelViewController &picker(TransferTabView &tab) {
        auto *nav = dynamic_cast<ui::NavigationController *>(&tab.popoverController()->content());
        auto *picker = dynamic_cast<BankSelViewController *>(nav->viewControllers().front().get());
        picker->view();
        return *picker;
    }
    // A tap beside the panel, which closes an open picker.
    void tapOutside() {
        // The point lies left of the panel's frame (x from 614), so the tap lands outside the
        // popover and dismisses it. `runUntilIdle` lets the dismissal finish before the next step.
        app.tap({100, 700});
        driver.runUntilIdle();
    }
    // Opens the picker of the button, settles on the row and closes the picker.
    void choose(TransferTabView &tab, ui::Button &button, int row) {
        // `didSelect` reports the row as if the wheel had settled on it. The picker must then be
        // closed, or the next tap on a form button would fall on the still-open popover.
        tap(button);
        picker(tab).didSelect(row);
        tapOutside();
    }
    void pickBank(BankToAccountView &form, int index) { choose(form, form.bankBtn(), index); }
    // Empty when no alert has appeared, so an expectation fails by mismatch instead of reading
    // past an empty list.
    std::string lastAlert() const { return alertTexts().empty() ? "" : alertTexts().back(); }
    std::string lastTip() const { return tipTexts().empty() ? "" : tipTexts().back(); }
    // The panel's single progress view stands for every outstanding request of the panel,
    // whichever tab started it.
    bool waiting(TransAccountView &transfers) const { return transfers.progressView()->isAnimating(); }

    std::unique_ptr<peers::TradeAccountBook> book;
};

// The first form asks only for the bank list, while securities-to-bank adds the funds. Switching
// tabs destroys the old view, and banks and funds fetched once are reused by later forms for the
// rest of the session.
TEST_F(TransferTest, ThePanelOpensOnBankToSecuritiesAndSwitchesByBuildingAfresh) {
    logIn();
    // Requests sent by the login are counted here, so the following checks see only what the panel
    // itself sends.
    size_t seen = gateway->received().size();
    base::Ref<TransAccountView> transfers = open();
    ASSERT_TRUE(transfers);
    EXPECT_EQ(transfers->titleLabel()->text(), "银行转账");
    EXPECT_EQ(transfers->frame(), gfx::Rect(614, 65, 360, 654));
    const char *captions[] = {"银行转证券", "证券转银行", "转账查询", "银行余额"};
    for (int i = 0; i < 4; ++i) {
        // Tags run 500 to 503 and each tab is 90 wide, so tab i starts at x = 90·i. Tab 3, for
        // example, starts at 270 and ends at 360, the panel's width.
        ui::Button &tab = transfers->tabButton(500 + i);
        EXPECT_EQ(tab.currentTitle(), captions[i]);
        EXPECT_EQ(tab.frame(), gfx::Rect(90.f * i, 50, 90, 25));
        // The selected tab is the disabled one, which is why the tap on 500 below changes nothing.
        EXPECT_EQ(tab.isEnabled(), i != 0);
        EXPECT_EQ(tab.isSelected(), i == 0);
    }
    EXPECT_EQ(transfers->tabButton(500).backgroundColor()->description(),
              gfx::Color::rgba(255 / 255.f, 218 / 255.f, 160 / 255.f)->description());
    base::Ref<BankToAccountView> first = shown(*transfers);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->variant(), BankToAccountView::kToSecurities);
    EXPECT_EQ(first->frame(), gfx::Rect(0, 90, 360, 534));
    EXPECT_EQ(sentSince(seen), std::vector<int>{11130}) << "the bank list only: no funds line on this form";
    EXPECT_EQ(first->bankBtn().currentTitle(), "银行1001(人民币)");

    tap(transfers->tabButton(500));
    EXPECT_EQ(shown(*transfers), first) << "the shown tab cannot be pressed";

    // A weak reference that outlives the last strong one. It expires only if the panel drops the
    // replaced form.
    base::Weak<BankToAccountView> gone = first;
    first.reset();
    base::Ref<BankToAccountView> toBank = switchTo(*transfers, 501);
    EXPECT_TRUE(gone.expired()) << "the old view is destroyed";
    ASSERT_TRUE(toBank);
    EXPECT_EQ(toBank->variant(), BankToAccountView::kToBank);
    EXPECT_FALSE(transfers->tabButton(500).isSelected());
    EXPECT_TRUE(transfers->tabButton(500).isEnabled());
    EXPECT_EQ(sentSince(seen), std::vector<int>{11104}) << "the session keeps the bank list";
    // 100000.00 is the book's starting renminbi funds. The form shows them with two decimals and
    // the currency of the selected bank.
    EXPECT_EQ(toBank->accountCashLabel()->text(), "账户可转资金:100000.00 (人民币)");

    base::Ref<BankToAccountView> balance = switchTo(*transfers, 503);
    EXPECT_EQ(balance->variant(), BankToAccountView::kBalance);
    EXPECT_EQ(balance->frame(), gfx::Rect(0, 90, 360, 534));
    switchTo(*transfers, 501);
    // The loop back to tab 501 sends nothing, because both the bank list and the funds are already
    // held. With nothing outstanding, the indicator is off.
    EXPECT_TRUE(sentSince(seen).empty()) << "funds and banks are both held now";
    EXPECT_FALSE(waiting(*transfers));
}

// Each bank row carries its own rule for securities-in, securities-out and the balance query.
// Picking a row sets, on whichever form is shown, the placeholders, the enabled state of both
// password fields and the prompt text.
TEST_F(TransferTest, FormsFollowTheRuleOfTheirOperation) {
    // Each row gives code, name, currency index, then the rules for to-securities, to-bank and
    // balance. `{}` leaves a rule unset, and a row with all three unset takes the defaults 1, 2, 1
    // noted below.
    book->setBanks({
        {"2001", "无规则", 0, {}, {}, {}},
        {"2002", "免密", 0, 0, 0, 0},
        {"2003", "双密", 0, 3, 3, 3},
        {"2004", "七号", 0, 7, 7, 7},
        {"2005", "各异", 1, 2, 1, 3},
    });
    struct Expect {
        const char *bankPlaceholder, *fundPlaceholder, *prompt;
    };
    // A field whose placeholder is "无需输入" is the one the rule does not ask for. Rule 7 is treated
    // as unknown, offering both fields with the prompt "--".
    const Expect none{"无需输入", "无需输入", "不需要任何密码"},
        bank{"银行密码", "无需输入", "需要输入银行密码"}, fund{"无需输入", "资金密码", "需要输入资金密码"},
        both{"银行密码", "资金密码", "需要输入银行密码和资金密码"}, unknown{"银行密码", "资金密码", "--"};
    // Each case maps a row to what each form must show. For instance, row 4 has rules 2, 1, 3,
    // which give `fund` on to-securities, `bank` on to-bank and `both` on the balance form.
    struct Case {
        int row;
        Expect toSecurities, toBank, balance;
    } cases[] = {
        {0, bank, fund, bank}, // defaults 1, 2, 1
        {1, none, none, none}, {2, both, both, both}, {3, unknown, unknown, unknown}, {4, fund, bank, both},
    };
    // The balance heading sits at index 2 because the loop below visits only tabs 500, 501 and
    // 503. The history tab has no such form.
    const char *heads[] = {"提示信息:\n银行转证券时，", "提示信息:\n证券转银行时，",
                           "提示信息:\n查询银行余额时，"};
    base::Ref<TransAccountView> transfers = open();
    const int tabs[] = {500, 501, 503};
    for (int variant = 0; variant < 3; ++variant) {
        base::Ref<BankToAccountView> form =
            variant == 0 ? shown(*transfers) : switchTo(*transfers, tabs[variant]);
        for (const Case &c : cases) {
            // Both fields get text before every pick, so each case can see whether the pick
            // emptied a field it disabled or kept one it left enabled.
            form->bankPwdField().setText("b");
            form->accountPwdField().setText("f");
            pickBank(*form, c.row);
            const Expect &e = variant == 0 ? c.toSecurities : variant == 1 ? c.toBank : c.balance;
            std::string what = "row " + std::to_string(c.row) + " form " + std::to_string(variant);
            EXPECT_EQ(form->bankPwdField().placeholder(), e.bankPlaceholder) << what;
            EXPECT_EQ(form->accountPwdField().placeholder(), e.fundPlaceholder) << what;
            // Enabled state and expected text are both derived from the placeholder, so one table
            // entry drives four checks.
            bool bankOn = std::string(e.bankPlaceholder) != "无需输入",
                 fundOn = std::string(e.fundPlaceholder) != "无需输入";
            EXPECT_EQ(form->bankPwdField().isEnabled(), bankOn) << what;
            EXPECT_EQ(form->accountPwdField().isEnabled(), fundOn) << what;
            EXPECT_EQ(form->bankPwdField().text(), bankOn ? "b" : "")
                << what << ": a disabled field is emptied";
            EXPECT_EQ(form->accountPwdField().text(), fundOn ? "f" : "") << what;
            // The prompt is the form's heading plus the rule's phrase and a trailing space.
            EXPECT_EQ(form->promptText().text(), std::string(heads[variant]) + e.prompt + " ") << what;
        }
    }
    // The last pick in the loop was row 4, whose currency index 1 titles the bank button and sets
    // the currency button together.
    EXPECT_EQ(shown(*transfers)->bankBtn().currentTitle(), "各异(美元)");
    EXPECT_EQ(shown(*transfers)->currencyBtn().currentTitle(), "美元");
}

// Covers a transfer from start to finish. Local refusals send nothing, while an accepted transfer
// sends exactly six fields, moves the book's money, empties the bank password and amount fields,
// and reports bank name, amount and currency. The overdrawn case does the same, except that it
// reports the book's refusal reason instead of success.
TEST_F(TransferTest, ATransferSendsItsSixFieldsAndReportsTheOutcome) {
    // Row "2001" asks only the bank password on this form (rule 1). Row "2002" has no currency
    // index, so the user must pick one.
    book->setBanks({{"2001", "只要银行密码", 0, 1, 2, 1}, {"2002", "无币种", {}, 0, 0, 0}});
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = shown(*transfers);
    size_t seen = gateway->received().size();

    // Each step adds one entry and shows the next refusal. A bank password alone passes the
    // password check, since rule 1 needs no fund password. The missing amount, and then the amount
    // with three decimals, each stop the transfer.
    struct Step {
        const char *bankPassword, *fundPassword, *amount, *refusal;
    } refused[] = {
        {"", "", "", "请输入银行密码！"},
        {"bp", "", "", "请输入转帐金额！"},
        {"bp", "", "12.345", "请输入正确的转帐金额！"},
    };
    for (const Step &step : refused) {
        form->bankPwdField().setText(step.bankPassword);
        form->accountPwdField().setText(step.fundPassword);
        form->transCashField().setText(step.amount);
        tap(form->confirmBtn());
        EXPECT_EQ(lastAlert(), step.refusal);
        // The alert must be dismissed before the next tap reaches the form.
        app.pressAlertButton(0);
    }
    EXPECT_TRUE(sentSince(seen).empty()) << "no refused transfer goes out";

    form->bankPwdField().setText("bp");
    form->transCashField().setText("300.5");
    // `confirmAction` is called directly, and the indicator must already run before `settle()`
    // delivers the reply.
    form->confirmAction();
    EXPECT_TRUE(waiting(*transfers));
    settle();
    std::vector<peers::TradeRequest> sent = gateway->received(11122);
    ASSERT_EQ(sent.size(), 1u);
    // Traced from the form: 1186 carries the bank code, 1189 the typed bank password and 1192 the
    // amount as typed. 1028 carries the currency index, and 1193 carries "0" on this to-securities
    // form.
    EXPECT_EQ(sent[0].value(1193), "0");
    EXPECT_EQ(sent[0].value(1186), "2001");
    EXPECT_EQ(sent[0].value(1189), "bp");
    EXPECT_EQ(sent[0].value(1031), "") << "the rule asks for no fund password";
    EXPECT_EQ(sent[0].value(1192), "300.5");
    EXPECT_EQ(sent[0].value(1028), "0");
    EXPECT_EQ(lastAlert(), "转帐成功！\n银行转证券 只要银行密码 300.5 人民币");
    // Balances are held in hundredths. 300.5 becomes 30050, taken from the starting 5000000
    // (50000.00).
    EXPECT_EQ(book->bankBalance("2001"), 5000000 - 30050);
    EXPECT_EQ(form->bankPwdField().text(), "");
    EXPECT_EQ(form->transCashField().text(), "");
    EXPECT_FALSE(waiting(*transfers));
    app.pressAlertButton(0);

    form->bankPwdField().setText("bp");
    form->transCashField().setText("99999999");
    tap(form->confirmBtn());
    settle();
    // 99999999 exceeds the bank balance, so the book refuses it. The refusal text is placed after
    // the failure heading, and the transfer's description still follows on the next line.
    EXPECT_EQ(lastAlert(), "转帐失败！余额不足\n银行转证券 只要银行密码 99999999 人民币");
    EXPECT_EQ(form->bankPwdField().text(), "") << "emptied either way";
    app.pressAlertButton(0);
    // Two seconds runs past the 1.5 s delay after which the securities-to-bank form would ask the
    // funds again. This form never does.
    driver.advance(2);
    EXPECT_TRUE(gateway->received(11104).empty()) << "this form asks no funds after a transfer";

    // A bank without a currency: named in renminbi, but no currency chosen until one is picked.
    pickBank(*form, 1);
    // The title falls back to the renminbi name for a bank without a currency, yet the currency
    // button stays "--". As a result, the transfer is refused until a currency is picked.
    EXPECT_EQ(form->bankBtn().currentTitle(), "无币种(人民币)");
    EXPECT_EQ(form->currencyBtn().currentTitle(), "--");
    form->transCashField().setText("10");
    tap(form->confirmBtn());
    EXPECT_EQ(lastAlert(), "请选择币种！");
    app.pressAlertButton(0);
    tap(form->currencyBtn());
    BankSelViewController &currencies = picker(*form);
    EXPECT_EQ(currencies.rowTitle(0), "人民币");
    EXPECT_EQ(currencies.title(), "选择币种");
    // -1 means no row is marked, because the form has no currency chosen yet.
    EXPECT_EQ(currencies.selectedIndex(), -1);
    EXPECT_EQ(currencies.rowTitle(1), "美元");
    currencies.didSelect(1);
    EXPECT_EQ(form->currencyBtn().currentTitle(), "美元");
    tapOutside();
    tap(form->confirmBtn());
    settle();
    // The picked currency row 1 goes out as "1" in 1028.
    EXPECT_EQ(gateway->received(11122).back().value(1028), "1");
    EXPECT_EQ(lastAlert(), "转帐成功！\n银行转证券 无币种 10 美元");
    // funds(1) is the dollar account. 10 dollars in hundredths adds 1000 to the starting 250000.
    EXPECT_EQ(book->funds(1), 250000 + 1000);
}

// A bank whose rule the client does not know offers both password fields: what the user typed in
// them is what the broker receives, for both transfers and the balance query alike.
TEST_F(TransferTest, AnUnknownRuleSendsThePasswordsAsTyped) {
    // Rule 7 is unknown to the client, so both fields stay enabled and whatever was typed in them
    // is sent unchanged.
    book->setBanks({{"2004", "七号", 0, 7, 7, 7}});
    base::Ref<TransAccountView> transfers = open();
    struct Case {
        int tab, func;
    } cases[] = {{500, 11122}, {501, 11122}, {503, 11126}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        base::Ref<BankToAccountView> form = c.tab == 500 ? shown(*transfers) : switchTo(*transfers, c.tab);
        form->bankPwdField().setText("bp");
        form->accountPwdField().setText("fp");
        form->transCashField().setText("10");
        tap(c.tab == 503 ? form->remainBtn() : form->confirmBtn());
        settle();
        std::vector<peers::TradeRequest> sent = gateway->received(c.func);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().value(1189), "bp");
        EXPECT_EQ(sent.back().value(1031), "fp");
        app.pressAlertButton(0);
    }
}

// Taps on "转账" while the gateway holds the answer move the money once; the answer frees the
// button again. An answer that says the transfer failed is reported as failed; one that was lost
// (the reply came damaged, could not be read or was of another function, or the connection gave up)
// may hide a transfer the bank carried out, and is reported as unknown, with the advice to look at
// the transfer records first: that its result could not be confirmed when a reply came, that none
// came otherwise.
TEST_F(TransferTest, ATransferGoesOncePerAnswerHoweverOftenItIsTapped) {
    // A held reply lets three taps land while the transfer is outstanding; only one request may
    // reach the gateway. The reply then decides the report. A readable reply gives success or
    // failure, an unreadable or wrong reply gives the unconfirmed advice, and silence until the
    // time-out gives the lost advice.
    book->setBanks({{"2001", "免密", 0, 0, 0, 0}});
    // `lost` and `unconfirmed` share the transfer's description line and differ only in the advice
    // appended.
    const std::string lost = std::string("银行转证券 免密 100 人民币\n") + TransferRequests::kLostAdvice;
    const std::string unconfirmed =
        std::string("银行转证券 免密 100 人民币\n") + TransferRequests::kUnreadableAdvice;
    // `moved` says whether the book carried out the transfer, checked against its balance. It is
    // false when the book refused, and false when the fault answered in the bank list's place.
    struct Case {
        const char *what;
        const char *refusal; // the book's, or none
        std::optional<peers::TradeFault> fault;
        bool moved; // the bank carried it out
        std::string title, report;
    } cases[] = {
        {"accepted", nullptr, std::nullopt, true, "提示", "转帐成功！\n银行转证券 免密 100 人民币"},
        {"refused", "余额不足", std::nullopt, false, "提示",
         "转帐失败！余额不足\n银行转证券 免密 100 人民币"},
        {"unreadable answer", nullptr, peers::TradeFault::on(11122).withWrongKey().split(1), true,
         TransferRequests::kLostTitle, unconfirmed},
        {"answer with a damaged checksum", nullptr, peers::TradeFault::on(11122).withBadCRC().split(1), true,
         TransferRequests::kLostTitle, unconfirmed},
        {"answer with an empty payload", nullptr, peers::TradeFault::on(11122).cutPayload(0).split(1), true,
         TransferRequests::kLostTitle, unconfirmed},
        {"answer that does not inflate", nullptr, peers::TradeFault::on(11122).withBadZlib().split(1), true,
         TransferRequests::kLostTitle, unconfirmed},
        {"answered by the bank list", nullptr, peers::TradeFault::on(11122).answeringAs(11130).split(1),
         false, TransferRequests::kLostTitle, unconfirmed},
        {"refused in plain, then a damaged answer", nullptr,
         peers::TradeFault::on(11122)
             .withPlainAhead("21004=11122\x01"
                             "21009=余额不足\x01")
             .withBadCRC()
             .split(1),
         true, TransferRequests::kLostTitle,
         unconfirmed + "\n" + TradeRequestWatch::kUnprovenReasonLabel + "余额不足"},
        // Last: the connection stays down.
        {"no answer", nullptr, peers::TradeFault::on(11122).silence(), true, TransferRequests::kLostTitle,
         lost},
    };
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = shown(*transfers);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = gateway->received(11122).size();
        long balance = book->bankBalance("2001");
        if (c.refusal)
            book->failNext(11122, c.refusal);
        // Even the readable cases hold their reply, so every case sees the same window in which
        // repeated taps must be refused.
        gateway->addFault(c.fault ? *c.fault : peers::TradeFault::on(11122).split(1));
        form->transCashField().setText("100");
        for (int taps = 0; taps < 3; ++taps)
            tap(form->confirmBtn());
        EXPECT_TRUE(waiting(*transfers));
        EXPECT_TRUE(transfers->requests()->isTransferOutstanding());
        // A silent fault never answers. Advancing 10.5 s lets the connection give up and ends the
        // wait; every other case releases its held reply.
        if (c.fault && c.fault->silent)
            driver.advance(10.5);
        else
            gateway->resume();
        settle();
        EXPECT_EQ(gateway->received(11122).size(), before + 1);
        // 100 in hundredths is 10000, the drop expected whenever the bank moved the money.
        EXPECT_EQ(book->bankBalance("2001"), c.moved ? balance - 10000 : balance);
        ASSERT_FALSE(app.alerts().empty());
        EXPECT_EQ(app.alerts().back().title, c.title);
        EXPECT_EQ(lastAlert(), c.report);
        EXPECT_FALSE(transfers->requests()->isTransferOutstanding());
        EXPECT_FALSE(waiting(*transfers));
        app.pressAlertButton(0);
    }
    // A transfer made while the connection is down goes nowhere, and says why.
    form->transCashField().setText("100");
    tap(form->confirmBtn());
    settle();
    EXPECT_EQ(lastAlert(), TradeDataBase::kDisconnectedText);
    EXPECT_EQ(gateway->received(11122).size(), std::size(cases));
    EXPECT_FALSE(waiting(*transfers));
}

// A tab switch builds a new form; the transfer sent on the old one is still unanswered, so the new
// form cannot send another, and the answer names the transfer it belongs to. Likewise one balance
// query at a time, whose answer is shown whichever tab is open.
TEST_F(TransferTest, OneTransferAndOneBalanceQueryAreOutstandingAcrossTheTabs) {
    // One transfer at a time holds across tab switches, and the tip names the transfer still
    // outstanding. The balance query is likewise single, and its answer is shown even while the
    // history tab is up.
    book->setBanks({{"2001", "免密", 0, 0, 0, 0}});
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = shown(*transfers);
    gateway->addFault(peers::TradeFault::on(11122).split(1));
    form->transCashField().setText("100");
    tap(form->confirmBtn());
    // The switch builds a new form, but the held transfer blocks it, so no second 11122 goes out.
    form = switchTo(*transfers, TransAccountView::kAccountToBank);
    form->transCashField().setText("50");
    tap(form->confirmBtn());
    EXPECT_EQ(lastTip(), "上一笔转帐（银行转证券 免密 100 人民币）尚未收到答复，请稍候。");
    EXPECT_EQ(gateway->received(11122).size(), 1u);
    gateway->resume();
    settle();
    EXPECT_EQ(lastAlert(), "转帐成功！\n银行转证券 免密 100 人民币");
    app.pressAlertButton(0);
    form->transCashField().setText("50");
    tap(form->confirmBtn());
    settle();
    EXPECT_EQ(gateway->received(11122).size(), 2u) << "answered: the next may go";
    EXPECT_EQ(lastAlert(), "转帐成功！\n证券转银行 免密 50 人民币");
    app.pressAlertButton(0);

    gateway->addFault(peers::TradeFault::on(11126).split(1));
    // The balance tap on one form and the second tap on a rebuilt form share one outstanding
    // query. The second only gets the `kBalanceWaiting` tip.
    form = switchTo(*transfers, TransAccountView::kBankBalance);
    tap(form->remainBtn());
    form = switchTo(*transfers, TransAccountView::kBankToAccount);
    form = switchTo(*transfers, TransAccountView::kBankBalance);
    tap(form->remainBtn());
    EXPECT_EQ(lastTip(), TransferRequests::kBalanceWaiting);
    EXPECT_EQ(gateway->received(11126).size(), 1u);
    switchTo<TransferQueryView>(*transfers, TransAccountView::kTransferQuery);
    EXPECT_TRUE(waiting(*transfers));
    gateway->resume();
    settle();
    // The starting 50000.00, less 100 moved into securities and plus 50 moved back, gives
    // 49950.00.
    EXPECT_EQ(lastAlert(), "您的银行余额为：49950.00\n免密(人民币)") << "answered on the history tab";
    EXPECT_FALSE(waiting(*transfers));
}

// The panel closes while its transfer is unanswered; the panel opened next must not send a second
// transfer meanwhile, and the answer is reported once, naming the transfer the closed panel sent.
TEST_F(TransferTest, ATransferOutlivesThePanelThatSentIt) {
    // The outstanding transfer is held outside the panel. A panel opened afterwards is refused
    // with the same tip, and the single answer updates the form now open.
    book->setBanks({{"2001", "免密", 0, 0, 0, 0}});
    base::Ref<TransAccountView> transfers = open();
    gateway->addFault(peers::TradeFault::on(11122).split(1));
    shown(*transfers)->transCashField().setText("100");
    tap(shown(*transfers)->confirmBtn());
    tap(*transfers->closeButton());
    settleSlides();
    settle();
    transfers = open();
    base::Ref<BankToAccountView> form = shown(*transfers);
    form->transCashField().setText("50");
    tap(form->confirmBtn());
    EXPECT_EQ(lastTip(), "上一笔转帐（银行转证券 免密 100 人民币）尚未收到答复，请稍候。");
    EXPECT_EQ(gateway->received(11122).size(), 1u);
    // Counting alerts proves the answer is reported once, not once per panel.
    size_t alerts = app.alerts().size();
    gateway->resume();
    settle();
    EXPECT_EQ(app.alerts().size(), alerts + 1);
    EXPECT_EQ(lastAlert(), "转帐成功！\n银行转证券 免密 100 人民币");
    EXPECT_EQ(form->transCashField().text(), "") << "the open form is renewed";
    EXPECT_EQ(book->bankBalance("2001"), 5000000 - 10000);
}

// The panel, or the whole bar, closes while the transfer's reply is held: its answer still reaches
// the user, once, naming the transfer, whatever it was.
TEST_F(TransferTest, ATransferAnswerIsReportedAfterItsPanelClosed) {
    // The answer arrives after the panel, or the whole bar, is gone, and must still yield exactly
    // one alert. That alert has the right title and names the transfer that was sent.
    book->setBanks({{"2001", "免密", 0, 0, 0, 0}});
    struct Case {
        const char *what;
        const char *refusal; // the book's, or none
        peers::TradeFault fault;
        bool closeBar; // else the panel's close button
        std::string title, report;
    } cases[] = {
        {"accepted", nullptr, peers::TradeFault::on(11122).split(1), false, "提示",
         "转帐成功！\n银行转证券 免密 100 人民币"},
        {"refused", "余额不足", peers::TradeFault::on(11122).split(1), true, "提示",
         "转帐失败！余额不足\n银行转证券 免密 100 人民币"},
        {"unreadable answer", nullptr, peers::TradeFault::on(11122).withWrongKey().split(1), false,
         TransferRequests::kLostTitle,
         std::string("银行转证券 免密 100 人民币\n") + TransferRequests::kUnreadableAdvice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusal)
            book->failNext(11122, c.refusal);
        gateway->addFault(c.fault);
        base::Ref<TransAccountView> transfers = open();
        // Expiry proves the panel itself is destroyed, so the report cannot come from the closed
        // panel.
        base::Weak<TransAccountView> closed = transfers;
        shown(*transfers)->transCashField().setText("100");
        tap(shown(*transfers)->confirmBtn());
        if (c.closeBar) {
            // `bar` is reset after dismissing, so the next case's `open()` shows a new bar.
            bar->DismissTraderToolBarWithSubiew();
            bar.reset();
        } else {
            tap(*transfers->closeButton());
        }
        transfers.reset();
        settleSlides();
        settle();
        ASSERT_TRUE(closed.expired());
        size_t alerts = app.alerts().size();
        gateway->resume();
        settle();
        // The extra two seconds cover the delayed follow-up that a transfer may trigger, so a late
        // second alert would be counted.
        driver.advance(2);
        settle();
        ASSERT_EQ(app.alerts().size(), alerts + 1);
        EXPECT_EQ(app.alerts().back().title, c.title);
        EXPECT_EQ(lastAlert(), c.report);
        app.pressAlertButton(0);
    }
}

// Whatever tab is shown when an answer comes, the waiting indicator stops once nothing is left
// outstanding: the history has no use for the bank list, the funds or a balance, but their answers
// still end the wait the forms started.
TEST_F(TransferTest, TheWaitEndsWhicheverTabHearsTheAnswer) {
    // Each case holds one reply kind, moves to the history tab, then releases it. The indicator
    // stops even though the history shows none of those replies.
    logIn();
    showBar();
    struct Case {
        const char *what;
        int tab, funcID;
    } cases[] = {
        {"bank list", TransAccountView::kBankToAccount, 11130},
        {"funds", TransAccountView::kAccountToBank, 11104},
        {"balance", TransAccountView::kBankBalance, 11126},
    };
    base::Ref<TransAccountView> transfers;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gateway->addFault(peers::TradeFault::on(c.funcID).split(1));
        // The first pass holds the bank list that opening the panel asks for. Later passes reach
        // funds by switching to 501, and reach the balance by filling both passwords and pressing
        // its button.
        if (!transfers) {
            transfers = open();
        } else {
            base::Ref<BankToAccountView> form = switchTo(*transfers, c.tab);
            if (c.tab == TransAccountView::kBankBalance) {
                form->bankPwdField().setText("bp");
                form->accountPwdField().setText("fp");
                tap(form->remainBtn());
            }
        }
        EXPECT_TRUE(waiting(*transfers));
        base::Ref<TransferQueryView> history =
            switchTo<TransferQueryView>(*transfers, TransAccountView::kTransferQuery);
        ASSERT_TRUE(history);
        gateway->resume();
        settle();
        EXPECT_FALSE(waiting(*transfers));
        // The history gets its bank from the held list even though it was not the view that asked.
        EXPECT_EQ(history->bankBtn().currentTitle(), "银行1001(人民币)");
        app.pressAlertButton(0);
    }
}

// A bank list that failed leaves the forms without banks; the bank picker says so and asks again.
TEST_F(TransferTest, TheBankPickerAsksAgainForAListThatFailed) {
    // The book refuses the first bank list, so the form shows the failure title and an alert with
    // the book's reason.
    book->failNext(11130, "银行信息查询失败");
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = shown(*transfers);
    EXPECT_EQ(form->bankBtn().currentTitle(), "银行列表查询失败");
    EXPECT_EQ(lastAlert(), "银行列表查询失败：银行信息查询失败");
    app.pressAlertButton(0);
    // With no banks, tapping the bank button refuses to open the picker and asks for the list
    // again, which the second 11130 proves.
    tap(form->bankBtn());
    EXPECT_EQ(lastAlert(), "未能查询到转帐银行！");
    app.pressAlertButton(0);
    settle();
    EXPECT_EQ(gateway->received(11130).size(), 2u);
    EXPECT_EQ(form->bankBtn().currentTitle(), "银行1001(人民币)");
    EXPECT_FALSE(waiting(*transfers));
}

// A refused bank list or funds query names what failed, with the gateway's reason when it gave one;
// no tab then claims the account has no bank, and the next tab that wants them asks again.
TEST_F(TransferTest, RefusedBanksAndFundsSayWhatFailedAndAreAskedAgain) {
    // Both cases check the alert with and without the gateway's reason. The history view shares
    // the failed list and asks it again from its search button, after which the to-securities form
    // built afresh also sees the banks.
    struct Case {
        const char *name;
        std::string reason, alert;
    } cases[] = {{"without a reason", "", "银行列表查询失败"},
                 {"with a reason", "系统忙", "银行列表查询失败：系统忙"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t asked = gateway->received(11130).size();
        book->failNext(11130, c.reason);
        base::Ref<TransAccountView> transfers = open();
        base::Ref<BankToAccountView> form = shown(*transfers);
        EXPECT_EQ(lastAlert(), c.alert);
        app.pressAlertButton(0);
        EXPECT_EQ(form->bankBtn().currentTitle(), "银行列表查询失败");
        base::Ref<TransferQueryView> history = switchTo<TransferQueryView>(*transfers, 502);
        EXPECT_EQ(history->bankBtn().currentTitle(), "银行列表查询失败");
        history->searchAction();
        EXPECT_EQ(lastAlert(), "未能查询到转帐银行！");
        app.pressAlertButton(0);
        settle();
        EXPECT_EQ(gateway->received(11130).size(), asked + 2);
        EXPECT_EQ(history->bankBtn().currentTitle(), "银行1001(人民币)");
        form = switchTo(*transfers, 500);
        EXPECT_EQ(form->bankBtn().currentTitle(), "银行1001(人民币)");
        tap(*transfers->closeButton());
        settleSlides();
        settle();
        // Ending the session before the next case stops it from reusing the bank list this case
        // just obtained.
        db->disconnectTradeServer({});
        settle();
    }

    // A funds refusal with no reason shows a plain tip and the "未查到" line. The next switch back to
    // 501 asks the funds again.
    book->failNext(11104, "");
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = switchTo(*transfers, 501);
    EXPECT_EQ(lastTip(), "资金查询失败");
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金: (未查到)");
    switchTo(*transfers, 500);
    form = switchTo(*transfers, 501);
    EXPECT_EQ(gateway->received(11104).size(), 2u);
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金:100000.00 (人民币)");
}

// The funds line shows "查询中..." until the reply comes. After a transfer, the funds are asked again
// 1.5 s later, while a form rebuilt in between shows the held value without asking.
TEST_F(TransferTest, SecuritiesToBankShowsTheFundsAndAsksThemAgainAfterATransfer) {
    book->setBanks({{"2001", "甲", 0, 0, 0, 0}});
    base::Ref<TransAccountView> transfers = open();
    transfers->ItemTabAction(501);
    base::Ref<BankToAccountView> form = shown(*transfers);
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金:查询中... (人民币)") << "before the reply";
    EXPECT_TRUE(waiting(*transfers));
    settle();
    EXPECT_FALSE(waiting(*transfers));
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金:100000.00 (人民币)");

    form->transCashField().setText("2500");
    tap(form->confirmBtn());
    settle();
    EXPECT_EQ(lastAlert(), "转帐成功！\n证券转银行 甲 2500 人民币");
    app.pressAlertButton(0);
    size_t asked = gateway->received(11104).size();
    // 1.4 s is short of the delay and 0.2 s more passes it, bounding the refresh to between 1.4
    // and 1.6 s.
    driver.advance(1.4);
    EXPECT_EQ(gateway->received(11104).size(), asked) << "not before 1.5 s";
    driver.advance(0.2);
    settle();
    EXPECT_EQ(gateway->received(11104).size(), asked + 1);
    // 100000.00 less the 2500 moved to the bank.
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金:97500.00 (人民币)");

    // The armed refusal is not used by the switch, which shows the held funds. It hits the refresh
    // after the next transfer, which must then show "未查到" and the reason.
    book->failNext(11104, "系统忙");
    switchTo(*transfers, 500);
    form = switchTo(*transfers, 501);
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金:97500.00 (人民币)")
        << "shown at once, not asked";
    EXPECT_EQ(gateway->received(11104).size(), asked + 1);

    // The next funds reply fails: the line says so and the tip shows the reason.
    form->transCashField().setText("1");
    tap(form->confirmBtn());
    settle();
    driver.advance(1.6);
    settle();
    EXPECT_EQ(form->accountCashLabel()->text(), "账户可转资金: (未查到)");
    ASSERT_FALSE(tipTexts().empty());
    EXPECT_EQ(tipTexts().back(), "资金查询失败：系统忙");
}

// Row "2001" needs no passwords to transfer but the bank's for the balance (rule 1). The balance
// form hides the amount and confirm button and shows its own button in their place.
TEST_F(TransferTest, TheBalanceQueryFollowsTheBalanceRule) {
    book->setBanks({{"2001", "甲", 0, 0, 0, 1}});
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = switchTo(*transfers, 503);
    EXPECT_TRUE(form->transCashField().isHidden());
    EXPECT_TRUE(form->confirmBtn().isHidden());
    EXPECT_FALSE(form->remainBtn().isHidden());
    EXPECT_EQ(form->remainBtn().frame(), gfx::Rect(10, 165, 340, 43));
    EXPECT_TRUE(form->bankPwdField().isEnabled()) << "the balance rule asks, the transfer rules do not";
    tap(form->remainBtn());
    EXPECT_EQ(lastAlert(), "请在上面输入框中输入银行密码！");
    app.pressAlertButton(0);

    // `setBalanceField` decides whether the book's reply carries the balance. Without it the
    // report shows "--" instead of a number, and either way the password is emptied.
    for (bool field : {true, false}) {
        book->setBalanceField(field);
        form->bankPwdField().setText("bp");
        tap(form->remainBtn());
        settle();
        EXPECT_EQ(lastAlert(),
                  field ? "您的银行余额为：50000.00\n甲(人民币)" : "您的银行余额为：--\n甲(人民币)");
        EXPECT_EQ(form->bankPwdField().text(), "") << "a password is not kept after its report";
        app.pressAlertButton(0);
    }
    std::vector<peers::TradeRequest> sent = gateway->received(11126);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value(1186), "2001");
    EXPECT_EQ(sent[0].value(1189), "bp");
    EXPECT_EQ(sent[0].value(1031), "");
    // The balance request carries the bank code, bank password, an empty fund password and the
    // currency index, like a transfer but without an amount.
    EXPECT_EQ(sent[0].value(1028), "0");
    book->failNext(11126, "银行系统维护");
    form->bankPwdField().setText("bp");
    tap(form->remainBtn());
    settle();
    EXPECT_EQ(lastAlert(), "银行余额查询失败：银行系统维护\n甲(人民币)");
    EXPECT_TRUE(gateway->received(11104).empty()) << "the balance form shows no funds";
}

// A balance answer names the bank and currency it was asked for: it may reach a panel opened after
// the one that asked, where another bank is selected. A refusal without a reason names the query.
TEST_F(TransferTest, ABalanceAnswerNamesItsBankAndCurrency) {
    // The query is sent for bank "乙" in dollars from a panel that is then closed. The answer is
    // read on a new panel where the first bank is selected again, and must still name "乙(美元)".
    book->setBanks({{"2001", "甲", 0, 0, 0, 0}, {"2002", "乙", 1, 0, 0, 0}});
    struct Case {
        const char *what;
        std::optional<std::string> refusal;
        std::string report;
    } cases[] = {
        {"answered", std::nullopt, "您的银行余额为：50000.00\n乙(美元)"},
        {"refused with a reason", "银行系统维护", "银行余额查询失败：银行系统维护\n乙(美元)"},
        {"refused without a reason", "", std::string(TransferRequests::kBalanceFailed) + "\n乙(美元)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusal)
            book->failNext(11126, *c.refusal);
        base::Ref<TransAccountView> transfers = open();
        base::Ref<BankToAccountView> form = switchTo(*transfers, 503);
        pickBank(*form, 1);
        choose(*form, form->currencyBtn(), 1);
        gateway->addFault(peers::TradeFault::on(11126).split(1));
        tap(form->remainBtn());
        tap(*transfers->closeButton());
        settleSlides();
        settle();
        transfers = open();
        // A newly opened panel starts again on the first bank, so a report naming "乙" can only
        // come from the query itself.
        EXPECT_EQ(switchTo(*transfers, 503)->bankBtn().currentTitle(), "甲(人民币)");
        gateway->resume();
        settle();
        EXPECT_EQ(lastAlert(), c.report);
        app.pressAlertButton(0);
        tap(*transfers->closeButton());
        settleSlides();
    }
}

// The empty list and the failed list both end the wait and refuse transfers, pickers and balance
// queries. Only the failed list is asked again on the next action, and nothing goes to 11122 or
// 11126.
TEST_F(TransferTest, WithoutBanksEveryActionRefuses) {
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "a failed list" : "an empty list");
        book->setBanks({});
        if (failed)
            book->failNext(11130, "银行信息查询失败");
        base::Ref<TransAccountView> transfers = open();
        base::Ref<BankToAccountView> form = shown(*transfers);
        EXPECT_EQ(form->bankBtn().currentTitle(), failed ? "银行列表查询失败" : "没有转帐银行");
        EXPECT_FALSE(waiting(*transfers)) << "the wait ends";
        if (failed) {
            EXPECT_EQ(lastAlert(), "银行列表查询失败：银行信息查询失败");
            app.pressAlertButton(0);
        }
        form->transCashField().setText("10");
        tap(form->confirmBtn());
        // After a failed list, the confirm tap asks for the list again. The book now answers with
        // no banks, which turns the title into the empty-list one.
        EXPECT_EQ(lastAlert(), failed ? "未能查询到转帐银行！" : "没有可转帐的银行！")
            << "a refused list is asked again";
        app.pressAlertButton(0);
        settle();
        EXPECT_EQ(form->bankBtn().currentTitle(), "没有转帐银行");
        tap(form->bankBtn());
        EXPECT_EQ(lastAlert(), "未能查询到转帐银行！");
        EXPECT_EQ(app.alerts().back().title, "错误");
        // No popover is created when there are no rows to pick.
        EXPECT_FALSE(form->popoverController());
        app.pressAlertButton(0);
        form = switchTo(*transfers, 503);
        tap(form->remainBtn());
        EXPECT_EQ(lastAlert(), "没有可转帐的银行！");
        app.pressAlertButton(0);
        EXPECT_TRUE(gateway->received(11122).empty());
        EXPECT_TRUE(gateway->received(11126).empty());
        tap(*transfers->closeButton());
        settleSlides();
        settle();
        db->disconnectTradeServer({});
        settle();
    }
}

// The bank picker opens with the selected bank's row marked. Each row the wheel settles on changes
// the form's selected bank at once, and the popover stays until a tap outside.
TEST_F(TransferTest, TheBankPickerReportsEverySettledRow) {
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = shown(*transfers);
    tap(form->bankBtn());
    ASSERT_TRUE(form->popoverController());
    EXPECT_TRUE(form->popoverController()->isVisible());
    EXPECT_EQ(form->popoverController()->arrowDirection(), ui::ArrowRight);
    BankSelViewController &banks = picker(*form);
    EXPECT_EQ(banks.title(), "选择银行");
    EXPECT_EQ(banks.selectedIndex(), 0);
    EXPECT_EQ(banks.pickerView().selectedRow(0), 0);
    EXPECT_EQ(banks.rowTitle(2), "银行1003(人民币)");
    // Waits past the popover's fade so the golden image shows it fully drawn.
    driver.advance(ui::Popover::FadeDuration + 0.1);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/transfer-bank-picker"));

    std::vector<std::string> chosen;
    // `selectRow` without animation, followed by `settled`, mimics a wheel coming to rest. The
    // codes 1002, 1003, 1001 prove each settle was reported, not only the last.
    for (int row : {1, 2, 0}) {
        banks.pickerView().selectRow(row, 0, false);
        banks.pickerView().settled(0, row);
        chosen.push_back(form->selectedBankCode());
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"1002", "1003", "1001"}))
        << "three settled rows, three choices";
    EXPECT_TRUE(form->popoverController()->isVisible()) << "open until a tap outside";

    // A selected code the rows do not hold shows none selected.
    tapOutside();
    EXPECT_FALSE(form->popoverController()->isVisible());
    // A code absent from the rows leaves every row unmarked (-1). The code is not replaced until
    // the user turns the wheel.
    form->setSelectedBankCode("9999");
    tap(form->bankBtn());
    EXPECT_EQ(picker(*form).selectedIndex(), -1);
    EXPECT_EQ(form->selectedBankCode(), "9999") << "nothing reported until the wheel turns";
}

// The transfer is sent from the to-securities form, and the tab is switched before the reply. The
// report still comes, and a balance form shown at that time empties its password.
TEST_F(TransferTest, ATransferOutcomeReachesTheTabShownWhenItArrives) {
    base::Ref<TransAccountView> transfers = open();
    for (int tab : {TransAccountView::kBankBalance, TransAccountView::kTransferQuery}) {
        SCOPED_TRACE(tab);
        base::Ref<BankToAccountView> form = switchTo(*transfers, TransAccountView::kBankToAccount);
        form->transCashField().setText("10");
        // The user moves on before the reply comes back.
        form->confirmAction();
        transfers->ItemTabAction(tab);
        // The cast yields a form only on the balance tab, so the typed password is set there and
        // skipped on the history tab.
        if (auto balance = shown(*transfers))
            balance->bankPwdField().setText("typed");
        settle();
        EXPECT_EQ(lastAlert(), "转帐成功！\n银行转证券 银行1001 10 人民币");
        EXPECT_FALSE(waiting(*transfers));
        if (auto balance = shown(*transfers)) {
            EXPECT_EQ(balance->bankPwdField().text(), "") << "the balance form empties its fields";
        }
        app.pressAlertButton(0);
    }
    driver.advance(2);
    // Neither the balance nor the history view schedules the funds refresh after a transfer.
    EXPECT_TRUE(gateway->received(11104).empty()) << "no form but securities to bank asks the funds";
}

// After a securities-to-bank transfer the funds refresh is pending for 1.5 s. The bar is dismissed
// within that time, and the dismissal must close the picker, free the panel and its transfer data,
// and cancel the request.
TEST_F(TransferTest, AnEndingPanelClosesItsPickerAndDropsItsLateFundsRequest) {
    base::Ref<TransAccountView> transfers = open();
    base::Ref<BankToAccountView> form = switchTo(*transfers, 501);
    tap(form->bankBtn());
    // The picker is kept alive past its owner so the selection can still be tried once the owner
    // has gone.
    base::Ref<BankSelViewController> picker = form->picker();
    ASSERT_TRUE(picker);
    form->transCashField().setText("10");
    form->bankPwdField().setText("bp");
    form->confirmAction();
    settle();
    ASSERT_EQ(lastAlert(), "转帐成功！\n证券转银行 银行1001 10 人民币");
    size_t asked = gateway->received(11104).size();

    base::Weak<TransAccountView> panelGone = transfers;
    // A weak reference to the panel's transfer data, expected to expire with the panel.
    base::Weak<TradeTransferData> dataGone = transfers->transferData();
    form.reset();
    transfers.reset();
    // A lock time-out closes the bar and its panel within the 1.5 s.
    bar->DismissTraderToolBarWithSubiew();
    settleSlides();
    settle();
    EXPECT_TRUE(panelGone.expired());
    EXPECT_TRUE(dataGone.expired());
    EXPECT_TRUE(ui::Popover::visiblePopovers().empty()) << "the picker closed with its owner";
    // The picker's delegate has expired, so the `didSelect` below has no form to update.
    EXPECT_TRUE(picker->delegate.expired());
    picker->didSelect(1);
    driver.advance(2);
    settle();
    EXPECT_EQ(gateway->received(11104).size(), asked) << "the late funds request was dropped";
}

// Rows with differing rules and currencies make each form's fields, prompt and titles visible in
// the golden images.
TEST_F(TransferTest, FormsLookAsTheUserSeesThem) {
    book->setBanks({{"2001", "招商银行", 0, 1, 3, 1}, {"2002", "花旗银行", 1, 3, 2, 0}});
    base::Ref<TransAccountView> transfers = open();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/transfer-to-securities"));
    base::Ref<BankToAccountView> form = switchTo(*transfers, 501);
    form->transCashField().setText("1000");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/transfer-to-bank"));
    switchTo(*transfers, 503);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/transfer-balance"));
}

// A day of the book, as the date buttons show it.
std::string shownDay(const peers::TradeAccountBook &book, int daysBefore) {
    // The book's day is an eight-character string, cut after four and six characters and joined
    // with dashes to match the date buttons.
    std::string day = book.daysBefore(daysBefore);
    return day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
}

// The history is opened before the bank list returns. It first shows no bank and refuses a search,
// then takes the first bank when the list arrives and searches the book's current day at once.
TEST_F(TransferTest, TheHistoryWaitsForABankThenSearchesWithIt) {
    logIn();
    showBar();
    // The history opens before the bank list the first form asked for has come back.
    bar->traderButtonAction(TraderToolBarView::kTransferTag);
    base::Ref<TransAccountView> transfers = panel<TransAccountView>();
    transfers->ItemTabAction(502);
    base::Ref<TransferQueryView> history = shown<TransferQueryView>(*transfers);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->frame(), gfx::Rect(0, 90, 360, 564));
    EXPECT_EQ(history->bankBtn().currentTitle(), "没有转帐银行");
    history->searchAction();
    EXPECT_EQ(lastAlert(), "没有可转帐的银行！");
    app.pressAlertButton(0);
    settleSlides();
    settle();
    EXPECT_EQ(history->bankBtn().currentTitle(), "银行1001(人民币)")
        << "the late bank report selects the first";
    // The start date comes from the book's day, not from the local clock.
    EXPECT_EQ(history->dateRange().startDate(), shownDay(*book, 0)) << "the broker's day, not the device's";
    EXPECT_EQ(gateway->received(11124).size(), 1u) << "the view asks as soon as it has a bank";

    // Two more presses make three 11124 requests in all, including the one sent on getting a bank.
    // All carry today's date as both start (1022) and end (1023).
    for (int press = 0; press < 2; ++press) {
        tap(history->searchBtn());
        settle();
    }
    std::vector<peers::TradeRequest> sent = gateway->received(11124);
    ASSERT_EQ(sent.size(), 3u) << "and again at every press";
    std::string today = book->daysBefore(0);
    for (const peers::TradeRequest &request : sent) {
        EXPECT_EQ(request.value(1022), today);
        EXPECT_EQ(request.value(1023), today);
        EXPECT_EQ(request.value(1186), "1001");
        EXPECT_EQ(request.value(1028), "0");
    }
    EXPECT_EQ(history->pageStrip().pageInfo(), "未查询到数据");
}

// With 40 rows in the book, the five-day range finds 20. They are paged 15 at a time, and page two
// still uses the search on show even after the pickers change. Going back comes from the cache,
// while a new search uses the new choices.
TEST_F(TransferTest, HistoryPagesKeepTheirSearchAndShowTheRows) {
    book->setBanks({{"2001", "招商银行", 0, 1, 2, 1}, {"2002", "无币种", {}, 1, 2, 1}});
    book->setRows(11124, 40);
    base::Ref<TransAccountView> transfers = open();
    base::Ref<TransferQueryView> history = switchTo<TransferQueryView>(*transfers, 502);
    EXPECT_EQ(history->pageStrip().pageInfo(), "未查询到数据") << "asked for today at once";
    history->dateRange().setDates(shownDay(*book, 5), shownDay(*book, 0));
    tap(history->searchBtn());
    settle();
    // 15 rows per page: page one covers rows 1 to 15 of 20.
    EXPECT_EQ(history->pageStrip().pageInfo(), "从1到15条(共20条)");
    EXPECT_EQ(history->dataArray().size(), 15u);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/transfer-history"));

    // The pickers move on to a bank without a currency (renminbi here) and dollars; the next
    // page still belongs to the search shown.
    choose(*history, history->bankBtn(), 1);
    EXPECT_EQ(history->selectedBankCode(), "2002");
    EXPECT_EQ(history->currencyBtn().currentTitle(), "人民币");
    EXPECT_EQ(history->selectedCurrency(), 0);
    choose(*history, history->currencyBtn(), 1);
    EXPECT_EQ(history->currencyBtn().currentTitle(), "美元");
    // The next page is asked with the search's own bank 2001, currency 0 and start five days back,
    // not the pickers' 2002 in dollars. 1206 carries offset 15, where page two begins.
    tap(history->pageStrip().nextButton());
    settle();
    EXPECT_EQ(history->pageStrip().pageInfo(), "从16到20条(共20条)");
    std::vector<peers::TradeRequest> sent = gateway->received(11124);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].value(1186), "2001");
    EXPECT_EQ(sent[2].value(1028), "0");
    EXPECT_EQ(sent[2].value(1022), book->daysBefore(5));
    EXPECT_EQ(sent[2].value(1206), "15");
    // The previous page is served from the cache, so the request count stays at 3.
    tap(history->pageStrip().prevButton());
    EXPECT_EQ(history->pageStrip().pageInfo(), "从1到15条(共20条)") << "from the cache";
    EXPECT_EQ(gateway->received(11124).size(), 3u);

    // The new choice makes a new search over the same dates.
    tap(history->searchBtn());
    settle();
    ASSERT_EQ(gateway->received(11124).size(), 4u);
    EXPECT_EQ(gateway->received(11124).back().value(1186), "2002");
    EXPECT_EQ(gateway->received(11124).back().value(1028), "1");
    EXPECT_EQ(history->pageStrip().pageInfo(), "未查询到数据") << "no dollars went through 无币种";
    choose(*history, history->currencyBtn(), 0);
    tap(history->searchBtn());
    settle();
    EXPECT_EQ(history->pageStrip().pageInfo(), "从1到15条(共20条)") << "its renminbi did";

    // Toggling a calendar empties the page text and keeps the rows.
    tap(history->dateRange().startDateBtn());
    EXPECT_EQ(history->pageStrip().pageInfo(), "");
    EXPECT_EQ(history->dataArray().size(), 15u);
}

// A search goes out every time it is asked, whatever its last answer was: one that failed or was
// lost showed nothing, and one on show may be out of date (a transfer of unknown outcome sends the
// user here). Asked again while it is out, it goes once. The wait runs from the search to its
// answer, whatever it is, and the failure's text is shown. A view built anew asks for its range
// at once.
TEST_F(TransferTest, AHistorySearchGoesEveryTimeItIsAsked) {
    // Each case holds the reply and taps search twice, expecting a single request. The refused
    // case's reply is readable and gives the book's reason. The wrong-key reply cannot be read and
    // gives the codec's unreadable text.
    book->setRows(11124, 60);
    base::Ref<TransAccountView> transfers = open();
    base::Ref<TransferQueryView> history = switchTo<TransferQueryView>(*transfers, 502);
    size_t sent = gateway->received(11124).size();
    history->dateRange().setDates(shownDay(*book, 5), shownDay(*book, 0));
    struct Case {
        const char *what;
        const char *refusal; // the gateway's, or none: the reply cannot be read
        std::string tip;
    } cases[] = {
        {"refused", "系统忙", "转账查询失败：系统忙"},
        {"unreadable", nullptr, std::string("转账查询失败：") + TradeNetCodec::kUnreadableReply},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusal)
            book->failNext(11124, c.refusal);
        gateway->addFault(c.refusal ? peers::TradeFault::on(11124).split(1)
                                    : peers::TradeFault::on(11124).withWrongKey().split(1));
        tap(history->searchBtn());
        tap(history->searchBtn());
        // The pre-increment makes `sent` track the expected running total across cases.
        EXPECT_EQ(gateway->received(11124).size(), ++sent) << "once while it is out";
        EXPECT_TRUE(waiting(*transfers));
        gateway->resume();
        settle();
        EXPECT_FALSE(waiting(*transfers));
        ASSERT_FALSE(tipTexts().empty());
        EXPECT_EQ(tipTexts().back(), c.tip);
    }
    // A search already on show goes out again on each press, and the same first page comes back.
    for (int press = 0; press < 2; ++press) {
        tap(history->searchBtn());
        settle();
        EXPECT_EQ(gateway->received(11124).size(), ++sent) << "the search on show goes again";
        EXPECT_EQ(history->pageStrip().pageInfo(), "从1到15条(共20条)");
    }

    // Leaving and returning builds a new history view. It asks for today at once and holds no
    // pages of the earlier view's five-day search, so the next button sends nothing.
    switchTo(*transfers, 500);
    history = switchTo<TransferQueryView>(*transfers, 502);
    EXPECT_EQ(gateway->received(11124).size(), ++sent) << "the view built anew asks afresh";
    EXPECT_EQ(gateway->received(11124).back().value(1022), book->daysBefore(0));
    EXPECT_EQ(history->pageStrip().pageInfo(), "未查询到数据");
    tap(history->pageStrip().nextButton());
    EXPECT_EQ(gateway->received(11124).size(), sent) << "no page of the earlier view's search";
    EXPECT_FALSE(waiting(*transfers));
}

// What the trader meets after moving dollars through 中国银行: the history of 工商银行 in renminbi lists
// that bank's renminbi transfers alone, and 工商银行's balance in dollars, a currency it does not
// hold, is refused with the broker's reason.
TEST_F(TransferTest, TheHistoryAndTheBalanceAreThoseOfTheChosenBankAndCurrency) {
    // The book starts with no history rows, so every row listed comes from the two transfers made
    // here.
    book->setBanks({{"1001", "工商银行", 0, 0, 0, 0}, {"1003", "中国银行", 1, 0, 0, 0}});
    book->setRows(11124, 0);
    base::Ref<TransAccountView> transfers = open();
    // Sends transfers straight through the trade data, bypassing the forms: 10 dollars via 1003
    // and 20 renminbi via 1001, with no passwords since both rules are 0.
    db->IO_TradeNetData()->RequestTransfer(std::monostate(), 0, "1003", "", "", "10", 1);
    settle();
    db->IO_TradeNetData()->RequestTransfer(std::monostate(), 0, "1001", "", "", "20", 0);
    settle();
    // 10 in hundredths is 1000 from 1003's starting 5000000, and likewise 2000 for the 20 via
    // 1001.
    ASSERT_EQ(book->bankBalance("1003"), 5000000 - 1000);
    ASSERT_EQ(book->bankBalance("1001"), 5000000 - 2000);

    base::Ref<TransferQueryView> history = switchTo<TransferQueryView>(*transfers, 502);
    ASSERT_EQ(history->bankBtn().currentTitle(), "工商银行(人民币)");
    tap(history->searchBtn());
    settle();
    // Only the 1001 renminbi row is listed, with its amount shown to two decimals.
    EXPECT_EQ(history->pageStrip().pageInfo(), "从1到1条(共1条)");
    ASSERT_EQ(history->dataArray().size(), 1u);
    EXPECT_EQ(history->dataArray()[0]["1187"].stringValue(), "工商银行");
    EXPECT_EQ(history->dataArray()[0]["1192"].stringValue(), "20.00");

    base::Ref<BankToAccountView> form = switchTo(*transfers, 503);
    ASSERT_EQ(form->bankBtn().currentTitle(), "工商银行(人民币)");
    // Picking dollars for a bank that holds renminbi only makes the book refuse the balance query
    // with its wrong-currency reason.
    choose(*form, form->currencyBtn(), 1);
    ASSERT_EQ(form->currencyBtn().currentTitle(), "美元");
    tap(form->remainBtn());
    settle();
    EXPECT_EQ(lastAlert(), std::string("银行余额查询失败：") + peers::TradeAccountBook::kWrongCurrency +
                               "\n工商银行(美元)");
}

// The cell builds each of its eight labels once, and `fill` sets every label from the row. A key
// absent from the row clears its label, and a missing currency shows "--".
TEST_F(TransferTest, HistoryCellsShowTheirRowWhateverItLacks) {
    auto cell = base::make<TransferCell>(TransferCell::kReuseIdentifier);
    std::vector<ui::Label *> labels{cell->nameLabel.get(),     cell->dateLabel.get(),   cell->timeLabel.get(),
                                    cell->currencyLabel.get(), cell->amountLabel.get(), cell->busiLabel.get(),
                                    cell->infoLabel.get(),     cell->stateLabel.get()};
    std::vector<ui::Label *> built;
    for (const base::Ref<ui::View> &view : cell->contentView().subviews())
        if (auto *label = dynamic_cast<ui::Label *>(view.get()))
            built.push_back(label);
    // Both lists are sorted by pointer, so the comparison tests them as sets and ignores the order
    // of subviews.
    std::sort(built.begin(), built.end());
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(built, labels) << "each label built once, none left behind unfilled";
    // The row has no 1028 and no 1191, so the currency shows "--" and the info is the 1273 text
    // alone.
    cell->fill(base::Dict{{"1187", "招商银行"},
                          {"1045", "20121207"},
                          {"1046", "09:30:00"},
                          {"1192", "100.00"},
                          {"1083", "银行转证券"},
                          {"1273", "转账成功"},
                          {"1043", "已处理"}});
    EXPECT_EQ(cell->nameLabel->text(), "招商银行");
    EXPECT_EQ(cell->currencyLabel->text(), "--");
    EXPECT_EQ(cell->infoLabel->text(), "转账成功");
    EXPECT_EQ(cell->stateLabel->text(), "已处理");
    // The refill lacks 1187, so the name label must be cleared rather than keep the earlier bank's
    // name.
    cell->fill(base::Dict{{"1028", "1"}, {"1273", "转账成功"}, {"1191", "S7"}});
    EXPECT_EQ(cell->currencyLabel->text(), "美元");
    EXPECT_EQ(cell->infoLabel->text(), "转账成功 银行流水号:S7");
    EXPECT_EQ(cell->nameLabel->text(), "") << "a reused cell shows no stale text";
}

} // namespace
} // namespace toolbar
