/*
 * Runs one security's detail screen: a header, a strip of price fields, a right-hand panel picked
 * by the security's kind, charts, and a pop-up window for a second security. SetStockCodeMarket
 * clears the old code and starts requests through the StockDetailData member. Replies come back
 * through DataPoolCallBack, which routes them by request type: basic information picks the mode
 * and panel in ProcBasicInf, dynamic information fills the header and panel grids, and the rest
 * update lists or go to ProcChartReply. Failures are kept per requester in two sets so the
 * load-failed tip shows once per run of failures. A timer drives refresh, and prev/next taps are
 * gathered on the main run loop before openNextStock moves.
 */
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailValues.h"

#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "DataBase/NetData/FundQuoteInf.h"
#include "DataBase/NetData/KLineItem.h"
#include "DataBase/NetData/RequestPosItem.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "Module/StockDataBaseMgnt/IndexNetData.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "gfx/Image.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

#include <algorithm>

namespace {

// The mode picks which right-hand panel is shown (SetupRightPanel), which header field names and
// values are used (StockDetailValues), and which panel grid dynamic data fills; modeFor chooses it
// from the basic record.
enum Mode : int16_t {
    StockMode = 0,
    IndexMode = 1,
    FutureMode = 2,
    OpenFundMode = 3,
    CurrencyMode = 4,
    OtherIndexMode = 5
};

// Display digits of a fund's net value.
constexpr int kNetValueDigits = 3;
// Where the contribution and big-order lists of a non-SH/SZ index come from.
constexpr const char *kMainIndex = "SH000001";
// The kinds of data asked for only while the intraday chart shows (its minutes, deal queue and
// level-2 lines), and only while the candle chart shows (its candles and level-2 lines).
constexpr int32_t kIntradayChartTypes[] = {2942, 2917, 2922, 2923, 2924};
// Only forgetHiddenChartFailures reads these two tables; the types in them are dropped from the
// screen's failure set while their chart is hidden.
constexpr int32_t kCandleChartTypes[] = {2944, 2918, 2919, 2920, 2928, 2933};

// Returns the "code" entry, or an empty string when there are no params or no such key, so callers
// can compare it with m_code without a null check.
std::string requestCode(const base::Ref<ReqParams> &params) {
    return params && params->has("code") ? params->get("code").stringValue() : std::string();
}

// The security a request was for: its "code", else its request state's; empty when it names none.
std::string requestedCode(const base::Ref<ReqParams> &params) {
    // The pack is consulted only when there is no plain code, so a reply carrying both is matched
    // by its "code".
    std::string code = requestCode(params);
    if (code.empty() && params)
        if (auto pack = RequestPosItem::getPackFromDict(params->object("pack")))
            code = pack->code;
    return code;
}

} // namespace

// Every method dereferences m_stockDetailData without a check, so it is created here and is never
// empty afterwards.
StockDetailViewController::StockDetailViewController() : m_stockDetailData(base::make<StockDetailData>()) {}

// Also cancels every perform queued for this object, including a pending openNextStock.
StockDetailViewController::~StockDetailViewController() {
    base::NotificationCenter::shared().removeObserver(this);
    base::RunLoop::main().cancelPerforms(this);
}

// The observers capture only a weak reference, so a notification that arrives after the controller
// is gone finds the weak pointer expired and is dropped. Detail notifications go to
// DataBase::ProcRecvNotify with this controller as receiver; common ones go to CommonNotify.
void StockDetailViewController::setUp() {
    CMViewController::setUp();
    m_stockDetailData->setDelegate(weakSelf<StockDetailViewController>());
    base::Weak<StockDetailViewController> weak = weakSelf<StockDetailViewController>();
    base::NotificationCenter &center = base::NotificationCenter::shared();
    center.addObserver(weak, m_stockDetailData->observerName(), [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            DataBase::ProcRecvNotify(n, *self);
    });
    center.addObserver(weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            self->CommonNotify(n);
    });
}

// --- View

