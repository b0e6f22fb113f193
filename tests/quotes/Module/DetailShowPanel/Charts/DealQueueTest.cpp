/*
 * Tests the deal-queue panel: its layout at the screen's size, how `UpdateQueueData` fills one
 * side while the other stays blank, and what `clearView` resets. Each side's views are reached by
 * tag offsets from its base. Offsets 0 to 49 are queue cells, 50 to 60 have no view, and 61 to 64
 * are header labels. A fixture test opens a level-2 account's screen and checks the panel against
 * the 2917 reply. A death test builds the panel in a child process whose bundle folder lacks three
 * header pictures.
 */
#include "DetailScreenFixture.h"

#include "Common/Util.h"
#include "DataBase/NetData/StockDetailStatus.h"
#include "base/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace detailscreen {
namespace {

// Tag bases of the two sides; every tag below is an offset from one of them.
constexpr int Sell = DealQueuePanelView::SellBeginTag, Buy = DealQueuePanelView::BuyBeginTag;

std::string text(DealQueuePanelView &panel, int tag) {
    ui::Label *label = panel.labelWithTag(tag);
    return label ? label->text() : "<none>";
}

// The four header labels at base+61 to base+64, in the order price, quantity, order count with 笔
// and per-order average with 手/笔.
std::vector<std::string> header(DealQueuePanelView &panel, int base) {
    return {text(panel, base + 61), text(panel, base + 62), text(panel, base + 63), text(panel, base + 64)};
}

TEST(DealQueuePanelView, BuildsBothSidesAtTheScreensSize) {
    // The panel is 768 wide and 129 high; each side below gets 383 of that width.
    DealQueuePanelView panel({0, 510, 768, 129});
    for (int base : {Sell, Buy}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(header(panel, base), (std::vector<std::string>{"0.00", "--", "--笔", "--手/笔"}));
        // Tags 50 to 60 on both sides must stay free of views.
        for (int tag = base + 50; tag <= base + 60; ++tag)
            EXPECT_EQ(panel.viewWithTag(tag), nullptr) << tag;
        // The cells form 10 columns of 38.3 by 5 rows of 21.2, starting 23 down, so cell 49 sits
        // at column 9, row 4. Ten columns span 383, so the buy side begins at 385.
        gfx::Rect first = panel.viewWithTag(base)->frame(), last = panel.viewWithTag(base + 49)->frame();
        float x = base == Sell ? 0 : 385;
        EXPECT_FLOAT_EQ(first.x(), x);
        EXPECT_FLOAT_EQ(first.y(), 23);
        EXPECT_FLOAT_EQ(first.width(), 38.3f);
        EXPECT_FLOAT_EQ(first.height(), 21.2f);
        EXPECT_FLOAT_EQ(last.x(), x + 38.3f * 9);
        EXPECT_FLOAT_EQ(last.y(), 23 + 21.2f * 4);
        // The header spans 262 and ends at the side's right edge, with its first label 36 further
        // in: 383 - 262 + 36 = 157 on the sell side, 542 on the buy side.
        EXPECT_FLOAT_EQ(panel.viewWithTag(base + 61)->frame().x(), x + 383 - 262 + 36);
        EXPECT_FLOAT_EQ(panel.viewWithTag(base + 64)->frame().maxX(), x + 383);
    }
    // The header columns start at 121 on the sell side and 506 on the buy side.
    EXPECT_FLOAT_EQ(panel.viewWithTag(Sell + 61)->frame().x() - 36, 121);
    EXPECT_FLOAT_EQ(panel.viewWithTag(Buy + 61)->frame().x() - 36, 506);
}

TEST(DealQueuePanelView, FillsOneSideAndBlanksTheRest) {
    DealQueuePanelView panel({0, 510, 768, 129});
    std::vector<std::string> queue;
    for (int i = 1; i <= 12; ++i)
        queue.push_back(std::to_string(i * 10));
    // With 2 decimals the price 857 reads "8.57", and 38300 is shortened to "3.83万". The count 3
    // and the average 2.5 get their units appended.
    panel.UpdateQueueData(queue, Buy, 857, 38300, 3, 2.5f, 2);
    EXPECT_EQ(header(panel, Buy), (std::vector<std::string>{"8.57", "3.83万", "3笔", "2.5手/笔"}));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(text(panel, Buy + i), i < 12 ? queue[size_t(i)] : "") << i;
    EXPECT_EQ(header(panel, Sell), (std::vector<std::string>{"0.00", "--", "--笔", "--手/笔"}));
    // A longer queue shows its first 50; the count stays as given.
    panel.UpdateQueueData(std::vector<std::string>(60, "7"), Sell, 858, 500, 60, 7, 2);
    EXPECT_EQ(text(panel, Sell + 49), "7");
    EXPECT_EQ(text(panel, Sell + 63), "60笔");
    // After `clearView` both sides read "--", "--", "0笔" and "0.0手/笔", which differs from the
    // freshly built "0.00" / "--笔" state.
    panel.clearView();
    for (int base : {Sell, Buy}) {
        EXPECT_EQ(header(panel, base), (std::vector<std::string>{"--", "--", "0笔", "0.0手/笔"}));
        EXPECT_EQ(text(panel, base), "");
    }
}

// The level-2 account's deal queue fills both sides from the reply: the buy side under 2400.
TEST_F(DetailScreenTest, TheLevelTwoQueueFillsThePanel) {
    // Only an account with level-2 rights makes the screen ask for type 2917.
    readyWithAccount();
    // Opens the screen on the intraday chart rather than candles.
    DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(false);
    quotes.clearReceived();
    auto screen = open("SH600000");
    settle();
    EXPECT_TRUE(typeSet().contains(2917));
    DealQueuePanelView &panel = *screen->dealQueuePanelView();
    const StockBasicInf &record = *screen->getCurrentBasicInf();
    // Each side's header price is that side's first book price, formatted with the record's
    // decimals.
    EXPECT_EQ(text(panel, Buy + 61), Util::FormatPrice(record.buyPrice[0], record.decimal));
    EXPECT_EQ(text(panel, Sell + 61), Util::FormatPrice(record.sellPrice[0], record.decimal));
    const base::Dict *queue = screen->stockDetailData().stockDetailLib()->getStockRspDict(2917);
    ASSERT_NE(queue, nullptr);
    base::Value buyArray = queue->get("buyArray");
    const base::Array *buys = buyArray.array();
    ASSERT_TRUE(buys && !buys->empty());
    // The count label is the length of buyArray, and the first cell shows its first entry's
    // string.
    EXPECT_EQ(text(panel, Buy + 63), std::to_string(buys->size()) + "笔");
    EXPECT_EQ(text(panel, Buy), buys->at(0).stringValue());
}

// A folder of links to the bundle's files but the named pictures.
std::string bundleWithout(const std::filesystem::path &bundle, const std::set<std::string> &missing) {
    // The folder is removed and recreated each time, so links from an earlier run cannot survive
    // into this one.
    const std::filesystem::path folder =
        std::filesystem::path(base::Paths::temporary()) / "bundle-without-pictures";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto &entry : std::filesystem::directory_iterator(bundle))
        if (!missing.count(entry.path().filename().string()))
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    return folder.string();
}

// Header pictures missing from the bundle leave blanks where they go. The bundle is fixed when
// first used, so the panel is built in a fresh run of this program.
TEST(DealQueuePanelViewDeathTest, MissingPicturesAreBlanks) {
    // The threadsafe style re-executes the test binary for the child, so the bundle is first
    // resolved there after `QV_BUNDLE` is changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only if the sell header price label exists and still reads "0.00" while
    // its pictures are missing.
    EXPECT_EXIT(
        {
            const char *bundle = std::getenv("QV_BUNDLE");
            std::string without =
                bundleWithout(bundle ? bundle : ".", {"titlebg.png", "title_bid.png", "title_red.png"});
            setenv("QV_BUNDLE", without.c_str(), 1);
            DealQueuePanelView panel({0, 510, 768, 129});
            std::exit(text(panel, Sell + 61) == "0.00" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace detailscreen
