/*
 * Implements the tick pager: three reusable page views ride on a paging scroll view whose content
 * is as wide as all pages, and each view is moved to the x of the page it shows. Ticks live in a
 * page dictionary keyed by page number; fetched, cached and live ticks all pass through addTick,
 * which keeps every page sorted by position with no repeats. One request is in flight at a time
 * under a cursor object, and DataPoolCallBack takes only replies carrying the current cursor. It
 * then asks the same page again until it needs nothing, and after that the waiting list. A timer
 * and connection notices restart a stalled request.
 */
#include "Module/DetailShowPanel/StockDetailFullScreenView.h"

#include "Common/StylePool.h"
#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "Module/StockDataBaseMgnt/LocalFileFunc/LocalFileFunc.h"
#include "base/RunLoop.h"
#include "base/Str.h"
#include "gfx/Context.h"
#include "gfx/Font.h"
#include "gfx/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// Only data-pool callbacks of this request type are handled.
constexpr int32_t kStrikeType = 2970;
// Makes the message layer send the count asked for and keep every tick it returns.
constexpr int32_t kPagedTag = 100;
constexpr float kDecelerationRate = 0.4f;
// Name of the reply timer; scheduling cancels the pending one by this name first, so at most one
// runs.
constexpr const char *kTimeoutAction = "replyTimeout";

// A new cursor starts a new request chain, and replies are matched to it by identity. pos is
// overwritten before every request.
base::Ref<RequestPosItem> makeCursor(std::string code) {
    auto cursor = base::make<RequestPosItem>(std::move(code));
    cursor->tag = kPagedTag;
    cursor->pos = 1;
    return cursor;
}

