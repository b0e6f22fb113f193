/*
 * Builds the shared fixture for the market screen tests: a loopback market of made-up securities,
 * a fresh data manager and database, and the screen under test. The constructor clears saved lists
 * and runs the clock past its first seconds; the destructor undoes the setup in reverse, releasing
 * the screen before the shared database and data manager are cleared. Helpers decode what the
 * quote server received, and each keeps a mark of what was already read: listRequests and
 * codeRequests share listSeen_, which only forgetRequests moves. minuteRequests and stockReplyTags
 * move their own marks on each call.
 */
#include "MarketFixture.h"

#include "DataBase/ComAPI.h"
#include "base/Bundle.h"
#include "base/PropertyList.h"
#include "ui/Popover.h"

#include <filesystem>

namespace market {

namespace {

// The class ID that marks a request for quotes of given codes; listRequests leaves these frames
// out and codeRequests keeps only them.
constexpr int CodeListClass = 106;
constexpr double StaleClockStart = 30;

// The standard market with 99 made-up stocks on each exchange, the last of them not traded today,
// and Hong Kong, the world indexes, the exchange funds, the bonds, the currency pairs and the index
// futures of the whole market, the last Shanghai bond (in the bond tab's first list), the last pair
// and the last future untraded, and the funds of the fund pages in its code tables.
peers::MarketFixture listMarket() {
    // Takes the standard market's securities and marks its last one suspended, then appends
    // securities picked from the whole listing.
    peers::MarketFixture standard = peers::MarketFixture::standard(99);
    const std::vector<peers::Security> &whole = peers::MarketFixture::wholeListing();
    std::vector<peers::Security> securities = standard.securities();
    securities.back().suspended = true;
    // Hong Kong first, then the world indexes, each in listing order.
    for (const char *prefix : {"HK", "IX"})
        for (const peers::Security &security : whole)
            if (security.market == prefix)
                securities.push_back(security);
    for (const peers::Security &security : whole)
        if (security.type == peers::MarketFixture::FundType)
            securities.push_back(security);
    // The bonds, currency pairs and futures, the last of each kind (of bonds the last Shanghai one)
    // untraded today.
    for (int type : {peers::MarketFixture::BondType, peers::MarketFixture::CurrencyType,
                     peers::MarketFixture::FutureType}) {
        // Ends as the index where the last security of the kind landed, or for bonds the last
        // Shanghai one. For example, bonds listed as SH, SZ, SH, SZ leave it at the third bond's
        // place, not the fourth.
        size_t untraded = 0;
        for (const peers::Security &security : whole)
            if (security.type == type) {
                if (type != peers::MarketFixture::BondType || security.market == "SH")
                    untraded = securities.size();
                securities.push_back(security);
            }
        securities[untraded].suspended = true;
    }
    // The new market keeps the standard market's quotes date.
    peers::MarketFixture market(std::move(securities), standard.quotesDate());
    // The funds of the fund pages in the code tables, as the whole market has them.
    market.setHoldsFunds(true);
    return market;
}

} // namespace

MarketScreenTest::MarketScreenTest() : coordinator::CoordinatorTest(listMarket()) {
    // Removes saved watch-list, recently viewed and menu files, so no test sees another's saved
    // state.
    for (const char *file : {"LatestRecentViewed.plist", "MyStockList.plist", "StockModelMenu.plist"})
        base::FileManager::remove(documentsFile(file));
    MarketProcessMarks::reset();
    DataManager::resetSharedDataManager();
    DataManager::sharedDataManager().initialize();
    // Message boxes are parented to the test window.
    DataManager::sharedDataManager().msgboxParentHandle = app.window().self<ui::View>();
    DataBase::setSharedDataBase(db);
    readyWithoutAccount();
    // Records stamped 0 are stale only once the clock is past its first seconds.
    advance(StaleClockStart);
    // The observer is held weakly, and each StockModelView notification whose ReqParams carry a
    // "tag" adds that tag to stockTags_ for stockReplyTags to read.
    base::Weak<base::Object> weak = tagObserver_;
    base::NotificationCenter::shared().addObserver(
        weak, StockModelView::ObserverName, [this](const base::Notification &n) {
            auto params = n.userInfo.get("ReqParams").objectAs<ReqParams>();
            if (params && params->has("tag"))
                stockTags_.push_back(int(params->get("tag").intValue()));
        });
}

MarketScreenTest::~MarketScreenTest() {
    // Popovers are dismissed without animation before the views under them are released.
    for (auto &popover : ui::Popover::visiblePopovers())
        popover->dismiss(false);
    base::NotificationCenter::shared().removeObserver(tagObserver_.get());
    // Puts back each bundle list that replaceBundleList removed, as a symlink to its recorded
    // target.
    for (const auto &[path, target] : replaced_) {
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
    }
    // The screen is detached and released and pending work settled before the shared database and
    // data manager are cleared, so anything that runs during teardown still finds them.
    app.window().setRootViewController(nullptr);
    nav.reset();
    screen.reset();
    settle();
    DataBase::setSharedDataBase(nullptr);
    DataManager::resetSharedDataManager();
}

void MarketScreenTest::show() {
    // The screen becomes the root of a navigation controller in the window; pending work is run on
    // both sides of a settle so the view's first loads have happened.
    nav = base::make<ui::NavigationController>(screen);
    app.window().setRootViewController(nav);
    app.runPending();
    settle();
    app.runPending();
}

// Decodes each quote-list frame received since listSeen_: a short class ID, a short that is
// skipped, a byte sort field, a byte order, a short start and a short count. Code-list frames are
// skipped. listSeen_ is not moved, so a second call returns the same requests plus any new ones
// until forgetRequests.
std::vector<ListRequest> MarketScreenTest::listRequests() {
    std::vector<peers::ReceivedFrame> frames = quotes.received(peers::QuoteServer::QuoteListType);
    std::vector<ListRequest> requests;
    for (size_t i = listSeen_; i < frames.size(); ++i) {
        ByteView body = frames[i].bytes();
        uint32_t pos = 0;
        ListRequest request;
        request.classID = uint16_t(ComAPI::ReadShort(body, pos));
        if (request.classID == CodeListClass)
            continue;
        ComAPI::ReadShort(body, pos);
        request.sortField = ComAPI::ReadByte(body, pos);
        request.order = ComAPI::ReadByte(body, pos);
        request.start = ComAPI::ReadShort(body, pos);
        request.count = ComAPI::ReadShort(body, pos);
        requests.push_back(request);
    }
    return requests;
}

// Decodes only code-list frames since listSeen_: class ID, a skipped short, a count, then that
// many code strings, giving one vector of codes per request.
std::vector<std::vector<std::string>> MarketScreenTest::codeRequests() {
    std::vector<peers::ReceivedFrame> frames = quotes.received(peers::QuoteServer::QuoteListType);
    std::vector<std::vector<std::string>> lists;
    for (size_t i = listSeen_; i < frames.size(); ++i) {
        ByteView body = frames[i].bytes();
        uint32_t pos = 0;
        if (ComAPI::ReadShort(body, pos) != CodeListClass)
            continue;
        ComAPI::ReadShort(body, pos);
        int count = ComAPI::ReadShort(body, pos);
        std::vector<std::string> codes;
        for (int k = 0; k < count; ++k)
            codes.push_back(ComAPI::ReadString(body, pos));
        lists.push_back(codes);
    }
    return lists;
}

// Reads the code at the start of each minute-line frame since the last call, then moves the mark
// past them all.
std::vector<std::string> MarketScreenTest::minuteRequests() {
    std::vector<peers::ReceivedFrame> frames = quotes.received(peers::QuoteServer::MinLineType);
    std::vector<std::string> codes;
    for (size_t i = minutesSeen_; i < frames.size(); ++i) {
        uint32_t pos = 0;
        codes.push_back(ComAPI::ReadString(frames[i].bytes(), pos));
    }
    minutesSeen_ = frames.size();
    return codes;
}

// Returns the tags gathered since the last call and moves the mark to the end.
std::vector<int> MarketScreenTest::stockReplyTags() {
    std::vector<int> tags(stockTags_.begin() + long(stockTagsSeen_), stockTags_.end());
    stockTagsSeen_ = stockTags_.size();
    return tags;
}

// Marks everything received so far as seen; the other two helpers are called only to move their
// own marks.
void MarketScreenTest::forgetRequests() {
    listSeen_ = quotes.received(peers::QuoteServer::QuoteListType).size();
    minuteRequests();
    stockReplyTags();
}

void MarketScreenTest::replaceBundleList(const std::string &name, std::optional<base::Value> list) {
    std::string path = base::Bundle::main().resourcePath() + "/" + name + ".plist";
    // Records the resource's path and its symlink target for the destructor to restore.
    // std::filesystem::read_symlink throws if the path is not a symlink.
    replaced_.emplace_back(path, std::filesystem::read_symlink(path).string());
    std::filesystem::remove(path);
    // With no list given the resource is left absent.
    if (list) {
        ASSERT_TRUE(base::PropertyList::write(*list, path));
    }
}

// Window-coordinate centre of the view: a view at (10, 20) sized 100 by 40 gives (60, 40).
gfx::Point MarketScreenTest::centre(const ui::View &view) {
    gfx::Rect r = view.convert(view.bounds(), nullptr);
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

void MarketScreenTest::scrollTo(ui::TableView &table, float y) {
    table.setContentOffset({0, y});
    app.runPending();
    table.layoutIfNeeded();
    // Tells the table's delegate the scroll has come to rest, as the end of a real fling would, so
    // the delegate handles the new offset; nothing is told if the delegate is gone.
    if (auto delegate = table.delegate.lock())
        delegate->didEndDecelerating(table);
    settle();
    app.runPending();
}

} // namespace market