void StockDetailViewController::viewDidLoad() {
    CMViewController::viewDidLoad();
    // The watch list of the named model is appended to whatever m_checkStocksArray already holds,
    // which is the list openNextStock steps through.
    if (!m_currentModelFileName.empty())
        for (const base::Value &entry :
             DataManager::sharedDataManager().GetCurrentMyStockArrayByModelName(m_currentModelFileName))
            m_checkStocksArray.add(entry);

    ui::View &root = view();
    root.setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    root.addSubview(base::make<ui::ImageView>(kHeaderFrame, gfx::Image::named("RayBackground.png")));
    m_stockInfoShowView = base::make<StockInfoShowView>(kInfoFrame);
    m_stockInfoShowView->delegate = weakSelf<StockDetailViewController>();
    root.addSubview(m_stockInfoShowView);
    m_stockPriceShowView = base::make<StockPriceShowView>(kPriceFrame);
    root.addSubview(m_stockPriceShowView);
    m_stockInfoShowView->clearView();
    // ProcBasicInf can run before the view loads; in that case SetupRightPanel could not add the
    // panel, so the chosen mode's field names and its panel are put in place here.
    if (m_prevModeType >= 0)
        m_stockPriceShowView->SetFieldNameArray(StockDetailValues::fieldNames(m_prevModeType));
    if (auto panel = m_prevRightPanelView.lock())
        root.addSubview(panel);

    // Both are added before the chart column, so the chart views end up above them in drawing
    // order.
    loadChartColumn();
    SetNavigationWithShowSettings(false, false, true);
    SetNavigationWithShowBreakingNews(true);
    updateWatchListButton();
}

// Tells the trade center that this screen is active and which code it shows, so trading starts
// from it; viewWillDisappear clears the product again.
void StockDetailViewController::viewWillAppear(bool animated) {
    CMViewController::viewWillAppear(animated);
    base::Ref<TradeMsgCenter> trade = TradeMsgCenter::sharedTradeMsgCenter();
    trade->setCurrentActiveVCHandle(weakSelf<StockDetailViewController>());
    trade->SetCurrentProductInTradeView(m_code);
}

void StockDetailViewController::viewDidAppear(bool animated) {
    CMViewController::viewDidAppear(animated);
    // Takes over the shared timer and restarts its countdown; on each tick OnTimerCenterNotify
    // refreshes when the id is TimerID.
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter()) {
        timer->setController(weakSelf<StockDetailViewController>());
        timer->resetCountDown(RefreshPeriod, TimerID);
    }
    // Data older than the allowed age is asked for again at once instead of waiting for the first
    // tick.
    if (dataHasOverTime())
        refresh();
}

void StockDetailViewController::viewWillDisappear(bool animated) {
    CMViewController::viewWillDisappear(animated);
    // The timer is released only if it still points at this controller, so a controller that has
    // already taken it keeps it.
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter())
        if (timer->controller().get() == static_cast<TimerCenterDelegate *>(this))
            timer->setController({});
    // A queued prev/next move is dropped and its step count reset, so it cannot switch the code
    // after the screen has gone.
    base::RunLoop::main().cancelPerforms(this, "openNextStock");
    m_nextStockTimes = 0;
    dismissChartPopovers();
    setViewDisappearTick();
    // Only a tab bar controller that is a CMOrientationKeeper is told the orientation; any other
    // gets nothing.
    if (auto *tabs = dynamic_cast<CMOrientationKeeper *>(tabBarController()))
        tabs->setPrevOrientation(int(m_currentOrientation));
    TradeMsgCenter::sharedTradeMsgCenter()->ClearCurrentProduct();
}

// The orientation is stored on every call, but only the two landscape ones are accepted and laid
// out; portrait returns false.
bool StockDetailViewController::shouldAutorotateTo(ui::Orientation orientation) {
    m_currentOrientation = orientation;
    bool landscape =
        orientation == ui::Orientation::LandscapeLeft || orientation == ui::Orientation::LandscapeRight;
    if (landscape)
        layOutForLandscape(orientation);
    return landscape;
}

void StockDetailViewController::layOutForLandscape(ui::Orientation orientation) {
    // Nothing is laid out until the deal queue panel exists; m_sliderView and
    // m_stockDetailSwitchBar are then used without checks, so they are taken to exist whenever
    // m_dealQueuePanelView does.
    if (!m_dealQueuePanelView)
        return;
    m_dealQueuePanelView->setFrame(kDealQueueFrame);
    setChartFrames();
    m_sliderView->setFrame(kSliderFrame);
    if (m_rightStockDetailPanel)
        m_rightStockDetailPanel->setFrame(kRightPanelFrame);
    m_stockDetailSwitchBar->reLayout(int(orientation));
}

// --- Showing a security

void StockDetailViewController::SetStockCodeMarket(const std::string &code) {
    // An invalid code, or the code already shown, does nothing, so picking the same security again
    // does not restart its requests.
    if (!StockFunc::isValidCode(code) || code == m_code)
        return;
    // The very first code has nothing shown to save or clear.
    if (StockFunc::isValidCode(m_code))
        clearShownCode();
    m_code = code;
    m_stockName.clear();
    // The mode is chosen afresh from the new code's basic information; a kind of security that
    // keeps its mode under the rule starts from the stock mode, never from the code shown before.
    m_currentModeType = StockMode;
    if (isShowing())
        TradeMsgCenter::sharedTradeMsgCenter()->SetCurrentProductInTradeView(code);
    // Board id, fund flag and failure set all belong to the previous code; leaving old failures in
    // the set would stop the load-failed tip for the new code.
    m_currentBoardID = 0;
    m_isOFCode = StockFunc::isOFCode(code);
    m_failedTypes.clear();
    // The request state is started for the new code before the first request, and reqData(true)
    // asks again once ProcBasicInf has chosen the mode.
    m_stockDetailData->StartRequest(code);
    m_stockDetailData->reqData(true);
    chartsOnNewCode();
    updateWatchListButton();
}