base::Ref<ui::Label> makeLabel(gfx::Rect frame, base::Ref<gfx::Font> font, gfx::Align alignment) {
    auto label = base::make<ui::Label>(frame);
    label->setFont(std::move(font));
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

// --- One page

StockDetailScrollView::StockDetailScrollView(gfx::Rect frame) : ui::View(frame) {
    // A page stays hidden until UpdateStrikeArray gives it ticks and a page number of 0 or more.
    setHidden(true);
}

void StockDetailScrollView::SetBasicInf(const StockBasicInf &basicInf) {
    m_lastClosePrice = basicInf.closeprice;
    m_priceDecimal = basicInf.decimal;
    m_stockType = basicInf.type;
    m_stockCode = basicInf.code;
}

void StockDetailScrollView::UpdateStrikeArray(const std::vector<base::Ref<StkStrikeDetailItem>> *strikeArray,
                                              int pageNo) {
    // The page keeps its own copy of the list, so ticks added later appear only after another
    // UpdateStrikeArray, as refreshViewOf does.
    m_strikeArray = strikeArray ? *strikeArray : std::vector<base::Ref<StkStrikeDetailItem>>{};
    m_currentPageNo = pageNo;
    setHidden(!strikeArray || pageNo < 0);
    setNeedsDisplay();
}

std::string StockDetailScrollView::timeText(size_t j) const {
    const StkStrikeDetailItem &tick = *m_strikeArray[j];
    // Passes true to FormatTime only for a tick that is not first on the page, whose time is at
    // least 10001 and matches the previous tick's once the last two digits are dropped; e.g. 93005
    // after 93001 qualifies, while a page's first tick never does.
    bool secondsOnly = j > 0 && tick.time >= 10001 && tick.time / 100 == m_strikeArray[j - 1]->time / 100;
    return Util::FormatTime(tick.time, secondsOnly);
}

void StockDetailScrollView::drawRect(gfx::Context &context, gfx::Rect) {
    float h = bounds().height();
    context.setFill(*gfx::Color::black());
    context.fillRect(bounds());
    context.setFill(*gfx::Color::rgba(0.3f, 0.3f, 0.3f, 0.5f));
    // Bands behind columns 0, 2 and 4, e.g. column 2's at x 12 + 400 = 412, 200 wide.
    for (int k : {0, 2, 4})
        context.fillRect({BandLeft + ColumnWidth * float(k), 0, ColumnWidth, h});
    if (m_currentPageNo < 0)
        return;
    const StylePool &style = StylePool::Instance();
    auto font = gfx::Font::system(15);
    // At most 5 × 30 = 150 ticks are drawn; any beyond are ignored.
    size_t count = std::min(m_strikeArray.size(), size_t(Columns * Rows));
    for (size_t j = 0; j < count; ++j) {
        const StkStrikeDetailItem &tick = *m_strikeArray[j];
        // Ticks fill each column top to bottom: tick 37 lands in column 1, row 7, at x 222, y 146.
        float x = ColumnWidth * float(j / Rows) + TextLeft, y = RowHeight * float(j % Rows) + TextTop;
        auto text = [&](const std::string &s, const gfx::Color &colour, float left, float width) {
            context.setFill(colour);
            context.drawText(s, {left, y, width, RowHeight}, *font, gfx::LineBreak::Clip, gfx::Align::Right);
        };
        text(timeText(j), *gfx::Color::white(), x, TimeWidth);
        text(Util::FormatPrice(tick.dealPrice, m_priceDecimal),
             *style.getPriceColor(m_lastClosePrice, tick.dealPrice), x + TimeWidth, PriceWidth);
        // Volume is drawn in the rise colour for an outer-pan tick and in the fall colour
        // otherwise.
        text(Util::FormatBuySellPanVolume(tick.dealVol, m_stockCode, m_stockType),
             *(tick.isOuterPan ? style.clTextRise : style.clTextFall), x + TimeWidth + PriceWidth,
             VolumeWidth);
    }
}

// --- The pager

struct StockDetailFullScreenView::Relay : ui::ScrollViewDelegate {
    // A weak back-pointer, so the relay the pager owns holds no strong reference to it.
    base::Weak<StockDetailFullScreenView> view;
    base::Opt<void> didScroll(ui::ScrollView &scrollView) override {
        if (auto v = view.lock())
            v->scrollViewDidScroll(scrollView);
        return {};
    }
};

StockDetailFullScreenView::StockDetailFullScreenView(gfx::Rect frame)
    : ui::View(frame), m_relay(base::make<Relay>()), m_strikePack(makeCursor({})) {
    setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    m_stockDetailScrollView =
        base::make<ui::ScrollView>(gfx::Rect{0, TitleHeight, frame.width(), frame.height() - TitleHeight});
    m_stockDetailScrollView->pagingEnabled = true;
    m_stockDetailScrollView->decelerationRate = kDecelerationRate;
    m_stockDetailScrollView->setBackgroundColor(gfx::Color::clear());
    addSubview(m_stockDetailScrollView);
    // All three views sit at x 0 until showPage moves them.
    for (auto &page : m_scrollSubViewArray) {
        page = base::make<StockDetailScrollView>(gfx::Rect{0, 0, PageWidth, PageHeight});
        m_stockDetailScrollView->addSubview(page);
    }
    m_titleLabel = makeLabel({60, 0, 300, TitleHeight}, gfx::Font::boldSystem(20), gfx::Align::Left);
    addSubview(m_titleLabel);
    m_closeButton = ui::Button::custom({5, 5, 25, 25});
    m_closeButton->setBackgroundImage(gfx::Image::named("stockDetail_ZoomOut.png"));
    addSubview(m_closeButton);
    m_pageInfoLabel = makeLabel({362, 0, 300, TitleHeight}, gfx::Font::system(14), gfx::Align::Center);
    addSubview(m_pageInfoLabel);
}

base::Ref<StockDetailFullScreenView>
StockDetailFullScreenView::Open(ui::View &panel, gfx::Rect ticksFrame, int strikeLastPos,
                                const base::Weak<base::Object> &parent, bool withName,
                                base::Weak<StockDetailFullScreenViewDelegate> delegate) {
    // The x is the panel's in its superview, while the y and size come from the tick list.
    auto pager = base::make<StockDetailFullScreenView>(
        gfx::Rect{panel.frame().x(), ticksFrame.y(), ticksFrame.width(), ticksFrame.height()});
    pager->delegate = std::move(delegate);
    // Static fallbacks for the references below when the parent is gone or not a
    // StockDetailParent: an empty code, which makes loadCache and saveCache skip, and a null
    // record, which leaves the pages without basic data and the title without a name.
    static const std::string noCode;
    static const base::Ref<StockBasicInf> noRecord;
    auto screen = std::dynamic_pointer_cast<StockDetailParent>(parent.lock());
    const base::Ref<StockBasicInf> &record = screen ? screen->getCurrentBasicInf() : noRecord;
    pager->SetStockCode(screen ? screen->getCurrentCode() : noCode, record, strikeLastPos);
    std::string name = record ? record->name : std::string();
    pager->titleLabel().setText(withName ? base::str::format("%@ - 逐笔成交", name) : "逐笔成交");
    // The zoom starts before the pager is attached; with no superview it is returned unattached.
    pager->ShowWithAnimationZoomToRect(kFullRect);
    if (ui::View *root = panel.superview())
        root->addSubview(pager);
    return pager;
}

// Observers and delayed performs are removed before the cache is written, so no callback reaches a
// pager being destroyed.
StockDetailFullScreenView::~StockDetailFullScreenView() {
    base::NotificationCenter::shared().removeObserver(this);
    base::RunLoop::main().cancelPerforms(this);
    saveCache();
}

void StockDetailFullScreenView::setUp() {
    ui::View::setUp();
    auto weak = weakSelf<StockDetailFullScreenView>();
    m_relay->view = weak;
    m_stockDetailScrollView->delegate = m_relay;
    base::NotificationCenter &center = base::NotificationCenter::shared();
    // Every callback captures a weak self and checks it, so notices or taps arriving after the
    // pager has gone do nothing.
    center.addObserver(weak, ObserverName, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            DataBase::ProcRecvNotify(n, *self);
    });
    center.addObserver(weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            self->CommonNotify(n);
    });
    m_closeButton->addTarget(base::Action(weak, "GoBackAction",
                                          [weak](base::Object *) {
                                              if (auto self = weak.lock())
                                                  self->GoBackAction();
                                          }),
                             ui::TouchUpInside);
}

