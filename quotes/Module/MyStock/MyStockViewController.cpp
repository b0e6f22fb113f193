/*
 * Runs the watchlist screen. It loads the user's group list, keeps the current group's rows in a
 * quotes store, and shows them either as a table (mini minute-line pictures or plain columns) or
 * as a paged grid of charts, with an edit view above both. Every request goes out through
 * requester(), and replies come back in DataPoolCallBack or DataPoolFailed, which route them by
 * reply type to the quote, minute-line and candle handlers. Those handlers ask for the charts of
 * the rows a quote reply brought and redraw whichever view is shown. A shared timer center drives
 * refresh: the controller takes it on appearing and lets go of it on disappearing, using slot 0
 * for the table and slots 1 and 2 for the grid sizes. Week and month candles of indexes and boards
 * are built from day candles.
 */
#include "Module/MyStock/MyStockViewController.h"

#include "Components/CMHelpView.h"
#include "DataBase/DataBase.h"
#include "DataBase/NetData/RequestPosItem.h"
#include "DataBase/NetData/StockDetailStatus.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/CommonControls/MinLine/Mini/MiniViewManager.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/Market/MarketTableBaseView.h"
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "Common/FileFunc.h"
#include "Common/TimeFunc.h"
#include "Common/Util.h"
#include "base/FileManager.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

#include <algorithm>

BASE_REGISTER_CLASS(MyStockViewController);

namespace {

// Reply type of quote requests; DataPoolCallBack and DataPoolFailed send it to ProcQuotes or
// ProcQuotesFailure.
constexpr int QuoteReplyType = 2955;
// Reply type of minute-line requests, routed to ProcMinLine or ProcMinLineFailure.
constexpr int MinLineReplyType = 2942;
// Height of each mini minute-line view that ProcMinLine has MiniViewManager make for a table row.
constexpr float MiniChartHeight = 56;
// The grid's margins: above its cells, and below them for the page dots.
constexpr float GridTopSpace = 15, GridBelowSpace = 30;

// The help's tips, in screen coordinates: the edit button, the group title, a row's information
// button, a column header and the view-type buttons.
struct HelpTip {
    const char *image;
    // Where the tip button sits, in the 1024 by 768 space the help view covers.
    gfx::Rect frame;
};
// SetHelpTip adds one tip button for each entry, in this order.
const HelpTip kHelpTips[] = {{"cover_mask.png", {948, 65, 76, 33}},
                             {"cover_mask.png", {0, 65, 191, 33}},
                             {"info_mask.png", {104, 642, 21, 21}},
                             {"cover_mask.png", {443, 104, 33, 27}},
                             {"cover_mask.png", {821, 63, 127, 33}}};

// The group list the user keeps, else the bundle's.
base::Array readGroupList() {
    // The user's copy is the group-list name plus .plist in the file path. A missing file, an
    // unreadable one, or one that is not an array falls through to the bundle's list.
    std::string documentsCopy =
        FileFunc::getFilePath(std::string(MyStockViewController::GroupListFile) + ".plist");
    if (base::FileManager::exists(documentsCopy))
        if (std::optional<base::Value> list = base::PropertyList::read(documentsCopy); list && list->array())
            return *list->array();
    return loadBundleList(MyStockViewController::GroupListFile);
}

// Week and month are the only periods built from day candles, and only for indexes and boards; see
// reqKLines and chartsFromDays.
bool isMultiDay(int ktype) {
    return ktype == StockFunc::WeekPeriod || ktype == StockFunc::MonthPeriod;
}

// The code's day candles are fewer than the candle store pages back for a week or month list,
// and older ones are left.
bool shortOfDays(const KLineNetData &candles, const std::string &code, int ktype) {
    // A missing day pack, or one flagged isGetFirstKLine, never counts as short, so reqKLines
    // takes another branch for it.
    base::Ref<KLinePack> days = candles.getKLinePack(code, KLineNetData::DayPeriod);
    if (!days || days->isGetFirstKLine)
        return false;
    // For example, if multiDayDays gave 300 for the month period and 120 day candles were held,
    // the code would be short and reqKLines would page back for more.
    return days->rspArray.size() < size_t(KLineNetData::multiDayDays(ktype));
}

// Keeps only entries that are KLineItem objects, in their order, and drops the rest without
// notice, so the result can be shorter than the list.
base::Ref<KLineList> toKLineList(const KLineNetData::ObjectList &list) {
    auto candles = base::make<KLineList>();
    for (const auto &item : list)
        if (auto candle = std::dynamic_pointer_cast<KLineItem>(item))
            candles->push_back(candle);
    return candles;
}

} // namespace

// Removes every registration of this object, including both made in initData.
MyStockViewController::~MyStockViewController() {
    base::NotificationCenter::shared().removeObserver(this);
}

// Each request carries the controller as the data pool delegate, so its replies arrive at
// DataPoolCallBack or DataPoolFailed.
QuoteRequester MyStockViewController::requester() {
    return base::Ref<DataPoolDelegate>(self<MyStockViewController>());
}

