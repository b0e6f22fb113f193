/*
 * Shows the day's breaking-news items in a table and keeps loading older ones, one request at a
 * time. A local Table object feeds the table view through a weak link back to the controller,
 * reading m_newsArray. The data layer's replies and failures come in through notifications handled
 * by DataPoolCallBack and DataPoolFailed. A reply refills the list from the shared record and asks
 * for the next older item. A failure shows a footer line and schedules a retry, and a link-up
 * notification can also resume the load. m_isRequestingBreakNews, m_reqTimes and m_failed are the
 * state these paths share.
 */
#include "Module/NavToolBarModule/BreakNewsViewController/BreakNewsViewController.h"

#include "DataBase/DataBase.h"
#include "base/RunLoop.h"

namespace {

// Names the delayed retry so it can be cancelled on its own, leaving other pending performs of
// this object alone.
constexpr const char *kRetryAction = "resumeAfterFailure";

// One colour, made once, serves as both the view's background and the even rows' background.
const base::Ref<gfx::Color> &backgroundColour() {
    static const base::Ref<gfx::Color> colour = gfx::Color::rgba(225 / 255.f, 228 / 255.f, 233 / 255.f);
    return colour;
}

NetDataCenter *quoteLayer() {
    return DataBase::sharedDataBase()->IO_NetDataCenter().get();
}

// Null when there is no net data center, so every caller checks it before reading ids or items.
RealNews *record() {
    NetDataCenter *layer = quoteLayer();
    return layer ? layer->IO_RealNewsJP.get() : nullptr;
}

} // namespace

// Holds the controller only weakly, so the table view the controller owns does not keep it alive;
// once the controller is gone, the table has zero rows.
struct BreakNewsViewController::Table : ui::TableDataSource, ui::TableDelegate {
    base::Weak<BreakNewsViewController> list;

    int numberOfRows(ui::TableView &, int) override {
        auto l = list.lock();
        return l ? int(l->m_newsArray.size()) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto cell = std::dynamic_pointer_cast<BreakingNewsCell>(
            table.dequeueReusableCell(BreakingNewsCell::kIdentifier));
        if (!cell)
            cell = base::make<BreakingNewsCell>(
                gfx::Rect{0, 0, table.bounds().width(), BreakingNewsCell::kRowHeight});
        auto l = list.lock();
        if (!l)
            return cell;
        const int count = int(l->m_newsArray.size());
        cell->SetCellBgColor(path.row % 2 == 0 ? backgroundColour() : gfx::Color::white());
        // Numbers run down from the count, so the newest row reads highest: with 3 items, rows 0,
        // 1 and 2 show 3, 2 and 1.
        cell->SNLabel().setText(FormatSerialNumberVertical(count - path.row));
        cell->newsLabel().setText(l->m_newsArray.at(size_t(path.row)));
        return cell;
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override {
        return BreakingNewsCell::kRowHeight;
    }
};

BreakNewsViewController::~BreakNewsViewController() {
    base::NotificationCenter::shared().removeObserver(this);
    // Drops any pending retry; the retry closure also checks its weak reference, so this only
    // stops a needless wake-up.
    base::RunLoop::main().cancelPerforms(this);
}

void BreakNewsViewController::setUp() {
    ui::ViewController::setUp();
    initData();
}

void BreakNewsViewController::initData() {
    base::Weak<BreakNewsViewController> weak = weakSelf<BreakNewsViewController>();
    base::NotificationCenter &centre = base::NotificationCenter::shared();
    // The observers capture a weak reference and lock it on each call, so a notification arriving
    // after destruction does nothing.
    centre.addObserver(weak, kObserverName, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            alive->BreakNewsViewControllerNotify(n);
    });
    centre.addObserver(weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            alive->linkChanged(n);
    });
    m_isRequestingBreakNews = false;
    m_reqTimes = 0;
    setTitle(kTitle);
    setContentSizeInPopover(kContentSize);
    m_newsArray.reserve(kInitialCapacity);
}

void BreakNewsViewController::viewDidLoad() {
    initUI();
    // Runs after initUI, so the table exists by the time a reply or failure tries to fill it or
    // add the footer.
    reqDataFirst();
}

void BreakNewsViewController::initUI() {
    view().setBackgroundColor(backgroundColour());
    setContentSizeInPopover(kContentSize);
    m_tableView = base::make<ui::TableView>(gfx::Rect{0, 0, kContentSize.w, kContentSize.h});
    m_tableView->setBackgroundColor(gfx::Color::clear());
    m_tableView->rowHeight = BreakingNewsCell::kRowHeight;
    m_tableView->sectionHeaderHeight = 0;
    m_table = base::make<Table>();
    m_table->list = weakSelf<BreakNewsViewController>();
    m_tableView->dataSource = m_table;
    m_tableView->delegate = m_table;
    view().addSubview(m_tableView);
}

void BreakNewsViewController::viewDidAppear(bool) {
    // Each appearance starts a fresh budget of kMaxReqTimes older-item requests.
    m_reqTimes = 0;
}

void BreakNewsViewController::SetNewsArray(const std::vector<std::string> &news) {
    m_newsArray.clear();
    // The order is reversed so the record's last item lands on top, and empty texts are dropped:
    // {"a", "", "c"} gives {"c", "a"}.
    for (auto it = news.rbegin(); it != news.rend(); ++it)
        if (!it->empty())
            m_newsArray.push_back(*it);
    if (m_tableView)
        m_tableView->reloadData();
}