// Every panel that has been made is cleared, hidden ones too, so a panel shown again for a later
// code starts empty.
void StockDetailViewController::clearShownCode() {
    m_stockDetailData->saveAndClearData();
    clearChartColumn();
    if (m_stockInfoShowView)
        m_stockInfoShowView->clearView();
    if (m_stockPriceShowView)
        m_stockPriceShowView->clearView();
    if (m_rightStockDetailPanel)
        m_rightStockDetailPanel->clearView();
    if (m_rightIndexDetailPanel)
        m_rightIndexDetailPanel->clearView();
    if (m_rightProdDetailPanel)
        m_rightProdDetailPanel->clearView();
    if (m_rightOpenFundDetailPanel)
        m_rightOpenFundDetailPanel->clearView();
    if (m_rightForeignIndexDetailPanel)
        m_rightForeignIndexDetailPanel->clearView();
    if (m_rightCurrDetailPanel)
        m_rightCurrDetailPanel->clearView();
}

// The index is stored as given; openNextStock clamps index plus steps into the list's range.
void StockDetailViewController::SetCheckStocksArray(const base::Array &stocks, int index) {
    m_currentStocksIndex = index;
    m_checkStocksArray = stocks.copy();
}

const base::Ref<StockBasicInf> &StockDetailViewController::getCurrentBasicInf() const {
    return m_stockDetailData->stockDetailLib()->IO_StockBasicInf();
}

// The button state is read back from the saved group rather than from what the user last tapped.
void StockDetailViewController::updateWatchListButton() {
    if (m_stockInfoShowView)
        m_stockInfoShowView->SetAddMyStockStatus(
            DataManager::sharedDataManager().IsStockInMyStock(m_code, MyStockFileName));
}

// --- Modes and panels

int16_t StockDetailViewController::modeFor(const StockBasicInf &record) const {
    // Checks run in order: open fund, then the FE market, then a non-zero record type (futures,
    // else stock for SH/SZ), and a zero type means an index: IndexMode for SH/SZ or BI codes,
    // OtherIndexMode for any other market.
    if (m_isOFCode)
        return OpenFundMode;
    if (Util::belongToMarket("FE", m_code))
        return CurrencyMode;
    if (record.type != 0) {
        if (Util::isQHType(record.type))
            return FutureMode;
        return Util::isSHSZCode(m_code) ? int16_t(StockMode) : m_currentModeType;
    }
    return Util::isSHSZCode(m_code) || Util::belongToMarket("BI", m_code) ? IndexMode : OtherIndexMode;
}

void StockDetailViewController::ProcBasicInf(int32_t, const base::Ref<ReqParams> &params) {
    StockDetailNetData &lib = *m_stockDetailData->stockDetailLib();
    // Both 2310 and 2939 come here; the flag set below makes only the first reply for the current
    // code count, and replies for any other code are ignored.
    if (requestCode(params) != m_code || m_code.empty() || lib.IO_isGetBasicInf())
        return;
    const base::Ref<StockBasicInf> &record = lib.IO_StockBasicInf();
    DataManager::sharedDataManager().AddLatestBrowseViewed(record->name, m_code);
    m_stockName = record->name;
    m_currentModeType = modeFor(*record);
    // Panel and field names change only when the kind changes; two stocks in a row reuse the same
    // panel.
    if (m_currentModeType != m_prevModeType) {
        m_prevModeType = m_currentModeType;
        SetupRightPanel(m_currentModeType);
        if (m_stockPriceShowView)
            m_stockPriceShowView->SetFieldNameArray(StockDetailValues::fieldNames(m_currentModeType));
    }
    // Every code sets the layout of its own kind: a board after an index, or a money-market fund
    // after another fund, keeps the mode but not the lists.
    if (m_currentModeType == IndexMode && m_rightIndexDetailPanel)
        m_rightIndexDetailPanel->resetPanel(Util::belongToMarket("BI", m_code) && m_currentBoardID > 0);
    if (m_currentModeType == OpenFundMode && m_rightOpenFundDetailPanel)
        m_rightOpenFundDetailPanel->resetPanel(record->type);
    lib.setIO_isGetBasicInf(true);
    base::Ref<NetDataCenter> center = lib.netdatacenter();
    // Level-2 data is allowed only when there is a data center, it grants level-2 rights for this
    // code, and its level-2 login succeeded.
    m_stockDetailData->setCanShowLevel2(center && center->hasLevel2Power(m_code) &&
                                        center->IO_L2LoginSuccess);
    if (m_isOFCode)
        updatePriceShowView(*record);
    // The charts learn the mode before the second full request, so that request already asks for
    // the mode's data.
    chartsOnModeChosen();
    m_stockDetailData->reqData(true);
}

