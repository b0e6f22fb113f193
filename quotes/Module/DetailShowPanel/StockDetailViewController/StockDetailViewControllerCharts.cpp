// The chart column of the stock detail screen: tab strip, intraday chart over the level-2 deal
// queue, candle chart with its period slider, company-data tab, indicator and level-2 menus,
// overlay stocks, the information mine and the full-screen chart.

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "Common/ServerConfig.h"
#include "Common/StylePool.h"
#include "Common/TimeFunc.h"
#include "Components/CMHelpView.h"
#include "DataBase/DataBase.h"
#include "DataBase/NetData/StockBoardInf.h"
#include "Module/NewsViewController/InfoBombViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "Module/StockDataBaseMgnt/IndexNetData.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "base/Str.h"
#include "gfx/Image.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

#include <cmath>

namespace {

using ObjectList = StockFunc::ObjectList;

// Periods up to kLastMinuteKType are minute candles, which ProcKLine draws straight from their own
// reply. Day (7) is the base that week (8) and month (9) may be built from.
constexpr int kDayKType = 7, kWeekKType = 8, kMonthKType = 9, kLastMinuteKType = 6;
// A fund's candle chart draws no main-pane indicator.
constexpr int32_t kNoMainTech = 4098;
// Indexed by exright type. changeExright retitles the button only for a type from 0 to 2 and
// leaves the title alone for any other type.
constexpr const char *kExrightTitles[] = {"不复权", "前复权", "后复权"};
// The slider captions, in the same order as kSliderKTypes: index 0 is ktype 7, indexes 1 to 3 are
// ktypes 2, 3 and 5, index 4 is 8 and index 5 is 9. Both tables must keep the same length and
// order, or a tick would load another period than its caption.
const std::vector<std::string> kSliderTags = {"日线", "5分钟", "15分钟", "60分钟", "周线", "月线"};

// One level-2 menu entry: its caption and the id passed to changeLevel2TechIndex. These ids are
// the same numbers ProcChartReply receives as level-2 reply types.
struct Level2Item {
    const char *name;
    int32_t id;
};
// The candle chart's level-2 entries. Each id here has a case in ProcChartReply that feeds the
// candle view's level-2 pane.
constexpr Level2Item kKLineLevel2Items[] = {
    {"DDX", 2918}, {"DDY", 2919}, {"DDZ", 2920}, {"主力资金", 2928}, {"BS点", 2933}};
// The intraday chart's level-2 entries. Each id has a case in ProcChartReply that feeds the trend
// view.
constexpr Level2Item kMLineLevel2Items[] = {{" 成交单差", 2923}, {" 分时DDX", 2922}, {" 总买总卖", 2924}};

// One tip button of the first-time help overlay: its image and its frame within the full-screen
// overlay.
struct HelpTip {
    const char *image;
    gfx::Rect frame;
};
// Handed to SetTipButtonWithImage in table order.
const HelpTip kHelpTips[] = {{"cover_mask.png", {172, 87, 26, 24}}, {"cover_mask.png", {410, 150, 156, 29}},
                             {"info_mask.png", {575, 151, 26, 26}}, {"cover_mask.png", {614, 152, 28, 25}},
                             {"info_mask.png", {689, 453, 22, 22}}, {"cover_mask.png", {0, 573, 771, 128}}};

// Keeps only the KLineItem entries of a generic reply list and drops items of any other type. A
// null list yields an empty list, never null, so the views always get a list to draw.
base::Ref<KLineList> candles(const ObjectList *list) {
    auto out = base::make<KLineList>();
    if (list)
        for (const auto &item : *list)
            if (auto candle = std::dynamic_pointer_cast<KLineItem>(item))
                out->push_back(candle);
    return out;
}

// The same filter for minute items: null gives an empty list, and entries of other types are
// skipped.
base::Ref<MinLineList> minutes(const ObjectList *list) {
    auto out = base::make<MinLineList>();
    if (list)
        for (const auto &item : *list)
            if (auto minute = std::dynamic_pointer_cast<StkMinLineItem>(item))
                out->push_back(minute);
    return out;
}

// Gives the view its own copy of a level-2 or rise/fall series. Unlike candles and minutes, a null
// list stays null here.
base::Ref<ObjectList> series(const ObjectList *list) {
    return list ? base::make<ObjectList>(*list) : nullptr;
}

// A queue array as text: string items as they are, any other item through its description. A value
// that is not an array gives an empty vector.
std::vector<std::string> texts(const base::Value &array) {
    std::vector<std::string> out;
    if (const base::Array *items = array.array())
        for (const base::Value &item : *items)
            out.push_back(item.isString() ? item.stringValue() : item.description());
    return out;
}

// The chart state kept in the shared database: whether candles show, and their ktype. It may be
// null, and every caller checks it.
StockDetailStatus *chartStatus() {
    return DataBase::sharedDataBase()->IO_StockDetailStatus().get();
}

// The "code" parameter of a reply, or empty when the params are null or lack it. ProcMinLine drops
// a reply with an empty code.
std::string replyCode(const base::Ref<ReqParams> &params) {
    return params && params->has("code") ? params->get("code").stringValue() : std::string();
}

} // namespace

// --- Periods

int StockDetailViewController::getSliderIndex(int ktype) {
    // A linear search over the slider table. For example, getSliderIndex(8) gives 4, and
    // getSliderIndex(6) gives -1 because 6 has no tick.
    for (size_t i = 0; i < std::size(kSliderKTypes); ++i)
        if (kSliderKTypes[i] == ktype)
            return int(i);
    return -1;
}

int StockDetailViewController::kTypeAtSliderIndex(int index) {
    // For example, index 2 gives ktype 3, and index 6 or -1 gives 0. SelectedIndicator reads 0 as
    // "no period" and changes nothing.
    return index >= 0 && size_t(index) < std::size(kSliderKTypes) ? kSliderKTypes[index] : 0;
}

// --- What the data centre asks

base::Opt<bool> StockDetailViewController::isTrendLineViewVisible() {
    // The data centre decides what to refresh through these. They ask the current views, which are
    // the full-screen ones while that chart shows, and a chart column not yet built counts as
    // hidden.
    return m_curTrendLineView && !m_curTrendLineView->isHidden();
}

base::Opt<bool> StockDetailViewController::isKLineViewVisible() {
    return m_curKLineView && !m_curKLineView->isHidden();
}

base::Opt<int> StockDetailViewController::getKType() {
    // Before the chart column exists, the data centre is told KLineView's default period.
    return m_curKLineView ? m_curKLineView->ktype() : KLineView::DefaultKType;
}

