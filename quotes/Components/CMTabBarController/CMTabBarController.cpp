/*
 * Builds the three strips over the tab bar's view and keeps them fed. Quote requests go through
 * the data center, come back in DataPoolCallBack and are routed by tag to the index or board
 * banner. Headline fetches go over HTTP and come back in requestFinished, which refills the
 * marquee. viewDidAppear runs initData once to create the quote lists, start both timers and send
 * the first requests; viewDidDisappear and the destructor stop the timers. Banner taps become
 * navigation on the selected tab through visibleController.
 */
#include "CMTabBarController.h"

#include "Common/MakerInfo.h"
#include "Common/ServerConfig.h"
#include "DataBase/DataBase.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/Market/MarketViewController.h"
#include "QXJsonParser.h"
#include "base/Clock.h"
#include "ui/NavigationController.h"

std::string CMTabBarController::welcomeText() {
    return std::string("欢迎您使用") + MakerInfo::Name + "！证券代码：" + MakerInfo::SecuritiesCode +
           "。网址：" + MakerInfo::WebAddress + "。";
}

const std::vector<std::string> &CMTabBarController::indexCodes() {
    // Built once on first use, so the returned reference stays valid for the whole run.
    static const std::vector<std::string> codes{"SH000001", "SZ399001", "HKHSI"};
    return codes;
}

CMTabBarController::~CMTabBarController() {
    // Clearing the request's delegates before cancelling keeps a late reply from reaching a
    // destroyed controller.
    stopTimers();
    if (newsRequest_)
        newsRequest_->clearDelegatesAndCancel();
}

gfx::Rect CMTabBarController::inView(gfx::Rect screenFrame) {
    // Moves a frame up by the application frame's top: if that is 20, MarqueeFrame's y of 700
    // becomes 680.
    return screenFrame.offset(0, -ui::Screen::main().applicationFrame().y());
}

void CMTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    overturnShowerView_ = base::make<CMOverturnShowerView>(inView(MarqueeFrame));
    overturnShowerView_->delegate = weakSelf<CMTabBarController>();
    // As the first item added, the greeting is shown at once and starts the marquee's cycle.
    overturnShowerView_->addTitleToArray(base::Dict{{"title", welcomeText()}});
    view().addSubview(overturnShowerView_);
    indexBannerView_ = base::make<CMIndexBannerView>(inView(IndexBannerFrame));
    indexBannerView_->delegate = weakSelf<CMTabBarController>();
    view().addSubview(indexBannerView_);
    boardBannerView_ = base::make<CMBoardBannerView>(inView(BoardBannerFrame));
    boardBannerView_->delegate = weakSelf<CMTabBarController>();
    view().addSubview(boardBannerView_);
    // prevOrientation_ starts at 0, so the landscape frames apply only when setPrevOrientation ran
    // before the view was loaded.
    SetOrientation(prevOrientation_);
}

void CMTabBarController::SetOrientation(int orientation) {
    // Any other value leaves the strips at the frames they were created with.
    if (orientation != int(ui::Orientation::LandscapeRight) &&
        orientation != int(ui::Orientation::LandscapeLeft))
        return;
    overturnShowerView_->setFrame(inView(MarqueeLandscape));
    indexBannerView_->setFrame(inView(IndexBannerLandscape));
    boardBannerView_->setFrame(inView(BoardBannerLandscape));
}

void CMTabBarController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    // indexQuotes_ is made only by initData, so a null one marks the first appearance.
    if (!indexQuotes_) {
        initData();
        return;
    }
    // Only the quote timer is checked; startTimers replaces both together.
    if (timersRunning())
        return;
    // Back from under a full-screen view: what the strips show has gone stale meanwhile.
    startTimers();
    OnMyTimerEvent();
    // newsFetchedAt_ is stamped when a fetch starts: fetched at 100 s, a reappearance at 400 s
    // waits (300 < 360), one at 470 s fetches.
    if (base::Clock::current().monotonic() - newsFetchedAt_ >= NewsInterval)
        reqHttpNews();
}

void CMTabBarController::viewDidDisappear(bool animated) {
    ui::TabBarController::viewDidDisappear(animated);
    stopTimers();
}

void CMTabBarController::startTimers() {
    base::Weak<CMTabBarController> weak = weakSelf<CMTabBarController>();
    // Both callbacks hold the controller weakly, so the timers do not keep it alive.
    myTimer_ = base::make<MyTimer>(QuoteInterval, base::Action("OnMyTimerEvent", [weak](base::Object *) {
                                       if (auto alive = weak.lock())
                                           alive->OnMyTimerEvent();
                                   }));
    newsTimer_ = base::make<MyTimer>(NewsInterval, base::Action("OnNewsTimerEvent", [weak](base::Object *) {
                                         if (auto alive = weak.lock())
                                             alive->OnNewsTimerEvent();
                                     }));
}

void CMTabBarController::stopTimers() {
    for (const auto &timer : {myTimer_, newsTimer_})
        if (timer)
            timer->closeTimer();
}

void CMTabBarController::initData() {
    // Guards against a second run, which would replace the lists and timers.
    if (indexQuotes_)
        return;
    startTimers();
    indexQuotes_ = base::make<CustomQuotesList>();
    indexRspArray_ = base::make<StockQuoteList>();
    boardRspArray1_ = base::make<StockQuoteList>();
    indexQuotes_->codeArray = indexCodes();
    indexQuotes_->loadFromCodes();
    // true adds the first headline fetch to the two quote requests.
    reqData(true);
}