// Each panel is made once, the first time its mode is chosen, and kept for the controller's life;
// an unknown mode returns without hiding the shown panel.
void StockDetailViewController::SetupRightPanel(int16_t mode) {
    base::Ref<ui::View> panel;
    switch (mode) {
    case StockMode:
        if (!m_rightStockDetailPanel) {
            m_rightStockDetailPanel = base::make<RightStockDetailPanel>(kRightPanelFrame);
            m_rightStockDetailPanel->parentTarget = weakSelf();
            m_rightStockDetailPanel->delegate = weakSelf<StockDetailViewController>();
        }
        panel = m_rightStockDetailPanel;
        break;
    case IndexMode:
        if (!m_rightIndexDetailPanel) {
            m_rightIndexDetailPanel = base::make<RightIndexDetailPanel>(kRightPanelFrame);
            base::Weak<IndexSupplyStockDelegate> self = weakSelf<StockDetailViewController>();
            m_rightIndexDetailPanel->indexGXView().delegate = self;
            m_rightIndexDetailPanel->indexDDDetailView().delegate = self;
            m_rightIndexDetailPanel->boardStocksView().delegate = self;
        }
        panel = m_rightIndexDetailPanel;
        break;
    case FutureMode:
        if (!m_rightProdDetailPanel) {
            m_rightProdDetailPanel = base::make<RightProdDetailPanel>(kRightPanelFrame);
            m_rightProdDetailPanel->parentTarget = weakSelf();
        }
        panel = m_rightProdDetailPanel;
        break;
    case OpenFundMode:
        if (!m_rightOpenFundDetailPanel)
            m_rightOpenFundDetailPanel = base::make<RightOpenFundDetailPanel>(kRightPanelFrame);
        panel = m_rightOpenFundDetailPanel;
        break;
    case CurrencyMode:
        if (!m_rightCurrDetailPanel)
            m_rightCurrDetailPanel = base::make<RightCurrDetailPanel>(kRightPanelFrame);
        panel = m_rightCurrDetailPanel;
        break;
    case OtherIndexMode:
        if (!m_rightForeignIndexDetailPanel)
            m_rightForeignIndexDetailPanel = base::make<RightForeignIndexDetailPanel>(kRightPanelFrame);
        panel = m_rightForeignIndexDetailPanel;
        break;
    default:
        return;
    }
    // The previous panel is hidden first; when it is the same panel as the new one it is shown
    // again below.
    if (auto shown = m_prevRightPanelView.lock())
        shown->setHidden(true);
    // Without a loaded view the panel is only remembered in m_prevRightPanelView, and viewDidLoad
    // adds it later.
    if (ui::View *root = viewIfLoaded(); root && panel->superview() != root)
        root->addSubview(panel);
    panel->setHidden(false);
    m_prevRightPanelView = panel;
}

// --- Replies

