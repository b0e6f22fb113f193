/*
 * Starts the whole application against the fixture web server's news documents and checks two
 * outputs: the three board-menu property lists written into Documents from the served board list,
 * and the news tab's columns, first article and screen. The menu files are deleted before and
 * after each test, so a file that exists proves a fresh write. A driver watch makes idling also
 * wait until the news fetcher has no pending requests. boardListsFrom swaps the served board list
 * and asks for it again, so one test can check several host replies in turn.
 */
#include "StartupFixture.h"

#include "DataBase/DataBase.h"
#include "Golden.h"

#include "DataManagement/DLDataManagement/DLDataManagement.h"
#include "Module/NewsViewController/NewsViewController.h"

#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"
#include "ui/NavigationController.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace app {
namespace {

// The application started whole against our news documents: the board menu files after a login,
// and the news tab.
class NewsTabTest : public StartupTest {
protected:
    // The three menus rebuilt from the served board list; their paths are derived by menuPath.
    static constexpr const char *MenuFiles[] = {"StockModelMenu.plist", "DDEModelMenu.plist",
                                                "SectionModelMenu.plist"};

    NewsTabTest() {
        nginx->serveNewsRoot();
        for (const char *file : MenuFiles)
            base::FileManager::remove(menuPath(file));
        driver.watch([] {
            // No fetcher yet counts as idle, so the watch never blocks before the news layer
            // exists.
            auto fetcher = DLDataManagement::sharedDLDataManagement()->newsDataManagement();
            return !fetcher || fetcher->pendingRequestCount() == 0;
        });
    }
    // The menus written here would change the market screens of the tests that follow.
    ~NewsTabTest() override {
        // The application is shut down and drained first, then the files are removed.
        shutDown();
        driver.runUntilIdle();
        for (const char *file : MenuFiles)
            base::FileManager::remove(menuPath(file));
    }
    static std::string menuPath(const std::string &file) {
        return base::Paths::join(base::Paths::documents(), file);
    }
    static base::Array menu(const std::string &file) {
        std::optional<base::Value> read = base::PropertyList::read(menuPath(file));
        // A missing file, a file that cannot be read or a non-array root all give an empty array,
        // so a comparison fails on empty rows instead of dereferencing nothing.
        return read && read->array() ? *read->array() : base::Array();
    }
    // Name and class id of each row.
    static std::vector<std::pair<std::string, int64_t>> rows(const base::Array &menu) {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const base::Value &row : menu)
            out.emplace_back(row["MENU_NAME"].stringValue(), row["CLASS_ID"].intValue());
        return out;
    }
    void loggedIn() {
        // Startup is told to skip the notice and has no saved name, so it reaches the tabs without
        // a dialog to answer.
        writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
        launch();
        ASSERT_TRUE(runUntil([&] { return tabsShown(); }));
        driver.runUntilIdle();
    }
    // The board lists asked again, with a fixture in place of the host's document.
    void boardListsFrom(const std::string &fixture) {
        // The fixture overwrites the served bkinfo.json, and the menus are deleted so any file
        // found afterwards comes from this request. Draining lets the reply be written.
        std::filesystem::copy_file(std::string(QV_FIXTURES_DIR) + "/news/" + fixture,
                                   nginx->root() + "/wap/data/bkinfo.json",
                                   std::filesystem::copy_options::overwrite_existing);
        for (const char *file : MenuFiles)
            base::FileManager::remove(menuPath(file));
        NewsData::create()->reqMarketBoard();
        driver.runUntilIdle();
    }
};