void CMTabBarController::OnMyTimerEvent() {
    // Quote polls are skipped while the quote server is disconnected; the news timer has no such
    // check.
    if (DataBase::sharedDataBase()->isHQConnected())
        reqData(false);
}

void CMTabBarController::OnNewsTimerEvent() {
    reqHttpNews();
}

void CMTabBarController::reqData(bool first) {
    reqIndexs();
    reqBoard();
    if (first)
        reqHttpNews();
}

void CMTabBarController::reqIndexs() {
    // Without a data center nothing is sent; the reply is matched by IndexTag in ProcQuotes.
    if (auto layer = DataBase::sharedDataBase()->IO_NetDataCenter())
        layer->RequestPauseList(self<CMTabBarController>(), 0, indexQuotes_->codeArray, indexRspArray_,
                                IndexTag);
}

void CMTabBarController::reqBoard() {
    if (auto layer = DataBase::sharedDataBase()->IO_NetDataCenter())
        layer->RequestStockListCom(self<CMTabBarController>(), BoardClassID, 0, RiseSortField, 0, 0,
                                   BoardCount, boardRspArray1_, BoardTag, 0, 0);
}

void CMTabBarController::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (reqType == QuoteListType && params)
        ProcQuotes(params);
}

void CMTabBarController::ProcQuotes(const base::Ref<ReqParams> &params) {
    // The tag given with the request decides which list the reply was written into.
    int tag = int(params->get("tag").intValue());
    if (tag == BoardTag) {
        boardBannerView_->SetBoardDataArray(boardRspArray1_->items, true);
    } else if (tag == IndexTag) {
        // The raw reply goes into indexQuotes_, loadQuotes builds dataArray from it, and the
        // banner gets a copy of those entries.
        indexQuotes_->rspQuotesArray = indexRspArray_->items;
        indexQuotes_->loadQuotes();
        std::vector<base::Ref<CustomQuotesList::QuoteDic>> entries = indexQuotes_->dataArray;
        indexBannerView_->SetIndexDataArray(entries);
    }
}

void CMTabBarController::reqHttpNews() {
    std::string address = ServerConfig::urlFor(ServerConfig::NewsServerKey, HeadlinePath);
    std::optional<base::Url> url = base::Url::parse(address);
    // An address that does not parse leaves newsFetchedAt_ unchanged, so the next reappearance
    // tries again.
    if (!url)
        return;
    if (newsRequest_)
        newsRequest_->clearDelegatesAndCancel();
    newsFetchedAt_ = base::Clock::current().monotonic();
    newsRequest_ = HTTPRequest::requestWithURL(*url);
    newsRequest_->setDelegate(weakSelf<CMTabBarController>());
    newsRequest_->startAsynchronous();
}

base::Opt<void> CMTabBarController::requestFinished(HTTPRequest &request) {
    // Only the current request clears newsRequest_, which is what isFetchingNews reads.
    if (&request == newsRequest_.get())
        newsRequest_.reset();
    // The file is UTF-8 whatever the response says of its character set.
    std::optional<base::Data> body = request.responseData();
    // A missing body is parsed as an empty string.
    std::optional<base::Value> parsed = JSONValue(body ? body->toString() : std::string());
    const base::Array *items = parsed ? parsed->array() : nullptr;
    if (!items || request.responseStatusCode() != 200)
        return {};
    // An array with no usable element leaves the list empty: the marquee fades out at its next
    // step and stops there.
    overturnShowerView_->removeAllTitle();
    for (const base::Value &item : *items)
        if (item.dict() && item["title"].isString())
            overturnShowerView_->addTitleToArray(item);
    return {};
}

base::Opt<void> CMTabBarController::requestFailed(HTTPRequest &request) {
    if (&request == newsRequest_.get())
        newsRequest_.reset();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Banner taps

ui::ViewController *CMTabBarController::visibleController() const {
    ui::ViewController *tab = selectedController();
    // For a navigation tab the top of its stack, or nullptr when the stack is empty; any other tab
    // is its own screen.
    if (auto *navigation = dynamic_cast<ui::NavigationController *>(tab))
        return navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().back().get();
    return tab;
}

base::Opt<void> CMTabBarController::ReturnSelectedIndex(const std::string &, const std::string &code) {
    ui::ViewController *top = visibleController();
    if (auto *detail = dynamic_cast<StockDetailViewController *>(top)) {
        detail->SetStockCodeMarket(code);
        return {};
    }
    ui::NavigationController *navigation = top ? top->navigationController() : nullptr;
    if (!navigation)
        return {};
    auto detail = base::make<StockDetailViewController>();
    detail->SetStockCodeMarket(code);
    navigation->push(detail, true);
    return {};
}

base::Opt<void> CMTabBarController::ReturnSelectedBoard(const std::string &, const std::string &) {
    // With fewer than three tabs, e.g. two, 2 <= 2 and nothing happens.
    if (viewControllers().size() <= size_t(MarketTabIndex))
        return {};
    setSelectedIndex(MarketTabIndex);
    ui::ViewController *top = visibleController();
    // Pops back to the root when another screen covers the market screen, then looks again at what
    // is on top.
    if (!dynamic_cast<MarketViewController *>(top) && top && top->navigationController()) {
        top->navigationController()->popToRoot(true);
        top = visibleController();
    }
    if (auto *market = dynamic_cast<MarketViewController *>(top))
        market->SetCurrentModuleAtIndex(BoardModuleIndex);
    return {};
}