base::Opt<bool> StockDetailViewController::isKLineExrightMode() {
    return m_curKLineView && m_curKLineView->isExrightMode();
}

// -1 when no intraday view exists yet.
base::Opt<int> StockDetailViewController::getCurMinLineLevel2TechType() {
    return m_curTrendLineView ? m_curTrendLineView->getCurLevel2TechType() : -1;
}

// --- Building

void StockDetailViewController::loadChartColumn() {
    // Subviews stack in the order added: the news tab lowest, then the deal queue, candles,
    // intraday, tab strip and slider. showTab brings the news view to the front when its tab is
    // chosen.
    ui::View &root = view();
    // Every delegate gets this weak reference, so the views and menus never keep the screen alive.
    base::Weak<StockDetailViewController> weak = weakSelf<StockDetailViewController>();
    // The news tab, beneath the charts until it is chosen, which asks its news.
    m_stockNewsView = base::make<StockNewsView>(kTabContentFrame);
    m_stockNewsView->setHidden(true);
    root.addSubview(m_stockNewsView);
    m_dealQueuePanelView = base::make<DealQueuePanelView>(kDealQueueFrame);
    root.addSubview(m_dealQueuePanelView);
    // Created with an empty frame. setChartFrames, reached through showMinLineOrKLineView at the
    // end of this method, gives both charts their real frames.
    m_klineView = KLineView::create({}, 0);
    adoptChartView(*m_klineView);
    m_klineView->setHidden(true);
    root.addSubview(m_klineView);
    m_trendLineView = base::make<MinLineView>(gfx::Rect{}, 0);
    adoptChartView(*m_trendLineView);
    root.addSubview(m_trendLineView);
    // The current views start as the screen's own. ZoomInAction points them at the full-screen
    // chart's views, and dismissModalFullScreen points them back.
    m_curKLineView = m_klineView;
    m_curTrendLineView = m_trendLineView;
    m_stockDetailSwitchBar = base::make<StockDetailSwitchBar>(kSwitchBarFrame);
    m_stockDetailSwitchBar->delegate = weak;
    m_stockDetailSwitchBar->SetSelectedItemIndex(0, 0);
    // The reset-overlay button is live only when the data centre already holds overlay stocks.
    m_stockDetailSwitchBar->resetTlineBtn().setEnabled(!m_stockDetailData->multiStockList().empty());
    root.addSubview(m_stockDetailSwitchBar);
    m_sliderView = CMSliderView::create(kSliderFrame);
    m_sliderView->delegate = weak;
    m_sliderView->SetTagArray(kSliderTags);
    m_sliderView->setHidden(true);
    m_sliderView->SetIndicatorAtIndex(0);
    root.addSubview(m_sliderView);
    if (!m_newsData) {
        m_newsData = NewsData::create();
        m_newsData->setDelegate(weak);
    }

    // Restores the last chart choice. For example, a stored candle view with ktype 8 selects tab
    // 1, sets the candle view to ktype 8 and moves the slider to index 4. A stored ktype of 0
    // keeps the view's own period.
    StockDetailStatus *status = chartStatus();
    bool showKLine = status && status->isShowKLine();
    int showKType = status ? status->showKType() : 0;
    m_stockDetailSwitchBar->SetSelectedItemIndex(showKLine ? 1 : 0, 0);
    if (showKLine && showKType > 0) {
        m_klineView->setKtype(showKType);
        m_sliderView->SetIndicatorAtIndex(getSliderIndex(showKType));
    }
    // Also writes the choice back to the chart state and sets the chart frames.
    showMinLineOrKLineView(!showKLine);
    SetHelpTip();
}

// Screen and full-screen chart views all pass through here, so they share the delegate, the
// background colour and the overlay list.
void StockDetailViewController::adoptChartView(KLineView &view) {
    view.delegate = weakSelf<StockDetailViewController>();
    view.SetChartBackgroundColor(StylePool::Instance().clChartBG);
    syncOverlayList();
}

void StockDetailViewController::adoptChartView(MinLineView &view) {
    view.delegate = weakSelf<StockDetailViewController>();
    view.SetChartBackgroundColor(StylePool::Instance().clChartBG);
    syncOverlayList();
}

// The chart views draw the overlays from the data centre's records, which they share.
void StockDetailViewController::syncOverlayList() {
    // Builds one array from the data centre's overlay entries and gives it to every chart view.
    // Without a full-screen chart, the current and own views are the same object, so that view
    // gets the list twice.
    base::Array list;
    for (const base::Dict &entry : m_stockDetailData->multiStockList())
        list.add(entry);
    for (KLineView *view : {m_klineView.get(), m_curKLineView.get()})
        if (view)
            view->setMultiStockList(list);
    for (MinLineView *view : {m_trendLineView.get(), m_curTrendLineView.get()})
        if (view)
            view->setMultiStockList(list);
}

void StockDetailViewController::SetHelpTip() {
    DataManager &data = DataManager::sharedDataManager();
    ui::TabBarController *tabs = tabBarController();
    // Shown once per help id. Without a tab bar controller it returns before clearing the flag, so
    // the tip still shows on a later load.
    if (!tabs || !data.IsFirstShowHelp(kHelpID))
        return;
    data.SetHelpShowState(false, kHelpID);
    // The overlay covers the whole 1024x768 screen and is placed through inTabBarView, so it lies
    // over the tab bar's strips as well.
    auto help = CMHelpView::create(inTabBarView({0, 0, 1024, 768}));
    help->backgroundImage().setImage(gfx::Image::named("tline_mask.png"));
    for (const HelpTip &tip : kHelpTips)
        help->SetTipButtonWithImage(tip.image, tip.frame);
    tabs->view().addSubview(help);
}

// --- Code changes and modes

void StockDetailViewController::clearChartColumn() {
    // Empties every chart view built so far. The null checks cover a column not yet loaded and a
    // company tab never opened.
    if (m_stockDetailSwitchBar)
        m_stockDetailSwitchBar->clearView();
    for (KLineView *view : {m_klineView.get(), m_curKLineView.get()})
        if (view)
            view->clearView();
    for (MinLineView *view : {m_trendLineView.get(), m_curTrendLineView.get()})
        if (view)
            view->clearView();
    if (m_dealQueuePanelView)
        m_dealQueuePanelView->clearView();
    if (m_f10TabView)
        m_f10TabView->clearView();
}