void MyStockViewController::viewDidLoad() {
    CMViewController::viewDidLoad();
    // A view loaded again after a memory warning keeps the stores and their outstanding requests.
    if (!m_klineLib)
        m_klineLib = base::make<KLineNetData>();
    if (!m_mviews)
        m_mviews = base::make<MiniViewManager>();
    // The quotes store must exist before initData, because useGroupList fills it through
    // createMyStockDataArray.
    if (!m_myStockQuotesData) {
        m_myStockQuotesData = MyStockQuotesData::create();
        m_myStockQuotesData->setMyStockDataArray(m_myStockDataArray);
        m_myStockQuotesData->extendedFieldsFlag = 511;
    }
    // initData runs before initUI because the bar takes the group name initData chose and the
    // table takes the rows it loaded.
    initData();
    initUI();
    // The edit flag outlives the view: a view made again in edit mode opens in it.
    if (s_editFlag) {
        s_editFlag = false;
        BtnEditMyStockAction(m_configBarView->editButton());
    }
    // Asks for the first page of quotes; reqQuotesByPage sends nothing when the group has no rows.
    reqQuotesByPage(0);
}

void MyStockViewController::viewDidUnload() {
    CMViewController::viewDidUnload();
    // The grid went with the view; choosing a grid type makes it again in the new one.
    m_myMultiStockShowView.reset();
}

void MyStockViewController::initData() {
    // Each load starts at view type 0, the table; SwitchTabButtonAction changes it.
    m_currentViewType = 0;
    base::Weak<MyStockViewController> weak = weakSelf<MyStockViewController>();
    auto &centre = base::NotificationCenter::shared();
    // Once, however often the view is loaded.
    centre.removeObserver(this, DataManager::MyStockSwitchCenter);
    centre.removeObserver(this, DataBase::CommonNotify);
    // Both observers hold only a weak reference, so a notification that arrives after the
    // controller is gone is dropped.
    centre.addObserver(weak, DataManager::MyStockSwitchCenter, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            self->MyStockSwitchAction(n);
    });
    centre.addObserver(weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            self->CommonNotify(n);
    });
    base::Array groups = readGroupList();
    // Without a group of the user's the bundle's list serves; without any, the screen stays empty.
    useGroupList(groups.size() ? groups : loadBundleList(GroupListFile));
}

void MyStockViewController::useGroupList(const base::Array &groups) {
    m_myStockModelArray = groups;
    // An empty list clears the current group and rows. It also clears the damaged flag, so the
    // empty-state label stays hidden.
    if (groups.size() == 0) {
        m_currentModelName.clear();
        m_currentModelFileName.clear();
        m_myStockArray = base::Array();
        m_groupFileDamaged = false;
        m_myStockQuotesData->createMyStockDataArray(m_myStockArray);
        showEmptyState();
        return;
    }
    // The first group in the list becomes current, and its file name picks the rows to load.
    m_currentModelName = groups[0]["ModelName"].stringValue();
    m_currentModelFileName = groups[0]["ModelFileName"].stringValue();
    reloadMyStockArray(m_currentModelFileName);
}

void MyStockViewController::initUI() {
    SetNavigationWithShowSettings(true, false, true);
    SetNavigationWithShowBreakingNews(true);
    SetNavigationWithSearchBar();
    // Shown at most once, and only when a tab bar controller exists.
    SetHelpTip();
    view().setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    if (ui::NavigationController *nav = navigationController())
        nav->navigationBar().setTint(gfx::Color::rgba(0.096f, 40 / 255.f, 53 / 255.f));

    m_configBarView = base::make<ConfigBarView>(BarFrame);
    m_configBarView->delegate = weakSelf<MyStockViewController>();
    m_configBarView->SetButtonListTitle(m_currentModelName);
    m_configBarView->SetSelectedCircleTabIndex(0, 0);
    view().addSubview(m_configBarView);

    m_configView = base::make<ConfigView>(QuoteFrame);
    m_configView->setHidden(true);
    view().addSubview(m_configView);

    m_myStockTableView = base::make<MyStockTableView>(QuoteFrame);
    m_myStockTableView->delegate = weakSelf<MyStockViewController>();
    m_myStockTableView->parentControllerTarget = weakSelf<MyStockViewController>();
    // The table and the quotes store are both handed m_myStockDataArray.
    m_myStockTableView->SetTableDataArray(m_myStockDataArray);
    view().addSubview(m_myStockTableView);
    // The edit view stays above the table even though the table was added after it.
    view().bringSubviewToFront(m_configView.get());

    m_emptyStateLabel = base::make<ui::Label>(EmptyStateFrame);
    m_emptyStateLabel->setText(DataManager::UnreadableGroupText);
    m_emptyStateLabel->setFont(gfx::Font::boldSystem(18));
    m_emptyStateLabel->setTextColor(gfx::Color::white());
    m_emptyStateLabel->setBackgroundColor(gfx::Color::clear());
    m_emptyStateLabel->setTextAlignment(gfx::Align::Center);
    m_emptyStateLabel->userInteractionEnabled = false;
    view().addSubview(m_emptyStateLabel);
    // The label shows the unreadable-group text only while the current group file is flagged as
    // damaged.
    showEmptyState();
}