void StockDetailFullScreenView::SetStockCode(const std::string &code,
                                             const base::Ref<StockBasicInf> &basicInf, int strikeLastPos) {
    m_strikePack->code = code;
    m_basicInf = basicInf;
    const base::Ref<DataBase> &db = DataBase::sharedDataBase();
    // The date is 0 with no database or data center; loadCache and saveCache then do nothing, and
    // UpdateParentStrikeArray never sees a new day.
    m_quotesDate = db && db->IO_NetDataCenter() ? db->IO_NetDataCenter()->IO_QuotesDate : 0;
    openOnNewest(strikeLastPos);
}

void StockDetailFullScreenView::openOnNewest(int strikeLastPos) {
    m_strikeLastPos = strikeLastPos;
    loadCache();
    // E.g. newest position 320 gives last page 2 and three pages of content; a negative position
    // counts as 0.
    int last = std::max(strikeLastPos, 0) / PageTicks;
    m_currentPageNo = m_maxPageNo = m_scrollPrevPageNo = last;
    setContentPages(last + 1);
    for (const auto &page : m_scrollSubViewArray)
        if (m_basicInf)
            page->SetBasicInf(*m_basicInf);
    // The views show the last page, the one before and nothing; on page 0 the second gets −1 and
    // stays hidden.
    showPage(*m_scrollSubViewArray[0], last);
    showPage(*m_scrollSubViewArray[1], last - 1);
    showPage(*m_scrollSubViewArray[2], -1);
    scrollToPage(last);
    writePageLabel();
    // The last page is asked first. The page before is queued if that request went out; otherwise
    // it is asked at once, which happens when the cache already filled or completed the last page.
    // That page exists only from position 150 on.
    bool sent = reqOnePageStrike(last);
    if (strikeLastPos >= PageTicks) {
        if (!sent)
            reqOnePageStrike(last - 1);
        else
            m_waitingReqPageNoArray.push_back(last - 1);
    }
}

