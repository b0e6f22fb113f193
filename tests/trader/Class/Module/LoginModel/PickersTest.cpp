/*
 * Tests the login form's area-and-branch picker and its account-type picker against a loopback
 * trade gateway whose replies are scripted by function number. The PickersTest fixture scripts the
 * broker information, the area list, the branch list of each area and the account types. It then
 * shows the form, waits until the account types are in and the form no longer waits, and reads
 * sent() so that each test sees only its own requests. The LoginFormTest cases build a fresh
 * gateway for each case and check that every refused or unfinished list stops the indicators and
 * shows the right tip.
 */
#include "LoginFixture.h"

#include "Class/Module/LoginModel/DepListViewController/DepListViewController.h"
#include "Class/Module/LoginModel/TradeTypeViewController/TradeTypeViewController.h"
#include "support/Golden.h"

#include <map>

namespace login {
namespace {

// Turns every '|' into '\x01' so replies can be written readably; for example
// "21004=12059|21000=0|" becomes "21004=12059\x0121000=0\x01".
std::string fields(const std::string &text) {
    std::string out = text;
    for (char &c : out)
        if (c == '|')
            c = '\x01';
    return out;
}

// A broker that needs a branch, with two areas: 上海 with two branches, 北京 with none.
class PickersTest : public LoginFormTest {
protected:
    void SetUp() override {
        // Each answer carries in 21004 the request's number plus one, so 13008 is answered as
        // 13009 and 12058 as 12059. The refusals in the later tests keep the request's own number
        // and add 21008=-1.
        gateway->setReply(13008, fields("21004=13009|32003=0|"));
        // Each area row sits between 21002= and 21003=, with its code in 1295 and its name in
        // 1296: 上海 has code 021 and 北京 has code 010.
        gateway->setReply(12058,
                          fields("21004=12059|21000=0|21002=|1295=021|1296=上海|21003=|21002=|1295=010|"
                                 "1296=北京|21003=|"));
        // Only a request whose 1295 is "021" gets branches (name in 1006, code in 1005). Any other
        // area, or a request without 1295, gets an empty table, which is how 北京 ends up with no
        // branches.
        gateway->setScript(12056, [](const peers::TradeRequest &request) -> std::optional<std::string> {
            if (request.value(1295) != std::optional<std::string>("021"))
                return fields("21004=12057|21000=0|");
            return fields(
                "21004=12057|21000=0|21002=|1006=上海营业部|1005=0101|21003=|21002=|1006=浦东营业部|"
                "1005=0102|21003=|");
        });
        // Three account types, 0, 3 and 5, which become rows 0 to 2 of the account-type picker.
        gateway->setReply(12010,
                          fields("21004=12011|21000=0|21002=|1021=0|21003=|21002=|1021=3|21003=|21002=|"
                                 "1021=5|21003=|"));
        // Clears the broker record's cached branch flag, areas and account types so that showing
        // the form has to fetch them from the gateway.
        base::Ref<WTTrader> record = quotes->getSecuritiesAddressInfo(kBroker);
        record->setNeedSelectDep("");
        record->setAreaDepArray({});
        record->setAccountTypeArray({});
        saveAccounts({{kBroker, kMobile, kCode}}, 0);
        showForm();
        // Waiting only for the account types is not enough, because the form may still be busy
        // with another reply. Both conditions have to hold before settling.
        ASSERT_TRUE(
            pumpUntil([&] { return !form->traderInfo()->accountTypeArray().empty() && !form->isWaiting(); }));
        settle();
        // sent() returns the requests made since its last call, so reading it here leaves each
        // test an empty list to start from.
        sent();
    }
};

TEST_F(PickersTest, AreasAndBranchesFillFromTheGateway) {
    // Setup has already fetched the first area's branches, so the button shows the first area and
    // its first branch.
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "上海-上海营业部");
    form->areaDepAction();
    // Advances the driver by one step so the popover holding the picker is presented before
    // selectDepVC() is read.
    driver.advance(1);
    base::Ref<DepListViewController> picker = form->selectDepVC();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "请选择地区和营业部");
    EXPECT_EQ(picker->pickerView().numberOfRows(0), 2);
    EXPECT_EQ(picker->pickerView().numberOfRows(1), 2);
    EXPECT_FALSE(picker->isWaiting());
    EXPECT_EQ(sent(), std::vector<int>{}) << "the first area's branches are known";
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/area-branch-picker"));

