/*
 * Drives a MinLineClass chart from the owner's data and draws it, either alone or with comparison
 * stocks on one shared percentage scale, with a MinLineCursorView cross-hair, a level-2 indicator
 * button in full mode and an information-mine button as subviews. Every data change goes through
 * redraw, which asks for a layout (so the level-2 button follows the recalculated panes) and for a
 * display. drawRect then takes the plain or the comparison path, depending on whether the
 * comparison list is empty. setUp must run before any update, because the cursor view and the
 * buttons it makes are used unchecked everywhere else.
 */
#include "MinLineView.h"

#include "Common/StylePool.h"
#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "Module/CommonControls/MinLine/Chart/ChartMinLineClass.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "gfx/Image.h"

#include <algorithm>

namespace {

// The chart of a comparison record, or none before its first minutes.
base::Ref<ChartMinLineClass> recordChart(const base::Value &record) {
    return record["mobj"].objectAs<ChartMinLineClass>();
}

} // namespace

MinLineView::MinLineView(gfx::Rect frame, int32_t viewMode)
    : KLineViewBase(frame), m_viewMode(viewMode), m_mobj(base::make<MinLineClass>(viewMode)) {
    tag = Tag;
    // Volume shows for the main chart; the comparison charts made in UpdateAddStock turn it off.
    m_mobj->setIsShowVol(true);
}

void MinLineView::setUp() {
    KLineViewBase::setUp();
    // Compact mode gets no level-2 pane or button. Full mode reads the stored indicator choice and
    // falls back to DefaultLevel2TechIndex when the stored value is zero or negative, or when
    // there is no status.
    if (m_viewMode == MinLineClass::CompactMode) {
        m_mobj->setDrawMinLineStep(CompactDrawStep);
    } else {
        m_bNeedShowLevel2Tech = true;
        const base::Ref<StockDetailStatus> &status = DataBase::sharedDataBase()->IO_StockDetailStatus();
        int32_t chosen = status ? status->minlineLevel2TechIndex : 0;
        m_mobj->initLevel2TechIndex(chosen > 0 ? chosen : DefaultLevel2TechIndex);
        m_btnChangeTech2 = ui::Button::custom();
        Util::setImgBtnProp(*m_btnChangeTech2, StylePool::Instance().imgSetTechIndex);
        // Fires on press rather than on release, unlike the mine button below.
        m_btnChangeTech2->addTarget(BASE_ACTION(this, OnChangeTech2), ui::TouchDown);
        addSubview(m_btnChangeTech2);
    }
    m_btnBomb = ui::Button::custom();
    m_btnBomb->setImage(gfx::Image::named("infoButton.png"));
    m_btnBomb->addTarget(BASE_ACTION(this, bombButtonAction), ui::TouchUpInside);
    // Stays hidden until UpdateInfoBomb places it.
    m_btnBomb->setHidden(true);
    addSubview(m_btnBomb);

    // The cross-hair layer covers the whole view and holds only a weak reference back to it.
    m_cursorView = base::make<MinLineCursorView>(gfx::Rect{0, 0, bounds().width(), bounds().height()},
                                                 weakSelf<MinLineView>());
    m_cursorView->setHidden(true);
    addSubview(m_cursorView);
    // Recording the size here stops the first layoutSubviews at the same size from hiding the
    // cursor and resetting its frame.
    m_laidOutSize = bounds().s;
    addTap();
    addLongPress();
}

void MinLineView::Update(base::Ref<StockQuoteInf> basicInf, base::Ref<MinLineList> mlineList) {
    // A null snapshot leaves the pane's previous show flag unchanged.
    if (basicInf)
        m_mobj->setIsShowLevel2Tech(m_bNeedShowLevel2Tech && StockFunc::isSHSZStock(basicInf.get()));
    // Read before basicInf is moved into the chart, because after the move it can no longer be
    // read.
    bool lost = !basicInf || basicInf->code.empty();
    m_mobj->Update(std::move(basicInf), std::move(mlineList));
    if (m_viewMode == MinLineClass::FullMode && lost)
        m_cursorView->setHidden(true);
    redraw();
}

void MinLineView::UpdateIndexRiseFallLine(const std::string &code,
                                          base::Ref<MinLineClassBase::ReplyList> rspArray) {
    // The chart reports whether the reply changed anything; with no change there is no redraw.
    if (m_mobj->UpdateIndexRiseFallLine(code, std::move(rspArray)))
        redraw();
}

void MinLineView::setMultiStockList(base::Array list) {
    // A non-empty list switches drawRect to the comparison path on the next draw.
    m_multiStockList = std::move(list);
    redraw();
}