// --- Requests

bool StockDetailFullScreenView::reqOnePageStrike(int pageNo) {
    if (pageNo < 0)
        return false;
    base::Ref<StrikeDetailPageInfo> page = m_strikePageDict->getPageInfoWithCreate(pageNo);
    page->pageNo = pageNo;
    int held = int(page->array.size());
    // Full pages and pages marked complete need nothing, so no request goes out.
    if (page->isGetAllData || held >= PageTicks)
        return false;
    // The start is computed once per page and later taken from the previous reply's end; e.g. page
    // 2 holding 40 ticks asks from 340 for min(110, 30) = 30.
    if (page->currentReqPos < 0)
        page->currentReqPos = pageNo * PageTicks + held;
    // Cleared so the reply's array carries only this request's ticks.
    m_strikePack->rspArray.clear();
    m_strikePack->pos = page->currentReqPos;
    m_strikePack->reqCount = std::min(PageTicks - held, BatchTicks);
    // Busy until a reply, the timeout or a reqWaitingPages that sends nothing clears it.
    m_isBusyofReqStrike = true;
    m_reqPageNo = pageNo;
    const base::Ref<DataBase> &db = DataBase::sharedDataBase();
    if (db && db->IO_NetDataCenter())
        db->IO_NetDataCenter()->RequestStkStrikeDetail(std::string(ObserverName), m_strikePack);
    base::RunLoop &loop = base::RunLoop::main();
    loop.cancelPerforms(this, kTimeoutAction);
    auto weak = weakSelf<StockDetailFullScreenView>();
    loop.performAfter(ReplyTimeout, base::Action(weak, kTimeoutAction, [weak](base::Object *) {
                          if (auto self = weak.lock())
                              self->replyMissing();
                      }));
    return true;
}

void StockDetailFullScreenView::reqWaitingPages() {
    // Pops pages until one really sends; those needing nothing are dropped. With none sent, busy
    // ends and the timer is cancelled.
    while (!m_waitingReqPageNoArray.empty()) {
        int pageNo = m_waitingReqPageNoArray.front();
        m_waitingReqPageNoArray.pop_front();
        if (reqOnePageStrike(pageNo))
            return;
    }
    m_isBusyofReqStrike = false;
    m_reqPageNo = -1;
    base::RunLoop::main().cancelPerforms(this, kTimeoutAction);
}

// A request whose reply will not come (lost, or the connection went down): ask again with a new
// cursor, so that the given-up request's reply, should it come after all, fills the old one and
// is ignored instead of starting a second chain of requests beside the new one.
void StockDetailFullScreenView::replyMissing() {
    // A timer or notice arriving when nothing is in flight does nothing.
    if (!m_isBusyofReqStrike)
        return;
    m_isBusyofReqStrike = false;
    m_strikePack = makeCursor(m_strikePack->code);
    if (!reqOnePageStrike(m_reqPageNo))
        reqWaitingPages();
}

void StockDetailFullScreenView::CommonNotify(const base::Notification &notification) {
    // Only a notice whose HQConnectStatus is true restarts the request.
    if (notification.userInfo.get("HQConnectStatus").boolValue())
        replyMissing();
}