void MyStockViewController::SetHelpTip() {
    DataManager &data = DataManager::sharedDataManager();
    ui::TabBarController *tabs = tabBarController();
    if (!tabs || !data.IsFirstShowHelp(HelpID))
        return;
    // The flag is cleared before the help is built, so the help appears only once.
    data.SetHelpShowState(false, HelpID);
    // Screen coordinates, as the tab bar's own strips are placed in its view under the status bar.
    float statusBar = ui::Screen::main().applicationFrame().y();
    // For example, with a 20-point status bar the help's frame starts at y = -20, covering the
    // status bar strip in the tab bar's view.
    auto help = CMHelpView::create(gfx::Rect{0, 0, 1024, 768}.offset(0, -statusBar));
    help->backgroundImage().setImage(gfx::Image::named("mystock_mask.png"));
    for (const HelpTip &tip : kHelpTips)
        help->SetTipButtonWithImage(tip.image, tip.frame);
    // Added to the tab bar controller's view so that it also covers the tab bar.
    tabs->view().addSubview(help);
}

void MyStockViewController::viewWillAppear(bool animated) {
    CMViewController::viewWillAppear(animated);
    // Registers as the active controller with the trade message center each time the screen comes
    // into view.
    TradeMsgCenter::sharedTradeMsgCenter()->setCurrentActiveVCHandle(weakSelf<MyStockViewController>());
}

void MyStockViewController::viewDidAppear(bool animated) {
    CMViewController::viewDidAppear(animated);
    // Takes the shared timer for the current slot before any data is asked for.
    resetCurTimerCenter();
    // When dataHasOverTime reports the data as stale since the view left, it is asked for at once
    // instead of waiting for the first tick.
    if (dataHasOverTime())
        reqDataOnTimer(getCurTabIndex());
}

void MyStockViewController::viewWillDisappear(bool animated) {
    CMViewController::viewWillDisappear(animated);
    // The timer is shared, so it is released only while this controller still holds it; a screen
    // that has already taken it over keeps it.
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter())
        if (timer->controller().get() == static_cast<TimerCenterDelegate *>(this))
            timer->setController({});
    // Recorded so that viewDidAppear can judge how old the data is.
    setViewDisappearTick();
}

bool MyStockViewController::shouldAutorotateTo(ui::Orientation orientation) {
    bool landscape =
        orientation == ui::Orientation::LandscapeLeft || orientation == ui::Orientation::LandscapeRight;
    // Only landscape is allowed, and the loaded views are laid out again in their landscape
    // frames.
    if (landscape && isViewLoaded()) {
        m_configBarView->reLayout(BarFrame);
        m_configView->reLayout(QuoteFrame);
        m_myStockTableView->reLayout(QuoteFrame);
        // The grid exists only after a grid type has been chosen.
        if (m_myMultiStockShowView)
            m_myMultiStockShowView->setFrame(QuoteFrame);
    }
    return landscape;
}

base::Opt<void> MyStockViewController::traderButtonAction(ui::View &) {
    TradeMsgCenter::EnterTradeBar();
    return {};
}

// --- Group and rows

void MyStockViewController::reloadMyStockArray(const std::string &fileName) {
    // Reads the group's rows and its damaged flag from the data manager, rebuilds the quotes
    // store's rows from them, and updates the empty-state label.
    DataManager &files = DataManager::sharedDataManager();
    m_myStockArray = files.GetCurrentMyStockArrayByModelName(fileName);
    m_groupFileDamaged = files.IsMyStockFileDamaged(fileName);
    m_myStockQuotesData->createMyStockDataArray(m_myStockArray);
    showEmptyState();
}

void MyStockViewController::showEmptyState() {
    // Before initUI there is no label yet; the flag is kept and applied when initUI calls this.
    if (!m_emptyStateLabel)
        return;
    m_emptyStateLabel->setHidden(!m_groupFileDamaged);
    // showGrid calls this after adding the grid, so the label is raised above the grid too.
    view().bringSubviewToFront(m_emptyStateLabel.get());
}

void MyStockViewController::ReloadModelStocks(const std::string &fileName) {
    reloadMyStockArray(fileName);
    // In edit mode only the edit view is fed, with the raw rows and the file name. The table and
    // grid wait until editing ends, when BtnEditMyStockAction reloads again.
    if (editing()) {
        m_configView->currentModelFileName = fileName;
        m_configView->SetTableDataArray(m_myStockArray);
        return;
    }
    // A hidden table is not fed or redrawn.
    if (!m_myStockTableView->isHidden()) {
        m_myStockTableView->SetTableDataArray(m_myStockDataArray);
        m_myStockTableView->RefreshTableView();
    }
    if (gridShown())
        m_myMultiStockShowView->SetGridDataArray(gridEntries(), true);
}

base::Array MyStockViewController::gridEntries() const {
    // One dictionary per row, in the rows' current order. A missing code or name becomes an empty
    // string, and basicInf is the row's quote record as it stands.
    base::Array entries;
    for (const auto &row : m_myStockDataArray->items)
        entries.add(base::Dict{{"MarketCode", row->MarketCode.value_or("")},
                               {"StockName", row->StockName.value_or("")},
                               {"basicInf", row->basicInf}});
    return entries;
}