void MinLineView::UpdateAddStock(const std::string &code, base::Ref<MinLineList> mlineList) {
    for (base::Value &record : m_multiStockList) {
        auto basicInf = record["basicInf"].objectAs<StockQuoteInf>();
        // Records that are not dictionaries, records of other codes and records still lacking a
        // snapshot are skipped, so a reply only reaches the first usable record of its code.
        if (!record.dict() || record["code"].stringValue() != code || !basicInf)
            continue;
        base::Ref<ChartMinLineClass> chart = recordChart(record);
        // A record's chart is made on its first minutes, without volume, and stored back into the
        // record so that recordChart and drawAddStocks find it.
        if (!chart) {
            chart = base::make<ChartMinLineClass>();
            chart->setIsShowVol(false);
            record.dict()->set("mobj", chart);
        }
        chart->Update(basicInf, std::move(mlineList));
        redraw();
        return;
    }
}

void MinLineView::CloseAddStocksMode() {
    // drawAddStocks overwrote the main chart's maximum rate with the shared one; recalculating
    // brings back the scale of the chart's own data.
    m_mobj->calcMaxMinPriceVol();
    redraw();
}

void MinLineView::clearView() {
    m_cursorView->setHidden(true);
    // Passes a null snapshot and null minutes, unlike zeroView's empty objects; the current
    // indicator's series is dropped too, while its type is kept.
    m_mobj->Update(nullptr, nullptr);
    m_mobj->UpdateLevel2TechIndex(getCurLevel2TechType(), nullptr);
    redraw();
}

void MinLineView::zeroView() {
    m_mobj->setIsShowLevel2Tech(false);
    // Passes empty objects rather than nulls, with the level-2 pane turned off first.
    m_mobj->Update(base::make<StockQuoteInf>(), base::make<MinLineList>());
    redraw();
}

void MinLineView::hideCursor() {
    m_cursorView->setHidden(true);
    redraw();
}

void MinLineView::storeLevel2TechIndex(int32_t techType) {
    // Before the coordinator is set up the choice lasts only as long as this view.
    if (const base::Ref<StockDetailStatus> &status = DataBase::sharedDataBase()->IO_StockDetailStatus())
        status->minlineLevel2TechIndex = techType;
}

void MinLineView::changeLevel2TechIndex(int32_t techType) {
    // Picking the indicator already shown stores nothing and asks for no data.
    if (techType == getCurLevel2TechType())
        return;
    storeLevel2TechIndex(techType);
    // The choice is stored, the pane switched and the chart redrawn before the owner is asked for
    // the new series.
    m_mobj->changeLevel2TechIndex(techType);
    redraw();
    if (auto owner = delegate.lock())
        owner->reqMLineLevel2TechIndex();
}

void MinLineView::resetLevel2TechIndex(int32_t techType,
                                       const base::Ref<MinLineClassBase::ReplyList> &series) {
    // Unlike changeLevel2TechIndex, the series comes with the call, so there is no check against
    // the current type and no request to the owner.
    storeLevel2TechIndex(techType);
    m_mobj->resetLevel2TechIndex(techType, series);
    redraw();
}

void MinLineView::UpdateLevel2TechIndex(int32_t techType,
                                        const base::Ref<MinLineClassBase::ReplyList> &series) {
    if (m_mobj->UpdateLevel2TechIndex(techType, series))
        redraw();
}

void MinLineView::UpdateInfoBomb(int32_t time) {
    // The chart turns the time into an x position; the button is a BombButtonSize square on the
    // top edge.
    m_btnBomb->setFrame({m_mobj->getInfoBombXPos(time), 0, BombButtonSize, BombButtonSize});
    m_btnBomb->setHidden(false);
}

void MinLineView::hideInfoBomb() {
    m_btnBomb->setHidden(true);
}

void MinLineView::SetChartBackgroundColor(base::Ref<gfx::Color> color) {
    m_mobj->chartBackgroundColor = std::move(color);
    redraw();
}

void MinLineView::drawRect(gfx::Context &context, gfx::Rect) {
    // On each draw the chart learns whether the cross-hair is shown, taken straight from the
    // cursor view's visibility.
    m_mobj->setIsShowCursor(!m_cursorView->isHidden());
    if (m_multiStockList.empty()) {
        // Turns off the comparison mode that an earlier draw may have left on.
        m_mobj->setIsAddStocksMode(false);
        m_mobj->draw(context, bounds());
    } else {
        drawAddStocks(context);
    }
}