void StockDetailViewController::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    // A caller that passes no type leaves it in params under "reqType"; with no params the type
    // stays as given.
    if (reqType <= 0 && params)
        reqType = int32_t(params->get("reqType").intValue());
    // A success takes its type out of the requester's failure set; once the set is empty again,
    // the next failure shows the tip anew.
    if (std::set<int32_t> *failed = failedTypesOf(requesterOf(params)))
        failed->erase(reqType);
    StockDetailNetData &lib = *m_stockDetailData->stockDetailLib();
    const base::Ref<StockBasicInf> &record = lib.IO_StockBasicInf();
    // Lists are looked up per type on each use and may be null when nothing has arrived for that
    // type.
    auto rows = [&lib](int type) { return lib.getStockRspArray(type); };
    switch (reqType) {
    case 2310:
    case 2939:
        ProcBasicInf(reqType, params);
        break;
    case 2940:
        ProcDynamicInf(params);
        // The same reply can belong to the pop-up; it is then filled from the pop-up's own record,
        // not the screen's.
        if (auto pop = popOn(requestCode(params)))
            pop->UpdatePriceData(*m_stockDetailData->popStockBasicInf());
        break;
    case 2311:
        // The close of the last candle goes into the header; an empty or missing list leaves the
        // label as it was.
        if (auto *list = rows(2311); list && !list->empty() && m_stockInfoShowView)
            if (auto last = std::dynamic_pointer_cast<KLineItem>(list->back()))
                m_stockInfoShowView->lastLabel().setText(
                    Util::FormatPrice(float(last->closeprice), record->decimal, kNetValueDigits));
        if (m_curKLineView)
            kviewUpdate(rows(2311), 0);
        break;
    case 2312:
        if (m_rightOpenFundDetailPanel)
            m_rightOpenFundDetailPanel->stocksView().Update(rows(2312));
        break;
    case 2313:
        if (m_rightOpenFundDetailPanel)
            m_rightOpenFundDetailPanel->sharesView().Update(rows(2313));
        break;
    case 2314:
        if (m_rightOpenFundDetailPanel)
            m_rightOpenFundDetailPanel->ownersView().Update(rows(2314));
        break;
    case 2915:
        // The main panel is updated only when the reply is for the shown code, while the pop-up
        // takes it when it shows the requested code; one reply can update both.
        if (requestCode(params) == m_code && m_rightStockDetailPanel)
            m_rightStockDetailPanel->buySellPanelView().SetBuySellData(record);
        if (auto pop = popOn(requestCode(params)))
            pop->buySellPanelView().SetBuySellData(m_stockDetailData->popStockBasicInf());
        break;
    case 2929:
        // Both the list and the panel must exist; the list is read for indexListCode(), so a
        // non-SH/SZ code shows the main index's contributions.
        if (const auto *list = lib.netdatacenter()
                                   ? lib.netdatacenter()->IO_IndexLib->getIndexGXRspArray(indexListCode())
                                   : nullptr;
            list && m_rightIndexDetailPanel)
            m_rightIndexDetailPanel->indexGXView().Update(record, list);
        break;
    case 2977:
        // Here only the panel must exist; the list goes to Update as found, null included.
        if (const auto *list =
                lib.netdatacenter()
                    ? lib.netdatacenter()->IO_IndexLib->getIndexBigInfoRspArray(indexListCode())
                    : nullptr;
            m_rightIndexDetailPanel)
            m_rightIndexDetailPanel->indexDDDetailView().Update(record, list);
        break;
    case 2955:
        if (m_rightIndexDetailPanel) {
            // With no board in the library, Update gets an empty list and so shows no members.
            TableBaseView::Rows members;
            if (base::Ref<StockQuoteList> board = lib.boardStocks())
                members.assign(board->items.begin(), board->items.end());
            m_rightIndexDetailPanel->boardStocksView().Update(&members);
        }
        break;
    case 2970: {
        // The tick view depends on the mode: the stock panel's in StockMode, the futures panel's
        // in FutureMode; in any other mode the reply is dropped.
        StrikeDetailView *ticks = nullptr;
        if (m_currentModeType == StockMode && m_rightStockDetailPanel)
            ticks = &m_rightStockDetailPanel->strikeDetailView();
        else if (m_currentModeType == FutureMode && m_rightProdDetailPanel)
            ticks = &m_rightProdDetailPanel->futureStrikeDetailView();
        base::Ref<RequestPosItem> pos = lib.getRequestPosItem(2970);
        if (!ticks)
            break;
        // The request position points one past the last row, so 20 becomes index 19; with no
        // position item the index is -1.
        int lastPos = pos ? pos->pos - 1 : -1;
        ticks->Update(record, rows(2970), lastPos);
        // Execution gets here only with a tick view from the stock panel in StockMode or the
        // futures panel in FutureMode, so the panel dereferenced here is the one checked above.
        base::Ref<StockDetailFullScreenView> pager = m_currentModeType == StockMode
                                                         ? m_rightStockDetailPanel->strikeFullScreenView()
                                                         : m_rightProdDetailPanel->strikeFullScreenView();
        if (pager && rows(2970))
            pager->UpdateParentStrikeArray(*rows(2970), lastPos, pos ? pos->quotesDate : 0);
        break;
    }
    case 2976:
        if (m_rightStockDetailPanel)
            m_rightStockDetailPanel->tigerSubDetailView().SetTigerData(record);
        if (auto *list = rows(2976); list && m_rightStockDetailPanel)
            m_rightStockDetailPanel->stockDDDetailView().Update(record, list);
        break;
    default:
        // Every other type belongs to the charts.
        ProcChartReply(reqType, params);
        break;
    }
}

