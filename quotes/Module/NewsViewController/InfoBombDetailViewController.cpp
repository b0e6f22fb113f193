/*
 * Article screen for one info bomb: setUp creates a private NewsData facade and makes this
 * controller its delegate, viewDidLoad builds a transparent web view with a centred indicator, and
 * setContentUrl sends the single content request. The reply's title, time and source are escaped
 * and the body is inserted raw into three template blocks. A failure or an empty reply loads one
 * block with the failure text instead.
 */
#include "Module/NewsViewController/InfoBombDetailViewController.h"

#include "Module/NewsViewController/NewsArticlePage.h"

#include "gfx/Color.h"
#include "gfx/Image.h"

void InfoBombDetailViewController::setUp() {
    ui::ViewController::setUp();
    newsData_ = NewsData::create();
    // Set before any request so the first reply already has an owner; the delegate is held weakly,
    // so there is no cycle with newsData_.
    newsData_->setDelegate(weakSelf<InfoBombDetailViewController>());
    setContentSizeInPopover(kContentSize);
}

void InfoBombDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view().setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    // The web view fills the whole popover content area.
    contentWebView_ = base::make<ui::WebView>(gfx::Rect{{0, 0}, kContentSize});
    contentWebView_->setBackgroundColor(gfx::Color::clear());
    contentWebView_->opaque = false;
    contentWebView_->scrollView().bounces = false;
    view().addSubview(contentWebView_);
    indView_ = base::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::White);
    gfx::Size size = indView_->frame().s;
    // Centres the indicator; with kContentSize 320 × 340 and a 20 × 20 indicator the frame is at
    // (150, 160).
    indView_->setFrame({(kContentSize.w - size.w) / 2, (kContentSize.h - size.h) / 2, size.w, size.h});
    view().addSubview(indView_);
}

void InfoBombDetailViewController::setContentUrl(const std::string &url) {
    contentUrl_ = url;
    // Calling view() loads the view, so that indView_ exists before start() and before the reply
    // can arrive.
    view();
    newsData_->reqNewsContent(url);
    indView_->start();
}

std::vector<std::string> InfoBombDetailViewController::articleBlocks(const NewsContentInfo &article) {
    using Page = NewsArticlePage;
    // Absent fields become empty strings. Only the title, time and source are escaped; the body is
    // markup and goes in as sent. Time and source are joined by two spaces, as in "09:30  Source".
    return {Page::block(TitleFontSize, Page::escape(article.title.value_or("")), true),
            Page::block(TimeFontSize,
                        Page::escape(article.otime.value_or("")) + "  " +
                            Page::escape(article.source.value_or("")),
                        true),
            Page::block(ContentFontSize, article.content.value_or(""), false)};
}

base::Opt<void> InfoBombDetailViewController::updateNewsContent(const base::Ref<NewsContentInfo> &article) {
    indView_->stop();
    // A document the host could not give shows the failure, never placeholder texts.
    if (!article)
        return updateNewsContentError("");
    loadBlocks(articleBlocks(*article), article->title.value_or(""));
    return {};
}

base::Opt<void> InfoBombDetailViewController::updateNewsContentError(const std::string &) {
    indView_->stop();
    using Page = NewsArticlePage;
    loadBlocks({Page::block(TitleFontSize, Page::escape(Page::FailedText), true)}, Page::FailedText);
    return {};
}

// When the bundle lacks the template, nothing is loaded and headline_ keeps its previous value;
// the indicator has already stopped in both callers.
void InfoBombDetailViewController::loadBlocks(const std::vector<std::string> &blocks, std::string headline) {
    if (std::optional<NewsArticlePage::Page> page = NewsArticlePage::fromTemplate(TemplateName, blocks)) {
        headline_ = std::move(headline);
        contentWebView_->loadHtml(std::move(page->html), page->baseUrl);
    }
}
