/*
 * Builds a paged grid of small rank lists, keeps one quote-list buffer per list and refreshes them
 * all for the market class chosen in a popover picker. setUp creates the title strip, the paged
 * scroll view with its page dots, the class button and the picker, then calls setTitleArray, which
 * lays out one MiniRankListView and one fresh StockQuoteList per entry of lists(). A list's tag
 * minus FirstListTag is its index into lists() and dataArray_. requestTotalRankList sends one
 * request per list tagged FirstReplyTag plus that index, and ProcQuotes maps each reply back by
 * tag, drops replies for another class and turns the records into display rows. setUp has to run
 * first, since the layout, request and picker code dereference the views it creates.
 */
#include "Module/Decision/TotalRankMultiListView.h"

#include "Common/StylePool.h"
#include "DataBase/DataBase.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

#include <algorithm>

namespace {

using Colour = TotalRankMultiListView::RankList::Colour;

// One picker row: the button title and the class ID sent with every request; the row's position in
// Classes is the picker index kept in curSelTypeIndex_.
struct ClassRow {
    const char *name;
    int classID;
};
// Order matters: position i is both the cycleTypeKey of picker row i and what classIdOfIndex maps
// back, e.g. index 2 gives class 12.
constexpr ClassRow Classes[] = {{"A 股综合排名", 0},       {"上证 A 股综合排名", 11},
                                {"上证 B 股综合排名", 12}, {"深证 A 股综合排名", 21},
                                {"深证 B 股综合排名", 22}, {"创业板综合排名", 25}};
// Button title when the selected index has no row in the picker's table.
constexpr const char *NoClassTitle = "综合排名";
constexpr const char *PickerTitle = "切换分类";
// Field formatted as every row's first value, whichever list the row is in.
constexpr int PriceField = 4;
constexpr float ButtonFontSize = 17;
constexpr gfx::Size ArrowSize{13, 11};

// Red above zero, green below, white at zero.
base::Ref<gfx::Color> getColorByVal(double value) {
    if (value > 0)
        return StylePool::Instance().clTextRise;
    if (value < 0)
        return StylePool::Instance().clTextFall;
    // Exactly zero gets white, including the change forced to 0 when a price is missing.
    return gfx::Color::white();
}

// Maps a view tag to its RankList: tag FirstListTag + i is entry i of lists(), e.g. 10004 gives
// entry 4, while 9999 or 10009 give nullptr.
const TotalRankMultiListView::RankList *listOfTag(int tag) {
    const auto &all = TotalRankMultiListView::lists();
    const int i = tag - TotalRankMultiListView::FirstListTag;
    return i >= 0 && i < int(all.size()) ? &all[size_t(i)] : nullptr;
}

} // namespace

// Forwards the end of deceleration through a weak reference, doing nothing once the view is gone.
struct TotalRankMultiListView::Scrolling : ui::ScrollViewDelegate {
    base::Weak<TotalRankMultiListView> view;
    base::Opt<void> didEndDecelerating(ui::ScrollView &) override {
        if (auto v = view.lock())
            v->scrollViewDidEndDecelerating();
        return {};
    }
};

// Entry order is the order of the lists on the pages, three per row and six per page, and fixes
// each list's tag. Fields are title, sort field, direction, flag, second field and colour; the
// first three and next three differ only in direction, 0 and then 1.
const std::vector<TotalRankMultiListView::RankList> &TotalRankMultiListView::lists() {
    static const std::vector<RankList> all = {
        {"今日涨幅排名", 1, 0, 0, 1, Colour::Change},
        {"涨速正序排名", 25, 0, 32, 25, Colour::Speed},
        {"委比正序排名", 26, 0, 64, 26, Colour::OrderRatio},
        {"今日跌幅排名", 1, 1, 0, 1, Colour::Change},
        {"涨速逆序排名", 25, 1, 32, 25, Colour::Speed},
        {"委比逆序排名", 26, 1, 64, 26, Colour::OrderRatio},
        {"今日振幅排名", 22, 0, 0, 22, Colour::Yellow},
        {"今日量比排名", 20, 0, 8, 20, Colour::Yellow},
        {"总金额排名", 3, 0, 0, 3, Colour::Yellow},
    };
    return all;
}