    // Component 0, row 1 is 北京. Its branches are not known yet, so the picker waits for a 12056
    // request. The empty reply leaves column 1 with no rows and clears the form's branch name and
    // code, which gives the title "北京-".
    picker->didSelect(1, 0);
    EXPECT_TRUE(picker->isWaiting());
    ASSERT_TRUE(pumpUntil([&] { return !picker->isWaiting(); }));
    EXPECT_EQ(sent(), std::vector<int>{12056});
    EXPECT_EQ(picker->pickerView().numberOfRows(1), 0);
    EXPECT_EQ(form->form().areaName, "北京");
    EXPECT_EQ(form->form().departmentName, "");
    EXPECT_EQ(form->form().departmentCode, "");
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "北京-");

    // The picker view's row is moved first so that didSelect reads 上海. Its branches were fetched
    // during setup, so nothing is sent and no wait starts.
    picker->pickerView().selectRow(0, 0, false);
    picker->didSelect(0, 0);
    EXPECT_FALSE(picker->isWaiting()) << "a fetched area shows at once";
    settle();
    EXPECT_EQ(sent(), std::vector<int>{});
    EXPECT_EQ(picker->pickerView().numberOfRows(1), 2);
    // Component 1, row 1 is the second branch of 上海: 浦东营业部, code 0102.
    picker->didSelect(1, 1);
    EXPECT_EQ(form->form().departmentCode, "0102");
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "上海-浦东营业部");
}

TEST_F(PickersTest, BranchesOfAnotherAreaOnlyEndTheWait) {
    form->areaDepAction();
    base::Ref<DepListViewController> picker = form->selectDepVC();
    ASSERT_TRUE(picker);
    // A branch list delivered for area 1 while area 0 is shown has to end the wait. It must not
    // replace the two branches of 上海 or change the form's branch.
    picker->StartWaitingAlert();
    picker->UpdateDepArray(base::Array{base::Dict{{"1006", "别处"}, {"1005", "9"}}}, "", 1);
    EXPECT_FALSE(picker->isWaiting());
    EXPECT_EQ(picker->depArray().size(), 2u);
    EXPECT_EQ(form->form().departmentName, "上海营业部");
}

TEST_F(PickersTest, AnAccountTypeReplacesTheAccountField) {
    EXPECT_EQ(form->accountTypeBtn().currentTitle(), "资金帐号");
    form->accountTypeAction();
    base::Ref<TradeTypeViewController> picker = form->selectAccTypeVC();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "请选择交易类型");
    EXPECT_FALSE(picker->isWaiting());
    EXPECT_EQ(picker->rowTitle(1), "上海A股东");
    struct Case {
        int row;
        const char *type, *title, *field;
    } cases[] = {{1, "3", "上海A股东", "A"}, {2, "5", "上海B股东", "C"}, {0, "0", "资金帐号", ""}};
    for (const Case &c : cases) {
        form->accountField().setText("880001");
        picker->didSelect(c.row);
        EXPECT_EQ(form->accountType(), c.type);
        EXPECT_EQ(form->accountTypeBtn().currentTitle(), c.title);
        EXPECT_EQ(form->accountField().text(), c.field);
    }
    form->close();
    // Closing the form dismisses the popover, after which selectAccTypeVC() is empty.
    EXPECT_FALSE(form->selectAccTypeVC()) << "a closed popover forgets its picker";
}