void StockDetailViewController::chartsOnNewCode() {
    // With the flag cleared, the new code's first intraday reply asks for the information mine
    // again (ProcMinLine) and restarts its 300 s clock.
    m_isBombLoaded = false;
    m_bombUpdateTick = 0;
    if (m_trendLineView)
        m_trendLineView->hideInfoBomb();
    // An open fund is stored as showing candles, so chartsOnModeChosen and the next load open on
    // candles.
    if (m_isOFCode)
        if (StockDetailStatus *status = chartStatus())
            status->setIsShowKLine(true);
    // Only a visible company tab reloads now. A hidden one loads when it is chosen, since showTab
    // always calls loadCompanyPage.
    if (m_f10TabView && !m_f10TabView->isHidden())
        loadCompanyPage();
    // Behind another tab the news waits until its tab is chosen.
    if (m_stockNewsView && !m_stockNewsView->isHidden())
        m_stockNewsView->updateStockNews(m_code);
}

// Runs once the mode of the shown code is known. Chart settings that fit a fund are applied even
// while the company or news tab shows.
void StockDetailViewController::chartsOnModeChosen() {
    if (!m_klineView)
        return;
    if (m_isOFCode) {
        m_trendLineView->zeroView();
        m_klineView->changeMainTechIndex(kNoMainTech);
    }
    // Only while a chart tab shows: the company-data and news tabs keep their place.
    if (m_curKLineView->isHidden() && m_curTrendLineView->isHidden())
        return;
    // For example, a fund with the intraday chart showing gives showMinLine false, and the tab
    // strip moves to tab 1 so it matches the candles. A full-screen chart has its own strip, so
    // the screen's strip is left alone then.
    bool showMinLine = !m_curTrendLineView->isHidden() && !m_isOFCode;
    if (m_isOFCode && !curFullScreenVC())
        m_stockDetailSwitchBar->SetSelectedItemIndex(1, 0);
    showMinLineOrKLineView(showMinLine);
}

bool StockDetailViewController::isSHSZStock() const {
    // Decided from the current basic information record.
    return StockFunc::isSHSZStock(getCurrentBasicInf().get());
}

bool StockDetailViewController::canShowDealQueuePanelView() const {
    // The queue layout holds while no code is set or its basic information has not yet come. After
    // that, only an SH/SZ stock keeps it, which also sets the intraday chart's height in
    // setChartFrames.
    return m_code.empty() || !m_stockDetailData->stockDetailLib()->IO_isGetBasicInf() || isSHSZStock();
}

// --- Showing a chart

void StockDetailViewController::showMinLineOrKLineView(bool showMinLine) {
    // Nothing to show before loadChartColumn has run.
    if (!m_curKLineView)
        return;
    if (StockDetailStatus *status = chartStatus())
        status->setIsShowKLine(!showMinLine);
    m_curKLineView->setHidden(showMinLine);
    // Ex-rights apply only to SH/SZ candles; the button hides for intraday and for every other
    // security.
    if (ui::Button *exright = m_curKLineView->exrightButton())
        exright->setHidden(showMinLine || !isSHSZStock());
    m_curTrendLineView->setHidden(!showMinLine);
    // While the full-screen chart covers the screen, it lays out its own slider and queue. The
    // screen's slider, queue and frames stay as they were until it closes.
    if (FullScreenViewController *full = curFullScreenVC()) {
        full->showMinLineOrKLineView(showMinLine);
        return;
    }
    // Funds never show the slider, because changePeriod ignores every period change for them.
    m_sliderView->setHidden(showMinLine || m_isOFCode);
    m_dealQueuePanelView->setHidden(!showMinLine || !canShowDealQueuePanelView());
    setChartFrames();
}

void StockDetailViewController::setChartFrames() {
    // With the queue, the intraday chart spans 120 to 512 and sits over the queue frame that
    // starts at 510; without it the chart is 520 tall. Fund candles take 520, and other candles
    // 465 (ending at 585), which leaves the slider at 588 clear.
    float trendHeight = canShowDealQueuePanelView() ? kTrendHeightWithQueue : kTrendHeight;
    gfx::Rect trend{0, kChartTop, kChartWidth, trendHeight};
    gfx::Rect kline{0, kChartTop, kChartWidth, m_isOFCode ? kFundKLineHeight : kKLineHeight};
    if (m_trendLineView->frame() != trend)
        m_trendLineView->setFrame(trend);
    if (m_klineView->frame() != kline)
        m_klineView->setFrame(kline);
}

// Funds ask no minute data; chartsOnModeChosen zeroes their intraday chart.
void StockDetailViewController::showMinLineView() {
    showMinLineOrKLineView(true);
    if (!m_isOFCode)
        m_stockDetailData->reqMinLineIfNoDataOrOverTime();
}

// A period that already holds candles only asks again when its data are missing or too old.
// Otherwise changePeriod loads it, and a ktype of 0 falls back to day candles. Funds ask nothing
// here.
void StockDetailViewController::showKLineView() {
    showMinLineOrKLineView(false);
    if (m_isOFCode)
        return;
    int ktype = m_curKLineView->ktype();
    const ObjectList *list = m_stockDetailData->getCurKList(ktype);
    if (ktype > 0 && list && !list->empty())
        m_stockDetailData->reqKLineIfNoDataOrOverTime(ktype);
    else
        changePeriod(ktype > 0 ? ktype : kDayKType);
}

// --- Tabs

base::Opt<void> StockDetailViewController::StockDetailBarSelectedIndex(int index, int group,
                                                                       ui::View &sender) {
    // Only the screen's own strip, group 0, switches tabs here. The full-screen strip arrives
    // through FullScreenStockDetailBarSelectedIndex.
    if (group == 0 && &sender == m_stockDetailSwitchBar.get())
        showTab(index);
    return {};
}

// Tab 0 is intraday, 1 candles, 2 the company page and 3 news.
void StockDetailViewController::showTab(int index) {
    // Hides the screen's own chart views, not the current ones, since tabs change only while no
    // full-screen chart shows.
    auto hideCharts = [this] {
        m_klineView->setHidden(true);
        m_trendLineView->setHidden(true);
        m_dealQueuePanelView->setHidden(true);
        m_sliderView->setHidden(true);
    };
    switch (index) {
    case 0:
    case 1:
        if (m_f10TabView)
            m_f10TabView->setHidden(true);
        m_stockNewsView->setHidden(true);
        index == 0 ? showMinLineView() : showKLineView();
        break;
    case 2:
        // The company tab is made on first choice and kept, and its page is reloaded each time the
        // tab is chosen.
        if (!m_f10TabView) {
            m_f10TabView = base::make<WebTabView>(kTabContentFrame);
            m_f10TabView->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
            view().addSubview(m_f10TabView);
        }
        loadCompanyPage();
        m_f10TabView->setHidden(false);
        m_stockNewsView->setHidden(true);
        hideCharts();
        break;
    case 3:
        // The news view was added lowest, so it must come to the front to cover the charts.
        view().bringSubviewToFront(m_stockNewsView.get());
        m_stockNewsView->setHidden(false);
        // News is asked again each time the tab is chosen.
        m_stockNewsView->updateStockNews(m_code);
        hideCharts();
        if (m_f10TabView)
            m_f10TabView->setHidden(true);
        break;
    default:
        break;
    }
}