bool BreakNewsViewController::isRequestingBreakNews() {
    // A request sent on a link that has gone since gets no reply.
    if (m_isRequestingBreakNews && !DataBase::sharedDataBase()->isHQConnected())
        m_isRequestingBreakNews = false;
    return m_isRequestingBreakNews;
}

void BreakNewsViewController::request(int reqid) {
    NetDataCenter *layer = quoteLayer();
    if (!layer)
        return;
    // The flag is set before the request is sent; with no data center nothing is sent and the flag
    // stays as it was.
    m_isRequestingBreakNews = true;
    layer->RequestRealInformation(std::string(kObserverName), reqid);
}

void BreakNewsViewController::reqDataFirst() {
    RealNews *news = record();
    // A positive lastid means the record already holds items, so the load goes back for older
    // ones; otherwise request(0) starts from nothing known.
    if (news && news->lastid > 0)
        reqFrontBreakNews();
    else
        request(0);
}

void BreakNewsViewController::reqFrontBreakNews() {
    RealNews *news = record();
    // A firstid under 2 leaves no older id to ask for. The budget counts only these back-fill
    // requests, not the first request(0).
    if (!news || news->firstid < 2 || m_reqTimes >= kMaxReqTimes)
        return;
    ++m_reqTimes;
    request(news->firstid);
}

void BreakNewsViewController::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &) {
    if (reqType != kReplyType)
        return;
    m_isRequestingBreakNews = false;
    showFailure(false);
    RealNews *news = record();
    // A reply with currentid 0 leaves the shown list and the back-fill as they were. Any other
    // reply refreshes the list, and a positive one asks for the next older item, so replies chain
    // until the budget or the oldest id is reached.
    if (!news || news->currentid == 0)
        return;
    SetNewsArray(news->array);
    if (news->currentid > 0)
        reqFrontBreakNews();
}

base::Opt<void> BreakNewsViewController::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &) {
    if (reqType != kReplyType)
        return {};
    m_isRequestingBreakNews = false;
    showFailure(true);
    base::RunLoop &loop = base::RunLoop::main();
    // Cancelling first keeps at most one retry pending, however many failures arrive. The retry
    // runs only if the link is up at that moment; otherwise linkChanged resumes the load when the
    // link returns.
    loop.cancelPerforms(this, kRetryAction);
    base::Weak<BreakNewsViewController> weak = weakSelf<BreakNewsViewController>();
    loop.performAfter(kRetryDelay, base::Action(weak, kRetryAction, [weak](base::Object *) {
                          const base::Ref<DataBase> &db = DataBase::sharedDataBase();
                          if (auto alive = weak.lock(); alive && db && db->isHQConnected())
                              alive->resumeAfterFailure();
                      }));
    return {};
}

void BreakNewsViewController::resumeAfterFailure() {
    // Either path, the timer or the link coming back, may arrive first; this cancels the other's
    // pending timer.
    base::RunLoop::main().cancelPerforms(this, kRetryAction);
    // A reply or a new item may have carried the load on meanwhile.
    if (!m_failed || m_isRequestingBreakNews)
        return;
    reqDataFirst();
    // Nothing left to ask (the appearance's budget is spent): the load waits for the next one.
    if (!m_isRequestingBreakNews)
        showFailure(false);
}

void BreakNewsViewController::showFailure(bool failed) {
    // The flag is kept even before the table exists. The label is made once and reused, and the
    // footer is reassigned only when it would change.
    m_failed = failed;
    if (!m_tableView)
        return;
    if (failed && !m_failedLine) {
        m_failedLine = base::make<ui::Label>(gfx::Rect{0, 0, kContentSize.w, kFailedLineHeight});
        m_failedLine->setText(kFailedText);
        m_failedLine->setFont(gfx::Font::system(kFailedFontSize));
        m_failedLine->setTextColor(gfx::Color::darkGray());
        m_failedLine->setTextAlignment(gfx::Align::Center);
        m_failedLine->setBackgroundColor(gfx::Color::clear());
    }
    base::Ref<ui::View> footer = failed ? m_failedLine : nullptr;
    if (m_tableView->tableFooterView() != footer)
        m_tableView->setTableFooterView(footer);
}

ui::Label *BreakNewsViewController::failedLine() const {
    // Null unless a failure is recorded and the table actually carries a footer.
    return m_failed && m_tableView && m_tableView->tableFooterView() ? m_failedLine.get() : nullptr;
}

void BreakNewsViewController::BreakNewsViewControllerNotify(const base::Notification &notification) {
    DataBase::ProcRecvNotify(notification, *this);
}

void BreakNewsViewController::linkChanged(const base::Notification &notification) {
    // Only a link coming up acts; a link going down is noticed lazily in isRequestingBreakNews.
    if (!notification.userInfo.get("HQConnectStatus").boolValue())
        return;
    if (m_failed) {
        resumeAfterFailure();
        return;
    }
    if (!m_isRequestingBreakNews)
        return;
    // The outstanding request went with the old link: carry on where it left off.
    m_isRequestingBreakNews = false;
    // With no item known (lastid 0), this only clears the flag, and no new request is sent.
    if (RealNews *news = record(); news && news->lastid > 0)
        reqFrontBreakNews();
}

std::string BreakNewsViewController::FormatSerialNumberVertical(int number) {
    std::string vertical;
    // Every digit, the last included, is followed by a newline: 305 gives "3\n0\n5\n".
    for (char digit : std::to_string(number)) {
        vertical += digit;
        vertical += '\n';
    }
    return vertical;
}
