#include "NavToolBarFixture.h"

#include "Components/CMAlarmView/CMAlarmMainPanelCell.h"
#include "Components/CMAlarmViewController/CMAlarmEditViewController.h"
#include "Components/CMAlarmViewController/CMAlarmViewController.h"
#include "Golden.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "DataBase/ComAPI.h"
#include "ui/Alert.h"
#include "ui/Popover.h"

#include <functional>

namespace navtoolbar {
namespace {

constexpr uint16_t kAlarmType = peers::QuoteServer::AlarmType;
enum SubType { Add = 300, Delete = 301, History = 302, Current = 307, Modify = 308 };

// The alarm popover of the home page's bar against the quote server, logged in under "u1".
class AlarmTest : public NavToolBarTest {
protected:
    bool withAccount() const override { return true; }
    void SetUp() override {
        NavToolBarTest::SetUp();
        screen->SetNavigationWithShowStockAlarm(true);
        // The login's passing tip has gone.
        advance(5);
        alarmFrames();
    }
    void TearDown() override {
        ui::Alert::discardAll();
        NavToolBarTest::TearDown();
    }

    // Alarms on the server as another screen of the same account would add them.
    void seed(std::vector<base::Dict> alarms) {
        base::Ref<StockAlarmData> seeder = StockAlarmData::create("AlarmTestSeeder");
        for (const base::Dict &alarm : alarms)
            seeder->reqAddAlarm(alarm);
        settle();
        alarmFrames();
    }

    CMAlarmViewController &open() {
        app.tap(centre(*screen->stockAlarmButton()));
        app.advance(1);
        settle();
        std::vector<base::Ref<ui::Popover>> shown = ui::Popover::visiblePopovers();
        EXPECT_EQ(shown.size(), 1u);
        return dynamic_cast<CMAlarmViewController &>(*nav().viewControllers().front());
    }
    ui::NavigationController &nav() {
        return dynamic_cast<ui::NavigationController &>(ui::Popover::visiblePopovers().front()->content());
    }
    void tapView(ui::View &view) {
        app.tap(centre(view));
        app.advance(1);
        settle();
    }
    void tapRight(ui::ViewController &controller) {
        tapView(*controller.navigationItem().rightItem()->view());
    }
    void tapList(CMAlarmViewController &list, int tag) {
        tapView(*list.navigationItem().leftItem()->customView()->viewWithTag(tag));
    }

    // The alarm requests since the last call.
    std::vector<peers::ReceivedFrame> alarmFrames() {
        std::vector<peers::ReceivedFrame> frames = quotes.received(kAlarmType);
        std::vector<peers::ReceivedFrame> fresh(frames.begin() + long(seen_), frames.end());
        seen_ = frames.size();
        return fresh;
    }
    static int subTypeOf(const peers::ReceivedFrame &frame) {
        uint32_t pos = 1;
        return uint16_t(ComAPI::ReadShort(frame.bytes(), pos));
    }
    std::vector<int> alarmSubTypes() {
        std::vector<int> types;
        for (const peers::ReceivedFrame &frame : alarmFrames())
            types.push_back(subTypeOf(frame));
        return types;
    }
    // The ids of a delete request.
    static std::vector<int32_t> deletedIDs(const peers::ReceivedFrame &frame) {
        ByteView body = frame.bytes();
        uint32_t pos = 11;
        for (int i = 0; i < 5; ++i)
            ComAPI::ReadString(body, pos);
        ComAPI::ReadByte(body, pos);
        ComAPI::ReadString(body, pos);
        std::vector<int32_t> ids(size_t(ComAPI::ReadShort(body, pos)));
        for (int32_t &id : ids)
            id = ComAPI::ReadInt(body, pos);
        return ids;
    }
    std::string topAlertMessage() {
        auto alerts = ui::Alert::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
    void closeAlerts() {
        while (!ui::Alert::visibleAlerts().empty())
            ASSERT_TRUE(app.pressAlertButton(0));
        app.advance(1);
    }
    CMAlarmEditViewController *form() {
        return dynamic_cast<CMAlarmEditViewController *>(nav().viewControllers().back().get());
    }
    std::vector<std::string> alarmCodes(const CMAlarmViewController &list) {
        std::vector<std::string> codes;
        for (const base::Value &row : const_cast<CMAlarmViewController &>(list).alarmView().dataArray())
            codes.push_back(row["STOCKCODE"].stringValue());
        return codes;
    }
    // An alarm the server watches as the market moves: by default one it never meets (a rise past the
    // day's 10 % limit, a price far below the day's), so that it stays listed.
    static base::Dict alarm(const char *code, const char *high = "", const char *limit = "一次",
                            const char *low = "5.00") {
        return base::Dict{
            {"STOCKCODE", code}, {"HIGH", high}, {"LOW", low}, {"UPRATE", "11"}, {"LIMIT", limit}};
    }
    // Confirms the form and lets the reply and the list's new query run.
    void confirmForm() {
        tapRight(*form());
        ASSERT_EQ(topAlertMessage(), CMAlarmEditViewController::kConfirmMessage);
        ASSERT_TRUE(app.pressAlertButton(CMAlarmEditViewController::kConfirmButton));
        app.advance(1);
        settle();
        app.advance(1);
        settle();
    }

    // The quote link goes (the server closes it), and comes back when the keeper reconnects.
    void dropLink() {
        size_t lost = losses();
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return losses() == lost + 1; }));
        advance(StockAlarmData::LinkCheckInterval);
    }
    void awaitLink() {
        ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60));
        settle();
    }
    static bool spins(const base::Weak<CMWaitingAlertView> &waiting) {
        auto view = waiting.lock();
        return view && view->superview() && view->activityIndicator()->isAnimating();
    }
    // The rows shown dimmed as marked for deletion.
    std::vector<std::string> markedCodes(CMAlarmViewController &list) {
        std::vector<std::string> codes;
        for (const base::Value &row : list.alarmView().dataArray())
            if (list.alarmView().isMarkedForDeletion(int32_t(row["ALARMID"].intValue())))
                codes.push_back(row["STOCKCODE"].stringValue());
        return codes;
    }
    std::vector<std::string> serverCodes() {
        std::vector<std::string> codes;
        for (const peers::QuoteServer::Alarm &kept : quotes.alarms("u1"))
            codes.push_back(kept.code);
        return codes;
    }

    size_t seen_ = 0;
};