void StockDetailViewController::loadCompanyPage() {
    // For example, code "SH600000" gives "/dbui/ipad/?&r=ften.cpbd&code=SH600000&ed=001" on the
    // news server. Callers make sure m_f10TabView exists first.
    std::string address = ServerConfig::urlFor(ServerConfig::NewsServerKey,
                                               base::str::format(kCompanyPagePath, m_code.c_str()));
    m_f10TabView->setContentURL(address);
}

// --- Periods

base::Opt<void> StockDetailViewController::SelectedIndicator(int index) {
    // Saves the window of the period being left before switching. A slider index outside the table
    // still hides the cursor and saves the window, but changes nothing else.
    willChangePeriod();
    if (int ktype = kTypeAtSliderIndex(index))
        changePeriod(ktype);
    return {};
}

void StockDetailViewController::willChangePeriod() {
    // The window (koffset, ksize) goes into the pack of the period being left, where changePeriod
    // finds it on return.
    m_curKLineView->hideCursorView();
    if (base::Ref<KLinePack> pack = m_stockDetailData->getCurKPack(m_curKLineView->ktype())) {
        pack->koffset = m_curKLineView->koffset();
        pack->ksize = m_curKLineView->ksize();
    }
}

void StockDetailViewController::changePeriod(int ktype) {
    if (m_isOFCode)
        return;
    KLineView &kview = *m_curKLineView;
    // A period shown before gets back the window it was left with. One never shown on this screen
    // has no window of its own yet: it opens on its newest candles at the usual pitch, not on the
    // stretch the period left behind was paged back to.
    base::Ref<KLinePack> pack = m_stockDetailData->getCurKPack(ktype);
    // For example, a day chart paged back to koffset 300 keeps 300 in its pack. A first switch to
    // week finds no pack and opens at koffset 0 with DefaultKSize.
    kview.setKoffset(pack ? pack->koffset : 0);
    kview.setKsize(pack ? pack->ksize : KLineView::DefaultKSize);
    // Until the base info says whether weeks and months are the server's or built from days, the
    // chart shows the period empty and asks nothing: the base info's arrival asks for its candles,
    // and a refused or lost base info is asked again on the next tick.
    if (!m_stockDetailData->stockDetailLib()->IO_isGetBasicInf()) {
        kview.setKtype(ktype);
        kview.clearView();
        return;
    }
    // Weeks and months built from day candles take the path in changePeriod2.
    if (m_stockDetailData->multiDayFromDays()) {
        changePeriod2(ktype);
        return;
    }
    const ObjectList *list = m_stockDetailData->klineLib()->getKLineRspArray(m_code, ktype);
    bool hasData = list && !list->empty();
    // The same period with data changes nothing. Otherwise held candles are drawn at once, and the
    // data centre asks only when the data are missing or stale.
    if (kview.ktype() == ktype && hasData)
        return;
    kview.setKtype(ktype);
    if (hasData)
        kviewUpdate(list, 0);
    else
        kview.clearView();
    m_stockDetailData->reqKLineIfNoDataOrOverTime(ktype);
}

void StockDetailViewController::changePeriod2(int ktype) {
    KLineView &kview = *m_curKLineView;
    // Week and month depend on the day list, since that is what they are built from; minute
    // periods use their own reply.
    const ObjectList *list = ktype >= kWeekKType
                                 ? m_stockDetailData->getDayKList()
                                 : m_stockDetailData->klineLib()->getKLineRspArray(m_code, ktype);
    bool hasData = list && !list->empty();
    if (kview.ktype() == ktype && hasData)
        return;
    kview.setKtype(ktype);
    if (!hasData) {
        kview.clearView();
        m_stockDetailData->reqKLineIfNoDataOrOverTime(ktype);
    } else if (ktype >= kWeekKType) {
        showMultiDayKLine(ktype);
    } else {
        kviewUpdate(list, 0);
        m_stockDetailData->reqKLineIfNoDataOrOverTime(ktype);
    }
}

void StockDetailViewController::showMultiDayKLine(int ktype) {
    KLineView &kview = *m_curKLineView;
    KLineNetData &lib = *m_stockDetailData->klineLib();
    // Built periods are stored at ktype + ComputedPeriodOffset. They are reused only if they were
    // built under the view's current ex-right type and date, so an ex-right change forces a
    // rebuild.
    base::Ref<KLinePack> computed = lib.getKLinePack(m_code, ktype + KLineNetData::ComputedPeriodOffset);
    const bool built = computed && !computed->rspArray.empty() &&
                       computed->dataExrightType == kview.exrightType() &&
                       computed->dataExrightDate == kview.exrightDate();
    if (!built) {
        base::Ref<KLinePack> days = lib.getKLinePack(m_code, kDayKType);
        if (!days)
            return;
        // isGetFirstKLine set means the days already reach back to the first candle. Otherwise, no
        // days at all means waiting for the day reply, and too few days (800 for a week view, 2940
        // for a month view) means asking for more behind a waiting indicator that ProcKLine's day
        // branch stops.
        if (!days->isGetFirstKLine) {
            if (days->rspArray.empty())
                return;
            // The days a first load of the period holds; drawn when they are in.
            if (days->rspArray.size() < size_t(KLineNetData::multiDayDays(ktype)) &&
                m_stockDetailData->reqCurMultiDayKLine(ktype)) {
                startKLineViewWaiting();
                return;
            }
        }
    }
    // Built before, the list takes in the days that came while another period was shown.
    const ObjectList *list = lib.calcMultiDayKData(m_code, ktype, !built);
    m_stockDetailData->AddStocks_CalcAllAddKLines(ktype, true);
    if (!list)
        return;
    kview.Update(getCurrentBasicInf(), candles(list), ktype, 0);
    // Asks the overlay stocks for earlier candles as far back as the first built candle.
    m_stockDetailData->AddStocks_ReqAllKLineForwardToFirstTime(list, ktype);
}

void StockDetailViewController::kviewUpdate(const ObjectList *list, int updateType) {
    // Draws with the current view's own ktype, so callers must set the period before passing its
    // list.
    m_curKLineView->Update(getCurrentBasicInf(), candles(list), m_curKLineView->ktype(), updateType);
}

