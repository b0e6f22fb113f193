/*
 * Checks the two bundled HTML article templates and how the web view shows them. newsPage and
 * bombPage read a template and fill its three "%@" places with title, source and body blocks built
 * by block(). Each test loads the result into a WebStage with the template's file URL as base, so
 * relative names resolve inside the bundle. The tests then compare renders with golden images,
 * drive taps and drags through the offscreen app, and read the recorder's delegate log. The last
 * test checks web::Fetch::allowed directly, with no view.
 */
#include "WebFixture.h"

#include "Golden.h"
#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/Str.h"
#include "web/Fetch.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;
using webtest::WebStage;

// An article as the news host sends it, put into a bundle template the way the article screens
// do: title, source line and body in Song face at the template's sizes.
struct Article {
    std::string title = "沪指震荡收涨 创业板指涨逾1%";
    std::string source = "证券时报", time = "2026-12-10 15:30";
    // Each copy of the body holds one link whose href starts with "@", so any page built from it
    // has at least one such link for the tap tests to find.
    std::string content =
        "今日两市股指早盘低开，午后在券商、保险等权重板块的带动下震荡走高。截至收盘，上证综指报"
        "3120.45点，涨0.56%；深证成指涨0.83%。<a href=\"@stock=SH600000\">浦发银行</a>"
        "盘中一度涨停，银行板块整体走强，两市成交额较上一交易日有所放大。";
};

std::string templatePath(const char *name) {
    // A template missing from the bundle fails the current test here but still returns the path it
    // would have in the resource folder, so the caller gets a string and fails later at read or
    // load.
    auto path = base::Bundle::main().pathFor(name, "html");
    EXPECT_TRUE(path) << name << " is not in the bundle";
    return path.value_or(base::Bundle::main().resourcePath() + "/" + name + ".html");
}

std::string block(const char *format, double size, const std::string &text) {
    // The "%.0f" rounds the size to whole points, so 13 gives "font-size:13pt"; the "%@" takes the
    // text as it stands, markup included.
    return base::str::format(format, size, text);
}

// Centred differs from Plain only by the center wrapper; the title and source line use it, the
// body does not.
constexpr const char *Centred =
    "<center><span style=\"font-family:宋体; font-size:%.0fpt\">%@</span></center>";
constexpr const char *Plain = "<span style=\"font-family:宋体; font-size:%.0fpt\">%@</span>";

// The news screen's and the headline pop-up's page (13, 11, 12 points, "来自" line).
std::string newsPage(const Article &a) {
    // The template is itself a format string: its three "%@" places take title, source line and
    // body in that order, which is why the first test allows no other '%' in it.
    std::string tpl = base::FileManager::read(templatePath("news_content_template"))->toString();
    return base::str::format(tpl, block(Centred, 13, a.title),
                             block(Centred, 11, base::str::format("（来自：%@  %@）", a.source, a.time)),
                             block(Plain, 12, a.content));
}

// The information-mine popover's page (12, 10, 11 points, time first).
std::string bombPage(const Article &a) {
    // Same filling as newsPage, each size one point smaller, with time before source and no "来自"
    // wrapper.
    std::string tpl = base::FileManager::read(templatePath("bomb_content_template"))->toString();
    return base::str::format(tpl, block(Centred, 12, a.title),
                             block(Centred, 10, base::str::format("%@  %@", a.time, a.source)),
                             block(Plain, 11, a.content));
}

std::string lastComponent(const base::Url &url) {
    // Keeps what follows the last '/'; with no '/' rfind gives npos, npos + 1 wraps to 0 and the
    // whole path is kept. For a path ending "/@stock=SH600000" the result is "@stock=SH600000".
    return url.path().substr(url.path().rfind('/') + 1);
}

TEST(ArticleTemplates, EachHasExactlyThreePlacesAndNoOtherFormatSign) {
    for (const char *name : {"news_content_template", "bomb_content_template"}) {
        std::string text = base::FileManager::read(templatePath(name))->toString();
        // Counting every '%' and then every "%@" pair, both equal to 3, proves that each '%' in
        // the file starts a place.
        EXPECT_EQ(std::count(text.begin(), text.end(), '%'), 3) << name;
        size_t places = 0;
        // The search resumes two characters past each hit, so pairs are counted without overlap.
        for (size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2))
            ++places;
        EXPECT_EQ(places, 3u) << name;
    }
}