TEST_F(AlarmTest, EachListAsksTheServerWhenItComesToView) {
    seed({alarm("SH600000", "20.00"), alarm("SZ000002", "", "永久")});
    CMAlarmViewController &list = open();
    EXPECT_EQ(alarmSubTypes(), std::vector<int>{Current});
    EXPECT_EQ(alarmCodes(list), (std::vector<std::string>{"SH600000", "SZ000002"}));
    EXPECT_EQ(list.title(), "预警列表");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/alarm-list"));

    // An alarm met at once by the day's price fired into the history.
    seed({alarm("SH600519", "1.00", "一次", "")});
    tapList(list, CMAlarmViewController::HistoryTag);
    EXPECT_EQ(alarmSubTypes(), std::vector<int>{History});
    ASSERT_TRUE(list.alarmDoneView());
    EXPECT_FALSE(list.alarmDoneView()->isHidden());
    EXPECT_TRUE(list.alarmView().isHidden());
    ASSERT_EQ(list.alarmDoneView()->dataArray().size(), 1u);
    EXPECT_EQ(list.alarmDoneView()->dataArray().at(0)["STOCKCODE"].stringValue(), "SH600519");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/alarm-history"));

    tapList(list, CMAlarmViewController::CurrentTag);
    EXPECT_EQ(alarmSubTypes(), std::vector<int>{Current});
    EXPECT_FALSE(list.alarmView().isHidden());
    EXPECT_TRUE(list.alarmDoneView()->isHidden());
}

TEST_F(AlarmTest, LeavingEditModeDeletesTheRemovedRowsInOneRequest) {
    seed({alarm("SH600000"), alarm("SH600036"), alarm("SZ000002"), alarm("SZ000001")});
    CMAlarmViewController &list = open();
    alarmFrames();

    tapRight(list);
    EXPECT_TRUE(list.isEditMode());
    EXPECT_EQ(list.navigationItem().rightItem()->title(), "完成");
    tapRight(list);
    EXPECT_FALSE(list.isEditMode());
    EXPECT_EQ(list.navigationItem().rightItem()->title(), "编辑");
    EXPECT_TRUE(alarmFrames().empty()) << "nothing removed, nothing sent";

    tapRight(list);
    ui::TableView &table = list.alarmView().mTableView();
    table.layoutIfNeeded();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/alarm-edit-mode"));
    // A marked row stays marked when removed again.
    for (int row : {2, 0, 1, 0}) {
        table.layoutIfNeeded();
        base::Ref<ui::TableCell> cell = table.cellForRow({0, row});
        ASSERT_TRUE(cell);
        table.commitDelete(*cell);
    }
    app.advance(1);
    const std::vector<std::string> all{"SH600000", "SH600036", "SZ000002", "SZ000001"};
    EXPECT_EQ(alarmCodes(list), all) << "still listed until the server deletes them";
    EXPECT_EQ(markedCodes(list), (std::vector<std::string>{"SH600000", "SH600036", "SZ000002"}));
    table.layoutIfNeeded();
    EXPECT_FLOAT_EQ(table.cellForRow({0, 0})->alpha(), CMAlarmView::kMarkedAlpha);
    EXPECT_FLOAT_EQ(table.cellForRow({0, 3})->alpha(), 1.f);
    EXPECT_TRUE(alarmFrames().empty()) << "and nothing sent before the end";
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/alarm-marked-rows"));

    quotes.addFault(peers::Fault::on(kAlarmType).delayed(-1));
    tapRight(list);
    std::vector<peers::ReceivedFrame> sent = alarmFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subTypeOf(sent[0]), Delete);
    EXPECT_EQ(deletedIDs(sent[0]), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_TRUE(spins(list.waitingView()));
    EXPECT_EQ(alarmCodes(list), all) << "while the server has not answered";
    tapRight(list);
    EXPECT_FALSE(list.isEditMode()) << "editing waits for the outcome";

    quotes.resume();
    settle();
    EXPECT_FALSE(spins(list.waitingView()));
    sent = alarmFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subTypeOf(sent[0]), Current) << "the list is asked for again";
    EXPECT_EQ(quotes.alarms("u1").size(), 1u);
    EXPECT_EQ(alarmCodes(list), std::vector<std::string>{"SZ000001"});
    EXPECT_TRUE(markedCodes(list).empty());
}