// These tag lookups fall back to -1, 0 and 0 for any tag outside lists(), such as a subview that
// is not a rank list.
int TotalRankMultiListView::sortFieldOfTag(int tag) {
    const RankList *ranked = listOfTag(tag);
    return ranked ? ranked->sortField : -1;
}

int TotalRankMultiListView::directionOfTag(int tag) {
    const RankList *ranked = listOfTag(tag);
    return ranked ? ranked->direction : 0;
}

int TotalRankMultiListView::flagOfTag(int tag) {
    const RankList *ranked = listOfTag(tag);
    return ranked ? ranked->flag : 0;
}

// A negative or too large index gives -1, which is then sent as the class and compared against
// replies.
int TotalRankMultiListView::classIdOfIndex(int index) {
    return index >= 0 && index < int(std::size(Classes)) ? Classes[index].classID : -1;
}

// Each row carries its own position as cycleTypeKey, which SVCycleTableViewClick reads back as the
// new index.
base::Array TotalRankMultiListView::classRows() {
    base::Array rows;
    for (size_t i = 0; i < std::size(Classes); ++i)
        rows.add(base::Dict{{"nameKey", Classes[i].name}, {"cycleTypeKey", int(i)}});
    return rows;
}

TotalRankMultiListView::TotalRankMultiListView(gfx::Rect frame) : ui::View(frame) {}

// Dismisses a still-shown popover without animation and clears the picker's delegate so it no
// longer refers back to this view.
TotalRankMultiListView::~TotalRankMultiListView() {
    if (popover_ && popover_->isVisible())
        popover_->dismiss(false);
    if (picker_)
        picker_->tblDelegate.reset();
}

void TotalRankMultiListView::setUp() {
    ui::View::setUp();
    const float w = bounds().width(), h = bounds().height();
    // The title strip is a picture of its own: drawn as the view's content it would take a surface
    // of the whole view, lists and page dots included, for one strip across the top.
    addSubview(base::make<ui::ImageView>(gfx::Rect{0, 0, w, TitleHeight},
                                         gfx::Image::named("HeaderSelectedBG.png")));
    pageCtrl_ = base::make<ui::PageControl>(gfx::Rect{0, h - PageControlHeight, w, PageControlHeight});
    // Fills the height between the title strip and the page dots; setTitleArray sizes the lists
    // from these bounds.
    scrollV_ = base::make<ui::ScrollView>(gfx::Rect{0, TitleHeight, w, h - TitleHeight - PageControlHeight});
    // Paging stops on whole widths, which scrollViewDidEndDecelerating relies on when it divides
    // the offset by the width.
    scrollV_->pagingEnabled = true;
    scrollV_->directionalLockEnabled = true;
    scrollV_->showsHorizontalScrollIndicator = false;
    scrollV_->showsVerticalScrollIndicator = false;
    scrollV_->setBackgroundColor(gfx::Color::clear());
    scrolling_ = base::make<Scrolling>();
    scrolling_->view = self<TotalRankMultiListView>();
    scrollV_->delegate = scrolling_;
    addSubview(scrollV_);
    addSubview(pageCtrl_);

    switchBtn_ = base::make<ui::Button>(ClassButtonFrame, ui::Button::Type::Custom);
    if (auto bg = gfx::Image::named("configbar_btn.png"))
        switchBtn_->setBackgroundImage(bg->stretchable(5, 5));
    switchBtn_->setTitleColor(gfx::Color::white());
    switchBtn_->titleLabel().setFont(gfx::Font::system(ButtonFontSize));
    switchBtn_->addTarget(BASE_ACTION(this, switchStkTypeAction), ui::TouchUpInside);
    // Placed 20 points from the button's right edge and a little below centre: with height 28 and
    // arrow height 11, y = (28 - 11) / 2 + 2 = 10.5.
    auto arrow = base::make<ui::ImageView>(gfx::Rect{ClassButtonFrame.width() - 20,
                                                     (ClassButtonFrame.height() - ArrowSize.h) / 2 + 2,
                                                     ArrowSize.w, ArrowSize.h},
                                           gfx::Image::named("configbar_btn_arrow.png"));
    switchBtn_->addSubview(arrow);
    addSubview(switchBtn_);

    std::vector<std::string> titles;
    for (const RankList &ranked : lists())
        titles.push_back(ranked.title);
    // Titles come from lists(), so nine lists fill two pages: (9 - 1) / 6 + 1 = 2.
    setTitleArray(titles);

    // The picker shows classRows() with curSelTypeIndex_ marked, and the button title is set from
    // that same index so the two start in step.
    picker_ = base::make<SVCycleTableViewController>();
    picker_->setTitle(PickerTitle);
    picker_->setContentSizeInPopover(PickerSize);
    popover_ = base::make<ui::Popover>(base::make<ui::NavigationController>(picker_));
    picker_->tableView().separatorStyle = ui::TableView::Separator::None;
    picker_->tableArray = classRows();
    picker_->setCurSelType(curSelTypeIndex_);
    picker_->tblDelegate = weakSelf<TotalRankMultiListView>();
    picker_->tableView().reloadData();
    changeSwitchTypeName(curSelTypeIndex_);
    setBackgroundColor(gfx::Color::rgba(8 / 255.f, 31 / 255.f, 42 / 255.f));
}

