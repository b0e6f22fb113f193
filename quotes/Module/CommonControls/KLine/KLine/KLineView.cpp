/*
 * Hosts the candlestick chart object and its cross-hair overlay, and turns gestures into chart
 * scrolling, zooming and cursor display. Every data or indicator change goes through redraw.
 * redraw schedules layout, so placeButtons can recompute the pane rectangles and move the
 * indicator buttons onto their borders before the draw pass. Each draw first hides all ex-rights
 * marks. The chart is then expected to re-show the visible ones through showExrightButton, which
 * creates one mark per date and finds it again by its tag. Requests that need new data, such as
 * more candles, level-2 series or an ex-rights change, go to the weakly held delegate, and each is
 * dropped when the delegate is gone.
 */
#include "KLineView.h"

#include "Common/StylePool.h"
#include "DataBase/DataBase.h"
#include "DataBase/NetData/NetDataCenter.h"
#include "DataBase/NetData/StockDetailStatus.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "gfx/Image.h"

#include <cmath>

namespace {

// The detail screen's chart switches; none before the quote connection is set up.
StockDetailStatus *detailStatus() {
    // May return null, so every caller checks the result before use.
    return DataBase::sharedDataBase()->IO_StockDetailStatus().get();
}

float rightOf(const gfx::Rect &r) {
    return r.x() + r.width();
}

} // namespace

base::Ref<KLineView> KLineView::create(gfx::Rect frame, int viewMode) {
    // A local subclass reaches the protected constructor, so base::make can build the view while
    // outside code must go through create.
    struct Made : KLineView {
        Made(gfx::Rect frame, int viewMode) : KLineView(frame, viewMode) {}
    };
    base::Ref<KLineView> view = base::make<Made>(frame, viewMode);
    // initUI runs only after construction is complete, because it hands the view out through
    // self<KLineView>() to the chart, the overlay, the menu and the marks.
    view->initUI();
    return view;
}

KLineView::KLineView(gfx::Rect frame, int viewMode)
    : KLineViewBase(frame), m_viewMode(viewMode), kobj(base::make<KLineClass>(viewMode)) {
    tag = Tag;
    // Needed for the two-finger gestures: pinch and the double pan.
    multipleTouchEnabled = true;
}

void KLineView::initUI() {
    kobj->delegate = self<KLineView>();
    StockDetailStatus *status = detailStatus();
    // Volume display follows the stored switch, and defaults to shown when no status exists yet.
    kobj->setIsShowVol(status ? status->isShowKLineVol : true);
    kobj->setIsShowLevel2Tech(false);

    m_cursorView = KLineCursorView::create(bounds(), self<KLineView>());
    m_cursorView->setHidden(true);
    addSubview(m_cursorView);

    if (m_viewMode == 0) {
        btnChangeTech1 = makeTechButton(&KLineView::techButtonAction);
        m_exrightButton = ui::Button::custom();
        if (auto bg = gfx::Image::named("exright_btnbg.png"))
            m_exrightButton->setBackgroundImage(bg->stretchable(10, 15));
        m_exrightButton->setTitle("不复权");
        m_exrightButton->titleLabel().setFont(gfx::Font::system(13));
        m_exrightButton->setTitleColor(gfx::Color::white());
        m_exrightButton->addTarget(BASE_ACTION(this, exrightAction), ui::TouchUpInside);
        addSubview(m_exrightButton);

        // Only mode 0 may ever show the level-2 pane. Update still turns it on only for
        // Shanghai/Shenzhen securities.
        m_bNeedShowLevel2Tech = true;
        const int32_t stored = status ? status->klineLevel2TechIndex : 0;
        // A stored choice of 0 or less means none was made, so the default type is used.
        kobj->initLevel2TechIndex(stored > 0 ? stored : DefaultLevel2TechType);
        // Level-2 stays off after initialisation until Update learns the security.
        kobj->setIsShowLevel2Tech(false);
        btnChangeTech2 = makeTechButton(&KLineView::level2ButtonAction);
    }
    addTap();
    addPan();
    addDblPan();
    addPinch();
    addLongPress();
    // Recording the starting size stops the first layoutSubviews from treating it as a resize.
    laidOutSize_ = bounds().s;
}