// A delete the server did not confirm leaves every alarm it kept listed, unmarked, read again from
// the server at once or when the link is back, and says what happened.
TEST_F(AlarmTest, EveryUnconfirmedDeleteBringsTheListBackAndSaysSo) {
    using peers::Fault;
    struct Case {
        const char *name;
        std::function<void()> before; // ahead of "完成"
        std::function<void()> after;  // once the request is out
        std::string message;
    };
    const std::string reloadNow = CMAlarmViewController::kReloadNow;
    const std::string reloadLater = CMAlarmViewController::kReloadOnReconnect;
    const std::string unknown = CMAlarmViewController::kDeleteUnknown;
    const Case cases[] = {
        {"error notice", [&] { quotes.answerNextAlarmAs(Delete, 313); }, [] {},
         "删除预警失败！原因：服务器未说明原因"},
        // The server deleted it, the reply was lost: the list shows what the server has.
        {"empty reply", [&] { quotes.addFault(Fault::on(kAlarmType).cutBody(0)); }, [] {},
         unknown + reloadNow},
        {"link lost in flight", [&] { quotes.addFault(Fault::on(kAlarmType).silence()); },
         [&] { dropLink(); }, unknown + reloadLater},
        {"link down at 完成", [&] { dropLink(); }, [] {},
         "删除预警失败！原因：行情服务器未连接。" + reloadLater},
        // Neither says whether the server deleted anything.
        {"a result the client does not know", [&] { quotes.failNextAlarm(Delete, 2); }, [] {},
         unknown + reloadNow},
        {"reply cut after its sub-header", [&] { quotes.addFault(Fault::on(kAlarmType).cutBody(11)); }, [] {},
         unknown + reloadNow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed({alarm("SH600000"), alarm("SH600036")});
        CMAlarmViewController &list = open();
        tapRight(list);
        ui::TableView &table = list.alarmView().mTableView();
        table.layoutIfNeeded();
        table.commitDelete(*table.cellForRow({0, 0}));
        c.before();
        tapRight(list);
        c.after();
        EXPECT_EQ(topAlertMessage(), c.message);
        EXPECT_FALSE(spins(list.waitingView()));
        EXPECT_TRUE(markedCodes(list).empty());
        closeAlerts();
        if (!db->isHQConnected()) {
            EXPECT_EQ(alarmCodes(list), (std::vector<std::string>{"SH600000", "SH600036"}));
            awaitLink();
        }
        EXPECT_EQ(alarmCodes(list), serverCodes()) << "read again from the server";
        EXPECT_FALSE(serverCodes().empty());
        closeAlerts();
        app.tap({900, 700});
        app.advance(1);
        std::vector<int32_t> ids;
        for (const peers::QuoteServer::Alarm &kept : quotes.alarms("u1"))
            ids.push_back(kept.id);
        base::Ref<StockAlarmData> cleaner = StockAlarmData::create("AlarmTestCleaner");
        cleaner->reqDeleteAlarmArray(ids);
        settle();
        alarmFrames();
    }
}

TEST_F(AlarmTest, AListQueryThatCannotReachTheServerSaysSoAndAsksAgainWhenTheLinkIsBack) {
    seed({alarm("SH600000")});
    dropLink();
    CMAlarmViewController &list = open();
    EXPECT_EQ(topAlertMessage(), std::string("查询预警列表失败！原因：行情服务器未连接。") +
                                     CMAlarmViewController::kQueryOnReconnect);
    closeAlerts();
    EXPECT_TRUE(alarmCodes(list).empty());
    awaitLink();
    EXPECT_EQ(alarmCodes(list), std::vector<std::string>{"SH600000"});
    EXPECT_EQ(alarmSubTypes(), std::vector<int>{Current});

    // The history's answer lost with its link: it is asked for again on the new one.
    seed({alarm("SH600519", "1.00", "一次", "")});
    quotes.addFault(peers::Fault::on(kAlarmType).silence());
    tapList(list, CMAlarmViewController::HistoryTag);
    dropLink();
    EXPECT_EQ(topAlertMessage(), std::string("查询历史预警失败！原因：未收到服务器应答。") +
                                     CMAlarmViewController::kQueryOnReconnect);
    closeAlerts();
    awaitLink();
    ASSERT_TRUE(list.alarmDoneView());
    EXPECT_EQ(list.alarmDoneView()->dataArray().size(), 1u);
    EXPECT_EQ(alarmSubTypes(), (std::vector<int>{History, History}));
}

TEST_F(AlarmTest, RefusalsSpeakAsTheListsAndTheDeleteWant) {
    seed({alarm("SH600000"), alarm("SH600036")});
    struct Case {
        const char *name;
        int subType;
        int result;
        const char *reason;
        std::string expected; // empty: no message
    };
    const Case cases[] = {
        {"list with a reason", Current, 1, "服务器忙", "查询预警列表失败！原因：服务器忙"},
        {"list without one", Current, 1, "", "查询预警列表失败！原因：服务器未说明原因"},
        {"history with a reason", History, 1, "服务器忙", "查询历史预警失败！原因：服务器忙"},
        // No history is no refusal: an empty list, and nothing to say.
        {"an empty history", History, 0, "", ""},
        {"delete with a reason", Delete, 1, "预警不存在", "删除预警失败！原因：预警不存在"},
        {"delete without one", Delete, 1, "", "删除预警失败！原因：服务器未说明原因"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.result)
            quotes.failNextAlarm(c.subType, c.result, c.reason);
        CMAlarmViewController &list = open();
        if (c.subType == History)
            tapList(list, CMAlarmViewController::HistoryTag);
        if (c.subType == Delete) {
            tapRight(list);
            list.alarmView().mTableView().layoutIfNeeded();
            list.alarmView().mTableView().commitDelete(*list.alarmView().mTableView().cellForRow({0, 0}));
            tapRight(list);
            EXPECT_EQ(alarmCodes(list), (std::vector<std::string>{"SH600000", "SH600036"}))
                << "the server kept both: asked again, they come back";
        }
        EXPECT_EQ(topAlertMessage(), c.expected);
        closeAlerts();
        app.tap({900, 700});
        app.advance(1);
    }
}

// The free login has no alarm account: the server refuses each list with its reason, the history
// in the history's own form, and each list tells that reason.
class AlarmWithoutAccountTest : public AlarmTest {
protected:
    bool withAccount() const override { return false; }
};

TEST_F(AlarmWithoutAccountTest, EachListTellsTheServersRefusal) {
    CMAlarmViewController &list = open();
    EXPECT_EQ(topAlertMessage(), "查询预警列表失败！原因：账号或密码错误");
    closeAlerts();
    tapList(list, CMAlarmViewController::HistoryTag);
    EXPECT_EQ(topAlertMessage(), "查询历史预警失败！原因：账号或密码错误");
    EXPECT_EQ(alarmSubTypes(), (std::vector<int>{Current, History}));
}

TEST_F(AlarmTest, TheSearchListsTheFirstMatchesAndPlusOpensAnEmptyForm) {
    CMAlarmViewController &list = open();
    CMAlarmView &view = list.alarmView();
    list.didSearchWord("");
    EXPECT_TRUE(view.isShowingResults());
    EXPECT_TRUE(view.alarmResultsView().dataArray().empty());

    base::Array dollar = list.getSearchResult("$sh600000");
    ASSERT_EQ(dollar.size(), 1u);
    EXPECT_EQ(dollar.at(0)["order"].intValue(), 100);
    for (const base::Value &result : list.getSearchResult("000"))
        if (result["code"].stringValue() == "SH600000") {
            EXPECT_EQ(result["order"].intValue(), 98);
        }

    app.render(); // the bar lays its field out as it is drawn
    app.tap(centre(view.mSearchBar().textField()));
    app.typeText("6000");
    settle();
    EXPECT_EQ(view.mSearchBar().text(), "6000");
    ASSERT_TRUE(view.isShowingResults());
    const base::Array &rows = view.alarmResultsView().dataArray();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.at(0)["NAME"].stringValue(), "SH600000        浦发银行");
    EXPECT_EQ(rows.at(0)["KEY"].stringValue(), "SH600000");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/alarm-search"));

    // The alarms arriving under the results leave the results on top.
    base::Array alarms;
    for (int id = 1; id <= 8; ++id)
        alarms.add(base::Dict{{"ALARMID", id}, {"STOCKCODE", "SH600000"}, {"STOCKNAME", "浦发银行"}});
    view.setDataArray(alarms);
    app.render();
    const CMAlarmResultsView &shown = view.alarmResultsView();
    gfx::Rect area = shown.convert(shown.bounds(), nullptr);
    for (float y : {area.y() + 30, area.midY()}) {
        ui::View *hit = app.window().hitTest({area.midX(), y}, nullptr);
        EXPECT_TRUE(hit && hit->isDescendantOf(&shown)) << y;
    }

    ui::TableView &results = view.alarmResultsView().mTableView();
    results.layoutIfNeeded();
    base::Ref<ui::TableCell> first = results.cellForRow({0, 0});
    ASSERT_TRUE(first && first->accessoryView());
    tapView(*first->accessoryView());
    app.advance(1);
    CMAlarmEditViewController *edit = form();
    ASSERT_TRUE(edit);
    EXPECT_FALSE(view.isShowingResults());
    EXPECT_TRUE(edit->isAddAlarm());
    EXPECT_EQ(edit->marketCode(), "SH600000");
}

