/*
 * Turns an article, or a failure text, into HTML blocks through NewsArticlePage and loads them
 * into this web view, remembering the headline they belong to. Every display path ends in
 * loadBlocks, which fills the bundle template and changes headline_ and the page together, so the
 * two cannot drift apart.
 */
#include "Module/NewsViewController/NewsContentView.h"

#include "Module/NewsViewController/NewsArticlePage.h"

#include "gfx/Color.h"

NewsContentView::NewsContentView(gfx::Rect frame) : ui::WebView(frame) {
    setBackgroundColor(gfx::Color::clear());
    opaque = false;
}

void NewsContentView::updateWithNewsContent(const base::Ref<NewsContentInfo> &article) {
    // A null article shows the same failure text that updateWithFailure shows.
    if (!article) {
        updateWithFailure(NewsArticlePage::FailedText);
        return;
    }
    updateWithNewsTitle(article->title.value_or(""), article->otime.value_or(""),
                        article->source.value_or(""), article->content.value_or(""));
}

void NewsContentView::updateWithNewsTitle(const std::string &title, const std::string &otime,
                                          const std::string &source, const std::string &content) {
    using Page = NewsArticlePage;
    // Title, source and time are escaped, so they show as plain text; the body is passed
    // unescaped, so the host's markup renders.
    std::vector<std::string> blocks = {
        Page::block(TitleFontSize, Page::escape(title), true),
        Page::block(SourceFontSize, "（来自：" + Page::escape(source) + "  " + Page::escape(otime) + "）",
                    true),
        Page::block(ContentFontSize, content, false)};
    loadBlocks(blocks, title);
}

void NewsContentView::updateWithFailure(const std::string &text) {
    loadBlocks({NewsArticlePage::block(TitleFontSize, NewsArticlePage::escape(text), true)}, text);
}

void NewsContentView::clear() {
    // Only a pane that has loaded something is reloaded; a pane that is already blank is left
    // alone.
    if (currentUrl())
        loadBlocks({}, "");
}

void NewsContentView::loadBlocks(const std::vector<std::string> &blocks, std::string headline) {
    std::optional<NewsArticlePage::Page> page = NewsArticlePage::fromTemplate(TemplateName, blocks);
    // When the template cannot be built, neither the page nor headline_ changes, so the headline
    // still matches what is shown.
    if (!page)
        return;
    headline_ = std::move(headline);
    // An empty block list loads empty HTML against the template's base URL, which is how clear()
    // blanks the pane and leaves an empty headline.
    loadHtml(blocks.empty() ? std::string() : std::move(page->html), page->baseUrl);
}