void MyStockViewController::refreshGridRecords() {
    // Entries and rows are paired by index, up to the shorter of the two, so the grid's order must
    // match the rows it was fed from.
    const base::Array &entries = m_myMultiStockShowView->pages().list();
    const auto &rows = m_myStockDataArray->items;
    // A copy of a dictionary is the grid's dictionary itself.
    for (size_t i = 0; i < rows.size() && i < entries.size(); ++i)
        if (const base::Dict *entry = entries[i].dict())
            base::Dict(*entry).set("basicInf", rows[i]->basicInf);
}

void MyStockViewController::ResetMyModuleAndStockArray() {
    // Does nothing when no group list was loaded or the view is not loaded. Otherwise the bundle's
    // list replaces the user's in memory, its first group becomes current, and the bar and views
    // are reloaded.
    if (m_myStockModelArray.size() == 0 || !isViewLoaded())
        return;
    useGroupList(loadBundleList(GroupListFile));
    m_configBarView->SetButtonListTitle(m_currentModelName);
    m_configBarView->SetSelectedCircleTabIndex(0, 0);
    ReloadModelStocks(m_currentModelFileName);
}

void MyStockViewController::MyStockSwitchAction(const base::Notification &notification) {
    // Only AddedNewStock messages count, and only for the group on screen.
    if (notification.userInfo.get("MSG_ID").stringValue() != "AddedNewStock")
        return;
    base::Value data = notification.userInfo.get("Data");
    if (data["ModelName"].stringValue() != m_currentModelName || !isViewLoaded())
        return;
    // The file name is taken from the message, not from the current group.
    ReloadModelStocks(data["ModelFileName"].stringValue());
    if (editing())
        return;
    // Several changes in quick succession give one re-request, after the last.
    base::RunLoop &loop = base::RunLoop::main();
    loop.cancelPerforms(this, "rereqData");
    loop.performAfter(RereqDelay,
                      base::Action(weakSelf(), "rereqData", [this](base::Object *) { rereqData(); }));
}

// --- Requests

void MyStockViewController::reqQuotesByPage(int page) {
    // A group with no rows sends nothing.
    if (m_myStockDataArray->items.empty())
        return;
    m_myStockQuotesData->reqQuotesByPage(page, requester());
}

void MyStockViewController::rereqData() {
    // The held page quotes are cleared first, so the re-request starts again from page 0.
    m_myStockQuotesData->clearPageQuotesArray();
    reqQuotesByPage(0);
}

void MyStockViewController::reqMinLines(const QuoteRecords &records, int count) {
    // Every minute-line request goes through here to MiniViewManager, with the controller as
    // requester.
    m_mviews->reqMinLinesWithQuotesArray(records, 0, count, requester(), 0);
}

void MyStockViewController::reqKLines(const QuoteRecords &records, int ktype, int count, int reqCount) {
    // Clamps count to the records held, and a negative count asks for nothing. For example, 6
    // records with a count of 4 ask for the first 4.
    const size_t n = std::min(records.size(), size_t(std::max(count, 0)));
    for (size_t i = 0; i < n; ++i) {
        const std::string &code = records[i]->code;
        if (code.empty())
            continue;
        // Only an index or board in week or month builds its candles from day candles; every other
        // code asks for its own period.
        const bool fromDays = isMultiDay(ktype) && StockFunc::isIndexOrBoard(code, records[i].get());
        const base::Ref<KLinePack> days = m_klineLib->getKLinePack(code, KLineNetData::DayPeriod);
        if (fromDays && (!days || days->rspArray.empty())) {
            // The newest days, from the cache when it has them, and then the older ones.
            m_klineLib->reqKLine(requester(), code, ktype, true, reqCount, true);
        } else if (fromDays && shortOfDays(*m_klineLib, code, ktype)) {
            // Days left out, by the cache or by a page lost on its way, are paged back for.
            m_klineLib->reqMultiDayKLine(requester(), code, ktype, true, true);
        } else {
            // Reached by any code outside the day-built case, and by one whose day candles are
            // already held and not short; fromDays is passed as the last argument.
            m_klineLib->reqKLine(requester(), code, ktype, false, reqCount, fromDays);
        }
    }
}

bool MyStockViewController::chartsFromDays(const std::string &code, int ktype) const {
    if (!isMultiDay(ktype))
        return false;
    // The row's own quote record helps judge index or board. A code not in the rows is judged by
    // its code alone, with no record.
    for (const auto &row : m_myStockDataArray->items)
        if (row->MarketCode == code)
            return StockFunc::isIndexOrBoard(code, row->basicInf.get());
    return StockFunc::isIndexOrBoard(code, nullptr);
}

const KLineNetData::ObjectList *MyStockViewController::builtFromDays(const std::string &code,
                                                                     int ktype) const {
    // Built candles are stored under the period plus ComputedPeriodOffset. Only when some already
    // exist are they built again; otherwise the result is null.
    const auto *list = m_klineLib->getKLineRspArray(code, ktype + KLineNetData::ComputedPeriodOffset);
    // Days that came while another period was shown are added in.
    return list && !list->empty() ? m_klineLib->calcMultiDayKData(code, ktype, false) : nullptr;
}