// A new alarm for SH600000 from the search, its form on top.
class AlarmFormTest : public AlarmTest {
protected:
    CMAlarmEditViewController &newForm(CMAlarmViewController &list, const std::string &code = "SH600000") {
        list.addStockAlarmAction(code, true, 0, base::Value());
        app.advance(1);
        settle();
        alarmFrames();
        return *form();
    }
    CMInputCell &row(CMAlarmEditViewController &edit, int index) {
        ui::TableView &table = edit.alarmEditView().mTableView();
        table.scrollToRow({1, index}, ui::ScrollPosition::Middle, false);
        table.layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<CMInputCell>(table.cellForRow({1, index}));
        EXPECT_TRUE(cell);
        return *cell;
    }
    static bool showsPercent(CMInputCell &cell) {
        if (!cell.valueField())
            return false;
        for (const auto &view : cell.valueField()->subviews())
            if (auto *label = dynamic_cast<ui::Label *>(view.get()); label && label->text() == "%")
                return !label->isHidden();
        return false;
    }
};

TEST_F(AlarmFormTest, ANewAlarmOpensEmptyAndGoesOutOnceWithWhatWasSet) {
    CMAlarmViewController &list = open();
    CMAlarmEditViewController &edit = newForm(list);
    EXPECT_EQ(edit.title(), "预警条件");
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(row(edit, index).valueField()->text(), "") << index;
    ASSERT_TRUE(row(edit, 5).switchBtn());
    EXPECT_TRUE(row(edit, 5).switchBtn()->isOn()) << "once";

    // The panel has its quote: name, code, and the price coloured by the day's change.
    ui::TableView &table = edit.alarmEditView().mTableView();
    table.scrollToRow({0, 0}, ui::ScrollPosition::Top, false);
    table.layoutIfNeeded();
    auto panel = std::dynamic_pointer_cast<CMAlarmMainPanelCell>(table.cellForRow({0, 0}));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->nameLabel().text(), "浦发银行");
    EXPECT_EQ(panel->codeLabel().text(), "SH600000");
    base::Value quote = edit.alarmEditView().quoteDict();
    ASSERT_FALSE(quote["LAST"].stringValue().empty());
    double rate = std::strtod(quote["RATE"].stringValue().c_str(), nullptr);
    EXPECT_EQ(*panel->valueAtTag(1)->textColor(), *(rate > 0   ? gfx::Color::red()
                                                    : rate < 0 ? gfx::Color::rgba(0, 0.6f, 0)
                                                               : gfx::Color::black()));
    app.advance(1);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/alarm-form"));

    // A turnover no day reaches, so that the alarm stays listed.
    CMInputCell &turnover = row(edit, 4);
    app.tap(centre(*turnover.valueField()));
    app.typeText("99");
    confirmForm();
    std::vector<int> sent = alarmSubTypes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Add);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Add), 1);
    std::vector<peers::QuoteServer::Alarm> kept = quotes.alarms("u1");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].code, "SH600000");
    EXPECT_EQ(kept[0].exchange, 99.f);
    for (float threshold : {kept[0].high, kept[0].low, kept[0].rise, kept[0].fall})
        EXPECT_EQ(threshold, -1.f);
    EXPECT_EQ(form(), nullptr) << "success returns to the list";
    EXPECT_EQ(alarmCodes(list), std::vector<std::string>{"SH600000"}) << "which asked again";
}