void StockDetailViewController::startKLineViewWaiting() {
    // The indicator goes over the full-screen chart when it shows, and otherwise over the screen's
    // chart area.
    if (FullScreenViewController *full = curFullScreenVC())
        full->startWaitingAlert();
    else
        startWaitingAlert(kWaitingFrame);
}

void StockDetailViewController::stopKLineViewWaiting() {
    // The screen's indicator is always stopped as well, so a wait started before zooming also
    // ends.
    if (FullScreenViewController *full = curFullScreenVC())
        full->stopWaitingAlert();
    stopWaitingAlert();
}

// --- Replies

void StockDetailViewController::ProcChartReply(int32_t reqType, const base::Ref<ReqParams> &params) {
    // Replies that arrive before the chart column is built are dropped.
    if (!m_curKLineView)
        return;
    StockDetailNetData &lib = *m_stockDetailData->stockDetailLib();
    switch (reqType) {
    case 2942:
        ProcMinLine(params);
        break;
    case 2944:
        ProcKLine(params);
        break;
    case 2917:
        ProcDealQueue();
        break;
    case 2918:
    case 2919:
    case 2920:
    case 2928:
    case 2933:
        // An empty pack or a security without level-2 rights leaves the pane as it is. After
        // drawing, the level-2 request is made again for the view's type and first displayed time.
        if (m_stockDetailData->canReqKLineLevel2() && !(params && params->has("IsEmptyPack"))) {
            m_curKLineView->UpdateLevel2TechIndex(reqType, series(lib.getStockRspArray(reqType)));
            reqKLineLevel2TechIndex();
        }
        break;
    case 2922:
    case 2923:
    case 2924:
        m_curTrendLineView->UpdateLevel2TechIndex(reqType, series(lib.getStockRspArray(reqType)));
        break;
    case 2965:
        // Only the shown code's rise/fall line is drawn, and it goes to the current intraday view.
        if (base::Ref<NetDataCenter> center = lib.netdatacenter())
            if (const ObjectList *line = center->IO_IndexLib->getIndexRiseFallLineRspArray(m_code))
                m_curTrendLineView->UpdateIndexRiseFallLine(m_code, series(line));
        break;
    case 2969:
        // The board reply feeds the tab strip's board list and the stock panel's board view.
        LoadStockBoardArray();
        LoadElementBoards();
        break;
    default:
        break;
    }
}

void StockDetailViewController::ProcKLine(const base::Ref<ReqParams> &params) {
    // A reply without the isForwardReq flag or without a code is ignored.
    base::Ref<KLinePack> pack = params ? KLinePack::getKLinePackFromDict(params->object("pack")) : nullptr;
    if (!pack || !params->has("isForwardReq") || pack->code.empty())
        return;
    bool forward = params->get("isForwardReq").boolValue();
    // A forward reply carries older candles paged back to, and is used only when its pack says it
    // can be processed.
    if (forward && !pack->canProcessRsp())
        return;
    // Passed on to KLineView::Update: 2 for a forward reply and 1 otherwise, while redraws from
    // the cache elsewhere pass 0.
    int updateType = forward ? 2 : 1;
    KLineView &kview = *m_curKLineView;
    StockDetailData &data = *m_stockDetailData;
    if (pack->code == m_code) {
        if (forward && pack->ktype == kview.ktype())
            data.AddStocks_CalcAllAddKLines(pack->ktype, false);
        // Minute candles are drawn only when they are the period shown; otherwise they are stored
        // by the data centre and drawn when chosen.
        if (pack->ktype <= kLastMinuteKType && pack->ktype == kview.ktype()) {
            kviewUpdate(&pack->rspArray, updateType);
        } else if (pack->ktype == kDayKType) {
            data.calcExrightOnRspKLine(pack, kview.exrightType(), kview.exrightDate());
            if (kview.ktype() == kDayKType) {
                kviewUpdate(&pack->rspArray, updateType);
                // After a forward page the level-2 pane is asked for the new first time; on a
                // refresh the timer-based request is used.
                if (forward)
                    reqKLineLevel2TechIndex();
                else
                    data.reqKLineLevel2TechIndexOnTimer(kview.getCurLevel2TechType());
            } else if (kview.ktype() >= kWeekKType && data.multiDayFromDays()) {
                // The incremental rebuild takes in the new days. The waiting started in
                // showMultiDayKLine ends here whether or not a list came out.
                const ObjectList *list = data.klineLib()->calcMultiDayKData(m_code, kview.ktype(), false);
                if (forward)
                    data.AddStocks_CalcAllAddKLines(kview.ktype(), true);
                if (list) {
                    kviewUpdate(list, 0);
                    if (forward)
                        data.AddStocks_ReqAllKLineForwardToFirstTime(list, kview.ktype());
                }
                stopKLineViewWaiting();
            }
        } else if (pack->ktype >= kWeekKType && pack->ktype == kview.ktype() && !data.multiDayFromDays()) {
            // Server-built weeks and months get their ex-right flags from the data centre's event
            // list before they are drawn.
            if (const ObjectList *events = data.getExrightList())
                StockFunc::setMultiDayKLineExrightFlag(pack->rspArray, pack->ktype, *events);
            kviewUpdate(&pack->rspArray, updateType);
        }
        // Paging the shown period back pages the overlay stocks back with it.
        if (forward && pack->ktype == kview.ktype())
            data.AddStocks_ReqAllKLineForwardToFirstTime(&pack->rspArray, kview.ktype());
    } else if (data.AddStocks_GetDictByCode(pack->code)) {
        data.AddStocks_CalcAddKLine(pack->code, &pack->rspArray, pack->ktype, forward);
        if (pack->ktype == kview.ktype()) {
            if (pack->rspLastTime >= kview.getDisplayFirstTime())
                kview.setNeedsDisplay();
            data.AddStocks_ReqKLineForward(pack->code);
        }
    }
    // The window's code may also be a comparison stock, whose candles follow the chart's period.
    if (auto pop = popOn(pack->code); pop && pack->ktype == StockDetailData::PopStockKType) {
        pop->klineView().Update(data.popStockBasicInf(), candles(&pack->rspArray), pack->ktype, 0);
        pop->StopKLineWaitingAlert();
    }
}

void StockDetailViewController::ProcKLineFailure(const base::Ref<ReqParams> &params) {
    // A failure for the shown code stops the chart's waiting whatever its period. The pop-up's
    // waiting stops only for the pop-up's period.
    base::Ref<KLinePack> pack = params ? KLinePack::getKLinePackFromDict(params->object("pack")) : nullptr;
    if (!pack)
        return;
    if (pack->code == m_code)
        stopKLineViewWaiting();
    if (auto pop = popOn(pack->code); pop && pack->ktype == StockDetailData::PopStockKType)
        pop->StopKLineWaitingAlert();
}