void MyStockViewController::reqFirstPageCharts(const QuoteRecords &records) {
    // Periods 1 and up are candle periods and 0 is the minute line. A grid in a candle period gets
    // one grid page of candles; a table or minute-line grid gets the first rows' minute lines.
    if (gridShown() && m_myMultiStockShowView->ktype() >= 1)
        reqKLines(records, m_myMultiStockShowView->ktype(), m_myMultiStockShowView->pages().pageSize(),
                  FirstPageCandles);
    else
        reqMinLines(records, FirstRowsCharted);
}

void MyStockViewController::prereqNextPageQuotes(double offset, double rowHeight) {
    m_myStockQuotesData->prereqNextPageQuotes(offset, rowHeight, requester());
}

void MyStockViewController::reqCurScreenData(const std::vector<int> &visibleRows) {
    QuoteRecords records;
    // When the store's call returns false, the minute lines for the records it filled are asked
    // for here.
    if (!m_myStockQuotesData->reqCurScreenData(visibleRows, records, requester()))
        reqMinLines(records, int(records.size()));
}

void MyStockViewController::reqCurScreenQuotes(const std::vector<int> &visibleRows) {
    m_myStockQuotesData->reqCurScreenQuotes(visibleRows, requester());
}

void MyStockViewController::resetQuotesSortId(int sortID, int sortType) {
    // When the store can return sorted records at once, only their minute lines are asked for and
    // the table is redrawn. Otherwise, a live link shows the waiting alert until the sort reply,
    // and a dead link shows the offline tip.
    std::optional<QuoteRecords> sorted = m_myStockQuotesData->beginQuotesSort(
        sortID, sortType, int(m_myStockDataArray->items.size()), requester());
    if (sorted) {
        reqMinLines(*sorted, FirstRowsCharted);
        m_myStockTableView->RefreshTableView();
        return;
    }
    if (DataBase::sharedDataBase()->isHQConnected())
        startSortWaiting();
    else
        Util::ShowTipBox(SortOfflineTip);
}

void MyStockViewController::startSortWaiting() {
    gfx::Rect b = view().bounds();
    // Centred in the view. For example, a 1024 by 704 view and a 200 by 100 alert give an origin
    // of 412, 302.
    startWaitingAlert(
        {(b.width() - WaitingWidth) / 2, (b.height() - WaitingHeight) / 2, WaitingWidth, WaitingHeight});
}

bool MyStockViewController::redoLostSort() {
    // The alert appears only when the store sends a lost sort again. The true result makes
    // reqDataOnTimer skip that tick's refresh.
    if (!m_myStockQuotesData->reqLostSort(int(m_myStockDataArray->items.size()), requester()))
        return false;
    startSortWaiting();
    return true;
}

// --- Replies

void MyStockViewController::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    // A reply without parameters is ignored, and so is any other reply type.
    if (!params)
        return;
    if (reqType == QuoteReplyType)
        ProcQuotes(params);
    else if (reqType == MinLineReplyType)
        ProcMinLine(params);
    else if (reqType == KLineNetData::CandleReplyType)
        ProcKLine(params);
}

base::Opt<void> MyStockViewController::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (!params)
        return {};
    if (reqType == QuoteReplyType)
        ProcQuotesFailure(params);
    else if (reqType == MinLineReplyType)
        ProcMinLineFailure(params);
    else if (reqType == KLineNetData::CandleReplyType)
        ProcKLineFailure(params);
    return {};
}

void MyStockViewController::ProcQuotesFailure(const base::Ref<ReqParams> &params) {
    // A failure for a quote array the store does not hold is ignored.
    if (!m_myStockQuotesData->holds(params->object("rspArray")))
        return;
    // Only a failed sort reply with the waiting alert still up closes the alert. It then shows the
    // sort failure tip when connected and the offline tip when not.
    if (m_myStockQuotesData->ProcFailure(int(params->get("tag").intValue())) ==
            MyStockQuotesData::SortReply &&
        waitingAlert()) {
        stopWaitingAlert();
        Util::ShowTipBox(DataBase::sharedDataBase()->isHQConnected() ? SortFailedTip : SortOfflineTip);
    }
}

void MyStockViewController::ProcMinLineFailure(const base::Ref<ReqParams> &params) {
    // When MiniViewManager returns the lost code, its grid cell is marked failed in period 0, the
    // minute line.
    std::optional<std::string> code = m_mviews->ProcFailure(params);
    if (code && gridShown())
        m_myMultiStockShowView->ChartFailed(*code, 0);
}

void MyStockViewController::ProcKLineFailure(const base::Ref<ReqParams> &params) {
    base::Ref<KLinePack> pack = KLinePack::getKLinePackFromDict(params->object("pack"));
    if (!pack || !gridShown())
        return;
    // The days of an index's weeks or months were lost: its cell in that period says so.
    const int shown = m_myMultiStockShowView->ktype();
    // For example, a lost day pack for an index while the grid shows months marks the month cell.
    // A lost day pack for a plain stock marks the day cell.
    const bool daysOfShown = pack->ktype == KLineNetData::DayPeriod && chartsFromDays(pack->code, shown);
    m_myMultiStockShowView->ChartFailed(pack->code, daysOfShown ? shown : pack->ktype);
}

