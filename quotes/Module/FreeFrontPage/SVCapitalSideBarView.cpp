/*
 * Draws a bar chart of boards' net fund flow over a chosen cycle (day, week or month). The chart
 * is built from two ranked lists asked of the quote server: boards in descending and in ascending
 * order. requestSVCaiptalCharData sends the pair, and DataPoolCallBack passes replies to
 * ProcQuotes, which keeps the descending list until the ascending one arrives and then feeds both
 * through chartDataFrom into the chart. A spinner, a status label and the hasChart_ flag share the
 * area: once a chart is shown, connection and failure messages no longer cover it. A popover
 * picker changes the cycle, and a connection notification asks again when the link returns and no
 * chart is shown.
 */
#include "Module/FreeFrontPage/SVCapitalSideBarView.h"

#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "ui/NavigationController.h"

#include <algorithm>
#include <cmath>

namespace {

// One row per cycle: its name for the button and picker, the sort ID sent with both requests, and
// the tags that mark that cycle's descending and ascending replies.
struct CycleRow {
    int cycle;
    const char *name;
    int sortID, descendingTag, ascendingTag;
};
constexpr CycleRow Cycles[] = {
    {SVCapitalSideBarView::Day, "最近一天", 17, 203, 204},
    {SVCapitalSideBarView::Week, "最近一周", 18, 205, 206},
    {SVCapitalSideBarView::Month, "最近一月", 19, 207, 208},
};
constexpr const char *ButtonArrow = "   ▼";
constexpr const char *PickerTitle = "切换周期";
constexpr float ButtonFontSize = 14;
constexpr int Descending = 0, Ascending = 1;
// Values this close to 0 give an axis bound of 0.
constexpr double ZeroEpsilon = 1e-7;
constexpr double AxisHeadroom = 1.1;

// An unknown cycle falls back to the first row, the day, so every lookup returns a row from the
// table.
const CycleRow &cycleRow(int cycle) {
    for (const CycleRow &row : Cycles)
        if (row.cycle == cycle)
            return row;
    return Cycles[0];
}

// The cycle's net flow of a board in 万元.
double netFlow(const StockQuoteInf &board, int cycle) {
    // Each field goes through Util::convertVal as an unsigned word, and the outflow is subtracted
    // from the inflow.
    auto word = [](int32_t field) { return Util::convertVal(uint32_t(field)); };
    // Switching on the looked-up row sends an unknown cycle to the daily fields.
    switch (cycleRow(cycle).cycle) {
    case SVCapitalSideBarView::Week:
        return double(word(board.fundIn5) - word(board.fundOut5));
    case SVCapitalSideBarView::Month:
        return double(word(board.fundIn30) - word(board.fundOut30));
    default:
        return double(word(board.fundIn) - word(board.fundOut));
    }
}

} // namespace

SVCapitalSideBarView::SVCapitalSideBarView(gfx::Rect frame) : ui::View(frame) {}

// The observer entry is removed, a visible picker is dismissed without animation, and the picker's
// delegate reference is cleared.
SVCapitalSideBarView::~SVCapitalSideBarView() {
    base::NotificationCenter::shared().removeObserver(this);
    if (popover_ && popover_->isVisible())
        popover_->dismiss(false);
    if (picker_)
        picker_->tblDelegate.reset();
}