// The panel's 换手率 is the day's turnover as the detail screen's header shows it for the same
// moment: the volume over the circulating capital of the base information.
TEST_F(AlarmFormTest, ThePanelsTurnoverRateIsTheOneTheDetailScreenShows) {
    CMAlarmViewController &list = open();
    CMAlarmEditViewController &edit = newForm(list);
    ui::TableView &table = edit.alarmEditView().mTableView();
    table.scrollToRow({0, 0}, ui::ScrollPosition::Top, false);
    table.layoutIfNeeded();
    auto panel = std::dynamic_pointer_cast<CMAlarmMainPanelCell>(table.cellForRow({0, 0}));
    ASSERT_TRUE(panel);
    const int turnoverTag = 5;
    const std::string formRate = panel->valueAtTag(turnoverTag)->text();
    EXPECT_EQ(edit.alarmEditView().quoteDict()["TURNOVER"].stringValue(), formRate);
    for (auto &popover : ui::Popover::visiblePopovers())
        popover->dismiss(false);
    app.runPending();

    auto detail = base::make<StockDetailViewController>();
    detail->SetStockCodeMarket("SH600000");
    // The market screen's navigation, under the popover.
    ui::NavigationController &market = *NavToolBarTest::nav;
    market.push(detail, false);
    app.runPending();
    settle();
    ASSERT_EQ(detail->stockPriceShowView()->nameLabel(0).text(), "换手");
    const std::string detailRate = detail->stockPriceShowView()->valueLabel(0).text();
    EXPECT_NE(detailRate, "0.00%") << "the market has traded";
    EXPECT_EQ(formRate, detailRate);
    market.pop(false);
    app.runPending();
    settle();
}