base::Ref<ui::Button> KLineView::makeTechButton(void (KLineView::*action)(ui::Button *)) {
    auto button = ui::Button::custom({0, 0, TechButtonSize, TechButtonSize});
    button->setImage(StylePool::Instance().imgSetTechIndex);
    // The button fires on touch-down rather than touch-up.
    button->addTarget(base::action(this, "techButton", action), ui::TouchDown);
    // Stays hidden until placeButtons finds its pane shown.
    button->setHidden(true);
    addSubview(button);
    return button;
}

void KLineView::drawRect(gfx::Context &context, gfx::Rect) {
    // The pass shows the marks of the candles on screen again; a mark of candles no longer loaded
    // (another security, a cleared chart) must not stay behind.
    for (CMMultiStateButton *mark : exrightMarks())
        mark->setHidden(true);
    // The chart draws its cursor state only while the overlay is visible.
    kobj->setIsShowCursor(!m_cursorView->isHidden());
    kobj->draw(context, bounds());
}

void KLineView::layoutSubviews() {
    // A resize invalidates the cross-hair's position, so it is hidden and the overlay is resized
    // to the new bounds.
    if (bounds().s != laidOutSize_) {
        laidOutSize_ = bounds().s;
        hideCursorView();
        m_cursorView->setFrame(bounds());
        setNeedsDisplay();
    }
    placeButtons();
}

// The buttons sit on the panes' borders, which the chart works out from the view's size and the
// panes shown: placed before the draw pass, they stand right in the frame that shows the panes.
void KLineView::placeButtons() {
    // Without this, the border rectangles read below could belong to the previous size or pane
    // set.
    kobj->calcRects(bounds());
    if (m_exrightButton)
        m_exrightButton->setFrame({bounds().width() - 120, 0, 70, 20});
    if (btnChangeTech1) {
        btnChangeTech1->setHidden(!kobj->isShowVol());
        const gfx::Rect b = kobj->m_rtVolBorder;
        // Each button sits 22 points in from its pane border's right edge, on the border's top.
        btnChangeTech1->setFrame({rightOf(b) - 22, b.y(), TechButtonSize, TechButtonSize});
    }
    if (btnChangeTech2) {
        btnChangeTech2->setHidden(!m_bNeedShowLevel2Tech || !kobj->isShowLevel2Tech());
        const gfx::Rect b = kobj->m_rtLevel2Border;
        btnChangeTech2->setFrame({rightOf(b) - 22, b.y(), TechButtonSize, TechButtonSize});
    }
}

void KLineView::redraw() {
    // Setting needs-layout makes placeButtons run, so the buttons follow pane changes.
    setNeedsLayout();
    setNeedsDisplay();
    // The cross-hair's reading is taken again from the data now under it.
    if (!m_cursorView->isHidden())
        m_cursorView->setNeedsDisplay();
}

void KLineView::Update(base::Ref<StockBasicInf> basicInf, base::Ref<KLineList> klineList, int32_t ktype,
                       int32_t updateType) {
    if (basicInf)
        kobj->setIsShowLevel2Tech(m_bNeedShowLevel2Tech && StockFunc::isSHSZStock(basicInf.get()));
    kobj->Update(std::move(basicInf), std::move(klineList), ktype, updateType);
    redraw();
}

void KLineView::clearView() {
    hideCursorView();
    kobj->setKoffset(0);
    // Empties the chart but keeps the current period.
    kobj->Update(nullptr, nullptr, m_ktype);
    // Drops the stored series, so a later reload must request it again.
    kobj->dropLevel2Series(kobj->getCurLevel2TechType());
    redraw();
}

void KLineView::SetChartBackgroundColor(base::Ref<gfx::Color> color) {
    kobj->chartBackgroundColor = std::move(color);
    redraw();
}

void KLineView::changeTechIndex(const std::string &techName, const std::optional<base::Array> &paramArray) {
    const int32_t type = TechIndex::getTechType(techName);
    // getTechType returns less than 1 for unknown names.
    if (type < 1)
        return;
    if (kobj->changeTechIndex(type, paramArray))
        redraw();
}

void KLineView::changeMainTechIndex(int32_t techType) {
    kobj->changeMainTechIndex(techType);
}