// Branches the gateway refused are asked for again when their area is chosen again.
TEST_F(PickersTest, RefusedBranchesAreAskedForAgain) {
    form->areaDepAction();
    base::Ref<DepListViewController> picker = form->selectDepVC();
    ASSERT_TRUE(picker);
    // Set after the picker opens: the branches of 上海 were already fetched during setup, and only
    // later requests are refused.
    gateway->setReply(12056, fields("21004=12056|21008=-1|"));
    // Each choice moves the row, selects it and waits until the picker stops waiting, whether or
    // not a request went out.
    auto choose = [&](int area) {
        picker->pickerView().selectRow(area, 0, false);
        picker->didSelect(area, 0);
        ASSERT_TRUE(pumpUntil([&] { return !picker->isWaiting(); }));
        settle();
    };
    choose(1);
    EXPECT_EQ(sent(), std::vector<int>{12056});
    EXPECT_EQ(tipTexts().back(), "营业部列表查询失败");
    EXPECT_EQ(picker->pickerView().numberOfRows(1), 0);

    gateway->setReply(12056, fields("21004=12057|21000=0|21002=|1006=北京营业部|1005=0201|21003=|"));
    // Returning to area 0 uses its cached branches and sends nothing. Choosing area 1 again sends
    // 12056 once more because the refusal left nothing cached, and this time one branch comes
    // back.
    choose(0);
    choose(1);
    EXPECT_EQ(sent(), std::vector<int>{12056}) << "asked again";
    EXPECT_EQ(picker->pickerView().numberOfRows(1), 1);
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "北京-北京营业部");
}

// A list the gateway refuses names the list, with the gateway's reason when it gave one, and the
// next tap on its button asks for it again.
TEST_F(LoginFormTest, ARefusedListSaysWhichFailedAndTheNextTapAsksAgain) {
    struct Case {
        const char *name;
        SavedBrokerAccount saved;
        bool typePicker;
        int func;
        const char *refusal, *answer;
        std::string tip;
    } cases[] = {
        {"account information without a reason",
         {kBroker, kMobile, kCode},
         false,
         13008,
         "21004=13008|21008=-1|",
         "21004=13009|32003=1|",
         "券商信息查询失败"},
        {"areas without a reason", readyAccount(), false, 12058, "21004=12058|21008=-1|",
         "21004=12059|21000=0|21002=|1295=021|1296=上海|21003=|", "地区列表查询失败"},
        {"areas with a reason", readyAccount(), false, 12058, "21004=12058|21008=-1|21009=系统忙|",
         "21004=12059|21000=0|21002=|1295=021|1296=上海|21003=|", "地区列表查询失败：系统忙"},
        {"account types without a reason", readyAccount(), true, 12010, "21004=12010|21008=-1|",
         "21004=12011|21000=0|21002=|1021=3|21003=|", "账号类别查询失败"},
    };
    // Each case gets a new gateway, brokers and saved account, so no reply, fault or cached list
    // carries over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway = std::make_unique<peers::TradeGateway>();
        gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
        gateway->setReply(c.func, fields(c.refusal));
        setBrokers();
        saveAccounts({c.saved}, 0);
        // Counted before showForm, because the 13008 request and its refusal happen while the form
        // is shown.
        size_t tips = app.toasts().size();
        showForm();
        settle();
        auto tapPicker = [&] {
            c.typePicker ? form->accountTypeAction() : form->areaDepAction();
            settle();
        };
        // The account information goes out with the form; the lists wait for their button.
        if (gateway->received(c.func).empty())
            tapPicker();
        std::vector<std::string> newTips = tipTexts();
        // Only the tips raised by this case are compared; earlier toasts are dropped.
        newTips.erase(newTips.begin(), newTips.begin() + long(tips));
        EXPECT_EQ(newTips, std::vector<std::string>{c.tip});
        EXPECT_FALSE(form->isWaiting());
        size_t asked = gateway->received(c.func).size();
        // After the answer replaces the refusal, one more tap sends exactly one more request. That
        // request raises no further toast, so the count stays one above where it started.
        gateway->setReply(c.func, fields(c.answer));
        tapPicker();
        EXPECT_EQ(gateway->received(c.func).size(), asked + 1);
        EXPECT_EQ(app.toasts().size(), tips + 1) << "nothing more to say";
        // Closing the form and dropping the trade connection lets the next case connect from
        // scratch.
        form->close();
        db->disconnectTradeServer({});
        settle();
    }
}

