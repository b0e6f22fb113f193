/*
 * Shows one news article in a rounded pop-up: a painted title bar over a web view filled from a
 * page template, with a close button and a spinner while the article is fetched. setUp builds the
 * subviews and recognisers. The host then calls addTapGestureRecognizerToSuperView and
 * refreshData, and the data object answers through updateNewsContent or updateNewsContentError,
 * both of which stop the spinner. Link clicks pass through LinkRelay to shouldStartLoad, which may
 * hand a stock code to the delegate. Touches on the host come back through freeFrontPageTaped, and
 * close detaches the recognisers, blanks the page and removes the pop-up.
 */
#include "Module/FreeFrontPage/NewsContentFrontPageView.h"

#include "Common/Gdip.h"
#include "Common/UtilUI.h"
#include "Module/NewsViewController/NewsArticlePage.h"
#include "gfx/Context.h"

// The web view's link rule belongs to the pop-up.
struct NewsContentFrontPageView::LinkRelay : ui::WebViewDelegate {
    // Weak, so the relay, which the pop-up owns, holds no owning reference back to it.
    base::Weak<NewsContentFrontPageView> panel;
    base::Opt<bool> shouldStartLoad(ui::WebView &, const base::Url &url, ui::NavigationType type) override {
        auto p = panel.lock();
        // Once the pop-up is gone there is no rule left to apply, so every navigation is allowed.
        return p ? p->shouldStartLoad(url, type) : true;
    }
};

// Every recogniser of the pop-up sees every touch, begins always and recognises beside any other,
// so that the article's links and scrolling keep working under the host's recognisers.
struct NewsContentFrontPageView::GestureRelay : ui::GestureDelegate {
    base::Opt<bool> shouldBegin(ui::GestureRecognizer &) override { return true; }
    base::Opt<bool> shouldReceiveTouch(ui::GestureRecognizer &, const ui::Touch &) override { return true; }
    base::Opt<bool> simultaneously(ui::GestureRecognizer &, ui::GestureRecognizer &) override { return true; }
};

NewsContentFrontPageView::NewsContentFrontPageView(gfx::Rect frame) : ui::View(frame) {}

// close may already have reset host_, in which case there is nothing left to detach here.
NewsContentFrontPageView::~NewsContentFrontPageView() {
    if (auto host = host_.lock()) {
        host->removeGestureRecognizer(recognizer_.get());
        host->removeGestureRecognizer(recognizerPan_.get());
    }
}

void NewsContentFrontPageView::setUp() {
    ui::View::setUp();
    clearsContextBeforeDrawing = true;
    opaque = false;
    setBackgroundColor(gfx::Color::clear());
    layer().cornerRadius = CornerRadius;
    layer().masksToBounds = true;
    layer().backgroundColor = gfx::Color::rgba(0.45f, 0.6f, 0.88f, 0.2f);

    // The relays are made before the web view and the recognisers so that those can take them as
    // delegates at once.
    linkRelay_ = base::make<LinkRelay>();
    linkRelay_->panel = weakSelf<NewsContentFrontPageView>();
    gestureRelay_ = base::make<GestureRelay>();

    // The web view's first frame is rtWebV_, so the rectangles must be computed from the current
    // bounds before the view is made.
    placeRects();
    webV_ = base::make<ui::WebView>(rtWebV_);
    webV_->opaque = false;
    webV_->setBackgroundColor(gfx::Color::clear());
    webV_->delegate = linkRelay_;
    addSubview(webV_);

    closeBtn_ = base::make<ui::Button>(gfx::Rect{}, ui::Button::Type::Custom);
    closeBtn_->setImage(UtilUI::imageNamed("clear.png"));
    closeBtn_->addTarget(BASE_ACTION(this, closeAction), ui::TouchUpInside);
    addSubview(closeBtn_);

    waitingAlert_ = base::make<CMWaitingAlertView>(gfx::Rect{0, 0, WaitingSize, WaitingSize});
    newsData_ = NewsData::create();
    newsData_->setDelegate(weakSelf<NewsContentFrontPageView>());

    // The host's recognisers must not take the touches from the article's links and scrolling.
    recognizer_ = base::make<ui::TapRecognizer>(BASE_ACTION(this, freeFrontPageTaped));
    recognizer_->cancelsTouchesInView = false;
    recognizer_->delegate = gestureRelay_;
    recognizerPan_ = base::make<ui::PanRecognizer>(BASE_ACTION(this, freeFrontPageTaped));
    recognizerPan_->cancelsTouchesInView = false;
    recognizerPan_->delegate = gestureRelay_;
    closeBtnPan_ = base::make<ui::PanRecognizer>(BASE_ACTION(this, cloaseBtnPan));
    closeBtnPan_->delegate = gestureRelay_;
    // The tap recogniser goes on the close button as well; freeFrontPageTaped closes for any point
    // inside the button's frame.
    closeBtn_->addGestureRecognizer(recognizer_);
    closeBtn_->addGestureRecognizer(closeBtnPan_);
    layoutSubviews();
}