TEST(ArticleTemplates, HeadlinePopUpWrapsChineseAtThePanelWidth) {
    WebStage stage({580, 352});
    stage.web->loadHtml(newsPage({}), base::Url::file(templatePath("news_content_template")));
    ASSERT_TRUE(stage.settle());
    // The last entry must be "finish" rather than a "fail" entry.
    EXPECT_EQ(stage.recorder->take().back(), "finish");
    // The body wraps inside the panel: taller than one line, never wider.
    EXPECT_GT(stage.web->scrollView().contentSize().h, 150);
    // A content width equal to the view's 580 means no line ran past the panel.
    EXPECT_EQ(stage.web->scrollView().contentSize().w, 580);
    EXPECT_TRUE(qvtest::matchesGolden(stage.app.render(), "web/news-template-580"));
}

TEST(ArticleTemplates, InformationMinePopoverWrapsWithoutBouncing) {
    WebStage stage({320, 340});
    // Set before loading, so the first drag already sees the popover's setting.
    stage.web->scrollView().bounces = false;
    Article article;
    // Appends two more copies, so the body holds three: enough to push the content past the
    // 340-point height, which the later ASSERT_GT requires for the scroll step.
    article.content += article.content + article.content;
    stage.web->loadHtml(bombPage(article), base::Url::file(templatePath("bomb_content_template")));
    ASSERT_TRUE(stage.settle());
    EXPECT_TRUE(qvtest::matchesGolden(stage.app.render(), "web/bomb-template-320"));
    // Pulled down past its top the page does not follow the finger.
    stage.app.dragAndRest({160, 100}, {160, 250});
    stage.app.advance(1);
    EXPECT_EQ(stage.web->scrollView().contentOffset().y, 0);
    // It scrolls within its content.
    ASSERT_GT(stage.web->scrollView().contentSize().h, 340);
    stage.app.dragAndRest({160, 300}, {160, 200});
    stage.app.advance(1);
    EXPECT_GT(stage.web->scrollView().contentOffset().y, 0);
    EXPECT_TRUE(qvtest::matchesGolden(stage.app.render(), "web/bomb-template-320-scrolled"));
    // A link shown after scrolling is found where it is drawn.
    std::vector<std::string> tapped;
    // Records each offered URL's last component and its type number and refuses the navigation, so
    // the page stays put and the tap shows only in the tapped vector.
    stage.recorder->decide = [&](ui::WebView &, const base::Url &url, ui::NavigationType type) {
        tapped.push_back(lastComponent(url) + " " + std::to_string(int(type)));
        return false;
    };
    // Converting to nullptr gives window coordinates, so the tap lands where the scrolled link is
    // drawn; the last link is taken because it lies lowest.
    gfx::Rect last = stage.web->convert(stage.web->links().back().frame, nullptr);
    ASSERT_GT(last.y(), 200);
    stage.app.tap({last.x() + last.width() / 2, last.y() + last.height() / 2});
    stage.app.advance(1);
    EXPECT_EQ(tapped, (std::vector<std::string>{"@stock=SH600000 0"}));
}

TEST(ArticleTemplates, TemplateFindsItsBundleImageThroughItsBaseUrl) {
    WebStage stage({580, 352});
    stage.web->loadHtml(newsPage({}), base::Url::file(templatePath("news_content_template")));
    ASSERT_TRUE(stage.settle());
    // The rule under the source line is the bundle's "blue_line.png" repeated across the body.
    gfx::Surface shown = stage.app.render();
    int blueRows = 0;
    // Samples the column at x = 290, the middle of the 580-point view, over the top 120 rows for
    // the rule's exact colour.
    for (int y = 0; y < 120; ++y)
        blueRows += shown.pixel(290, y) == gfx::Rgba8{0x2c, 0x7b, 0xe5, 255};
    EXPECT_GE(blueRows, 1);

    // Without the bundle as base the same page has no rule.
    stage.web->loadHtml(newsPage({}), *base::Url::parse("http://127.0.0.1:9/"));
    ASSERT_TRUE(stage.settle());
    shown = stage.app.render();
    blueRows = 0;
    for (int y = 0; y < 120; ++y)
        blueRows += shown.pixel(290, y) == gfx::Rgba8{0x2c, 0x7b, 0xe5, 255};
    EXPECT_EQ(blueRows, 0);
}