void KLineView::initLevel2TechIndex(int32_t techType) {
    kobj->initLevel2TechIndex(techType);
}

void KLineView::changeLevel2TechIndex(int32_t techType) {
    // Choosing the current type again neither saves the choice nor sends a request.
    if (techType == kobj->getCurLevel2TechType())
        return;
    // The choice is saved in the shared status, so initUI restores it the next time a chart is
    // made.
    if (StockDetailStatus *status = detailStatus())
        status->klineLevel2TechIndex = techType;
    kobj->changeLevel2TechIndex(techType);
    redraw();
    if (auto owner = delegate.lock())
        owner->reqKLineLevel2TechIndex();
}

void KLineView::resetLevel2TechIndex(int32_t techType, const base::Ref<KLineClassBase::ReplyList> &series) {
    // Unlike changeLevel2TechIndex, the series comes in with the call, so the owner is not asked
    // for it.
    if (StockDetailStatus *status = detailStatus())
        status->klineLevel2TechIndex = techType;
    kobj->resetLevel2TechIndex(techType, series);
    redraw();
}

bool KLineView::UpdateLevel2TechIndex(int32_t techType, const base::Ref<KLineClassBase::ReplyList> &series) {
    if (!kobj->UpdateLevel2TechIndex(techType, series))
        return false;
    redraw();
    return true;
}

void KLineView::setMultiStockList(base::Array list) {
    // No redraw here. Callers redraw through CloseAddStocksMode or a later Update.
    kobj->setMultiStockList(std::move(list));
}

void KLineView::OpenAddStocksMode() {
    kobj->OpenAddStocksMode();
}

void KLineView::CloseAddStocksMode(bool redraw) {
    kobj->CloseAddStocksMode();
    if (redraw)
        this->redraw();
}

void KLineView::hideCursorView() {
    // Nothing is redrawn when the overlay is already hidden.
    if (m_cursorView->isHidden())
        return;
    m_cursorView->setHidden(true);
    // The chart must redraw without its cursor state, which drawRect takes from the overlay's
    // visibility.
    redraw();
}

void KLineView::drawCursor(gfx::Context &context, gfx::Rect rect, gfx::Point cursorTouch) {
    kobj->drawCursor(context, rect, cursorTouch);
}

CMMultiStateButton *KLineView::exrightMark(int32_t date) {
    // Null when no subview has that tag or the view with that tag is not a mark.
    return dynamic_cast<CMMultiStateButton *>(viewWithTag(date + ExrightMarkTagBase));
}

// Touches.

bool KLineView::shouldReceiveTouch(ui::GestureRecognizer &recognizer, const ui::Touch &touch) {
    // Mode 1 takes only touches that land on this view itself, inside the chart's cursor
    // rectangle. Other touches go to the enclosing views.
    if (m_viewMode != 1)
        return KLineViewBase::shouldReceiveTouch(recognizer, touch);
    return touch.view() == this && kobj->getCursorRect().contains(touch.location(this));
}

void KLineView::singleTap() {
    if (btnChangeTech1 && !btnChangeTech1->isHidden()) {
        // The button is small: a tap just beside it counts as a touch on it.
        const gfx::Rect f = btnChangeTech1->frame();
        const float h = f.height() * 2;
        // A square twice the button's height, centred on it. For example, a 19-point button at
        // (100, 50) gets the square (90.5, 40.5, 38, 38).
        const gfx::Rect widened{f.x() + f.width() / 2 - h / 2, f.y() + f.height() / 2 - h / 2, h, h};
        if (widened.contains(m_tapPoint)) {
            techButtonAction(btnChangeTech1.get());
            return;
        }
    }
    if (!kobj->m_rtMain.contains(m_tapPoint) || !kobj->canShowCursor(m_tapPoint))
        return;
    // The chart is redrawn before the overlay appears, so both show the same data.
    redraw();
    m_cursorView->showView(m_tapPoint);
}

void KLineView::handleLongPressFrom(ui::LongPressRecognizer *recognizer) {
    m_tapPoint = recognizer->location(this);
    if (!kobj->m_rtMain.contains(m_tapPoint))
        return;
    if (recognizer->state() == ui::GestureState::Began) {
        // A new long press behaves like a tap, which includes the tech button's widened area.
        // Later movement only moves a cross-hair that is already shown.
        singleTap();
    } else if (recognizer->state() == ui::GestureState::Changed && kobj->canShowCursor(m_tapPoint) &&
               !m_cursorView->isHidden()) {
        m_cursorView->showViewAgain(m_tapPoint);
    }
}