// Removes every scroll subview tagged FirstListTag or above and all buffers, then adds one list
// and one empty StockQuoteList per title, so title index, tag offset and dataArray_ index stay
// aligned.
void TotalRankMultiListView::setTitleArray(std::vector<std::string> titles) {
    titleArray_ = std::move(titles);
    const int perPage = rowNum_ * colNum_, n = int(titleArray_.size());
    // Ceiling division: 9 titles at 6 per page give 2 pages; no titles give none.
    const int pages = n > 0 ? (n - 1) / perPage + 1 : 0;
    pageCtrl_->setNumberOfPages(pages);
    const float sw = scrollV_->bounds().width(), sh = scrollV_->bounds().height();
    // Cell size, truncated to whole points, leaves 4 points per column and 2 per row for gaps;
    // e.g. a 600-wide scroll view gives W = int((600 - 12) / 3) = 196.
    const float W = float(int((sw - 4 * colNum_) / colNum_)), H = float(int((sh - 2 * rowNum_) / rowNum_));
    scrollV_->setContentSize({float(pages) * sw, sh});
    // Collected first and removed afterwards, so the subview list is not changed while it is being
    // iterated.
    std::vector<base::Ref<ui::View>> gone;
    for (const base::Ref<ui::View> &sub : scrollV_->subviews())
        if (sub->tag >= FirstListTag)
            gone.push_back(sub);
    for (const base::Ref<ui::View> &sub : gone)
        sub->removeFromSuperview();
    dataArray_.clear();
    for (int i = 0; i < n; ++i) {
        // Lists fill a page row by row: i = 4 is page 0, row 1, column 1; i = 7 is page 1, row 0,
        // column 1, shifted right by one scroll-view width.
        const int page = i / perPage, column = i % colNum_, row = (i % perPage) / colNum_;
        const float x = float(int(float(page) * sw + ListInset + (W + ListGap) * float(column)));
        const float y = float(int((H + ListGap) * float(row)));
        auto list = base::make<MiniRankListView>(gfx::Rect{x, y, W, H});
        list->delegate = weakSelf<TotalRankMultiListView>();
        list->lTitle().setText(titleArray_[size_t(i)]);
        list->tag = FirstListTag + i;
        scrollV_->addSubview(list);
        dataArray_.push_back(base::make<StockQuoteList>());
    }
}