base::Opt<void> StockDetailViewController::DataPoolFailed(int32_t reqType,
                                                          const base::Ref<ReqParams> &params) {
    // The data object is told before any check, so its request state is updated even when no tip
    // follows.
    m_stockDetailData->requestFailed(reqType, params);
    if (reqType == KLineNetData::CandleReplyType)
        ProcKLineFailure(params);
    // While the link is down the application says so, and the reconnect asks for everything.
    if (!DataBase::sharedDataBase()->isHQConnected())
        return {};
    const Requester requester = requesterOf(params);
    std::set<int32_t> *failed = failedTypesOf(requester);
    if (!failed)
        return {};
    // Hidden charts' failures are removed before the empty test, so only failures of visible
    // charts can hold back the tip.
    if (requester == Requester::Screen)
        forgetHiddenChartFailures();
    // Example: with an empty set, type 2310 fails, the tip shows and the set holds {2310}; a later
    // 2940 failure adds to it silently; the tip can show again only after both succeed and the set
    // is empty.
    const bool firstFailure = failed->empty();
    failed->insert(reqType);
    if (firstFailure)
        Util::ShowTipBox(kLoadFailedText);
    return {};
}

// A chart no longer shown asks for nothing more, so nothing would take its failures out again.
void StockDetailViewController::forgetHiddenChartFailures() {
    // Visibility that cannot be told counts as hidden, so those failures are dropped as well.
    auto forget = [this](const auto &types) {
        for (int32_t type : types)
            m_failedTypes.erase(type);
    };
    if (!isTrendLineViewVisible().valueOr(false))
        forget(kIntradayChartTypes);
    if (!isKLineViewVisible().valueOr(false))
        forget(kCandleChartTypes);
}

StockDetailViewController::Requester
StockDetailViewController::requesterOf(const base::Ref<ReqParams> &params) {
    // Tests run in order: the pop-up's own record, then the detail request number, then the code;
    // the first that applies decides, and Nobody means the reply is not counted anywhere.
    std::string code = requestedCode(params);
    // The window's quote, base info and order book are read into its own record.
    if (params && params->object("rspInfo") == m_stockDetailData->popStockBasicInf())
        return popOn(code) ? Requester::PopUp : Requester::Nobody;
    // A detail request carries the number of the security it was made for; a switch makes a new one.
    if (int64_t reqNo = params ? params->get("stockDetailReqNo").intValue() : 0; reqNo > 0)
        return reqNo == m_stockDetailData->stockDetailLib()->IO_ReqNo() ? Requester::Screen
                                                                        : Requester::Nobody;
    // A reply naming no code, or the index whose lists the screen shows, or one of the added
    // stocks, is counted for the screen.
    if (code.empty() || code == m_code || code == indexListCode() ||
        m_stockDetailData->AddStocks_GetDictByCode(code))
        return Requester::Screen;
    return popOn(code) ? Requester::PopUp : Requester::Nobody;
}

// Returns null for Nobody; callers then neither record nor clear a failure.
std::set<int32_t> *StockDetailViewController::failedTypesOf(Requester requester) {
    switch (requester) {
    case Requester::Screen:
        return &m_failedTypes;
    case Requester::PopUp:
        return &m_popFailedTypes;
    case Requester::Nobody:
        break;
    }
    return nullptr;
}

std::string StockDetailViewController::indexListCode() const {
    // A code outside SH/SZ, such as a BI board or a foreign index, shows the main index's lists.
    return Util::isSHSZCode(m_code) ? m_code : kMainIndex;
}

void StockDetailViewController::ProcDynamicInf(const base::Ref<ReqParams> &params) {
    // A reply for any other code, or one arriving before a code is set, is ignored.
    if (requestCode(params) != m_code || m_code.empty())
        return;
    const base::Ref<StockBasicInf> &record = getCurrentBasicInf();
    updatePriceShowView(*record);
    updateRightPanel(*record);
}

void StockDetailViewController::updatePriceShowView(const StockBasicInf &record) {
    if (m_stockInfoShowView) {
        StockInfoShowView &info = *m_stockInfoShowView;
        // Before the basic record carries a code, the name shows "--" and the code label falls
        // back to m_code.
        bool hasCode = !record.code.empty();
        info.nameLabel().setText(hasCode ? record.name : "--");
        info.codeLabel().setText(hasCode ? record.getDisplayCode() : m_code);
        info.lastLabel().setText(record.FormatValue(4));
        info.changeLabel().setText(record.FormatValue(502));
        info.rangeLabel().setText(record.FormatValue(1));
        // The sign of new price minus previous close picks the header's up or down look.
        info.SetUpDown(float(record.newprice - record.closeprice));
    }
    // The values are kept in m_valueArray as well as being shown.
    m_valueArray = StockDetailValues::headerValues(m_currentModeType, record);
    if (m_stockPriceShowView)
        m_stockPriceShowView->SetFieldValueArray(m_valueArray);
    if (FullScreenViewController *full = curFullScreenVC())
        full->UpdateBasicInf(record);
}