void MinLineView::drawAddStocks(gfx::Context &context) {
    // The shared scale is the largest maximum rate among the main chart and every comparison chart
    // already made: with 1.5 and 3.2, all lines are drawn against 3.2.
    float rate = m_mobj->getMaxPriceRate();
    for (const base::Value &value : m_multiStockList)
        if (auto chart = recordChart(value))
            rate = std::max(rate, chart->getMaxPriceRate());
    // With no positive rate nothing at all is drawn, not even the main chart.
    if (rate <= 0)
        return;
    const StylePool &style = StylePool::Instance();
    m_mobj->setMaxPriceRate(rate);
    m_mobj->setIsAddStocksMode(true);
    // The average line would read as one more comparison stock; it returns with the plain chart.
    bool showAverage = m_mobj->isShowPriceAveLine();
    m_mobj->setIsShowPriceAveLine(false);
    // This draw also lays out m_rtMain, the plot the comparison charts draw into next, so it must
    // come first.
    m_mobj->draw(context, bounds());
    m_mobj->setIsShowPriceAveLine(showAverage);

    float x = TitleX;
    // The main stock's title goes first in the price-line colour. Each comparison title begins
    // TitleGap past x, and drawAddStockText also receives x as its last argument.
    m_mobj->drawAddStockText(context, x, TitleY, *style.clPriceLine, x);
    for (const base::Value &record : m_multiStockList) {
        base::Ref<ChartMinLineClass> chart = recordChart(record);
        if (!chart)
            continue;
        // The record's colorID picks a colour from the style pool, and that one colour draws both
        // the record's line and its title.
        const gfx::Color &color = *style.getAddStockColor(int(record["colorID"].intValue()));
        chart->setMaxPriceRate(rate);
        chart->setIsAddStocksMode(true);
        chart->draw(context, m_mobj->m_rtMain, color);
        chart->drawAddStockText(context, x + TitleGap, TitleY, color, x);
    }
}

// The button sits on the level-2 pane's border, which the chart works out from the view's size
// and its mode: placed before the draw pass, it stands right in the frame that shows the pane.
void MinLineView::resetLevel2ButtonFrame() {
    // Only full mode makes the button.
    if (!m_btnChangeTech2)
        return;
    // The pane rects depend on the comparison mode, so the mode is set to match the list before
    // calcRects, just as drawRect will set it.
    m_mobj->setIsAddStocksMode(!m_multiStockList.empty());
    m_mobj->calcRects(bounds());
    // Without the pane the button would sit outside the view.
    m_btnChangeTech2->setHidden(!m_mobj->isShowLevel2Tech());
    const gfx::Rect &border = m_mobj->m_rtLevel2Border;
    m_btnChangeTech2->setFrame(
        {border.maxX() - Level2ButtonInset, border.y(), Level2ButtonSize, Level2ButtonSize});
}

void MinLineView::layoutSubviews() {
    gfx::Size size = bounds().s;
    // A zero or negative size is skipped, so nothing is placed in a view that has no size yet.
    if (size.w <= 0 || size.h <= 0)
        return;
    // Runs on every layout, since redraw asks for one after each data change.
    resetLevel2ButtonFrame();
    // Only a real size change hides the cross-hair and resizes its layer, because the old position
    // no longer matches the chart.
    if (size == m_laidOutSize)
        return;
    m_laidOutSize = size;
    m_cursorView->setHidden(true);
    m_cursorView->setFrame({0, 0, size.w, size.h});
}

void MinLineView::redraw() {
    setNeedsLayout();
    setNeedsDisplay();
    // The cross-hair's reading is taken again from the data now under it.
    if (!m_cursorView->isHidden())
        m_cursorView->setNeedsDisplay();
}

bool MinLineView::shouldReceiveTouch(ui::GestureRecognizer &recognizer, const ui::Touch &touch) {
    // Touches outside the chart's cursor area go to other views, even when the base class would
    // take them.
    return KLineViewBase::shouldReceiveTouch(recognizer, touch) &&
           m_mobj->getCursorRect().contains(touch.location(this));
}

void MinLineView::singleTap() {
    // m_tapPoint comes from the tap or the long press. At a point where the chart cannot show a
    // cursor, nothing changes.
    if (!m_mobj->canShowCursor(m_tapPoint))
        return;
    redraw();
    m_cursorView->showView(m_tapPoint);
}

void MinLineView::handleLongPressFrom(ui::LongPressRecognizer *recognizer) {
    if (!recognizer)
        return;
    m_tapPoint = recognizer->location(this);
    // The start of a press places the cross-hair as a tap would. Later moves only move it, and a
    // point the chart rejects leaves it where it was.
    if (recognizer->state() == ui::GestureState::Began)
        singleTap();
    else if (m_mobj->canShowCursor(m_tapPoint))
        m_cursorView->showViewAgain(m_tapPoint);
}

void MinLineView::OnChangeTech2(ui::Button *sender) {
    // Hands the press to the owner; with the owner gone, the press is ignored.
    if (auto owner = delegate.lock())
        owner->SetMLineLevel2TechIndexAction(sender, 0, "");
}

void MinLineView::bombButtonAction(ui::Button *sender) {
    if (auto owner = delegate.lock())
        owner->minLineView_didTouchBomb(sender);
}