// Found by tag among the scroll view's subviews; nullptr if it is absent or not a
// MiniRankListView.
MiniRankListView *TotalRankMultiListView::list(int i) const {
    for (const base::Ref<ui::View> &sub : scrollV_->subviews())
        if (sub->tag == FirstListTag + i)
            return dynamic_cast<MiniRankListView *>(sub.get());
    return nullptr;
}

void TotalRankMultiListView::changeSwitchTypeName(int index) {
    // Reads the title from the picker's table once there is one, so the button follows whatever
    // rows the picker holds.
    const base::Array rows = picker_ ? picker_->tableArray : classRows();
    switchBtn_->setTitle(index >= 0 && size_t(index) < rows.size()
                             ? rows[size_t(index)]["nameKey"].stringValue()
                             : NoClassTitle);
}

// --- Requests and replies

void TotalRankMultiListView::NotifyTimeEvent(int) {
    // Every timer tick refetches all lists; the index passed in is not used.
    requestTotalRankList();
}

void TotalRankMultiListView::requestTotalRankList() {
    // New arrays: a reply still queued for an earlier request fills its own, not these.
    for (base::Ref<StockQuoteList> &rows : dataArray_)
        rows = base::make<StockQuoteList>();
    // Without a data base or network center nothing is sent, though the buffers have already been
    // replaced.
    const base::Ref<DataBase> &db = DataBase::sharedDataBase();
    if (!db || !db->IO_NetDataCenter())
        return;
    QuoteRequester me = base::Ref<DataPoolDelegate>(self<TotalRankMultiListView>());
    const int classID = classIdOfIndex(curSelTypeIndex_);
    // Only subviews whose tag maps to a buffer get a request; each asks RowsPerList rows from
    // start 0 into its buffer, tagged FirstReplyTag + k so ProcQuotes can find the list again,
    // e.g. list 4 uses reply tag 304.
    for (const base::Ref<ui::View> &sub : scrollV_->subviews()) {
        const int k = sub->tag - FirstListTag;
        if (k < 0 || k >= int(dataArray_.size()))
            continue;
        db->IO_NetDataCenter()->RequestStockListCom(
            me, classID, flagOfTag(sub->tag), sortFieldOfTag(sub->tag), directionOfTag(sub->tag), 0,
            RowsPerList, dataArray_[size_t(k)], FirstReplyTag + k, 0, 0);
    }
}

void TotalRankMultiListView::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    // Other reply types and null parameters are ignored.
    if (reqType == QuoteReplyType && params)
        ProcQuotes(params);
}

void TotalRankMultiListView::ProcQuotes(const base::Ref<ReqParams> &params) {
    // Reply tag back to list index; tags outside the buffers are dropped.
    const int k = int(params->get("tag").intValue()) - FirstReplyTag;
    if (k < 0 || k >= int(dataArray_.size()))
        return;
    // A reply naming another class than the current one was asked before a switch and is ignored;
    // a reply without classID passes.
    if (params->has("classID") && int(params->get("classID").intValue()) != classIdOfIndex(curSelTypeIndex_))
        return;
    MiniRankListView *shown = list(k);
    if (!shown)
        return;
    // Records carried by the reply come first; without them the list's own buffer, which the
    // request filled, is shown.
    base::Ref<StockQuoteList> records = params->object<StockQuoteList>("rspArray");
    if (!records)
        records = dataArray_[size_t(k)];
    shown->setDspDataArray(displayRows(k, *records));
}

