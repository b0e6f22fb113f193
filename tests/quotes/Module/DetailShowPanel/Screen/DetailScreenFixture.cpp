/*
 * Sets up and tears down the detail-screen tests. It builds the market, deletes stored documents,
 * resets the shared DataManager, installs the shared database, and makes a navigation controller
 * the window's root. Helpers make, push or open a screen, possibly on a chosen chart period, and
 * close it again. Others list the request types received, fake a basic-information answer, find a
 * view's window centre, and open the tick pager by a double tap.
 */
#include "DetailScreenFixture.h"

#include "DataBase/NetData/StockDetailStatus.h"

namespace detailscreen {

namespace {

// The standard market with the kinds of security outside Shanghai and Shenzhen that the whole
// market has: Hong Kong, world indexes, index futures and currency pairs.
peers::MarketFixture detailMarket(int generated) {
    // Starts from the standard market and adds every Hong Kong, world-index, index-future and
    // currency-pair security from the whole listing.
    peers::MarketFixture standard = peers::MarketFixture::standard(generated);
    std::vector<peers::Security> securities = standard.securities();
    for (const char *market : {"HK", "IX", "SF", "FE"})
        for (const peers::Security &security : peers::MarketFixture::wholeListing())
            if (security.market == market)
                securities.push_back(security);
    return peers::MarketFixture(std::move(securities), standard.quotesDate());
}

} // namespace

DetailScreenTest::DetailScreenTest(int generated) : DetailScreenTest(detailMarket(generated)) {}

DetailScreenTest::DetailScreenTest(peers::MarketFixture market)
    : coordinator::CoordinatorTest(std::move(market)) {
    // Deletes the recent-viewed, watch-list and browse-history files and the data directory, so no
    // test inherits another's saved state.
    for (const char *file : {"LatestRecentViewed.plist", "MyStockList.plist", "LatestBrowseViewed.plist"})
        base::FileManager::remove(documentsFile(file));
    base::FileManager::remove(documentsFile("data"));
    // The manager is reset before it is initialised, so even state held in memory does not carry
    // over between tests.
    DataManager::resetSharedDataManager();
    DataManager::sharedDataManager().initialize();
    DataManager::sharedDataManager().msgboxParentHandle = app.window().self<ui::View>();
    DataBase::setSharedDataBase(db);
    nav = base::make<ui::NavigationController>(list);
    app.window().setRootViewController(nav);
    app.runPending();
}

DetailScreenTest::~DetailScreenTest() {
    // Detaches the root and releases the stack first, then settles while the shared database is
    // still set, so any pending work can finish before the globals are cleared.
    app.window().setRootViewController(nullptr);
    nav.reset();
    settle();
    DataBase::setSharedDataBase(nullptr);
    DataManager::resetSharedDataManager();
}

base::Ref<StockDetailViewController> DetailScreenTest::make(const std::string &code, int boardID) {
    auto screen = base::make<StockDetailViewController>();
    screen->SetStockCodeMarket(code);
    // A boardID of zero means no board is set.
    if (boardID)
        screen->setCurrentBoardID(boardID);
    return screen;
}

void DetailScreenTest::push(const base::Ref<StockDetailViewController> &screen) {
    nav->push(screen, false);
    // push only runs pending work, so tests can act before answers arrive; open adds settle to
    // wait for them.
    app.runPending();
}

base::Ref<StockDetailViewController> DetailScreenTest::open(const std::string &code, int boardID) {
    auto screen = make(code, boardID);
    push(screen);
    settle();
    return screen;
}

base::Ref<StockDetailViewController> DetailScreenTest::openOnPeriod(const std::string &code, int ktype) {
    StockDetailStatus &status = *DataBase::sharedDataBase()->IO_StockDetailStatus();
    // The chart status is set before opening because the screen reads it when it opens.
    status.setIsShowKLine(true);
    status.setShowKType(ktype);
    auto screen = open(code);
    settle();
    return screen;
}

void DetailScreenTest::close(base::Ref<StockDetailViewController> &screen) {
    nav->pop(false);
    app.runPending();
    screen.reset();
    settle();
}

// Heartbeats and breaking news are left out because they arrive whatever the screen does.
std::vector<int> DetailScreenTest::types() const {
    std::vector<int> out;
    for (const peers::ReceivedFrame &frame : quotes.received())
        if (frame.type != peers::QuoteServer::HeartBeatType &&
            frame.type != peers::QuoteServer::BreakingNewsType)
            out.push_back(frame.type);
    return out;
}

base::Ref<ReqParams> DetailScreenTest::params(const std::string &code) {
    auto p = base::make<ReqParams>();
    p->set("code", code);
    return p;
}

void DetailScreenTest::answerBasicInf(StockDetailViewController &screen, int type, const std::string &name) {
    // Fills the screen's current record in place with the code, name, type and two decimals, then
    // delivers callback 2939 as if the server had answered.
    const base::Ref<StockBasicInf> &record = screen.getCurrentBasicInf();
    record->code = screen.stockCode();
    record->name = name;
    record->type = int8_t(type);
    record->decimal = 2;
    // The server's own answer for a code it does not list may have come first.
    screen.stockDetailData().stockDetailLib()->setIO_isGetBasicInf(false);
    screen.DataPoolCallBack(2939, params(screen.stockCode()));
}

gfx::Point DetailScreenTest::centre(const ui::View &view) {
    gfx::Rect f = view.frame();
    // Converts the frame's midpoint from superview to window coordinates, so the view must have a
    // superview.
    return view.superview()->convert(gfx::Point{f.midX(), f.midY()}, nullptr);
}

base::Ref<StockDetailFullScreenView> DetailScreenTest::openTickPager(RightStockDetailPanel &panel) {
    gfx::Point middle = centre(panel.strikeDetailView());
    // Two taps at the middle of the strike detail view open the full-screen pager, which the panel
    // then returns.
    app.tap(middle);
    app.tap(middle);
    settle();
    return panel.strikeFullScreenView();
}

} // namespace detailscreen