void StockDetailViewController::updateRightPanel(const StockBasicInf &record) {
    ValuePanelView *grid = nullptr;
    // The buy/sell views take the shared record itself, while the grid values come from the record
    // passed in.
    const base::Ref<StockBasicInf> &shared = getCurrentBasicInf();
    switch (m_currentModeType) {
    case StockMode:
        if (m_rightStockDetailPanel) {
            m_rightStockDetailPanel->buySellPanelView().SetBuySellData(shared);
            grid = &m_rightStockDetailPanel->valuePanelView();
        }
        break;
    case IndexMode:
        if (m_rightIndexDetailPanel)
            grid = &m_rightIndexDetailPanel->valuePanelView();
        break;
    case FutureMode:
        if (m_rightProdDetailPanel) {
            m_rightProdDetailPanel->buySellPanelView().SetBuySellData(shared);
            grid = &m_rightProdDetailPanel->valuePanelView();
        }
        break;
    case CurrencyMode:
        if (m_rightCurrDetailPanel)
            grid = &m_rightCurrDetailPanel->valuePanelView();
        break;
    case OtherIndexMode:
        if (m_rightForeignIndexDetailPanel)
            grid = &m_rightForeignIndexDetailPanel->valuePanelView();
        break;
    default:
        break;
    }
    // OpenFundMode has no grid here, and neither has a mode whose panel is not yet made; both
    // return without touching any view.
    if (!grid)
        return;
    StockDetailValues::PanelValues values = StockDetailValues::panelValues(m_currentModeType, record);
    grid->SetValueArray(values.values);
    // Each sign is applied to its own grid index after all values are set.
    for (const auto &[index, sign] : values.signs)
        grid->SetValueUpdown(sign, index);
}

// --- Refresh

base::Opt<void> StockDetailViewController::OnTimerCenterNotify(int32_t userID) {
    // The timer can carry other ids; only TimerID refreshes this screen.
    if (userID == TimerID)
        refresh();
    return {};
}

void StockDetailViewController::refresh() {
    // While disconnected nothing is asked; the reconnect handling in CommonNotify sets every
    // request idle.
    if (!DataBase::sharedDataBase()->isHQConnected())
        return;
    refreshInfoBomb();
    m_stockDetailData->reqData(false);
    // The pop-up is refreshed only while it exists and shows a code, and its candles only if it
    // asked for them.
    if (auto pop = m_popStockDetailView.lock(); pop && !pop->code().empty()) {
        m_stockDetailData->reqPopStockDetailView(pop->code(), false);
        if (pop->hasReqKLine())
            m_stockDetailData->reqPopStockKLine(pop->code());
    }
    // The element board has its own timed request and takes part only in StockMode.
    if (m_currentModeType == StockMode && m_rightStockDetailPanel)
        m_rightStockDetailPanel->elementBoardView().reqDataOnTimer();
}

void StockDetailViewController::CommonNotify(const base::Notification &notification) {
    // The two keys are checked independently, so one notification can do both.
    if (notification.userInfo.get("HQConnectStatus").boolValue())
        m_stockDetailData->setAllIdle();
    if (notification.userInfo.get("AppActiveState").stringValue() == "AppDidBecomeActive")
        m_stockDetailData->clearCacheData();
}

// --- Header buttons

base::Opt<void> StockDetailViewController::AddNewStockAction(ui::Button &sender) {
    // The add path needs the stock's name, which ProcBasicInf sets; the remove path does not check
    // it.
    DataManager &data = DataManager::sharedDataManager();
    // The name comes with the basic information; a stock is never stored without it.
    if (sender.tag == StockInfoShowView::AddTag && !m_stockName.empty())
        data.AddNewStockToModel(MyStockModelName, MyStockFileName, m_stockName, m_code);
    else if (sender.tag == StockInfoShowView::RemoveTag)
        data.DelNewStockToModel(MyStockModelName, MyStockFileName, m_stockName, m_code);
    // What the group holds now, so that a change that could not be saved is not shown as made.
    updateWatchListButton();
    return {};
}

base::Opt<void> StockDetailViewController::PrevStockAction(ui::Button &) {
    GotoNextStock(false);
    return {};
}

base::Opt<void> StockDetailViewController::NextStockAction(ui::Button &) {
    GotoNextStock(true);
    return {};
}

base::Opt<void> StockDetailViewController::traderButtonAction(ui::View &) {
    TradeMsgCenter::sharedTradeMsgCenter()->EnterTradeBar();
    return {};
}

void StockDetailViewController::GotoNextStock(bool next) {
    // Taps are counted, not applied: each one cancels the queued move and queues a new one after
    // NextStockDelay, so three quick taps of next become one move of three.
    m_nextStockTimes += next ? 1 : -1;
    base::RunLoop &loop = base::RunLoop::main();
    loop.cancelPerforms(this, "openNextStock");
    base::Weak<StockDetailViewController> weak = weakSelf<StockDetailViewController>();
    loop.performAfter(NextStockDelay, base::Action(weakSelf(), "openNextStock", [weak](base::Object *) {
                          if (auto self = weak.lock())
                              self->openNextStock();
                      }));
}