void MyStockViewController::ProcQuotes(const base::Ref<ReqParams> &params) {
    std::optional<QuoteRecords> records;
    int startid = -1, value = 0;
    // The store decodes the reply by its tag and returns its kind. startid stays -1 unless the
    // store sets it, and the grid is redrawn only when it does.
    int result = m_myStockQuotesData->ProcQuotes(int(params->get("tag").intValue()), records, startid, value);
    if (result == MyStockQuotesData::VisibleReply) {
        // The value is the period the rows or cells were asked for.
        if (records && value >= 1)
            reqKLines(*records, value, int(records->size()), PageCandles);
        else if (records)
            reqMinLines(*records, int(records->size()));
    } else if (result == MyStockQuotesData::SortReply) {
        // A sort reply without records changes nothing, and the waiting alert stays up.
        if (!records)
            return;
        reqFirstPageCharts(*records);
        stopWaitingAlert();
    } else if (result == MyStockQuotesData::PageReply) {
        // Only page 0, with value 0, asks for first-page charts.
        if (value == 0 && records)
            reqFirstPageCharts(*records);
    } else {
        // Replies of any other kind redraw nothing.
        return;
    }
    if (!m_myStockTableView->isHidden())
        m_myStockTableView->RefreshTableView();
    // The grid holds its own entries, so their quote records are replaced before it redraws the
    // range that starts at startid.
    if (records && startid >= 0 && gridShown()) {
        refreshGridRecords();
        m_myMultiStockShowView->UpdateQuotes(startid, int(records->size()));
    }
}

void MyStockViewController::ProcMinLine(const base::Ref<ReqParams> &params) {
    base::Ref<MinLinePack> pack = MinLinePack::getMinLinePackFromDict(params->object("pack"));
    if (!pack)
        return;
    // The code is taken from the parameters, not from the pack.
    std::string code = params->get("code").stringValue();
    base::Ref<MinLineList> list = toMinLineList(pack->rspArray);
    if (!m_myStockTableView->isHidden()) {
        base::Ref<MiniMinLineView> mview = m_mviews->getMViewWithCreate(code, MiniChartHeight);
        // The table's mini view is drawn only once it has a quote record to draw against;
        // updateTick records when.
        if (mview->basicInf()) {
            mview->updateTick = TimeFunc::getCurTick();
            mview->Update(mview->basicInf(), list);
        }
        m_myStockTableView->UpdateMinLineView(mview, code);
    }
    // The grid gets the same list whether or not the table is shown.
    if (gridShown())
        m_myMultiStockShowView->UpdateMinLine(code, list);
}

void MyStockViewController::ProcKLine(const base::Ref<ReqParams> &params) {
    base::Ref<KLinePack> pack = KLinePack::getKLinePackFromDict(params->object("pack"));
    // Candles are only used by the grid, so they are dropped when the grid is not shown.
    if (!pack || pack->code.empty() || !gridShown())
        return;
    const int shown = m_myMultiStockShowView->ktype();
    // Any pack other than the day candles of an index or board shown in week or month goes
    // straight to the grid under its own period.
    if (pack->ktype != KLineNetData::DayPeriod || !chartsFromDays(pack->code, shown)) {
        m_myMultiStockShowView->UpdateKLine(pack->code, toKLineList(pack->rspArray), pack->ktype);
        return;
    }
    // Days for an index's weeks or months: built once the older ones asked for are all in.
    if (!pack->canProcessRsp())
        return;
    // When calcMultiDayKData returns null, nothing is drawn.
    if (const auto *list = m_klineLib->calcMultiDayKData(pack->code, shown, false))
        m_myMultiStockShowView->UpdateKLine(pack->code, toKLineList(*list), shown);
}

// --- Refresh

int MyStockViewController::getCurTabIndex() const {
    if (!gridShown())
        return 0;
    // Slot 0 is the table, 2 is the six-cell grid (2 by 3), and 1 is any other grid, such as 2 by
    // 2.
    return m_currentRow * m_currentCol == MultiStocksShowView::SixCellPage ? 2 : 1;
}

void MyStockViewController::resetCurTimerCenter() {
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter()) {
        timer->setController(weakSelf<MyStockViewController>());
        // Each slot has its own timer id, FirstTimerID plus the slot, so OnTimerCenterNotify can
        // tell which view is due.
        timer->resetCountDown(RefreshPeriod, FirstTimerID + getCurTabIndex());
    }
}

base::Opt<void> MyStockViewController::resetTimerCenterOnScroll(int slot) {
    // Restarts the countdown for the given slot without taking the timer over.
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter())
        timer->resetCountDown(RefreshPeriod, FirstTimerID + slot);
    return {};
}

base::Opt<void> MyStockViewController::OnTimerCenterNotify(int32_t userID) {
    // Ids outside the three slots, an unloaded view, and edit mode all skip the refresh.
    if (isViewLoaded() && !editing() && userID >= FirstTimerID && userID <= FirstTimerID + 2)
        reqDataOnTimer(userID - FirstTimerID);
    return {};
}