// Whatever becomes of what an open picker waits for (a refusal, a reply without a table, an answer
// that needs nothing more, an area without a code to ask with, the connection's end), its
// indicator stops, and so does the form's. A request out before the picker opened is waited for,
// not sent again.
TEST_F(LoginFormTest, APickersIndicatorStopsOnEveryOutcome) {
    // A saved account without area or branch, so showing the form sends 13008.
    const SavedBrokerAccount unknown{kBroker, kMobile, kCode};
    // What ends a held answer.
    auto answer = [&] { gateway->resume(); };
    auto dropConnection = [&] { gateway->closeConnection(); };
    // The connection was made by a verification screen, so the form hears only its requests fail.
    auto dropOthersConnection = [&] {
        db->setConnectDelegate(std::string("TradePhoneRegNotify1.000000"));
        gateway->closeConnection();
    };
    struct Case {
        const char *name;
        SavedBrokerAccount saved;
        bool typePicker;
        std::map<int, std::string> replies;
        // The answer held until the picker is open and waits, and what then ends the hold.
        std::optional<peers::TradeFault> fault;
        std::function<void()> release;
        std::vector<std::string> tips;
        // Account-information requests the gateway gets in all: none goes out twice.
        size_t infoRequests;
    } cases[] = {
        {"account information refused",
         unknown,
         false,
         {{13008, "21004=13008|21008=-1|21009=查询失败|"}},
         std::nullopt,
         nullptr,
         {"券商信息查询失败：查询失败"},
         2},
        {"no branch needed", unknown, false, {}, peers::TradeFault::on(13008).split(1), answer, {}, 1},
        {"areas refused",
         readyAccount(),
         false,
         {{12058, "21004=12058|21008=-1|21009=营业部查询失败|"}},
         std::nullopt,
         nullptr,
         {"地区列表查询失败：营业部查询失败"},
         0},
        {"areas without a table",
         readyAccount(),
         false,
         {{12058, "21004=12059|"}},
         std::nullopt,
         nullptr,
         {},
         0},
        {"an area without a code",
         readyAccount(),
         false,
         {{12058, "21004=12059|21000=0|21002=|1296=上海|21003=|"}},
         std::nullopt,
         nullptr,
         {},
         0},
        {"the connection ends with the areas out",
         readyAccount(),
         false,
         {},
         peers::TradeFault::on(12058).silence(),
         dropConnection,
         {std::string("地区列表查询失败：") + TradeDataBase::kDisconnectedText},
         0},
        {"another screen's connection ends with the areas out",
         readyAccount(),
         false,
         {},
         peers::TradeFault::on(12058).silence(),
         dropOthersConnection,
         {std::string("地区列表查询失败：") + TradeDataBase::kDisconnectedText},
         0},
        {"account types without a table",
         readyAccount(),
         true,
         {{12010, "21004=12011|"}},
         std::nullopt,
         nullptr,
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway = std::make_unique<peers::TradeGateway>();
        gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
        for (const auto &[func, text] : c.replies)
            gateway->setReply(func, fields(text));
        if (c.fault)
            gateway->addFault(*c.fault);
        setBrokers();
        saveAccounts({c.saved}, 0);
        showForm();
        settle();
        // Counted after showForm has settled, so in the refused case only the tip from the tap's
        // second refusal is compared.
        size_t tips = app.toasts().size();
        if (c.typePicker)
            form->accountTypeAction();
        else
            form->areaDepAction();
        settle();
        ASSERT_TRUE(c.typePicker ? bool(form->selectAccTypeVC()) : bool(form->selectDepVC()));
        auto waiting = [&] {
            return c.typePicker ? form->selectAccTypeVC()->isWaiting() : form->selectDepVC()->isWaiting();
        };
        // Cases with a release hold their answer, so the picker must still be waiting until the
        // release runs.
        if (c.release) {
            EXPECT_TRUE(waiting()) << "the answer is still out";
            c.release();
            settle();
        }
        EXPECT_FALSE(waiting());
        EXPECT_FALSE(form->isWaiting());
        std::vector<std::string> newTips = tipTexts();
        newTips.erase(newTips.begin(), newTips.begin() + long(tips));
        EXPECT_EQ(newTips, c.tips);
        EXPECT_EQ(gateway->received(13008).size(), c.infoRequests);
        // Closing the form and dropping the trade connection lets the next case connect from
        // scratch.
        form->close();
        db->disconnectTradeServer({});
        settle();
    }
}

} // namespace
} // namespace login