void StockDetailViewController::ProcMinLine(const base::Ref<ReqParams> &params) {
    base::Ref<MinLinePack> pack =
        params ? MinLinePack::getMinLinePackFromDict(params->object("pack")) : nullptr;
    // The code comes from the reply parameters, not from the pack.
    std::string code = replyCode(params);
    if (!pack || code.empty())
        return;
    // The pop-up is fed first, so it updates even when its code is also the shown one.
    if (auto pop = popOn(code))
        pop->trendLineView().Update(m_stockDetailData->popStockBasicInf(), minutes(&pack->rspArray));
    // Minutes of any other code are drawn as an overlay line on the current intraday chart.
    if (code != m_code) {
        m_curTrendLineView->UpdateAddStock(code, minutes(&pack->rspArray));
        return;
    }
    m_curTrendLineView->Update(getCurrentBasicInf(), minutes(&pack->rspArray));
    // Only the first intraday reply after a code change asks for the information mine and starts
    // the clock refreshInfoBomb measures from.
    if (!m_isBombLoaded) {
        m_isBombLoaded = true;
        m_bombUpdateTick = TimeFunc::getCurTick();
        reqInfoBomb();
    }
}

void StockDetailViewController::ProcDealQueue() {
    // Drawn from the cached queue reply, with the first buy and sell levels of the current basic
    // information.
    const base::Dict *queue = m_stockDetailData->stockDetailLib()->getStockRspDict(2917);
    if (!queue || !m_dealQueuePanelView)
        return;
    const StockBasicInf &record = *getCurrentBasicInf();
    std::vector<std::string> buys = texts(queue->get("buyArray")), sells = texts(queue->get("sellArray"));
    m_dealQueuePanelView->UpdateQueueData(buys, DealQueuePanelView::BuyBeginTag, record.buyPrice[0],
                                          record.buyVol[0], int(buys.size()),
                                          float(queue->get("buyPerNum").doubleValue()), record.decimal);
    m_dealQueuePanelView->UpdateQueueData(sells, DealQueuePanelView::SellBeginTag, record.sellPrice[0],
                                          record.sellVol[0], int(sells.size()),
                                          float(queue->get("sellPerNum").doubleValue()), record.decimal);
}

void StockDetailViewController::LoadStockBoardArray() {
    if (!m_stockDetailSwitchBar)
        return;
    base::Array &boards = m_stockDetailSwitchBar->stockBoardArray();
    // Filled once: the two fixed index entries first, then each board of the reply. Later replies
    // add nothing while the list is not empty.
    if (!boards.empty())
        return;
    boards.add(base::Dict{{"code", "SH000001"}, {"name", "上证指数"}});
    boards.add(base::Dict{{"code", "SZ399001"}, {"name", "深证成指"}});
    if (const ObjectList *rows = m_stockDetailData->stockDetailLib()->getStockRspArray(2969))
        for (const auto &row : *rows)
            if (auto board = std::dynamic_pointer_cast<StockBoardInf>(row))
                boards.add(base::Dict{{"code", board->code}, {"name", board->name}});
}

void StockDetailViewController::LoadElementBoards() {
    // Rebuilt on every board reply; the panel stays null until the stock mode has been used.
    if (!m_rightStockDetailPanel)
        return;
    std::vector<base::Ref<StockBoardInf>> boards;
    if (const ObjectList *rows = m_stockDetailData->stockDetailLib()->getStockRspArray(2969))
        for (const auto &row : *rows)
            if (auto board = std::dynamic_pointer_cast<StockBoardInf>(row))
                boards.push_back(board);
    m_rightStockDetailPanel->elementBoardView().SetElementBoardDataArray(std::move(boards));
}

// --- Ex-rights

base::Opt<bool> StockDetailViewController::changeExright(int32_t exrightType, int32_t exrightDate) {
    KLineView &kview = *m_curKLineView;
    // Refused (false) for minute periods, for unchanged settings, and when no ex-right data exist.
    if (kview.ktype() < kDayKType ||
        (exrightType == kview.exrightType() && exrightDate == kview.exrightDate()) ||
        !m_stockDetailData->existExrightInfo())
        return false;
    kview.setExrightType(exrightType);
    kview.setExrightDate(exrightDate);
    // Type 0 turns ex-rights off, and any other type turns them on.
    kview.setIsExrightMode(exrightType > 0);
    if (exrightType >= 0 && size_t(exrightType) < std::size(kExrightTitles) && kview.exrightButton())
        kview.exrightButton()->setTitle(kExrightTitles[exrightType]);
    if (kview.ktype() >= kWeekKType) {
        bool held = false;
        // For week or month it returns true once a day request has started, behind the waiting
        // indicator. It returns false when the data centre holds no days to rebuild from (held
        // stays false).
        if (m_stockDetailData->checkOrReqCurDayKLine(kview.ktype(), held)) {
            startKLineViewWaiting();
            return true;
        }
        if (!held)
            return false;
    }
    // Otherwise the held candles are recomputed for the new setting and redrawn at once. The
    // result is false here even when the chart was redrawn.
    if (const ObjectList *list =
            m_stockDetailData->calcOnChangeExright(exrightType, exrightDate, kview.ktype()))
        kviewUpdate(list, 0);
    return false;
}

// --- Chart requests

base::Opt<void> StockDetailViewController::reqForwardKLineData() {
    // Funds never page their candles back; other securities ask ReqCandleCount older candles.
    if (!m_isOFCode)
        m_stockDetailData->reqCurKLine(true, StockDetailData::ReqCandleCount);
    return {};
}

base::Opt<void> StockDetailViewController::reqKLineLevel2TechIndex() {
    // Asks for the candle view's current level-2 type from its first displayed time.
    m_stockDetailData->reqKLineLevel2TechIndex(m_curKLineView->getCurLevel2TechType(),
                                               m_curKLineView->getDisplayFirstTime());
    return {};
}

base::Opt<void> StockDetailViewController::reqMLineLevel2TechIndex() {
    m_stockDetailData->reqMLineLevel2TechIndex();
    return {};
}

// --- Indicator menus

void StockDetailViewController::presentPopover(ui::Popover &popover, ui::View &anchor, unsigned arrow) {
    // The popover is anchored on the whole of the sender's bounds and shown animated.
    popover.presentFromRect(anchor.bounds(), anchor, arrow, true);
}

