/*
 * Horizontal column bar: setUp lays out a background, two hidden arrow images and a scroll view
 * between them, whose scroll events flow through ScrollLink to changeScrollTipStatus.
 * updateColumns rebuilds one button per column, tagged with its index, and opens column 0. A tap
 * reaches onButtonClicked, which highlights the button and asks the controller, through
 * procButtonClickedAtIndex, to open the column's list. The controller later calls columnShown,
 * which moves the highlight to the column actually shown, as held in shownColumn_.
 */
#include "Module/NewsViewController/NewsColumnsView.h"

#include "Module/NewsViewController/NewsViewController.h"

#include "Common/UtilUI.h"
#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Text.h"

#include <algorithm>

struct NewsColumnsView::ScrollLink : ui::ScrollViewDelegate {
    base::Weak<NewsColumnsView> bar;
    // Every scroll movement re-evaluates both arrows, through a weak link so the scroll view does
    // not retain the bar.
    base::Opt<void> didScroll(ui::ScrollView &scrollView) override {
        if (auto b = bar.lock())
            b->changeScrollTipStatus(scrollView);
        return {};
    }
};

NewsColumnsView::NewsColumnsView(gfx::Rect frame, base::Weak<NewsViewController> controller)
    : ui::View(frame), weakRefController(std::move(controller)) {}

void NewsColumnsView::setUp() {
    ui::View::setUp();
    const gfx::Rect area = bounds();
    addSubview(base::make<ui::ImageView>(area, UtilUI::imageNamed("news_columns_bg.png")));
    auto arrow = [&](const char *name, bool atLeft) {
        base::Ref<gfx::Image> image = UtilUI::imageNamed(name);
        // A missing image gives a zero-size, hidden arrow, so the strip then starts at 0.
        gfx::Size size = image ? image->size() : gfx::Size{};
        float x = atLeft ? 0 : area.width() - size.w;
        auto tip =
            base::make<ui::ImageView>(gfx::Rect{x, (area.height() - size.h) / 2, size.w, size.h}, image);
        tip->setHidden(true);
        addSubview(tip);
        return tip;
    };
    leftTip_ = arrow("left_tip.png", true);
    rightTip_ = arrow("right_tip.png", false);
    const float arrowWidth = leftTip_->frame().width();
    // Both margins use the left arrow's width, so the strip sits between the arrows: a 320-wide
    // bar with 20-wide arrows gives a 280-wide strip at x = 20.
    scrollView_ =
        base::make<ui::ScrollView>(gfx::Rect{arrowWidth, 0, area.width() - 2 * arrowWidth, area.height()});
    scrollView_->setBackgroundColor(gfx::Color::clear());
    scrollView_->opaque = false;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollLink_ = base::make<ScrollLink>();
    scrollLink_->bar = weakSelf<NewsColumnsView>();
    scrollView_->delegate = scrollLink_;
    addSubview(scrollView_);
}

base::Ref<ui::Button> NewsColumnsView::createButtonWithTitle(const std::string &title) {
    base::Ref<gfx::Font> font = gfx::Font::boldSystem(TitleFontSize);
    gfx::Size text = gfx::measure(title, *font);
    // The button is ButtonInset shorter than the taller of bar and text: a 44-high bar with
    // 22-high text gives 40; its width is the text width plus 20.
    float height = std::max(bounds().height(), text.h) - ButtonInset;
    auto button = ui::Button::custom({0, 0, text.w + TitlePadding, height});
    button->setTitle(title);
    button->titleLabel().setFont(font);
    button->setTitleColor(gfx::Color::white());
    button->setTitleColor(gfx::Color::rgba(60 / 255.f, 229 / 255.f, 239 / 255.f), ui::Selected);
    button->setBackgroundImage(UtilUI::imageNamed("news_column_highlighted.png"), ui::Selected);
    base::Weak<NewsColumnsView> weak = weakSelf<NewsColumnsView>();
    base::Weak<ui::Button> weakButton = button;
    // Both the bar and the button are captured weakly, so the button's action retains neither; a
    // tap after either is released does nothing.
    button->addTarget(base::Action(weak, "onButtonClicked",
                                   [weak, weakButton](base::Object *) {
                                       auto bar = weak.lock();
                                       auto tapped = weakButton.lock();
                                       if (bar && tapped)
                                           bar->onButtonClicked(*tapped);
                                   }),
                      ui::TouchUpInside);
    return button;
}

void NewsColumnsView::updateColumns(const std::vector<base::Ref<NewsColumnItemInfo>> &columns) {
    // A non-empty array equal to the current one is ignored, so a repeated reply neither rebuilds
    // the buttons nor reopens column 0. An empty array always goes through and clears the bar.
    if (!_columns.empty() && columns == _columns)
        return;
    _columns = columns;
    // The old index would point into the previous array, so the shown column is forgotten.
    shownColumn_.reset();
    for (const base::Ref<ui::Button> &button : _buttons)
        button->removeFromSuperview();
    _buttons.clear();
    float x = 0;
    for (size_t i = 0; i < _columns.size(); ++i) {
        base::Ref<ui::Button> button = createButtonWithTitle(_columns[i]->cnName.value_or(""));
        gfx::Rect frame = button->frame();
        button->setFrame({x, 0, frame.width(), frame.height()});
        // The tag is the column's index, which onButtonClicked relies on to find the column.
        button->tag = int(i);
        button->setSelected(i == 0);
        x += frame.width();
        scrollView_->addSubview(button);
        _buttons.push_back(button);
    }
    // The content size is set only when the buttons are wider than the strip. Otherwise the
    // content size is not reset by this call.
    if (x > scrollView_->bounds().width())
        scrollView_->setContentSize({x, bounds().height()});
    // Updates the arrows for the new width without waiting for a scroll.
    changeScrollTipStatus(*scrollView_);
    setNeedsDisplay();
    if (!_columns.empty())
        procButtonClickedAtIndex(0);
}

void NewsColumnsView::changeScrollTipStatus(ui::ScrollView &scrollView) {
    const float offset = scrollView.contentOffset().x;
    // The left arrow shows once scrolled past the start. The right arrow shows while the end is
    // not reached: with content 400 and bounds 280, it hides at offset 120.
    leftTip_->setHidden(!(offset > 0));
    rightTip_->setHidden(!(offset < scrollView.contentSize().w - scrollView.bounds().width()));
}

void NewsColumnsView::onButtonClicked(ui::Button &button) {
    for (const base::Ref<ui::Button> &other : _buttons)
        other->setSelected(other.get() == &button);
    procButtonClickedAtIndex(size_t(button.tag));
}

void NewsColumnsView::procButtonClickedAtIndex(size_t index) {
    auto screen = weakRefController.lock();
    // An empty url is still passed to the controller. When openColumnList returns false,
    // columnShown(nullopt) puts the highlight back on the column still shown.
    if (screen && index < _columns.size() &&
        !screen->openColumnList(_columns[index]->lisrUrl.value_or(""), index))
        columnShown(std::nullopt);
}

void NewsColumnsView::columnShown(std::optional<size_t> index) {
    // nullopt keeps the previous shown column, so the highlight returns to it; with none shown
    // yet, every button ends unselected.
    if (index)
        shownColumn_ = index;
    for (size_t i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setSelected(shownColumn_ == i);
}