void NewsContentFrontPageView::placeRects() {
    const float w = bounds().width(), h = bounds().height();
    // For a 400 × 300 pop-up the title bar is {6, 6, 388, 32} and the web view {10, 38, 380, 252},
    // with 10 points under the web view as at its sides.
    rtTitle_ = {PanelInset, PanelInset, w - 2 * PanelInset, TitleBarHeight};
    rtWebV_ = {WebInsetX, WebTop, w - 2 * WebInsetX, h - WebTop - WebInsetX};
}

void NewsContentFrontPageView::layoutSubviews() {
    const float w = bounds().width(), h = bounds().height();
    placeRects();
    webV_->setFrame(rtWebV_);
    // With a width of 400 the button spans x 359 to 391, 9 points inside the right edge.
    closeBtn_->setFrame({w - CloseRightGap, PanelInset, CloseSize, CloseSize});
    waitingAlert_->setFrame({(w - WaitingSize) / 2, (h - WaitingSize) / 2, WaitingSize, WaitingSize});
}

void NewsContentFrontPageView::drawRect(gfx::Context &context, gfx::Rect) {
    const float w = bounds().width(), h = bounds().height();
    context.setFill(*gfx::Color::rgba(0.25f, 0.38f, 0.59f, 0.9f));
    Gdip::drawRoundedRect(context, {PanelInset, PanelInset, w - 2 * PanelInset, h - 2 * PanelInset},
                          *gfx::Color::rgba(0.25f, 0.38f, 0.59f, 0.8f));
    // Fixed 6-point caps sit at each end and the middle image stretches over the rest: 376 points
    // for a 388-point bar. An image that fails to load is skipped.
    const gfx::Rect t = rtTitle_;
    if (auto left = UtilUI::imageNamed("frontPageTitleBG_L.png"))
        context.drawImage({t.x(), t.y(), TitleCapWidth, t.height()}, *left);
    if (auto middle = UtilUI::imageNamed("frontPageTitleBG_M.png"))
        context.drawImage({t.x() + TitleCapWidth, t.y(), t.width() - 2 * TitleCapWidth, t.height()}, *middle);
    if (auto right = UtilUI::imageNamed("frontPageTotleBG_R.png"))
        context.drawImage({t.maxX() - TitleCapWidth, t.y(), TitleCapWidth, t.height()}, *right);
    if (titleFont && titleClr)
        Gdip::drawStrInRect(context, title, t, *titleFont, *titleClr, true, 1);
}

void NewsContentFrontPageView::addTapGestureRecognizerToSuperView(ui::View *view) {
    if (!view)
        return;
    view->addGestureRecognizer(recognizer_);
    view->addGestureRecognizer(recognizerPan_);
    // Kept weakly, so that close and the destructor can later detach the recognisers from the same
    // view without keeping it alive.
    host_ = view->weakSelf<ui::View>();
}

void NewsContentFrontPageView::refreshData(const std::string &address) {
    // Blanked first so the previous article does not show while the new one loads.
    loadBlocks({});
    newsData_->reqNewsContent(address);
    insertSubviewAbove(waitingAlert_, webV_.get());
    waitingAlert_->StartAlert();
}

