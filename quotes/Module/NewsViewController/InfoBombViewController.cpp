/*
 * List screen for a security's info bombs. setStockCode requests the list for the quote server's
 * date through a private NewsData facade. updateTodayInfoBombArray stores the reply in dataArray_,
 * which the Rows data source reads, and opens the article at once when there is exactly one item.
 * Taps forwards a row selection to showDetailVC, which pushes an InfoBombDetailViewController and
 * hands it the item's url. Both helpers hold the screen only weakly, so the table does not keep it
 * alive. A failed request shows the centred failure label over the empty table.
 */
#include "Module/NewsViewController/InfoBombViewController.h"

#include "Module/NewsViewController/InfoBombDetailViewController.h"

#include "DataBase/DataBase.h"

#include "base/Str.h"
#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "ui/NavigationController.h"

namespace {

// The rows alternate between two dark blues, the first row (index 0) the darker.
base::Ref<gfx::Color> rowColour(int row) {
    // Any odd row uses the lighter blue, so row 0 is dark, row 1 light, row 2 dark again.
    return row % 2 ? gfx::Color::rgba(5 / 255.f, 47 / 255.f, 71 / 255.f)
                   : gfx::Color::rgba(2 / 255.f, 38 / 255.f, 57 / 255.f);
}

// The quote server's trading day; 0 while it has not told its time.
int32_t serverDate() {
    base::Ref<DataBase> db = DataBase::sharedDataBase();
    // A missing shared database or network centre both lead to 0, not to a dereference.
    const base::Ref<NetDataCenter> *center = db ? &db->IO_NetDataCenter() : nullptr;
    return center && *center ? (*center)->IO_ServerDate : 0;
}

} // namespace

// One row per mine of the list shown.
struct InfoBombViewController::Rows : ui::TableDataSource {
    // Weak, so that the table's data source never keeps the screen alive.
    base::Weak<InfoBombViewController> owner;

    int numberOfRows(ui::TableView &, int) override {
        auto screen = owner.lock();
        // Once the screen is gone the table reports no rows.
        return screen ? int(screen->dataArray_.size()) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        // A reused cell keeps the label styling set when it was created; only the colour and the
        // text are set on every call.
        base::Ref<ui::TableCell> cell = table.dequeueReusableCell(kCellIdentifier);
        if (!cell) {
            cell = base::make<ui::TableCell>(ui::TableCell::Style::Default, kCellIdentifier);
            ui::Label &label = *cell->textLabel();
            label.setTextColor(gfx::Color::white());
            label.setFont(gfx::Font::boldSystem(kFontSize));
            label.setNumberOfLines(0);
            label.setLineBreakMode(gfx::LineBreak::WordWrap);
            label.setBackgroundColor(gfx::Color::clear());
            label.opaque = false;
        }
        // Colour is set on every call, because a reused cell may have served a row of the other
        // parity.
        cell->contentView().setBackgroundColor(rowColour(path.row));
        auto screen = owner.lock();
        // Guards against a row the table asks for after dataArray_ shrank. Rows are numbered from
        // 1: path.row 0 reads "1. title"; a missing title leaves "1. ".
        if (screen && size_t(path.row) < screen->dataArray_.size())
            cell->textLabel()->setText(base::str::format(
                "%d. %@", path.row + 1, screen->dataArray_[size_t(path.row)]->title.value_or("")));
        return cell;
    }
};

// Forwards a row tap to showDetailVC through a weak reference to the screen.
struct InfoBombViewController::Taps : ui::TableDelegate {
    base::Weak<InfoBombViewController> owner;

    base::Opt<void> didSelectRow(ui::TableView &, ui::IndexPath path) override {
        if (auto screen = owner.lock())
            screen->showDetailVC(path);
        return {};
    }
};

void InfoBombViewController::setUp() {
    ui::ViewController::setUp();
    newsData_ = NewsData::create();
    // The facade holds this screen only weakly, so the screen owns the facade without a cycle.
    newsData_->setDelegate(weakSelf<InfoBombViewController>());
    setContentSizeInPopover(kContentSize);
    setTitle(kTitle);
}

void InfoBombViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view().setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    rows_ = base::make<Rows>();
    rows_->owner = weakSelf<InfoBombViewController>();
    taps_ = base::make<Taps>();
    taps_->owner = weakSelf<InfoBombViewController>();
    tv_ = base::make<ui::TableView>(gfx::Rect{{0, 0}, kContentSize});
    tv_->setBackgroundColor(gfx::Color::clear());
    tv_->opaque = false;
    tv_->rowHeight = kRowHeight;
    tv_->separatorStyle = ui::TableView::Separator::None;
    tv_->dataSource = rows_;
    tv_->delegate = taps_;
    view().addSubview(tv_);
    indView_ = base::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::White);
    gfx::Size size = indView_->frame().s;
    // Centres the indicator in the 320 × 340 area, just as the article screen does.
    indView_->setFrame({(kContentSize.w - size.w) / 2, (kContentSize.h - size.h) / 2, size.w, size.h});
    view().addSubview(indView_);
    failLabel_ = base::make<ui::Label>(gfx::Rect{{0, 0}, kContentSize});
    failLabel_->setText(kFailedText);
    failLabel_->setTextColor(gfx::Color::white());
    failLabel_->setFont(gfx::Font::system(kFontSize));
    failLabel_->setTextAlignment(gfx::Align::Center);
    failLabel_->setBackgroundColor(gfx::Color::clear());
    failLabel_->opaque = false;
    // Stays hidden until a request fails; no path in this screen hides it again.
    failLabel_->setHidden(true);
    view().addSubview(failLabel_);
}

void InfoBombViewController::setStockCode(const std::string &code, const std::string &name) {
    stockCode_ = code;
    // Loads the view first, so that indView_ exists before start() and before any reply.
    view();
    indView_->start();
    // A date of 0, when the server has not yet reported its time, is still sent.
    newsData_->reqTodayInfoBomb(code, serverDate());
    setTitle(base::str::format("信息地雷 - %@", name));
}

base::Opt<void> InfoBombViewController::updateTodayInfoBombArray(const Headlines &items) {
    indView_->stop();
    dataArray_ = items;
    tv_->reloadData();
    // With exactly one bomb the row is shown selected and its article opens without a tap; with
    // zero or several, the list waits for a tap.
    if (dataArray_.size() == 1) {
        tv_->selectRow(ui::IndexPath{0, 0}, false, ui::ScrollPosition::None);
        showDetailVC({0, 0});
    }
    return {};
}

base::Opt<void> InfoBombViewController::updateTodayInfoBombArrayError(const std::string &) {
    indView_->stop();
    // The table stays empty; only the indicator stops and the failure label shows.
    failLabel_->setHidden(false);
    return {};
}

void InfoBombViewController::showDetailVC(ui::IndexPath path) {
    // Ignores a row outside the current list, for example a tap that arrives after a reload shrank
    // it.
    if (size_t(path.row) >= dataArray_.size())
        return;
    auto detail = base::make<InfoBombDetailViewController>();
    detail->setTitle(kDetailTitle);
    if (ui::NavigationController *nav = navigationController())
        nav->push(detail, true);
    detail->setContentUrl(dataArray_[size_t(path.row)]->url.value_or(""));
}