TEST_F(NewsTabTest, TheLoginRewritesTheBoardMenus) {
    // Garbage under one menu's name must be replaced by the login's rewrite.
    base::FileManager::writeAtomically(menuPath("DDEModelMenu.plist"), base::Data::fromString("an old menu"));
    loggedIn();
    using Rows = std::vector<std::pair<std::string, int64_t>>;
    // The DDE and section menus get the same rows. The fifth row's CLASS_ID is stored as the text
    // "105", which rows() reads as 105 through intValue.
    const Rows markets{{"沪深A股", 0}, {"上证A股", 11}, {"深证A股", 21}, {"创业板", 25}, {"板块类", 105}};
    EXPECT_EQ(rows(menu("DDEModelMenu.plist")), markets);
    base::Array dde = menu("DDEModelMenu.plist");
    EXPECT_EQ(dde[4]["MENU_ID"].stringValue(), "MENU_STOCK_HUSHEN_ZXB");
    EXPECT_EQ(dde[4]["CLASS_ID"].stringValue(), "105");
    EXPECT_FALSE(dde[4].dict()->has("HasSubMenu"));
    EXPECT_EQ(rows(menu("SectionModelMenu.plist")), markets);

    // The stock menu keeps the bundled rows from the second row on. Its first row keeps the
    // bundled name, but its sub-menu comes from the host.
    base::Array stock = menu("StockModelMenu.plist");
    base::Array bundle =
        *base::PropertyList::read(*base::Bundle::main().pathFor("StockModelMenu", "plist"))->array();
    ASSERT_EQ(stock.size(), bundle.size());
    for (size_t i = 1; i < stock.size(); ++i)
        EXPECT_EQ(stock[i], bundle[i]) << "row " << i;
    EXPECT_EQ(rows(*stock[0]["SUB_MENU_ARRAY"].array()), (Rows{{"上证A股", 11}, {"上证B股", 12}}));
    EXPECT_EQ(stock[0]["MENU_NAME"], bundle[0]["MENU_NAME"]);

    // A host's odd rows: a type as a number, a text or null, an item that is no object, and the
    // classes the big-order and sector menus leave out.
    boardListsFrom("bkinfo_odd_rows.json");
    // From the odd rows the DDE and section menus keep different classes, and each still ends with
    // the fixed class-105 row.
    EXPECT_EQ(rows(menu("DDEModelMenu.plist")), (Rows{{"大单净量", 12}, {"板块资金", 105}, {"板块类", 105}}));
    EXPECT_EQ(rows(menu("SectionModelMenu.plist")),
              (Rows{{"阶段涨幅", 25}, {"阶段换手", 26}, {"板块类", 105}}));
    base::Array sub = *menu("StockModelMenu.plist")[0]["SUB_MENU_ARRAY"].array();
    EXPECT_EQ(rows(sub), (Rows{{"银行", 201}, {"券商", 202}, {"保险", 0}}));
    // Host-built sub rows use their name as MENU_ID and never have a sub-menu.
    for (const base::Value &row : sub) {
        EXPECT_EQ(row["MENU_ID"], row["MENU_NAME"]);
        EXPECT_FALSE(row["HasSubMenu"].boolValue());
    }

    // A reply without the DDE list rewrites the other two menus and leaves the DDE file absent.
    boardListsFrom("bkinfo_no_ddejc.json");
    EXPECT_TRUE(base::FileManager::exists(menuPath("StockModelMenu.plist")));
    EXPECT_TRUE(base::FileManager::exists(menuPath("SectionModelMenu.plist")));
    EXPECT_FALSE(base::FileManager::exists(menuPath("DDEModelMenu.plist")))
        << "a missing list leaves its file";

    // When only excluded classes come back, the DDE menu holds just the fixed row and no stock
    // menu is written.
    boardListsFrom("bkinfo_only_excluded.json");
    EXPECT_EQ(rows(menu("DDEModelMenu.plist")), (Rows{{"板块类", 105}}));
    EXPECT_FALSE(base::FileManager::exists(menuPath("StockModelMenu.plist")));
}

TEST_F(NewsTabTest, TheNewsTabShowsOurColumnsListAndArticle) {
    loggedIn();
    // Index 3 is the news tab, a navigation controller with the news screen at its root.
    tabBar().setSelectedIndex(3);
    auto *nav = dynamic_cast<ui::NavigationController *>(tabBar().selectedController());
    ASSERT_NE(nav, nullptr);
    auto *news = dynamic_cast<NewsViewController *>(nav->viewControllers().front().get());
    ASSERT_NE(news, nullptr);
    // Waits until the list has items, then idles so the remaining fetches land before the screen
    // is compared.
    ASSERT_TRUE(runUntil(
        [&] { return news->newsListView() && !news->newsListView()->newsListInfo().items().empty(); }));
    driver.runUntilIdle();
    std::vector<std::string> titles;
    for (const auto &button : news->newsColumnsView()->buttons())
        titles.push_back(button->currentTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"要闻", "公司", "市场", "行业", "专题"}));
    EXPECT_EQ(news->newsListView()->newsListInfo().items()[0]->title, "沪深两市震荡走高，券商板块领涨");
    // The rendered screen is compared against the stored golden image app/news-tab.
    EXPECT_TRUE(qvtest::matchesGolden(screen(), "app/news-tab"));
}

} // namespace
} // namespace app