TEST_F(AlarmFormTest, AnAlarmOpenedFromItsRowChangesOnlyWhatWasChanged) {
    seed({alarm("SH600036", "40.00")});
    CMAlarmViewController &list = open();
    ui::TableView &table = list.alarmView().mTableView();
    table.layoutIfNeeded();
    base::Ref<ui::TableCell> cell = table.cellForRow({0, 0});
    ASSERT_TRUE(cell);
    table.accessoryTapped(*cell);
    app.advance(1);
    settle();
    alarmFrames();
    CMAlarmEditViewController &edit = *form();
    EXPECT_FALSE(edit.isAddAlarm());
    EXPECT_EQ(edit.alarmID(), 1);
    EXPECT_EQ(row(edit, 0).valueField()->text(), "40.00");
    EXPECT_EQ(row(edit, 1).valueField()->text(), "5.00");
    EXPECT_TRUE(row(edit, 5).switchBtn()->isOn());

    row(edit, 5).switchBtn()->setOn(false);
    row(edit, 5).switchBtn()->sendActions(ui::ValueChanged);
    confirmForm();
    std::vector<int> sent = alarmSubTypes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Modify);
    ASSERT_EQ(list.alarmView().dataArray().size(), 1u);
    base::Value shown = list.alarmView().dataArray().at(0);
    EXPECT_EQ(shown["LIMIT"].stringValue(), "永久");
    EXPECT_EQ(shown["HIGH"].stringValue(), "40.00");
    EXPECT_EQ(shown["LOW"].stringValue(), "5.00");
    EXPECT_EQ(shown["UPRATE"].stringValue(), "11.00");
}

TEST_F(AlarmFormTest, WhatIsTypedGoesOutEvenFromTheFieldStillBeingEdited) {
    CMAlarmViewController &list = open();
    CMAlarmEditViewController &edit = newForm(list);

    // Cancelling the confirmation sends nothing and keeps the form.
    tapRight(edit);
    ASSERT_TRUE(app.pressAlertButton(0));
    app.advance(1);
    settle();
    EXPECT_TRUE(alarmFrames().empty());
    EXPECT_EQ(form(), &edit);

    CMInputCell &low = row(edit, 1);
    app.tap(centre(*low.valueField()));
    app.typeText("7.5");
    CMInputCell &rise = row(edit, 2);
    app.tap(centre(*rise.valueField()));
    app.typeText("4");
    ASSERT_TRUE(rise.valueField()->isEditing());
    // A quote arriving meanwhile leaves the field being typed in as it is.
    edit.updateStockQuoteDict(base::Dict{{"STOCKCODE", "SH600000"}, {"STOCKNAME", "浦发银行"}});
    settle();
    EXPECT_TRUE(rise.valueField()->isEditing());
    EXPECT_EQ(rise.getInputFiledText(), "4");
    confirmForm();
    std::vector<peers::QuoteServer::Alarm> kept = quotes.alarms("u1");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FLOAT_EQ(kept[0].low, 7.5f);
    EXPECT_FLOAT_EQ(kept[0].rise, 4.f);
}

// The row being typed in scrolls away and its cell comes back as another row (the last two rows
// swap cells when they come back together): the text stays with the row it was typed in, and no
// other row takes it.
TEST_F(AlarmFormTest, TextOfARowThatScrollsAwayWhileTypedInStaysWithThatRow) {
    CMAlarmViewController &list = open();
    CMAlarmEditViewController &edit = newForm(list);
    CMInputCell &turnover = row(edit, 4);
    app.tap(centre(*turnover.valueField()));
    app.typeText("12");
    row(edit, 0);
    EXPECT_TRUE(row(edit, 5).switchBtn()->isOn());
    EXPECT_EQ(row(edit, 4).valueField()->text(), "12");
    base::Dict values = edit.alarmEditView().getAlarmValueDict();
    EXPECT_EQ(values.get("TURNOVER").stringValue(), "12");
    EXPECT_TRUE(values.get("LIMIT").isNull()) << values.get("LIMIT").stringValue();
    for (const char *key : {"HIGH", "LOW", "UPRATE", "DOWNRATE"})
        EXPECT_EQ(values.get(key).stringValue(), "") << key;
    confirmForm();
    std::vector<peers::QuoteServer::Alarm> kept = quotes.alarms("u1");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FLOAT_EQ(kept[0].exchange, 12.f);
}

TEST_F(AlarmFormTest, OnlyThePercentageRowsShowTheSignAlsoAfterScrolling) {
    CMAlarmViewController &list = open();
    CMAlarmEditViewController &edit = newForm(list);
    for (int pass = 0; pass < 2; ++pass)
        for (int index : {4, 0, 2, 1, 3}) {
            CMInputCell &cell = row(edit, index);
            app.tap(centre(*cell.valueField()));
            EXPECT_EQ(showsPercent(cell), index >= 2) << "row " << index;
            app.typeText(std::to_string(index));
        }
    base::Dict values = edit.alarmEditView().getAlarmValueDict();
    EXPECT_EQ(values.get("HIGH").stringValue(), "00");
    EXPECT_EQ(values.get("DOWNRATE").stringValue(), "33");
    EXPECT_EQ(values.get("TURNOVER").stringValue(), "44");
}