void StockDetailFullScreenView::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    // A reply is taken only for this request type with both positions present and the current
    // cursor, compared by identity.
    if (reqType != kStrikeType || !params || !params->has("reqPos") || !params->has("reqCount") ||
        RequestPosItem::getPackFromDict(params->object("pack")) != m_strikePack)
        return;
    int reqPos = int(params->get("reqPos").intValue()), reqCount = int(params->get("reqCount").intValue());
    // The page comes from the asked position, e.g. 330 gives page 2; a page never asked drops the
    // reply.
    int pageNo = reqPos >= 0 ? reqPos / PageTicks : -1;
    base::Ref<StrikeDetailPageInfo> page = m_strikePageDict->getPageInfo(pageNo);
    if (!page)
        return;
    // The asked page is redrawn even if no tick was new; any other page a new tick fell on is
    // redrawn once, after sorting and removing repeats.
    std::vector<int> touched{pageNo};
    for (const auto &object : m_strikePack->rspArray)
        if (auto tick = std::dynamic_pointer_cast<StkStrikeDetailItem>(object); tick && addTick(tick))
            touched.push_back(tick->pos / PageTicks);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (int n : touched)
        refreshViewOf(n);
    int rspCount = int(params->get("rspCount").intValue());
    // A reply shorter than asked marks the page complete, so it is never asked again.
    if (rspCount < reqCount)
        page->isGetAllData = true;
    // The next request continues from the server's rspPos, or the asked position without it; e.g.
    // asked at 330 with 30 back, next at 360.
    int rspPos = params->has("rspPos") ? int(params->get("rspPos").intValue()) : reqPos;
    page->currentReqPos = rspPos + rspCount;
    if (!reqOnePageStrike(pageNo))
        reqWaitingPages();
}

bool StockDetailFullScreenView::addTick(const base::Ref<StkStrikeDetailItem> &tick) {
    // Negative positions are rejected.
    if (tick->pos < 0)
        return false;
    base::Ref<StrikeDetailPageInfo> page = m_strikePageDict->getPageInfoWithCreate(tick->pos / PageTicks);
    page->pageNo = tick->pos / PageTicks;
    auto &ticks = page->array;
    // A full page rejects even a position it lacks.
    if (int(ticks.size()) >= PageTicks)
        return false;
    // A binary search keeps the page sorted by position; a position already held is rejected.
    auto at = std::lower_bound(ticks.begin(), ticks.end(), tick->pos,
                               [](const auto &held, int pos) { return held->pos < pos; });
    if (at != ticks.end() && (*at)->pos == tick->pos)
        return false;
    ticks.insert(at, tick);
    return true;
}

// --- Live ticks

void StockDetailFullScreenView::UpdateParentStrikeArray(const std::vector<base::Ref<base::Object>> &strikes,
                                                        int lastPos, int32_t quotesDate) {
    // A new day is seen only when both dates are known, that is, 1 or more.
    if (quotesDate >= 1 && m_quotesDate >= 1 && quotesDate != m_quotesDate) {
        startNewDay(quotesDate, lastPos);
        return;
    }
    if (m_maxPageNo < 0)
        return;
    base::Ref<StrikeDetailPageInfo> last = m_strikePageDict->getPageInfoWithCreate(m_maxPageNo);
    // The newest held position, or the one before the last page's first when it is empty, e.g. 299
    // for an empty page 2.
    int newest = last->array.empty() ? m_maxPageNo * PageTicks - 1 : last->array.back()->pos;
    int newestPage = m_maxPageNo;
    for (const auto &object : strikes) {
        auto tick = std::dynamic_pointer_cast<StkStrikeDetailItem>(object);
        if (!tick || tick->pos <= newest)
            continue;
        // A tick past the next one would leave a gap in the pages.
        if (tick->pos != newest + 1)
            break;
        int pageNo = tick->pos / PageTicks;
        // Crossing into a new page marks the one before complete, so it is not fetched again.
        if (pageNo > newestPage) {
            m_strikePageDict->getPageInfoWithCreate(newestPage)->isGetAllData = true;
            refreshViewOf(newestPage);
            newestPage = pageNo;
        }
        if (!addTick(tick))
            break;
        newest = tick->pos;
    }
    // A new page grows the pages and may move the user to it; otherwise only the last page is
    // redrawn.
    if (newestPage > m_maxPageNo)
        ResetNewPageView(newestPage);
    else
        refreshViewOf(m_maxPageNo);
}

