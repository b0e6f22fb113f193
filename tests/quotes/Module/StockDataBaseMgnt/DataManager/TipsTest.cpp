/*
 * Checks how the shared DataManager shows its tips on the offscreen application's window or on a
 * given parent view: the message box, the network alert and the breaking-news tip. Each test calls
 * a DataManager method, finds the resulting views among the host's direct subviews, and moves the
 * application clock to see when they go.
 */
#include "UserFilesFixture.h"

#include "Components/CMAlertView.h"
#include "Module/NewsViewController/BreakingNewsTipView.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace {

// Only direct subviews are searched, so a tip nested deeper in the host is not found.
template <class T> std::vector<T *> shown(const ui::View &in) {
    std::vector<T *> found;
    for (const auto &view : in.subviews())
        if (auto *match = dynamic_cast<T *>(view.get()))
            found.push_back(match);
    return found;
}

TEST_F(UserFiles, MessageBoxIsCentredOnTheHostAndGoesAfterItsTime) {
    dm.ShowAlertView("该股已存在自选股中");
    auto boxes = shown<CMAlertView>(app.window());
    ASSERT_EQ(boxes.size(), 1u);
    // A 220×100 box at 402,334 is centred on a 1024×768 host: (1024 − 220) / 2 = 402 and (768 −
    // 100) / 2 = 334.
    EXPECT_EQ(boxes[0]->frame(), (gfx::Rect{402, 334, 220, 100}));
    EXPECT_EQ(boxes[0]->infoLabel().text(), "该股已存在自选股中");

    // The box outlives 2.4 seconds and is gone by 2.6.
    app.advance(2.4);
    EXPECT_EQ(shown<CMAlertView>(app.window()).size(), 1u);
    app.advance(0.2);
    EXPECT_TRUE(shown<CMAlertView>(app.window()).empty());
}

TEST_F(UserFiles, MessageBoxIsCentredInTheParentsOwnSpace) {
    auto parent = base::make<ui::View>(gfx::Rect{100, 50, 400, 300});
    app.window().addSubview(parent);
    dm.ShowAlertView("提示文字", parent.get());
    auto boxes = shown<CMAlertView>(*parent);
    ASSERT_EQ(boxes.size(), 1u);
    // Centring uses the parent's own coordinates: (400 − 220) / 2 = 90 and (300 − 100) / 2 = 100,
    // not the window-based 190,150.
    EXPECT_EQ(boxes[0]->frame(), (gfx::Rect{90, 100, 220, 100}));
}

// Saves fail before the tab bar exists too (the start-up import, the splash, the market login):
// their message box goes on the window that is there, or on the first one once it is up.
TEST_F(UserFiles, BeforeTheTabBarTheMessageBoxGoesOnTheWindow) {
    // With no parent handle, ShowAlertView falls back to the window.
    dm.msgboxParentHandle.reset();
    dm.ShowAlertView(DataManager::WriteFailedText);
    ASSERT_EQ(shown<CMAlertView>(app.window()).size(), 1u);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{DataManager::WriteFailedText});
    // Lets the first box expire, so the empty check below sees only the next one.
    app.advance(2.6);

    base::Ref<ui::Window> window = app.window().self<ui::Window>();
    ui::Application::shared().removeWindow(window.get());
    dm.ShowAlertView("启动时保存失败");
    // With no window, nothing is shown yet; the box waits until a window is made key and the
    // pending work runs.
    EXPECT_TRUE(shown<CMAlertView>(app.window()).empty());
    ui::Application::shared().makeKey(window);
    app.runPending();
    auto boxes = shown<CMAlertView>(app.window());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->infoLabel().text(), "启动时保存失败");

    // The breaking-news tip belongs over the tab bar only.
    dm.ShowBreakingNews("实时解盘", "", "看不见");
    EXPECT_TRUE(shown<BreakingNewsTipView>(app.window()).empty());
}

TEST_F(UserFiles, NetworkAlertIsShownAgainWithEachText) {
    dm.ShowAlertTipInfo("网络连接已断开，正在重连服务器...");
    dm.ShowAlertTipInfo("网络连接已断开，请检查本地网络是否畅通...");
    // Two calls leave one alert on screen while both are recorded, the first closed with button
    // index 0.
    ASSERT_EQ(app.visibleAlerts().size(), 1u);
    ASSERT_EQ(app.alerts().size(), 2u);
    EXPECT_EQ(app.alerts()[0].message, "网络连接已断开，正在重连服务器...");
    EXPECT_EQ(app.alerts()[0].dismissedWith, 0);
    EXPECT_EQ(app.alerts()[1].title, "提示");
    EXPECT_EQ(app.alerts()[1].message, "网络连接已断开，请检查本地网络是否畅通...");
    EXPECT_EQ(app.alerts()[1].buttons, std::vector<std::string>{"关闭"});

    dm.removeShowAlertTipInfo();
    EXPECT_TRUE(app.visibleAlerts().empty());
    // A second removal with nothing shown must pass without a failing expectation.
    dm.removeShowAlertTipInfo();
}

TEST_F(UserFiles, BreakingNewsTipCarriesTheTextsAndGoesAfterThreeSeconds) {
    dm.ShowBreakingNews("实时解盘", "10:30", "沪指午后拉升");
    auto tips = shown<BreakingNewsTipView>(app.window());
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->frame(), (gfx::Rect{10, 64, 300, 160}));
    EXPECT_EQ(tips[0]->titleLabel().text(), "实时解盘");
    EXPECT_EQ(tips[0]->dateTimeLabel().text(), "10:30");
    EXPECT_EQ(tips[0]->newsLabel().text(), "沪指午后拉升");

    // The news tip stays up past 2.9 seconds and is gone by 3.1.
    app.advance(2.9);
    EXPECT_EQ(shown<BreakingNewsTipView>(app.window()).size(), 1u);
    app.advance(0.2);
    EXPECT_TRUE(shown<BreakingNewsTipView>(app.window()).empty());
}

} // namespace