// Builds one dictionary per record with the keys the mini list reads; an index outside lists()
// leaves the second value empty and yellow.
base::Array TotalRankMultiListView::displayRows(int list, const StockQuoteList &records) const {
    const RankList *ranked = listOfTag(FirstListTag + list);
    base::Array rows;
    base::Ref<gfx::Font> titleFont = gfx::Font::boldSystem(17), codeFont = gfx::Font::system(14),
                         contentFont = gfx::Font::system(17);
    for (const auto &record : records.items) {
        // Change from the previous close, 0 unless both prices are positive, e.g. new 1050 and
        // close 1000 give 50 and red.
        const double change = record->newprice > 0 && record->closeprice > 0
                                  ? double(record->newprice) - double(record->closeprice)
                                  : 0;
        // Yellow stays for the amplitude, volume ratio and amount lists; the other lists colour
        // their second value by the sign of their own measure.
        base::Ref<gfx::Color> second = gfx::Color::yellow();
        if (ranked && ranked->colour == Colour::Change)
            second = getColorByVal(change);
        else if (ranked && ranked->colour == Colour::Speed)
            second = getColorByVal(record->IncreaseSPD);
        else if (ranked && ranked->colour == Colour::OrderRatio)
            second = getColorByVal(record->weibi);
        rows.add(base::Dict{{"nameKey", record->name},
                            {"nameClrKey", base::Ref<base::Object>(gfx::Color::white())},
                            {"codeKey", record->code},
                            {"codeClrKey", base::Ref<base::Object>(gfx::Color::yellow())},
                            {"DspVal1Key", record->FormatValue(PriceField)},
                            {"DspVal1ClrKey", base::Ref<base::Object>(getColorByVal(change))},
                            {"DspVal2Key", ranked ? record->FormatValue(ranked->secondField) : std::string()},
                            {"DspVal2ClrKey", base::Ref<base::Object>(second)},
                            {"titleFontKey", base::Ref<base::Object>(titleFont)},
                            {"codeFontKey", base::Ref<base::Object>(codeFont)},
                            {"contentFontKey", base::Ref<base::Object>(contentFont)}});
    }
    return rows;
}

// --- The class picker and the lists' taps

void TotalRankMultiListView::switchStkTypeAction(ui::Button *) {
    picker_->togglePopover(*popover_, *switchBtn_, ui::ArrowAny);
}

base::Opt<void> TotalRankMultiListView::SVCycleTableViewClick(SVCycleTableViewController &picker,
                                                              const base::Value &entry) {
    const base::Dict *d = entry.dict();
    // An entry without cycleTypeKey, the current index, or an index past the picker's table only
    // closes the popover.
    if (d && d->has("cycleTypeKey")) {
        const int index = int(entry["cycleTypeKey"].intValue());
        if (index != curSelTypeIndex_ && index >= 0 && size_t(index) < picker.tableArray.size()) {
            curSelTypeIndex_ = index;
            picker.setCurSelType(index);
            changeSwitchTypeName(index);
            // The lists are emptied first, so the old class's rows are gone until replies for the
            // new class arrive.
            for (const base::Ref<ui::View> &sub : scrollV_->subviews())
                if (auto *shown = dynamic_cast<MiniRankListView *>(sub.get()))
                    shown->clearMiniRankList();
            requestTotalRankList();
        }
    }
    // Dismissed with animation in every case.
    popover_->dismiss(true);
    return {};
}

base::Opt<void> TotalRankMultiListView::miniRankListViewItemClickOperation(MiniRankListView &,
                                                                           const base::Dict &info) {
    // Row taps and list taps pass the tapped list's info on to the owner; with no owner they do
    // nothing.
    if (auto owner = delegate.lock())
        owner->jumpToMinLineView(*this, info);
    return {};
}

base::Opt<void> TotalRankMultiListView::miniRankListViewClickOperation(MiniRankListView &,
                                                                       const base::Dict &info) {
    if (auto owner = delegate.lock())
        owner->jumpToMultiMinLineView(*this, info);
    return {};
}

void TotalRankMultiListView::scrollViewDidEndDecelerating() {
    // Current page is the offset in whole widths, rounded down, e.g. offset 600 in a 600-wide view
    // is page 1; a zero width is skipped to avoid dividing by it.
    const float width = scrollV_->bounds().width();
    if (width > 0)
        pageCtrl_->setCurrentPage(int(scrollV_->contentOffset().x / width));
}