// The ticks held are the day before's: they go to that day's cache, and the pager opens again on the
// new day's newest tick. Replies to the day before's requests find a cursor no longer asked with.
void StockDetailFullScreenView::startNewDay(int32_t quotesDate, int strikeLastPos) {
    // Saved under the old date before the date changes.
    saveCache();
    m_quotesDate = quotesDate;
    m_strikePageDict = base::make<StrikeDetailPageDict>();
    m_waitingReqPageNoArray.clear();
    m_isBusyofReqStrike = false;
    m_reqPageNo = -1;
    m_strikePack = makeCursor(m_strikePack->code);
    base::RunLoop::main().cancelPerforms(this, kTimeoutAction);
    openOnNewest(strikeLastPos);
}

void StockDetailFullScreenView::ResetNewPageView(int pageNo) {
    setContentPages(pageNo + 1);
    // The pages follow only when the user is on the last page. The first view not showing the new
    // page, or one of the two before it, moves to it, e.g. views on 3, 4, 5 with new page 6 move
    // the view on 3. Otherwise only the page count grows.
    if (m_currentPageNo == m_maxPageNo) {
        for (const auto &view : m_scrollSubViewArray) {
            int shown = view->currentPageNo();
            if ((pageNo >= 2 && shown == pageNo - 2) || shown == pageNo - 1 || shown == pageNo)
                continue;
            showPage(*view, pageNo);
            break;
        }
        m_maxPageNo = m_currentPageNo = m_scrollPrevPageNo = pageNo;
        scrollToPage(pageNo);
    } else {
        m_maxPageNo = pageNo;
    }
    writePageLabel();
}

// --- Pages on screen

void StockDetailFullScreenView::scrollViewDidScroll(ui::ScrollView &scrollView) {
    // The page whose centre is nearest: offset 1600 gives floor(2112 / 1024) = 2.
    int visible = int(std::floor((scrollView.contentOffset().x + PageWidth / 2) / PageWidth));
    if (visible != m_scrollPrevPageNo) {
        m_scrollPrevPageNo = visible;
        gotoNewPage(visible);
    }
}

void StockDetailFullScreenView::gotoNewPage(int pageNo) {
    if (pageNo < 0 || pageNo > m_maxPageNo)
        return;
    m_currentPageNo = pageNo;
    writePageLabel();
    // On the first and last pages only the label changes; no view moves and nothing is fetched.
    if (pageNo == 0 || pageNo == m_maxPageNo)
        return;
    const int wanted[] = {pageNo - 1, pageNo, pageNo + 1};
    auto isWanted = [&](int n) {
        return std::find(std::begin(wanted), std::end(wanted), n) != std::end(wanted);
    };
    // The spare is the last view showing none of the three wanted pages, possibly one showing −1.
    StockDetailScrollView *spare = nullptr;
    for (const auto &view : m_scrollSubViewArray)
        if (!isWanted(view->currentPageNo()))
            spare = view.get();
    if (!spare)
        return;
    // Per scroll step, only the first wanted page not on screen is placed and at most one request
    // made. A full or complete page is not asked, and while busy it goes to the front of the queue
    // so it is fetched next.
    for (int n : wanted) {
        if (viewShowing(n))
            continue;
        showPage(*spare, n);
        base::Ref<StrikeDetailPageInfo> page = m_strikePageDict->getPageInfo(n);
        if (page && (page->isGetAllData || int(page->array.size()) >= PageTicks))
            return;
        if (m_isBusyofReqStrike)
            m_waitingReqPageNoArray.push_front(n);
        else
            reqOnePageStrike(n);
        return;
    }
}