void KLineView::handlePanFrom(ui::PanRecognizer *recognizer) {
    const gfx::Point point = panPoint(*recognizer);
    followPan(recognizer->state(), point, panOrigin());
}

void KLineView::handleDblPanFrom(ui::PanRecognizer *recognizer) {
    const gfx::Point point = panPoint(*recognizer);
    followPan(recognizer->state(), point, panOrigin());
}

void KLineView::followPan(ui::GestureState state, gfx::Point point, gfx::Point origin) {
    if (state == ui::GestureState::Began) {
        // The pan starts from where the finger went down, and the current point is then treated as
        // a move. So distance covered before the recogniser fired still scrolls the chart.
        moveKLineView(state, origin);
        state = ui::GestureState::Changed;
    }
    moveKLineView(state, point);
}

void KLineView::moveKLineView(ui::GestureState state, gfx::Point currPt) {
    switch (state) {
    case ui::GestureState::Began:
        m_firstTouch = currPt;
        m_oldOffset = kobj->koffset();
        break;
    case ui::GestureState::Changed: {
        // Positive d means the finger moved right.
        const float d = currPt.x - m_firstTouch.x, pitch = kobj->ksize();
        // Small jitters are ignored: the finger must travel more than 10 points and more than one
        // pitch. For example, with pitch 8 and d = −35, the offset becomes the starting offset
        // plus trunc(−4.375), that is −4.
        if (std::abs(d) > std::max(PanThreshold, pitch) &&
            kobj->move(m_oldOffset + int(std::trunc(d / std::max(pitch, KLineClassBase::MinPitch)))))
            redraw();
        break;
    }
    case ui::GestureState::Ended:
        // Only a drag more than 20 points to the right asks for more data. That is the direction
        // that brings earlier candles into view.
        if (currPt.x - m_firstTouch.x > PanRequestDistance)
            notifyWindowChanged();
        break;
    default:
        break;
    }
}

void KLineView::handlePinchFrom(ui::PinchRecognizer *recognizer) {
    // A non-positive scale is replaced by 0.01 so that 1 / s stays finite.
    float s = recognizer->scale > 0 ? recognizer->scale : 0.01f;
    switch (recognizer->state()) {
    case ui::GestureState::Began:
        m_beginKSize = kobj->ksize();
        m_beginPinchScale = s;
        // The first report both records the start and zooms.
        [[fallthrough]];
    case ui::GestureState::Changed: {
        // Covers a Changed report that arrives without a Began, which would leave no starting
        // scale.
        if (m_beginPinchScale <= 0)
            m_beginPinchScale = s;
        // Spreading grows the pitch by the scale, and pinching shrinks it by the inverse. For
        // example, from a pitch of 8, s = 1.5 requests 9.5 and s = 0.5 requests 6.
        const float requested = s >= 1 ? m_beginKSize + s : m_beginKSize - 1 / s;
        if (kobj->zoom(requested))
            redraw();
        break;
    }
    case ui::GestureState::Ended:
        // Zooming out fits more candles on screen, so the owner may need to load more.
        if (s < m_beginPinchScale)
            notifyWindowChanged();
        break;
    default:
        break;
    }
}

void KLineView::notifyWindowChanged() {
    auto owner = delegate.lock();
    if (!owner)
        return;
    // The forward request is sent only when the chart says it needs it. The window-changed notice
    // is always sent.
    if (kobj->needReqKLineForward())
        owner->reqForwardKLineData();
    owner->NotifyReqKLineRelativeData();
}

// Buttons and menus.

void KLineView::techButtonAction(ui::Button *sender) {
    if (auto owner = delegate.lock())
        owner->SetTechIndexAction(sender, SubTechName);
}

void KLineView::level2ButtonAction(ui::Button *sender) {
    if (auto owner = delegate.lock())
        owner->SetKLineLevel2TechIndexAction(sender, 0, "");
}