base::Opt<void> StockDetailViewController::SetTechIndexAction(ui::Button *sender, const std::string &) {
    if (!sender)
        return {};
    // The settings controller and its popover are built once; each later presentation resets the
    // settings first.
    if (!m_techSettings) {
        m_techSettings = base::make<PopTechSettingsController>();
        m_techSettings->SetCurrentSelTech(0);
        m_techSettings->delegate = weakSelf<StockDetailViewController>();
        m_techIndexPopoverController = base::make<ui::Popover>(m_techSettings);
        m_techSettings->popoverVCParent = m_techIndexPopoverController;
    } else {
        m_techSettings->ResetCurrentSettings();
    }
    presentPopover(*m_techIndexPopoverController, *sender, ui::ArrowDown);
    return {};
}

base::Opt<void> StockDetailViewController::ReturnSelectedTechName(const std::string &techName,
                                                                  const base::Array &paramArray) {
    // A fund refuses BOLL with an alert and leaves the popover open.
    if (m_isOFCode && techName == "BOLL") {
        showAlert(kFundBollAlert);
        return {};
    }
    m_curKLineView->changeTechIndex(techName, paramArray);
    if (m_techIndexPopoverController)
        m_techIndexPopoverController->dismiss(true);
    return {};
}

namespace {

// The menu id is how ReturnSelectedPopMenuItem tells the two menus apart. Items are added in table
// order, and N is deduced from the array.
template <size_t N>
base::Ref<PopMenuController> makeLevel2Menu(int menuID, gfx::Size size, const Level2Item (&items)[N],
                                            base::Weak<PopMenuControllerDelegate> delegate) {
    auto menu = base::make<PopMenuController>(gfx::Rect{{0, 0}, size});
    menu->popMenuID = menuID;
    menu->delegate = std::move(delegate);
    for (const Level2Item &item : items)
        menu->addMenuItem(item.name, item.id);
    return menu;
}

} // namespace

base::Opt<void> StockDetailViewController::SetKLineLevel2TechIndexAction(ui::Button *sender, int32_t,
                                                                         const std::string &) {
    if (!sender)
        return {};
    // Built on first use and kept for later taps.
    if (!m_klineLevel2Menu) {
        m_klineLevel2Menu = makeLevel2Menu(kKLineLevel2MenuID, kKLineLevel2MenuSize, kKLineLevel2Items,
                                           weakSelf<StockDetailViewController>());
        m_klineLevel2TechIndexPopoverController = base::make<ui::Popover>(m_klineLevel2Menu);
    }
    presentPopover(*m_klineLevel2TechIndexPopoverController, *sender, ui::ArrowDown);
    return {};
}

base::Opt<void> StockDetailViewController::SetMLineLevel2TechIndexAction(ui::Button *sender, int32_t,
                                                                         const std::string &) {
    if (!sender)
        return {};
    if (!m_mlineLevel2Menu) {
        m_mlineLevel2Menu = makeLevel2Menu(kMLineLevel2MenuID, kMLineLevel2MenuSize, kMLineLevel2Items,
                                           weakSelf<StockDetailViewController>());
        m_mlineLevel2TechIndexPopoverController = base::make<ui::Popover>(m_mlineLevel2Menu);
    }
    presentPopover(*m_mlineLevel2TechIndexPopoverController, *sender, ui::ArrowDown);
    return {};
}

base::Opt<void> StockDetailViewController::ReturnSelectedPopMenuItem(int popMenuID, int32_t itemID,
                                                                     const std::string &) {
    // The choice goes to the current view, which is the full-screen one while that chart shows.
    if (popMenuID == kMLineLevel2MenuID) {
        m_curTrendLineView->changeLevel2TechIndex(itemID);
        m_mlineLevel2TechIndexPopoverController->dismiss(true);
    } else if (popMenuID == kKLineLevel2MenuID) {
        m_curKLineView->changeLevel2TechIndex(itemID);
        m_klineLevel2TechIndexPopoverController->dismiss(true);
    }
    return {};
}

void StockDetailViewController::showAlert(const std::string &text) {
    // The alert goes over the full-screen chart when it shows; otherwise a null view is passed to
    // ShowAlertView.
    FullScreenViewController *full = curFullScreenVC();
    DataManager::sharedDataManager().ShowAlertView(text, full ? &full->view() : nullptr);
}

void StockDetailViewController::dismissChartPopovers() {
    // Every visible chart popover is dismissed without animation, and null entries are skipped.
    for (ui::Popover *popover :
         {m_techIndexPopoverController.get(), m_klineLevel2TechIndexPopoverController.get(),
          m_mlineLevel2TechIndexPopoverController.get(), m_infoAlertPopoverController.get(),
          m_klineView ? m_klineView->exrightPopover() : nullptr,
          m_stockDetailSwitchBar ? m_stockDetailSwitchBar->searchPopover().popover() : nullptr})
        if (popover && popover->isVisible())
            popover->dismiss(false);
}

// --- Information mine

void StockDetailViewController::reqInfoBomb() {
    // Asked with the server's date, or 0 when no data centre is reachable.
    base::Ref<NetDataCenter> center = m_stockDetailData->stockDetailLib()->netdatacenter();
    if (m_newsData)
        m_newsData->reqTodayInfoBomb(m_code, center ? center->IO_ServerDate : 0);
}

void StockDetailViewController::refreshInfoBomb() {
    double now = TimeFunc::getCurTick();
    // It waits until the first load and then runs at most once per 300 s. For example, a load at
    // tick 1000 skips a call at tick 1200 and asks again at tick 1300, which becomes the new
    // start.
    if (!m_isBombLoaded || now - m_bombUpdateTick < kInfoBombPeriod)
        return;
    m_bombUpdateTick = now;
    reqInfoBomb();
}

base::Opt<void>
StockDetailViewController::updateTodayInfoBombArray(const std::vector<base::Ref<NewsSummaryInfo>> &items) {
    // Only the first item's time is marked, and only on the screen's own intraday chart.
    if (items.empty() || !items.front() || !m_trendLineView)
        return {};
    // A time that cannot be read marks nothing rather than a minute before the open.
    int minute = NewsSummaryInfo::getNumMinuteFromOTime(items.front()->time);
    if (minute >= 0)
        m_trendLineView->UpdateInfoBomb(minute);
    return {};
}

base::Opt<void> StockDetailViewController::minLineView_didTouchBomb(ui::Button *sender) {
    if (!sender)
        return {};
    // A new mine controller and popover are made on each touch, replacing the previous popover.
    auto bomb = base::make<InfoBombViewController>();
    bomb->setStockCode(m_code, m_stockName);
    m_infoAlertPopoverController = base::make<ui::Popover>(base::make<ui::NavigationController>(bomb));
    presentPopover(*m_infoAlertPopoverController, *sender, ui::ArrowUp);
    return {};
}

// --- Overlay stocks