void MyStockViewController::reqDataOnTimer(int slot) {
    // Offline, nothing is asked for. A sort that was lost earlier is sent again in place of this
    // tick's refresh.
    if (!DataBase::sharedDataBase()->isHQConnected() || redoLostSort())
        return;
    // Each view asks only for its on-screen rows, and only when it is the view shown for that
    // slot.
    if (slot == 0 && !m_myStockTableView->isHidden())
        m_myStockTableView->reqCurScreenQuotes();
    else if (slot > 0 && gridShown())
        m_myMultiStockShowView->reqCurScreenQuotes();
}

void MyStockViewController::CommonNotify(const base::Notification &notification) {
    base::Value status = notification.userInfo.get("HQConnectStatus");
    // When the link comes back, the alert closes, both chart stores are set all idle, and a lost
    // sort is sent again.
    if (status.boolValue()) {
        stopWaitingAlert();
        m_klineLib->setAllIdle();
        m_mviews->minLineLib()->setAllIdle();
        redoLostSort();
    } else if (!status.isNull() && m_myStockQuotesData->sortUnfinished() && waitingAlert()) {
        // The sort's quotes went with the link: no box for the whole outage.
        stopWaitingAlert();
        Util::ShowTipBox(SortOfflineTip);
    }
    // Returning to the foreground clears all minute-line data.
    if (notification.userInfo.get("AppActiveState").stringValue() == "AppDidBecomeActive")
        m_mviews->minLineLib()->clearAllMinLinesData();
}

// --- User actions

base::Opt<void> MyStockViewController::SwitchTabButtonAction(ui::Button &sender) {
    // Tags are offsets from modelTag: 0 and 1 are table modes, 2 is the 2 by 2 grid, and 3 is the
    // 2 by 3 grid. Any other tag changes only the timer.
    const int type = sender.tag - ConfigBarView::modelTag;
    if (type == 0 || type == 1) {
        m_currentViewType = int16_t(type);
        m_myStockTableView->setHidden(false);
        if (m_myMultiStockShowView)
            m_myMultiStockShowView->setHidden(true);
        m_configBarView->EnableCircleBtn(false);
        // Mini-chart mode asks for the on-screen rows' data first; type 0 then maps to table mode
        // 1 and type 1 to mode 0.
        if (type == 0)
            m_myStockTableView->reqCurScreenData();
        m_myStockTableView->ResetTableMode(type == 0 ? 1 : 0);
    } else if (type == 2) {
        m_currentViewType = 2;
        m_myStockTableView->setHidden(true);
        // Margins of 15 points at both sides and between the cells.
        showGrid(2, 2, 15, 15);
        m_configBarView->EnableCircleBtn(true);
    } else if (type == 3) {
        m_currentViewType = 3;
        m_myStockTableView->setHidden(true);
        m_configBarView->EnableCircleBtn(true);
        // Landscape only: three columns across the 1024-point screen.
        showGrid(2, 3, 10, 10);
    }
    // The timer moves to the slot of whichever view is now shown.
    resetCurTimerCenter();
    return {};
}

void MyStockViewController::showGrid(int rows, int cols, float leftRightSpace, float gap) {
    m_currentRow = rows;
    m_currentCol = cols;
    // The grid is made on first use, and its frame, delegate and target are set only then.
    const bool made = !m_myMultiStockShowView;
    if (made) {
        m_myMultiStockShowView = base::make<MultiStocksShowView>(QuoteFrame);
        m_myMultiStockShowView->delegate = weakSelf<MyStockViewController>();
        m_myMultiStockShowView->parentControllerTarget = weakSelf<MyStockViewController>();
        view().addSubview(m_myMultiStockShowView);
        // Raises the empty-state label back above the new grid.
        showEmptyState();
    }
    MultiStocksShowView &grid = *m_myMultiStockShowView;
    grid.setRowNum(rows);
    grid.setColNum(cols);
    grid.setTopSpace(GridTopSpace);
    grid.setBelowSpace(GridBelowSpace);
    grid.setLeftRightSpace(leftRightSpace);
    grid.setMidVerSpace(gap);
    grid.setMidHorSpace(gap);
    grid.setHidden(false);
    // A grid made before keeps the page of its current stock.
    grid.SetGridDataArray(gridEntries(), made);
}

base::Opt<void> MyStockViewController::SwitchCircleTabAction(ui::Button &sender) {
    if (!m_myMultiStockShowView)
        return {};
    // Candles are saved and removed before the grid changes period.
    m_klineLib->saveAndRemoveAllKLines();
    m_myMultiStockShowView->SwitchCircle(sender.tag - ConfigBarView::circleTag);
    return {};
}