TEST(ArticleTemplates, TappedLinksReachTheLinkRuleAsWritten) {
    WebStage stage({580, 352});
    Article article;
    // Three links: an "@" link with a code, an "@" link without "=", and an ordinary web link.
    article.content = "<p><a href=\"@stock=SH600000\">浦发银行</a></p><p><a href=\"@stock\">无代码</a></p>"
                      "<p><a href=\"http://127.0.0.1:9/news/2.html\">相关新闻</a></p>";
    // The pop-up's rule: an "@" component is never loaded; its code after "=" goes to the host.
    std::vector<std::string> codes;
    // Non-tap navigations and components without a leading "@" are allowed; every "@" component is
    // refused, and a code is kept only when an "=" follows, so "@stock" adds nothing.
    stage.recorder->decide = [&](ui::WebView &, const base::Url &url, ui::NavigationType type) {
        if (type != ui::NavigationType::LinkClicked)
            return true;
        std::string component = lastComponent(url);
        if (!component.starts_with("@"))
            return true;
        if (size_t equals = component.find('='); equals != std::string::npos)
            codes.push_back(component.substr(equals + 1));
        return false;
    };
    base::Url base = base::Url::file(templatePath("news_content_template"));
    stage.web->loadHtml(newsPage(article), base);
    ASSERT_TRUE(stage.settle());
    // Drops the load's own entries, so the later log indexes count from the first tap.
    stage.recorder->take();

    // tapLink compares absolute strings, so each href is resolved against the base as the page
    // itself resolves it.
    ASSERT_TRUE(stage.tapLink(base.resolving("@stock=SH600000")->absoluteString()));
    ASSERT_TRUE(stage.tapLink(base.resolving("@stock")->absoluteString()));
    EXPECT_EQ(codes, (std::vector<std::string>{"SH600000"}));
    EXPECT_FALSE(stage.web->isLoading());
    EXPECT_EQ(stage.web->currentUrl(), base);

    // Any other link loads inside the view (here it fails: nothing listens there).
    ASSERT_TRUE(stage.tapLink("http://127.0.0.1:9/news/2.html"));
    ASSERT_TRUE(stage.settle());
    // The two refused taps each leave one "should" entry at indexes 0 and 1, so the third tap's
    // offer is entry 2, with type 0 as for the other tapped links.
    auto log = stage.recorder->take();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], "should http://127.0.0.1:9/news/2.html 0");
    EXPECT_EQ(log[3], "start");
    EXPECT_TRUE(log.back().starts_with("fail"));
}

TEST(ArticleTemplates, ServerTextRunsNoCodeAndReachesNoLocalFile) {
    WebStage stage({580, 352});
    base::Url base = base::Url::file(templatePath("news_content_template"));
    // Each page starts with the same paragraph and uses the bundle base; the render is returned
    // only after the load has ended in "finish".
    auto show = [&](const std::string &content) {
        Article article;
        article.content = "<p>正文</p>" + content;
        stage.web->loadHtml(newsPage(article), base);
        EXPECT_TRUE(stage.settle());
        EXPECT_EQ(stage.recorder->take().back(), "finish");
        return stage.app.render();
    };
    // A picture outside the bundle, a script that would write text, a frame and a script link
    // show exactly what a missing picture alone shows.
    gfx::Surface inert = show("<p><img src=\"nowhere.png\"></p>");
    gfx::Surface hostile =
        show("<p><img src=\"file://" + std::string(QV_FIXTURES_DIR) +
             "/gfx/shapes.png\"></p><script>document.write('<p>注入</p>')</script>"
             "<iframe src=\"http://127.0.0.1:9/\"></iframe><a href=\"javascript:alert(1)\"></a>");
    // An identical render means the outside image, the written text and the frame all left no
    // trace; an empty links() means the script anchor is not offered as a link either.
    EXPECT_TRUE(qvtest::identical(hostile, inert));
    EXPECT_TRUE(stage.web->links().empty());
}

TEST(ArticleTemplates, OnlyTheWebAndTheBundleMayBeLoaded) {
    // Only http and https, and files strictly inside the bundle folder, pass; "..", its
    // percent-encoded form and the bare folder path are each refused.
    std::string bundle = base::Bundle::main().resourcePath();
    struct Case {
        std::string url;
        bool allowed;
    } cases[] = {
        {"http://news.example.com/a.html", true},
        {"https://news.example.com/a.html", true},
        {"ftp://news.example.com/a.html", false},
        {"file://" + bundle + "/news_content_template.html", true},
        {"file://" + bundle + "/blue_line.png", true},
        {"file:///etc/hostname", false},
        {"file://" + bundle + "/../CMakeLists.txt", false},
        {"file://" + bundle + "/%2e%2e/CMakeLists.txt", false},
        {"file://" + bundle, false},
    };
    for (const Case &c : cases) {
        auto url = base::Url::parse(c.url);
        // Every case string must parse, so each refusal comes from allowed() and not from the
        // parser.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(web::Fetch::allowed(*url), c.allowed) << c.url;
    }
}

} // namespace