// A save spins until its outcome and goes out once, however often it is confirmed meanwhile;
// every outcome but success keeps the form with what was typed and says what happened.
TEST_F(AlarmFormTest, ASaveSpinsUntilItsOutcomeAndGoesOutOnce) {
    using peers::Fault;
    struct Case {
        const char *name;
        std::function<void()> before; // ahead of the confirmation
        std::function<void()> after;  // the held reply let go, or its link ended
        std::string message;          // empty: back on the list
    };
    const std::string unknown = CMAlarmEditViewController::kAddUnknown;
    auto held = [&](Fault fault) { quotes.addFault(fault.delayed(-1)); };
    auto release = [&] {
        quotes.resume();
        settle();
    };
    const Case cases[] = {
        {"confirmed", [&] { held(Fault::on(kAlarmType)); }, release, ""},
        {"refused",
         [&] {
             quotes.failNextAlarm(Add, 1, "超出预警数量");
             held(Fault::on(kAlarmType));
         },
         release, "添加预警失败！原因：超出预警数量"},
        {"error notice",
         [&] {
             quotes.answerNextAlarmAs(Add, 313);
             held(Fault::on(kAlarmType));
         },
         release, "添加预警失败！原因：服务器未说明原因"},
        {"empty reply", [&] { held(Fault::on(kAlarmType).cutBody(0)); }, release, unknown},
        {"link lost", [&] { quotes.addFault(Fault::on(kAlarmType).silence()); }, [&] { dropLink(); },
         unknown},
        {"link down", [&] { dropLink(); }, [] {}, "添加预警失败！原因：行情服务器未连接"},
    };
    CMAlarmViewController &list = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMAlarmEditViewController &edit = newForm(list);
        CMInputCell &high = row(edit, 0);
        app.tap(centre(*high.valueField()));
        app.typeText("12");
        c.before();
        // "完成" twice before either confirmation is answered: two confirmations, one save.
        edit.editAction();
        edit.editAction();
        for (int press = 0; press < 2 && topAlertMessage() == CMAlarmEditViewController::kConfirmMessage;
             ++press)
            ASSERT_TRUE(app.pressAlertButton(CMAlarmEditViewController::kConfirmButton));
        app.advance(1);
        settle();
        const bool sent = db->isHQConnected();
        if (sent) {
            EXPECT_TRUE(spins(edit.waitingView()));
            tapRight(edit);
            EXPECT_TRUE(ui::Alert::visibleAlerts().empty()) << "no confirmation while the save is out";
        }
        c.after();
        app.advance(1);
        settle();
        std::vector<int> types = alarmSubTypes();
        EXPECT_EQ(std::count(types.begin(), types.end(), Add), sent ? 1 : 0);
        EXPECT_EQ(topAlertMessage(), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(form(), nullptr);
            EXPECT_EQ(quotes.alarms("u1").size(), 1u);
            continue;
        }
        EXPECT_FALSE(spins(edit.waitingView()));
        EXPECT_EQ(form(), &edit) << "still on the form";
        EXPECT_EQ(row(edit, 0).valueField()->text(), "12");
        closeAlerts();
        nav().pop(false);
        app.runPending();
        if (!db->isHQConnected())
            awaitLink();
        settle();
        closeAlerts(); // the list's word on its query while the link was down
        alarmFrames();
    }
}

// Values the server would misread (-1 is "not set" to it; 1e39 is no 32-bit real) are refused
// with their reason before anything goes out, as the server's own refusal is: the form stays.
TEST_F(AlarmFormTest, ARefusedAlarmStaysOnTheFormWithItsValues) {
    CMAlarmViewController &list = open();
    struct Case {
        const char *name;
        std::vector<std::pair<int, const char *>> typed; // row, text
        bool serverRefuses;
        std::string reason;
    };
    const Case cases[] = {
        {"by the server", {{0, "12"}}, true, "超出预警数量"},
        {"not a number", {{0, "12元"}}, false, StockAlarmData::NotANumber},
        {"minus one", {{0, "-1"}}, false, StockAlarmData::Negative},
        {"beyond a 32-bit real", {{1, "1e39"}}, false, StockAlarmData::TooLarge},
        {"high below low", {{0, "8"}, {1, "9.5"}}, false, StockAlarmData::HighBelowLow},
        {"no condition", {}, false, StockAlarmData::NoCondition},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMAlarmEditViewController &edit = newForm(list);
        if (c.serverRefuses)
            quotes.failNextAlarm(Add, 1, "超出预警数量");
        for (auto [index, text] : c.typed) {
            CMInputCell &cell = row(edit, index);
            app.tap(centre(*cell.valueField()));
            app.typeText(text);
        }
        confirmForm();
        EXPECT_EQ(topAlertMessage(), "添加预警失败！原因：" + c.reason);
        closeAlerts();
        std::vector<int> sent = alarmSubTypes();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Add), c.serverRefuses ? 1 : 0);
        EXPECT_EQ(form(), &edit) << "still on the form";
        for (auto [index, text] : c.typed)
            EXPECT_EQ(row(edit, index).valueField()->text(), text);
        EXPECT_EQ(edit.alarmEditView().valueDict().get("STOCKCODE").stringValue(), "SH600000");
        EXPECT_TRUE(quotes.alarms("u1").empty());
        nav().pop(false);
        app.runPending();
        settle();
    }
}