base::Opt<void> MyStockViewController::ReturnCurrentSelectedPageNum(int currentPage, int pageSize) {
    // A page size of zero or less would divide by zero below, so nothing is asked.
    if (pageSize <= 0)
        return {};
    // Quote pages hold 25 rows; fetch the next one a few grid pages before it is reached.
    const int margin = pageSize <= 5 ? 3 : 2;
    const int perPage = MyStockQuotesData::PageSize;
    // Pages are checked from the last down, so only the furthest page reached is asked for. For
    // example, with 25 rows per page, 4 cells and margin 3, page 1 is asked from grid page 25/4 -
    // 3 = 3 on, and page 2, if there is one, from 50/4 - 3 = 9.
    for (int page = MyStockQuotesData::PageCount - 1; page >= 1; --page)
        if (currentPage >= page * perPage / pageSize - margin) {
            reqQuotesByPage(page);
            break;
        }
    return {};
}

base::Opt<void> MyStockViewController::BtnEditMyStockAction(ui::Button &sender) {
    s_editFlag = !s_editFlag;
    sender.setTitle(s_editFlag ? "完成" : "编辑");
    m_configView->setHidden(!s_editFlag);
    m_configBarView->EnableTabBtn(!s_editFlag);
    // Circle buttons apply only to grid types 2 and 3, so only those are disabled while editing.
    if (m_currentViewType >= 2)
        m_configBarView->EnableCircleBtn(!s_editFlag);
    if (s_editFlag) {
        view().bringSubviewToFront(m_configView.get());
        ReloadModelStocks(m_currentModelFileName);
        return {};
    }
    // Leaving edit mode brings the table forward, reloads the group the edit view may have
    // changed, and asks for its quotes again from page 0.
    view().bringSubviewToFront(m_myStockTableView.get());
    ReloadModelStocks(m_currentModelFileName);
    rereqData();
    return {};
}

base::Opt<void> MyStockViewController::ReturnStockName(const std::string &, const std::string &code,
                                                       int index) {
    // The name is not used; the code and row index open the detail.
    openDetail(code, index);
    return {};
}

base::Opt<void> MyStockViewController::ReturnSelectedGridStockName(const std::string &,
                                                                   const std::string &marketCode,
                                                                   int stockIndex) {
    // Without a grid, the detail opens on the minute line.
    const int ktype = m_myMultiStockShowView ? m_myMultiStockShowView->ktype() : 0;
    if (const base::Ref<StockDetailStatus> &status = DataBase::sharedDataBase()->IO_StockDetailStatus()) {
        // setIsShowKLine resets the period, so the period follows it.
        status->setIsShowKLine(ktype >= 1);
        if (ktype >= 1)
            status->setShowKType(ktype);
    }
    openDetail(marketCode, stockIndex);
    return {};
}

void MyStockViewController::openDetail(const std::string &code, int index) {
    ui::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // The rows as displayed, so that previous and next follow a sort.
    base::Array shown;
    for (const auto &row : m_myStockDataArray->items)
        shown.add(base::Dict{{"MarketCode", row->MarketCode.value_or("")},
                             {"StockName", row->StockName.value_or("")}});
    auto detail = base::make<StockDetailViewController>();
    detail->SetStockCodeMarket(code);
    detail->setCurrentModelName(m_currentModelName);
    detail->setCurrentModelFileName(m_currentModelFileName);
    // The list holds the rows in their current order, and index is passed as given.
    detail->SetCheckStocksArray(shown, index);
    nav->push(detail, true);
}

// --- The grid's data

void MyStockViewController::reqCurScreenData(const std::vector<base::Ref<StockQuoteInf>> &records,
                                             int startid, bool needReqBasicInf, int ktype) {
    // Records whose quote records are already held get their charts at once: minute lines for
    // period 0, one page of candles for any other period.
    if (!needReqBasicInf) {
        if (ktype < 1)
            reqMinLines(records, int(records.size()));
        else
            reqKLines(records, ktype, int(records.size()), PageCandles);
        return;
    }
    // The charts follow the quotes' reply.
    m_myStockQuotesData->reqVisibleQuotes(records, startid, ktype, requester());
}

void MyStockViewController::reqCurScreenQuotes(const std::vector<std::string> &codes, int startid,
                                               int ktype) {
    m_myStockQuotesData->reqVisibleQuotes(codes, startid, ktype, requester());
}

base::Ref<MinLineList> MyStockViewController::getMinLineList(const std::string &code) {
    // Null when the minute-line store holds nothing for the code.
    const auto *list = m_mviews->minLineLib()->getMinLineRspArray(code);
    return list ? toMinLineList(*list) : nullptr;
}

base::Ref<KLineList> MyStockViewController::getKLineList(const std::string &code, int ktype) {
    // Week and month of an index or board come from built candles, which stay null until they are
    // built once; other codes come from the store's own period.
    const auto *list =
        chartsFromDays(code, ktype) ? builtFromDays(code, ktype) : m_klineLib->getKLineRspArray(code, ktype);
    return list ? toKLineList(*list) : nullptr;
}

void MyStockViewController::didReceiveMemoryWarning() {
    CMViewController::didReceiveMemoryWarning();
    // Only a grid that is off screen, at view type 0 or 1, is dropped; showGrid makes a new one
    // when needed.
    if (m_myMultiStockShowView && m_currentViewType <= 1) {
        m_myMultiStockShowView->removeFromSuperview();
        m_myMultiStockShowView.reset();
    }
}