void StockDetailFullScreenView::showPage(StockDetailScrollView &view, int pageNo) {
    // A negative page keeps its frame, since UpdateStrikeArray hides it.
    if (pageNo >= 0)
        view.setFrame({PageWidth * float(pageNo), 0, PageWidth, PageHeight});
    base::Ref<StrikeDetailPageInfo> page = m_strikePageDict->getPageInfo(pageNo);
    // A page with no entry passes null, so its view stays hidden until ticks arrive.
    view.UpdateStrikeArray(page ? &page->array : nullptr, pageNo);
}

StockDetailScrollView *StockDetailFullScreenView::viewShowing(int pageNo) const {
    for (const auto &view : m_scrollSubViewArray)
        if (view->currentPageNo() == pageNo)
            return view.get();
    return nullptr;
}

void StockDetailFullScreenView::refreshViewOf(int pageNo) {
    StockDetailScrollView *view = viewShowing(pageNo);
    base::Ref<StrikeDetailPageInfo> page = m_strikePageDict->getPageInfo(pageNo);
    // Only a page currently on a view is redrawn.
    if (view && page)
        view->UpdateStrikeArray(&page->array, pageNo);
}

void StockDetailFullScreenView::setContentPages(int pages) {
    // E.g. three pages make the content 3072 wide.
    m_stockDetailScrollView->setContentSize({PageWidth * float(pages), PageHeight});
}

void StockDetailFullScreenView::scrollToPage(int pageNo) {
    m_stockDetailScrollView->setContentOffset({PageWidth * float(pageNo), 0}, false);
}

void StockDetailFullScreenView::writePageLabel() {
    // Page numbers are shown from 1.
    m_pageInfoLabel->setText(base::str::format("第 %d 页, 共 %d 页", m_currentPageNo + 1, m_maxPageNo + 1));
}

// --- Zoom

void StockDetailFullScreenView::ShowWithAnimationZoomToRect(gfx::Rect rect) {
    // The frame before the zoom, which GoBackAction shrinks back to.
    m_fromRect = frame();
    ui::View::animate(ZoomSeconds, 0, ui::Curve::EaseInOut, [&] {
        m_closeButton->setFrame({0, 0, 25, 25});
        m_stockDetailScrollView->setFrame({0, TitleHeight, rect.width(), rect.height() - TitleHeight});
        setFrame(rect);
    });
}

void StockDetailFullScreenView::GoBackAction() {
    auto weak = weakSelf<StockDetailFullScreenView>();
    ui::View::animate(
        ZoomSeconds, 0, ui::Curve::EaseInOut,
        [&] {
            m_stockDetailScrollView->setFrame(
                {0, TitleHeight, m_fromRect.width(), m_fromRect.height() - TitleHeight});
            setFrame(m_fromRect);
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->Dismiss();
        });
}

void StockDetailFullScreenView::Dismiss() {
    if (auto d = delegate.lock())
        d->ReturnStrikeFullScreenViewDismiss();
    removeFromSuperview();
}

// --- The day's tick cache

void StockDetailFullScreenView::loadCache() {
    // Without a code or a known date there is no cache.
    if (m_strikePack->code.empty() || m_quotesDate <= 0)
        return;
    std::vector<base::Ref<StkStrikeDetailItem>> cached;
    if (LocalFileFunc::readStrikeDetail(m_strikePack->code, cached, m_quotesDate))
        for (const auto &tick : cached)
            addTick(tick);
}

void StockDetailFullScreenView::saveCache() const {
    if (m_strikePack->code.empty() || m_quotesDate <= 0)
        return;
    std::vector<base::Ref<StkStrikeDetailItem>> all;
    // Ticks of pages 0 to the last page are gathered, and nothing is written when none are held.
    for (const auto &[pageNo, page] : m_strikePageDict->pages)
        if (pageNo >= 0 && pageNo <= m_maxPageNo)
            all.insert(all.end(), page->array.begin(), page->array.end());
    if (!all.empty())
        LocalFileFunc::saveStrikeDetail(m_strikePack->code, all, m_quotesDate);
}
