/*
 * Shows one rank list's securities as a chart grid and keeps its prices and intraday lines fed.
 * setDataArray copies the rows, rebuilds the quote source's row list from them and hands the grid
 * its entries. NotifyTimeEvent asks quotes for page 0; each quote reply then requests intraday
 * lines for the returned records and refreshes the grid's quotes, and each line reply updates one
 * cell by code. The grid calls back through reqCurScreenData, reqCurScreenQuotes and
 * getMinLineList. setUp has to run before setDataArray or any reply, since they use the quote
 * source, line manager and grid it creates.
 */
#include "Module/Decision/TotalRankMultiMLineView.h"

#include "Module/CommonControls/MinLine/Mini/MiniViewManager.h"
#include "Module/Market/MarketTableBaseView.h"

#include "DataBase/NetData/RequestPosItem.h"

namespace {

constexpr float GridTopSpace = 15, GridBelowSpace = 10, GridSideSpace = 10, GridGap = 10;
constexpr const char *BackTitle = "  返回";

} // namespace

TotalRankMultiMLineView::TotalRankMultiMLineView(gfx::Rect frame) : ui::View(frame) {}

TotalRankMultiMLineView::~TotalRankMultiMLineView() = default;

// Every request this view sends, quotes or lines, names it as the reply target through this
// conversion.
QuoteRequester TotalRankMultiMLineView::requester() {
    return base::Ref<DataPoolDelegate>(self<TotalRankMultiMLineView>());
}

void TotalRankMultiMLineView::setUp() {
    ui::View::setUp();
    const float w = bounds().width(), h = bounds().height();
    // The quote source works on myStockDataArray_, the same row list gridEntries reads later, and
    // is asked for the groups in AllBasicGroups.
    myStockQuotesData_ = MyStockQuotesData::create();
    myStockQuotesData_->setMyStockDataArray(myStockDataArray_);
    myStockQuotesData_->extendedFieldsFlag = AllBasicGroups;
    mviews_ = base::make<MiniViewManager>();

    titleImageView_ =
        base::make<ui::ImageView>(gfx::Rect{0, 0, w, TitleHeight}, gfx::Image::named("HeaderSelectedBG.png"));
    addSubview(titleImageView_);
    titleLabel_ = base::make<ui::Label>(TitleLabelFrame);
    titleLabel_->setBackgroundColor(gfx::Color::clear());
    titleLabel_->setFont(gfx::Font::boldSystem(16));
    titleLabel_->setTextColor(gfx::Color::rgba(244 / 255.f, 216 / 255.f, 57 / 255.f));
    addSubview(titleLabel_);
    backButton_ = base::make<ui::Button>(BackButtonFrame, ui::Button::Type::Custom);
    backButton_->setTitle(BackTitle);
    backButton_->titleLabel().setFont(gfx::Font::boldSystem(15));
    backButton_->titleLabel().setTextAlignment(gfx::Align::Right);
    backButton_->setBackgroundImage(gfx::Image::named("back.png"));
    backButton_->addTarget(BASE_ACTION(this, backButtonAction), ui::TouchUpInside);
    addSubview(backButton_);

    grid_ = base::make<MultiStocksShowView>(gfx::Rect{0, TitleHeight, w, h - TitleHeight});
    grid_->delegate = weakSelf<TotalRankMultiMLineView>();
    // The grid reports to this view both as its delegate and as its parent controller target.
    grid_->parentControllerTarget = weakSelf<TotalRankMultiMLineView>();
    grid_->setRowNum(Rows);
    grid_->setColNum(Cols);
    // The grid's own page dots are hidden.
    grid_->pageControl().setHidden(true);
    grid_->setTopSpace(GridTopSpace);
    grid_->setBelowSpace(GridBelowSpace);
    grid_->setLeftRightSpace(GridSideSpace);
    grid_->setMidVerSpace(GridGap);
    grid_->setMidHorSpace(GridGap);
    addSubview(grid_);
}

void TotalRankMultiMLineView::setTitle(const std::string &text) {
    titleLabel_->setText(text);
}

// Entries get empty strings where a row lacks a code or name; basicInf is passed along as the row
// holds it.
base::Array TotalRankMultiMLineView::gridEntries() const {
    base::Array entries;
    for (const auto &row : myStockDataArray_->items)
        entries.add(base::Dict{{"MarketCode", row->MarketCode.value_or("")},
                               {"StockName", row->StockName.value_or("")},
                               {"basicInf", row->basicInf}});
    return entries;
}

// Order matters: the row list is rebuilt from the copy before gridEntries reads it.
void TotalRankMultiMLineView::setDataArray(const base::Array &rows) {
    myStockArray_ = rows.copy();
    myStockQuotesData_->createMyStockDataArray(myStockArray_);
    grid_->SetGridDataArray(gridEntries(), true);
}