void KLineView::exrightAction(ui::Button *sender) {
    // The menu and popover are built on first use and reused afterwards.
    if (!exrightPopoverController) {
        exrightMenu_ = base::make<PopMenuController>(gfx::Rect{{0, 0}, ExrightMenuSize});
        exrightMenu_->popMenuID = ExrightMenuID;
        exrightMenu_->delegate = self<KLineView>();
        exrightMenu_->addMenuItem("不复权", 0);
        exrightMenu_->addMenuItem("前复权", 1);
        exrightMenu_->addMenuItem("后复权", 2);
        exrightPopoverController = base::make<ui::Popover>(exrightMenu_);
    }
    // With no sender, the ex-rights button is used as the anchor.
    ui::View &anchor = sender ? static_cast<ui::View &>(*sender) : *m_exrightButton;
    exrightPopoverController->presentFromRect(anchor.bounds(), anchor, ui::ArrowUp, true);
}

base::Opt<void> KLineView::ReturnSelectedPopMenuItem(int popMenuID, int32_t itemID, const std::string &) {
    // Reports from other menus are ignored.
    if (popMenuID != ExrightMenuID)
        return {};
    if (exrightPopoverController)
        exrightPopoverController->dismiss(true);
    switch (itemID) {
    case 0:
        sendChangeExright(0, 0);
        break;
    case 1: {
        const auto &centre = DataBase::sharedDataBase()->IO_NetDataCenter();
        // Type 1 is dated by the server date, or 0 when there is no network data centre.
        sendChangeExright(1, centre ? centre->IO_ServerDate : 0);
        break;
    }
    case 2:
        // Type 2 uses the fixed BackwardExrightDate.
        sendChangeExright(2, BackwardExrightDate);
        break;
    default:
        break;
    }
    return {};
}

void KLineView::sendChangeExright(int32_t type, int32_t date) {
    if (auto owner = delegate.lock())
        owner->changeExright(type, date);
}

// Ex-rights marks.

void KLineView::showExrightButton(int32_t exrightDate, int exrightFlag, gfx::Point bottomPoint) {
    if (exrightDate < 1)
        return;
    CMMultiStateButton *mark = exrightMark(exrightDate);
    // One mark is made per date, and later calls reuse it through its tag.
    if (!mark) {
        auto made = CMMultiStateButton::create({0, 0, ExrightMarkSize, ExrightMarkSize});
        made->tag = exrightDate + ExrightMarkTagBase;
        made->delegate = self<KLineView>();
        made->setExrightDate(exrightDate);
        // Inserted below the overlay, so the cross-hair draws over the marks.
        insertSubviewBelow(made, m_cursorView.get());
        mark = made.get();
    }
    const gfx::Rect f = mark->frame();
    // The centre is placed so the mark's bottom edge sits 10 points below bottomPoint.
    mark->setCenter({bottomPoint.x, bottomPoint.y - f.height() / 2 + 10});
    mark->setHidden(false);
    // The chart's flag starts at 1, while the mark's state index starts at 0.
    mark->SetCurrentSate(exrightFlag - 1);
}

std::vector<CMMultiStateButton *> KLineView::exrightMarks() const {
    std::vector<CMMultiStateButton *> marks;
    // Any CMMultiStateButton subview counts as a mark, and the ex-rights and tech buttons are
    // plain ui::Buttons.
    for (const base::Ref<ui::View> &child : subviews())
        if (auto mark = dynamic_cast<CMMultiStateButton *>(child.get()))
            marks.push_back(mark);
    return marks;
}

void KLineView::hideExrightButtons(int32_t dateFrom, int32_t dateTo) {
    for (CMMultiStateButton *mark : exrightMarks())
        if (mark->exrightDate() < dateFrom || mark->exrightDate() > dateTo)
            mark->setHidden(true);
}

base::Opt<void> KLineView::OnExpandFlower(int exrightDate) {
    for (CMMultiStateButton *mark : exrightMarks())
        if (mark->exrightDate() != exrightDate && !mark->isShrinkState())
            mark->ShrinkState();
    return {};
}

base::Opt<void> KLineView::ReturnSelectedButtonIndex(int index, int exrightDate) {
    if (index > 0)
        m_isExrightMode = true;
    sendChangeExright(index, exrightDate);
    return {};
}