void StockDetailViewController::openNextStock() {
    // The count is reset before any early return, so a move that finds no new code is dropped, not
    // kept for the next tap.
    int steps = m_nextStockTimes;
    m_nextStockTimes = 0;
    std::string code;
    int index = m_currentStocksIndex;
    if (!m_checkStocksArray.empty()) {
        // Example: index 8 in a 10-entry list with 3 steps gives 11, clamped to 9; at either end
        // the move stops there, and a clamped code equal to the shown one does nothing.
        index = std::clamp(m_currentStocksIndex + steps, 0, int(m_checkStocksArray.size()) - 1);
        code = codeOfEntry(m_checkStocksArray[size_t(index)]);
    } else if (auto center = DataBase::sharedDataBase()->IO_NetDataCenter()) {
        // Without a list the data center gives the code that many steps away; no answer becomes an
        // empty code and no move.
        code = center->getNextCode(m_code, steps).value_or("");
    }
    if (code.empty() || code == m_code)
        return;
    // The index is kept only once a different code is really opened.
    if (!m_checkStocksArray.empty())
        m_currentStocksIndex = index;
    SetStockCodeMarket(code);
}

std::string StockDetailViewController::codeOfEntry(const base::Value &entry) {
    // Entries are tried as quote objects first, then as a dictionary's "MarketCode", then as a
    // bare string; anything else gives an empty code, which openNextStock treats as no move.
    if (auto quote = entry.objectAs<StockQuoteInf>())
        return quote->code;
    if (auto fund = entry.objectAs<OpenFundQuoteInf>())
        return fund->code;
    if (auto fund = entry.objectAs<CurrencyFundQuoteInf>())
        return fund->code;
    if (entry.dict())
        return entry["MarketCode"].stringValue();
    if (entry.isString())
        return entry.stringValue();
    return {};
}

// --- The pop-up window

gfx::Rect StockDetailViewController::inTabBarView(gfx::Rect screenFrame) {
    // Moves a screen-space frame up by the application frame's top, giving the tab bar view's
    // coordinates.
    return screenFrame.offset(0, -ui::Screen::main().applicationFrame().y());
}

void StockDetailViewController::ShowPopStockDetailView(const std::string &code,
                                                       const std::string &stockName) {
    // Over the tab bar too; a screen outside a tab bar covers its window.
    ui::View *over = nullptr;
    gfx::Rect frame{0, 0, 1024, 768};
    if (ui::TabBarController *tabs = tabBarController()) {
        over = &tabs->view();
        frame = inTabBarView(frame);
    } else if (ui::View *root = viewIfLoaded()) {
        over = root->window();
    }
    // Without a view to cover, or without a code, no window is made.
    if (!over || code.empty())
        return;
    auto pop = base::make<PopStockDetailView>(frame);
    pop->delegate = weakSelf<StockDetailViewController>();
    // The new window starts with no failures, so its first failure shows the tip.
    m_popFailedTypes.clear();
    over->addSubview(pop);
    m_popStockDetailView = pop;
    const base::Ref<StockBasicInf> &record = m_stockDetailData->popStockBasicInf();
    *record = StockBasicInf();
    record->name = stockName;
    record->code = code;
    pop->SetStockCode(code);
    pop->UpdatePriceData(*record);
    // The replies are matched back to this window through popOn and requesterOf.
    m_stockDetailData->reqPopStockDetailView(code, true);
}

base::Ref<PopStockDetailView> StockDetailViewController::popOn(const std::string &code) const {
    auto pop = m_popStockDetailView.lock();
    // Null when there is no window, the code is empty, or the window shows a different code; every
    // reply path that reaches the pop-up goes through this test.
    return pop && !code.empty() && pop->code() == code ? pop : nullptr;
}

base::Opt<void> StockDetailViewController::ReturnIndexSupplyStock(const std::string &code,
                                                                  const std::string &name) {
    ShowPopStockDetailView(code, name);
    return {};
}

base::Opt<void> StockDetailViewController::ReturnTlineStock(const std::string &code,
                                                            const std::string &name) {
    ShowPopStockDetailView(code, name);
    return {};
}

base::Opt<void> StockDetailViewController::RequestPopStockKLine(const std::string &code) {
    m_stockDetailData->reqPopStockKLine(code);
    return {};
}

base::Opt<void> StockDetailViewController::OnClosePopStockDetailView() {
    // Only the weak reference is dropped; refresh and popOn then find no window.
    m_popStockDetailView.reset();
    // Nothing asks for the window's data any more, so nothing would take its failures out again.
    m_popFailedTypes.clear();
    return {};
}