base::Opt<void> StockDetailViewController::ReturnSearchFieldText(const std::string &code) {
    if (m_isOFCode) {
        showAlert(kFundOverlayAlert);
        return {};
    }
    // A newly added overlay enables the reset button and refreshes every view's list. The candle
    // chart opens overlay mode either way.
    if (m_stockDetailData->AddStocks_AddCode(code)) {
        m_stockDetailSwitchBar->resetTlineBtn().setEnabled(true);
        syncOverlayList();
    }
    m_curKLineView->OpenAddStocksMode();
    return {};
}

base::Opt<void> StockDetailViewController::ResetTechGraphicState() {
    if (m_isOFCode) {
        showAlert(kFundOverlayAlert);
        return {};
    }
    // With no overlays removed, the buttons and chart modes stay as they are.
    if (!m_stockDetailData->AddStocks_DelAll())
        return {};
    m_stockDetailSwitchBar->resetTlineBtn().setEnabled(false);
    syncOverlayList();
    m_curTrendLineView->CloseAddStocksMode();
    m_curKLineView->CloseAddStocksMode(true);
    return {};
}

// --- Full screen

base::Opt<void> StockDetailViewController::ZoomInAction() {
    // Opens only while a chart tab shows and no full-screen chart is open.
    if (!m_curKLineView || (m_curKLineView->isHidden() && m_curTrendLineView->isHidden()) ||
        curFullScreenVC())
        return {};
    auto full = base::make<FullScreenViewController>();
    full->setMarketCode(m_code);
    full->delegate = weakSelf<StockDetailViewController>();
    full->UpdateBasicInf(*getCurrentBasicInf());
    // The current views are switched before the copy, so replies arriving from here on land in the
    // full-screen chart.
    m_curKLineView = full->klineView();
    adoptChartView(*m_curKLineView);
    UpdateCurKLineViewData(*m_klineView, *m_curKLineView);
    m_curTrendLineView = full->trendLineView();
    adoptChartView(*m_curTrendLineView);
    UpdateCurTrendLineViewData(*m_trendLineView, *m_curTrendLineView);
    full->sliderView()->delegate = weakSelf<StockDetailViewController>();
    // View type 1 opens on candles and 0 on intraday, matching what the screen shows.
    full->SetCurrentViewType(m_trendLineView->isHidden() ? 1 : 0);
    full->sliderView()->SetIndicatorAtIndex(getSliderIndex(m_klineView->ktype()));
    // Only a weak reference is kept; the modal presentation holds the controller.
    m_curFullScreenVC = full;
    presentModal(full, true);
    return {};
}

base::Opt<void> StockDetailViewController::dismissModalFullScreen() {
    // State is copied back before the current views are reset and the weak reference is cleared.
    // showMinLineOrKLineView then lays out the screen's own column instead of forwarding to the
    // closing chart.
    base::Ref<FullScreenViewController> full = m_curFullScreenVC.lock();
    if (!full)
        return {};
    UpdateCurKLineViewData(*full->klineView(), *m_klineView);
    UpdateCurTrendLineViewData(*full->trendLineView(), *m_trendLineView);
    // The screen's tab strip and slider follow what was last shown in full screen.
    m_stockDetailSwitchBar->SetSelectedItemIndex(m_trendLineView->isHidden() ? 1 : 0, 0);
    m_sliderView->SetIndicatorAtIndex(getSliderIndex(m_klineView->ktype()));
    m_curKLineView = m_klineView;
    m_curTrendLineView = m_trendLineView;
    m_curFullScreenVC.reset();
    showMinLineOrKLineView(!m_trendLineView->isHidden());
    // The full-screen chart refreshed the data until now: reappearing is no reason to ask again
    // before the next tick.
    setViewDisappearTick();
    return {};
}

// The full-screen strip has only the two chart tabs; any other index is ignored.
base::Opt<void> StockDetailViewController::FullScreenStockDetailBarSelectedIndex(int index, int, ui::View &) {
    if (index == 0)
        showMinLineView();
    else if (index == 1)
        showKLineView();
    return {};
}

// Copies the window, period, ex-rights and overlay mode before redrawing. The redraw uses the data
// centre's list for the copied ktype, so it must come after setKtype.
void StockDetailViewController::UpdateCurKLineViewData(KLineView &source, KLineView &dest) {
    dest.setHidden(source.isHidden());
    dest.setKoffset(source.koffset());
    dest.setKsize(source.ksize());
    dest.setKtype(source.ktype());
    dest.setExrightType(source.exrightType());
    dest.setExrightDate(source.exrightDate());
    if (source.exrightButton() && dest.exrightButton())
        dest.exrightButton()->setTitle(source.exrightButton()->titleForState(ui::Normal));
    dest.setIsExrightMode(source.isExrightMode());
    if (source.isAddStocksMode() != dest.isAddStocksMode()) {
        if (source.isAddStocksMode())
            dest.OpenAddStocksMode();
        else
            dest.CloseAddStocksMode(false);
    }
    // A fund's candle chart keeps no main-pane indicator.
    if (m_isOFCode)
        dest.changeMainTechIndex(kNoMainTech);
    dest.Update(getCurrentBasicInf(), candles(m_stockDetailData->getCurKList(dest.ktype())), dest.ktype(), 0);
    // The level-2 pane is carried over only for securities allowed to show it.
    if (m_stockDetailData->canReqKLineLevel2()) {
        int32_t level2 = source.getCurLevel2TechType();
        dest.resetLevel2TechIndex(level2,
                                  series(m_stockDetailData->stockDetailLib()->getStockRspArray(level2)));
    }
}

void StockDetailViewController::UpdateCurTrendLineViewData(MinLineView &source, MinLineView &dest) {
    dest.setHidden(source.isHidden());
    // Funds get a zeroed intraday chart and no data.
    if (m_isOFCode) {
        dest.zeroView();
        return;
    }
    dest.Update(getCurrentBasicInf(), minutes(m_stockDetailData->minlineLib()->getMinLineRspArray(m_code)));
    int32_t level2 = source.getCurLevel2TechType();
    dest.resetLevel2TechIndex(level2, series(m_stockDetailData->stockDetailLib()->getStockRspArray(level2)));
    // The rise/fall line is drawn only for a code StockFunc::isSZSCIndex accepts and only when the
    // data centre holds one.
    if (StockFunc::isSZSCIndex(m_code))
        if (base::Ref<NetDataCenter> center = m_stockDetailData->stockDetailLib()->netdatacenter())
            if (const ObjectList *line = center->IO_IndexLib->getIndexRiseFallLineRspArray(m_code))
                dest.UpdateIndexRiseFallLine(m_code, series(line));
}