// A modify refused while its form was closed, and answered only once a new popover has a form of
// its own out: the refusal is the old form's, the new one hears its own success.
TEST_F(AlarmFormTest, AReplyAnswersTheFormThatAskedNotOneOpenedSince) {
    seed({alarm("SH600036", "40.00")});
    CMAlarmViewController &first = open();
    const base::Value shown = first.alarmView().dataArray().at(0);
    first.addStockAlarmAction("SH600036", false, 1, shown);
    app.advance(1);
    settle();
    quotes.failNextAlarm(Modify, 1, "预警已过期");
    quotes.addFault(peers::Fault::on(kAlarmType).delayed(-1));
    confirmForm();
    app.tap({900, 700});
    app.advance(1);
    ASSERT_TRUE(ui::Popover::visiblePopovers().empty());

    CMAlarmViewController &second = open();
    second.addStockAlarmAction("SH600036", false, 1, shown);
    app.advance(1);
    settle();
    row(*form(), 5).switchBtn()->setOn(false);
    row(*form(), 5).switchBtn()->sendActions(ui::ValueChanged);
    confirmForm();
    quotes.resume();
    settle();
    app.advance(1);
    settle();
    EXPECT_EQ(topAlertMessage(), "");
    EXPECT_EQ(form(), nullptr) << "the new form's own success took it back to the list";
    ASSERT_EQ(quotes.alarms("u1").size(), 1u);
    EXPECT_EQ(quotes.alarms("u1")[0].riseValid, 1);
    EXPECT_EQ(alarmCodes(second), std::vector<std::string>{"SH600036"});
}

// The list asked for by a popover closed at once reaches nobody: the reopened list shows the
// answer to its own query, given after the alarm was added.
TEST_F(AlarmTest, AListAnswersThePopoverThatAsked) {
    quotes.addFault(peers::Fault::on(kAlarmType).delayed(-1));
    open();
    app.tap({900, 700});
    app.advance(1);
    seed({alarm("SH600000")});
    CMAlarmViewController &reopened = open();
    quotes.resume();
    settle();
    EXPECT_EQ(alarmCodes(reopened), std::vector<std::string>{"SH600000"});
    EXPECT_EQ(topAlertMessage(), "");
}

// An add whose answer was lost may have been kept. The next confirmation reads the server's list
// and adds the alarm it confirms only when neither it nor the one kept is there: never a second
// one, and a changed one changes the one kept. A reply cut before its result, or with a result the
// client does not know, is such a lost answer.
TEST_F(AlarmFormTest, AfterAnAddOfUnknownOutcomeTheListIsReadBeforeAddingAgain) {
    using peers::Fault;
    struct Case {
        const char *name;
        std::function<void()> loseTheAnswer;
        bool changeTo312;           // "12" made "312" before confirming again
        std::vector<int> sentAgain; // by the second confirmation, before the list's own query
        std::vector<float> kept;    // the thresholds the server holds in the end
    };
    const Case cases[] = {
        // The server kept it; the reply came back empty.
        {"kept", [&] { quotes.addFault(Fault::on(kAlarmType).cutBody(0)); }, false, {Current}, {12}},
        // The server did nothing and answered with a kind the client does not know.
        {"not kept", [&] { quotes.answerNextAlarmAs(Add, 999); }, false, {Current, Add}, {12}},
        // The server kept 12; the user confirms 312 instead, and 12 becomes 312.
        {"kept, then changed",
         [&] { quotes.addFault(Fault::on(kAlarmType).cutBody(0)); },
         true,
         {Current, Modify},
         {312}},
        {"not kept, then changed", [&] { quotes.answerNextAlarmAs(Add, 999); }, true, {Current, Add}, {312}},
        {"kept, reply cut after its sub-header",
         [&] { quotes.addFault(Fault::on(kAlarmType).cutBody(11)); },
         false,
         {Current},
         {12}},
        {"a result the client does not know",
         [&] { quotes.failNextAlarm(Add, 2); },
         false,
         {Current, Add},
         {12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMAlarmViewController &list = open();
        CMAlarmEditViewController &edit = newForm(list);
        CMInputCell &high = row(edit, 0);
        app.tap(centre(*high.valueField()));
        app.typeText("12");
        c.loseTheAnswer();
        confirmForm();
        EXPECT_EQ(topAlertMessage(), CMAlarmEditViewController::kAddUnknown);
        closeAlerts();
        EXPECT_EQ(alarmSubTypes(), std::vector<int>{Add});
        ASSERT_EQ(form(), &edit);

        if (c.changeTo312) {
            app.tap(centre(*row(edit, 0).valueField()));
            app.pressKey(ui::Key::Home);
            app.typeText("3");
        }
        confirmForm();
        std::vector<int> sent = alarmSubTypes();
        EXPECT_EQ(
            std::vector<int>(sent.begin(), sent.begin() + long(std::min(sent.size(), c.sentAgain.size()))),
            c.sentAgain);
        EXPECT_EQ(topAlertMessage(), "");
        EXPECT_EQ(form(), nullptr) << "back on the list";
        std::vector<float> kept;
        for (const peers::QuoteServer::Alarm &alarm : quotes.alarms("u1"))
            kept.push_back(alarm.high);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(alarmCodes(list), serverCodes());

        app.tap({900, 700});
        app.advance(1);
        std::vector<int32_t> ids;
        for (const peers::QuoteServer::Alarm &alarm : quotes.alarms("u1"))
            ids.push_back(alarm.id);
        base::Ref<StockAlarmData> cleaner = StockAlarmData::create("AlarmTestCleaner");
        cleaner->reqDeleteAlarmArray(ids);
        settle();
        alarmFrames();
    }
}

} // namespace
} // namespace navtoolbar