void TotalRankMultiMLineView::backButtonAction(ui::Button *) {
    if (auto owner = delegate.lock())
        owner->totalRankMultiMLineView_didTouchBack();
}

// --- Refresh and replies

void TotalRankMultiMLineView::NotifyTimeEvent(int) {
    // With no rows nothing is requested.
    if (myStockDataArray_->items.empty())
        return;
    // Held page quotes are cleared before page 0 is asked again.
    myStockQuotesData_->clearPageQuotesArray();
    myStockQuotesData_->reqQuotesByPage(0, requester());
}

void TotalRankMultiMLineView::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (!params)
        return;
    if (reqType == QuoteReplyType)
        ProcQuotes(params);
    else if (reqType == MinLineReplyType)
        ProcMinLine(params);
}

base::Opt<void> TotalRankMultiMLineView::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    // A quote failure is passed on only when its rspArray belongs to this view's quote source, so
    // other requesters' failures are ignored; intraday-line failures go to the line manager.
    if (reqType == QuoteReplyType && params && myStockQuotesData_->holds(params->object("rspArray")))
        myStockQuotesData_->ProcFailure(int(params->get("tag").intValue()));
    else if (reqType == MinLineReplyType)
        ProcMinLineFailure(params);
    return {};
}

void TotalRankMultiMLineView::ProcMinLineFailure(const base::Ref<ReqParams> &params) {
    // The manager returns the failed code, if any; the cell is marked failed only while the grid
    // is shown.
    std::optional<std::string> code = mviews_->ProcFailure(params);
    if (code && !grid_->isHidden())
        grid_->ChartFailed(*code, 0);
}

void TotalRankMultiMLineView::ProcQuotes(const base::Ref<ReqParams> &params) {
    std::optional<QuoteRecords> records;
    int startid = -1, value = 0;
    // A negative result or no records ends here; intraday lines are then requested even for an
    // empty batch or a hidden grid.
    if (myStockQuotesData_->ProcQuotes(int(params->get("tag").intValue()), records, startid, value) < 0)
        return;
    if (!records)
        return;
    reqMinLines_CurScreen(*records);
    if (records->empty() || startid < 0 || grid_->isHidden())
        return;
    // The grid holds the entries it was given; the quote source put new records in the rows.
    const base::Array &entries = grid_->pages().list();
    const auto &rows = myStockDataArray_->items;
    for (size_t i = 0; i < rows.size() && i < entries.size(); ++i)
        if (const base::Dict *entry = entries[i].dict())
            base::Dict(*entry).set("basicInf", rows[i]->basicInf);
    // Refreshes as many cells as records came back, starting at startid, e.g. startid 0 with 6
    // records updates cells 0 to 5.
    grid_->UpdateQuotes(startid, int(records->size()));
}

void TotalRankMultiMLineView::ProcMinLine(const base::Ref<ReqParams> &params) {
    // Replies without a readable pack, or arriving while the grid is hidden, are dropped; the cell
    // is found by the reply's code.
    base::Ref<MinLinePack> pack = MinLinePack::getMinLinePackFromDict(params->object("pack"));
    if (!pack || grid_->isHidden())
        return;
    grid_->UpdateMinLine(params->get("code").stringValue(), toMinLineList(pack->rspArray));
}

void TotalRankMultiMLineView::reqMinLines_CurScreen(const QuoteRecords &records) {
    mviews_->reqMinLinesWithQuotesArray(records, requester(), 0);
}

// --- The grid's questions

void TotalRankMultiMLineView::reqCurScreenData(const std::vector<base::Ref<StockQuoteInf>> &records,
                                               int startid, bool needReqBasicInf, int ktype) {
    // Without a need for basic data only the given records' lines are asked; otherwise their
    // quotes go first, and that reply asks the lines.
    if (!needReqBasicInf) {
        reqMinLines_CurScreen(records);
        return;
    }
    myStockQuotesData_->reqVisibleQuotes(records, startid, ktype, requester());
}

void TotalRankMultiMLineView::reqCurScreenQuotes(const std::vector<std::string> &codes, int startid,
                                                 int ktype) {
    myStockQuotesData_->reqVisibleQuotes(codes, startid, ktype, requester());
}

base::Ref<MinLineList> TotalRankMultiMLineView::getMinLineList(const std::string &code) {
    // Lines the manager's library already holds for the code, or nullptr if it holds none.
    const auto *list = mviews_->minLineLib()->getMinLineRspArray(code);
    return list ? toMinLineList(*list) : nullptr;
}

base::Opt<void> TotalRankMultiMLineView::ReturnSelectedGridStockName(const std::string &name,
                                                                     const std::string &marketCode,
                                                                     int stockIndex) {
    // The owner also gets the rows as given to setDataArray, in order.
    if (auto owner = delegate.lock())
        owner->totalRankMultiMLineView_didSelectGridStockName(name, marketCode, stockIndex, myStockArray_);
    return {};
}