base::Opt<void> NewsContentFrontPageView::updateNewsContent(const base::Ref<NewsContentInfo> &article) {
    // A reply without an article takes the failure path, with an empty message.
    if (!article)
        return updateNewsContentError("");
    updateWithNewsContent(article);
    stopWaiting();
    return {};
}

base::Opt<void> NewsContentFrontPageView::updateNewsContentError(const std::string &) {
    loadBlocks({NewsArticlePage::block(titleFontSize, FailedText, true)});
    stopWaiting();
    return {};
}

void NewsContentFrontPageView::stopWaiting() {
    waitingAlert_->StopWaitingAlert();
    waitingAlert_->removeFromSuperview();
}

void NewsContentFrontPageView::updateWithNewsContent(const base::Ref<NewsContentInfo> &article) {
    using Page = NewsArticlePage;
    NewsContentInfo none;
    const NewsContentInfo &a = article ? *article : none;
    // Title, source and time are escaped and take the flag set to true; the body goes in
    // unescaped, as markup, with the flag false. For source S and time T the second block reads
    // "（来自：S  T）".
    loadBlocks({Page::block(titleFontSize, Page::escape(a.title.value_or("")), true),
                Page::block(sourceFontSize,
                            "（来自：" + Page::escape(a.source.value_or("")) + "  " +
                                Page::escape(a.otime.value_or("")) + "）",
                            true),
                Page::block(contentFontSize, a.content.value_or(""), false)});
    setNeedsDisplay();
}

void NewsContentFrontPageView::loadBlocks(const std::vector<std::string> &blocks) {
    // If the template cannot be produced, nothing loads and the web view keeps its page. With no
    // blocks, an empty document loads against the template's base URL, which is how the page is
    // blanked.
    if (std::optional<NewsArticlePage::Page> page = NewsArticlePage::fromTemplate(TemplateName, blocks))
        webV_->loadHtml(blocks.empty() ? std::string() : std::move(page->html), page->baseUrl);
}

bool NewsContentFrontPageView::shouldStartLoad(const base::Url &url, ui::NavigationType type) {
    // Navigations other than link clicks, including the loadHtml calls above, always pass.
    if (type != ui::NavigationType::LinkClicked)
        return true;
    // The link decides both whether it carries a stock code for the delegate and whether the web
    // view may follow it; the load answer does not depend on a delegate being alive.
    const NewsArticlePage::TouchedLink link = NewsArticlePage::touchedLink(url);
    if (link.stockCode)
        if (auto host = delegate.lock())
            host->newsContentFrontPageView_didClickStockCode(*link.stockCode);
    return link.load;
}

void NewsContentFrontPageView::closeAction(ui::Button *) {
    close();
}

void NewsContentFrontPageView::freeFrontPageTaped(ui::GestureRecognizer *sender) {
    if (!sender)
        return;
    // Only the end of a tap or the start of a drag counts, so a drag closes the pop-up as it
    // begins, not when it ends.
    const bool tapEnded = sender == recognizer_.get() && sender->state() == ui::GestureState::Ended;
    const bool dragBegan = sender == recognizerPan_.get() && sender->state() == ui::GestureState::Began;
    if (!tapEnded && !dragBegan)
        return;
    // The point is taken in the pop-up's own coordinates: outside its bounds means on the host,
    // inside the close button's frame means on the button, and any other point stays with the
    // article.
    const gfx::Point at = sender->location(this);
    if (!bounds().contains(at) || closeBtn_->frame().contains(at))
        close();
}

void NewsContentFrontPageView::cloaseBtnPan(ui::GestureRecognizer *sender) {
    // A drag on the close button closes only if it ends over the button.
    if (sender && sender->state() == ui::GestureState::Ended &&
        closeBtn_->bounds().contains(sender->location(closeBtn_.get())))
        close();
}

void NewsContentFrontPageView::close() {
    // The recognisers leave the host first and host_ is reset, so the destructor has nothing more
    // to detach.
    if (auto host = host_.lock()) {
        host->removeGestureRecognizer(recognizer_.get());
        host->removeGestureRecognizer(recognizerPan_.get());
    }
    host_.reset();
    // Stops any running spinner and blanks the page so the next showing starts empty, then the
    // pop-up leaves its superview.
    stopWaiting();
    loadBlocks({});
    removeFromSuperview();
}