void SVCapitalSideBarView::setUp() {
    ui::View::setUp();
    const gfx::Rect b = bounds();
    button_ = base::make<ui::Button>(gfx::Rect{}, ui::Button::Type::Custom);
    chart_ = base::make<SVCapitalChartView>(gfx::Rect{0, 0, b.width(), b.height()});
    chart_->setBackgroundColor(gfx::Color::clear());
    chart_->setTitleBGImg(gfx::Image::named("HeaderSelectedBG.png"));
    button_->setFrame(
        {ButtonX, (SVCapitalChartView::TitleHeight - ButtonHeight) / 2 + 1, ButtonWidth, ButtonHeight});
    button_->setBackgroundImage(gfx::Image::named("frontPageTitleBG.png"));
    button_->setTitle(cycleButtonTitle(Day));
    button_->titleLabel().setFont(gfx::Font::system(ButtonFontSize));
    button_->setTitleColor(gfx::Color::white());
    button_->addTarget(BASE_ACTION(this, switchSVCycleAction), ui::TouchUpInside);
    addSubview(chart_);
    addSubview(button_);
    waiting_ = base::make<CMWaitingAlertView>(gfx::Rect{0, 0, WaitingSize, WaitingSize});
    // Opaque over the chart's empty grid, which would run through the text.
    status_ = base::make<ui::Label>();
    status_->setBackgroundColor(gfx::Color::white());
    status_->setTextColor(gfx::Color::lightGray());
    status_->setFont(gfx::Font::system(StatusFontSize));
    status_->setTextAlignment(gfx::Align::Center);
    status_->setHidden(true);
    addSubview(status_);
    // The spinner is added after the status label, so it sits above it.
    centreWaitingAlert();
    waiting_->StartAlert();
    addSubview(waiting_);
    boardRspArray1_ = base::make<StockQuoteList>();
    boardRspArray2_ = base::make<StockQuoteList>();
    // Empty until the first descending reply, so an ascending reply that arrives first is charted
    // against an empty descending list.
    answeredDescending_ = base::make<StockQuoteList>();
    curSwitchType_ = Day;

    picker_ = base::make<SVCycleTableViewController>();
    picker_->setContentSizeInPopover(PickerSize);
    picker_->setTitle(PickerTitle);
    popover_ = base::make<ui::Popover>(base::make<ui::NavigationController>(picker_));
    picker_->tableView().separatorStyle = ui::TableView::Separator::None;
    base::Array rows;
    for (const CycleRow &row : Cycles)
        rows.add(base::Dict{{"nameKey", row.name}, {"cycleTypeKey", row.cycle}});
    picker_->tableArray = rows;
    picker_->tblDelegate = weakSelf<SVCapitalSideBarView>();
    picker_->tableView().reloadData();
    base::Weak<SVCapitalSideBarView> weak = weakSelf<SVCapitalSideBarView>();
    // The block holds the view weakly, so a notification after the view is gone does nothing.
    base::NotificationCenter::shared().addObserver(weak, DataBase::CommonNotify,
                                                   [weak](const base::Notification &n) {
                                                       if (auto self = weak.lock())
                                                           self->linkChanged(n);
                                                   });
    // The first request goes out for the day cycle.
    requestSVCaiptalCharData();
}

void SVCapitalSideBarView::layoutSubviews() {
    chart_->setFrame(bounds());
    button_->setFrame({ButtonX, (SVCapitalChartView::TitleHeight - LaidButtonHeight) / 2 + 1, ButtonWidth,
                       LaidButtonHeight});
    centreWaitingAlert();
}

void SVCapitalSideBarView::centreWaitingAlert() {
    const gfx::Rect b = bounds();
    waiting_->setFrame(
        {(b.width() - WaitingSize) / 2, (b.height() - WaitingSize) / 2, WaitingSize, WaitingSize});
    // The status label covers everything under the title band, so a message hides the empty chart
    // grid.
    status_->setFrame(
        {0, SVCapitalChartView::TitleHeight, b.width(), b.height() - SVCapitalChartView::TitleHeight});
}

void SVCapitalSideBarView::showWaiting() {
    status_->setHidden(true);
    waiting_->StartAlert();
    addSubview(waiting_);
}

void SVCapitalSideBarView::showStatus(const char *text) {
    // A chart already on screen stays; messages appear only while there is none.
    if (hasChart_)
        return;
    // The spinner is stopped but not removed from the view.
    waiting_->StopWaitingAlert();
    status_->setText(text);
    status_->setHidden(false);
}

void SVCapitalSideBarView::linkChanged(const base::Notification &notification) {
    // Only notifications carrying a connection status are handled.
    if (!notification.userInfo.has("HQConnectStatus"))
        return;
    // A lost link shows a message. A regained link asks again only when there is no chart, so a
    // chart already shown is not refreshed by reconnecting.
    if (!notification.userInfo.get("HQConnectStatus").boolValue()) {
        showStatus(LinkDownText);
    } else if (!hasChart_) {
        showWaiting();
        requestSVCaiptalCharData();
    }
}

int SVCapitalSideBarView::getRankSortIdByCycle(int cycle) {
    return cycleRow(cycle).sortID;
}

int SVCapitalSideBarView::getReqDescendingTagIdByCycle(int cycle) {
    return cycleRow(cycle).descendingTag;
}

int SVCapitalSideBarView::getReqAscendingTagIdByCycle(int cycle) {
    return cycleRow(cycle).ascendingTag;
}

std::string SVCapitalSideBarView::cycleButtonTitle(int cycle) {
    for (const CycleRow &row : Cycles)
        if (row.cycle == cycle)
            return std::string(row.name) + ButtonArrow;
    // An unknown cycle gives an empty title, which changeSwitchSVCycleName ignores, so the button
    // keeps its text.
    return {};
}

void SVCapitalSideBarView::changeSwitchSVCycleName(int cycle) {
    std::string title = cycleButtonTitle(cycle);
    if (!title.empty())
        button_->setTitle(title);
}

// --- Requests and replies

void SVCapitalSideBarView::requestSVCaiptalCharData() {
    // New arrays: replies still queued for the last pair fill the old ones, not these.
    boardRspArray1_ = base::make<StockQuoteList>();
    boardRspArray2_ = base::make<StockQuoteList>();
    const base::Ref<DataBase> &db = DataBase::sharedDataBase();
    // Without a database or net centre no request is sent and the view stays as it was.
    if (!db || !db->IO_NetDataCenter())
        return;
    // Sent now, the pair would wait in the queue of a link that is not there; the link's return asks.
    if (!db->isHQConnected()) {
        showStatus(LinkDownText);
        return;
    }
    NetDataCenter &net = *db->IO_NetDataCenter();
    QuoteRequester me = base::Ref<DataPoolDelegate>(self<SVCapitalSideBarView>());
    const int sortID = getRankSortIdByCycle(curSwitchType_);
    // Both lists use the cycle's sort ID, descending then ascending, with RowsPerSide boards each.
    // Each list carries its own tag so the replies can be told apart; for the day cycle these are
    // tags 203 and 204 under sort ID 17.
    net.RequestStockListCom(me, BoardClassID, FundFlowFlag, sortID, Descending, 0, RowsPerSide,
                            boardRspArray1_, getReqDescendingTagIdByCycle(curSwitchType_), 0, 0);
    net.RequestStockListCom(me, BoardClassID, FundFlowFlag, sortID, Ascending, 0, RowsPerSide,
                            boardRspArray2_, getReqAscendingTagIdByCycle(curSwitchType_), 0, 0);
}

void SVCapitalSideBarView::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    // Other reply types, and replies without parameters, are ignored.
    if (reqType == QuoteReplyType && params)
        ProcQuotes(params);
}

// A lost list leaves the pair incomplete: the chart waits for the next refresh, and says why.
base::Opt<void> SVCapitalSideBarView::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    // A failure carrying another cycle's tag, left over after a switch, changes nothing.
    if (reqType != QuoteReplyType || !params || !isCurrentTag(int(params->get("tag").intValue())))
        return {};
    const base::Ref<DataBase> &db = DataBase::sharedDataBase();
    // The text tells a dropped link apart from a failed request, and showStatus leaves an existing
    // chart in place.
    showStatus(db && db->isHQConnected() ? FailedText : LinkDownText);
    return {};
}

bool SVCapitalSideBarView::isCurrentTag(int tag) const {
    // A tag from another cycle never matches, since each cycle row has its own pair of tags.
    return tag == getReqDescendingTagIdByCycle(curSwitchType_) ||
           tag == getReqAscendingTagIdByCycle(curSwitchType_);
}

// The server answers in the order asked, so an ascending reply completes the pair of the last
// descending reply: the chart is built from those two lists, not from the ones a later refresh
// has just sent out empty.
void SVCapitalSideBarView::ProcQuotes(const base::Ref<ReqParams> &params) {
    const int tag = int(params->get("tag").intValue());
    base::Ref<StockQuoteList> replied = params->object<StockQuoteList>("rspArray");
    // A reply without a list counts as an empty one, so the pair still completes.
    if (!replied)
        replied = base::make<StockQuoteList>();
    // A descending reply is only stored; the chart changes when the ascending reply of the same
    // cycle comes.
    if (tag == getReqDescendingTagIdByCycle(curSwitchType_))
        answeredDescending_ = replied;
    else if (tag == getReqAscendingTagIdByCycle(curSwitchType_))
        setSVCapitalChartData(*answeredDescending_, *replied);
}

SVCapitalSideBarView::ChartData SVCapitalSideBarView::chartDataFrom(const StockQuoteList &descending,
                                                                    const StockQuoteList &ascending,
                                                                    int cycle) {
    ChartData data;
    double smallest = 0, largest = 0;
    bool any = false;
    // Each board becomes one bar entry, with colours chosen by sign; zero counts as rising. The
    // running minimum and maximum start from the first value rather than from 0.
    auto add = [&](const StockQuoteInf &board) {
        const double value = netFlow(board, cycle);
        const bool rises = value >= 0;
        base::Ref<gfx::Color> first =
            rises ? gfx::Color::rgba(0.84f, 0.05f, 0.16f) : gfx::Color::rgba(0.04f, 0.19f, 0.02f);
        base::Ref<gfx::Color> second =
            rises ? gfx::Color::rgba(0.32f, 0.08f, 0.09f) : gfx::Color::rgba(0.23f, 0.55f, 0.16f);
        data.content.add(base::Dict{{"kStkCode", board.code},
                                    {"kValueX1", board.name},
                                    {"kValueY1", value},
                                    {"kPositiveClr1", base::Ref<base::Object>(first)},
                                    {"kNegativeClr1", base::Ref<base::Object>(second)}});
        smallest = any ? std::min(smallest, value) : value;
        largest = any ? std::max(largest, value) : value;
        any = true;
    };
    for (const auto &board : descending.items)
        add(*board);
    // The ascending list is added in reverse, so the bars run from the first descending entry to
    // the first ascending entry, which ends up last.
    for (auto it = ascending.items.rbegin(); it != ascending.items.rend(); ++it)
        add(**it);
    // Each bound is 1.1 times the size of its extreme, with the sign forced. Values 500, 200 and
    // -300 give top 550 and bottom -330. Values 500 and 200 alone give 550 and -220, and no boards
    // give 0 and 0.
    data.top = std::fabs(largest) < ZeroEpsilon ? 0 : AxisHeadroom * std::fabs(largest);
    data.bottom = std::fabs(smallest) < ZeroEpsilon ? 0 : -AxisHeadroom * std::fabs(smallest);
    // If either bound exceeds YiThreshold, the axis switches to YiUnit and setDigit gets 4;
    // otherwise it uses WanUnit with 0.
    const bool yi = std::fabs(data.top) > YiThreshold || std::fabs(data.bottom) > YiThreshold;
    data.digit = yi ? 4 : 0;
    data.unit = yi ? YiUnit : WanUnit;
    return data;
}

void SVCapitalSideBarView::setSVCapitalChartData(const StockQuoteList &descending,
                                                 const StockQuoteList &ascending) {
    ChartData data = chartDataFrom(descending, ascending, curSwitchType_);
    chart_->setDigit(data.digit);
    chart_->setAxisY1UnitString(data.unit);
    // The axis runs from data.bottom to data.top with 0 in the middle, its ends coloured like
    // rising and falling bars.
    base::Dict axis{{"kMaxAxisYValClr", base::Ref<base::Object>(gfx::Color::rgba(0.84f, 0.05f, 0.16f))},
                    {"kMinAxisYValClr", base::Ref<base::Object>(gfx::Color::rgba(0.23f, 0.55f, 0.16f))},
                    {"kMiddleAxisYValClr", base::Ref<base::Object>(gfx::Color::lightGray())},
                    {"kMaxAxisYVal1", data.top},
                    {"kMinAxisYVal1", data.bottom},
                    {"kMiddleAxisYVal1", 0.0}};
    chart_->setDicData(base::Dict{{"kContentData", data.content}, {"kAxisData", axis}});
    waiting_->StopWaitingAlert();
    status_->setHidden(true);
    // From here on, connection and failure messages leave the chart alone until a cycle switch
    // clears it.
    hasChart_ = true;
}

// --- The cycle picker

void SVCapitalSideBarView::switchSVCycleAction(ui::Button *) {
    // The popover is anchored to the button with its arrow pointing up.
    picker_->togglePopover(*popover_, *button_, ui::ArrowUp);
}

base::Opt<void> SVCapitalSideBarView::SVCycleTableViewClick(SVCycleTableViewController &picker,
                                                            const base::Value &entry) {
    const base::Dict *d = entry.dict();
    // An entry that is not a dictionary, lacks the cycle, or names the current cycle changes
    // nothing beyond closing the picker.
    if (d && d->has("cycleTypeKey") && int(entry["cycleTypeKey"].intValue()) != curSwitchType_) {
        curSwitchType_ = int(entry["cycleTypeKey"].intValue());
        picker.setCurSelType(curSwitchType_);
        // The old chart is cleared and hasChart_ dropped so the spinner and any message can show
        // for the new cycle. The new request makes fresh arrays and uses the new cycle's tags, so
        // replies still due for the old cycle are ignored.
        chart_->clearSVCapitalChartView();
        hasChart_ = false;
        showWaiting();
        requestSVCaiptalCharData();
        changeSwitchSVCycleName(curSwitchType_);
    }
    // The picker closes in every case.
    popover_->dismiss(true);
    return {};
}
