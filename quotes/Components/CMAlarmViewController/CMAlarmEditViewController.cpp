/*
 * Drives the condition form. It owns the form view and a StockAlarmData source registered under
 * its own observer name, and turns the source's callbacks into changes on screen. setStockCode
 * stores the alarm's identity and asks for the quote; viewDidLoad then passes the stored values
 * and code to the form. A save runs from editAction to the confirmation alert, then
 * alertViewClickedButtonAtIndex, then an add or modify request. Whether a save is in flight is
 * read from the source, not kept here.
 */
#include "Components/CMAlarmViewController/CMAlarmEditViewController.h"

#include "Common/Util.h"
#include "base/Str.h"
#include "ui/NavigationController.h"

// Holds the controller weakly, so a button tapped after the controller is gone does nothing.
struct CMAlarmEditViewController::Confirm : ui::AlertDelegate {
    base::Weak<CMAlarmEditViewController> form;

    base::Opt<void> clicked(ui::Alert &, int index) override {
        if (auto f = form.lock())
            f->alertViewClickedButtonAtIndex(index);
        return {};
    }
};

CMAlarmEditViewController::~CMAlarmEditViewController() = default;

void CMAlarmEditViewController::setUp() {
    ui::ViewController::setUp();
    initData();
}

// Until setStockCode runs, the form counts as an add with id -1.
void CMAlarmEditViewController::initData() {
    setContentSizeInPopover(kContentSize);
    m_alarmData = StockAlarmData::create(kObserverName);
    m_alarmData->setDelegate(weakSelf<CMAlarmEditViewController>());
    m_confirm = base::make<Confirm>();
    m_confirm->form = weakSelf<CMAlarmEditViewController>();
    m_isAddAlarm = true;
    m_alarmID = -1;
}

void CMAlarmEditViewController::setStockCode(const std::string &code, bool isAddAlarm, int32_t alarmID,
                                             const base::Value &alarmDict) {
    m_marketCode = code;
    m_isAddAlarm = isAddAlarm;
    m_alarmID = alarmID;
    m_alarmDict = alarmDict;
    // The quote may be requested before the view loads; updateStockQuoteDict loads the view itself
    // so the answer has a form to fill.
    m_alarmData->reqStockQuoteInf(code);
}

void CMAlarmEditViewController::viewDidLoad() {
    initUI();
    // Relies on setStockCode having run before the view loads; otherwise the form gets an empty
    // value and code.
    m_alarmEditView->setAlarmValueDict(m_alarmDict);
    m_alarmEditView->setDefaultStockCode(m_marketCode);
}

void CMAlarmEditViewController::initUI() {
    setTitle(kTitle);
    navigationItem().setRightItem(ui::BarButtonItem::titled(
        ui::BarButtonItem::DoneTitle, ui::BarButtonItem::Style::Bordered, BASE_ACTION(this, editAction)));
    m_alarmEditView = base::make<CMAlarmEditView>(gfx::Rect{0, 0, kContentSize.w, kContentSize.h});
    view().addSubview(m_alarmEditView);
}

bool CMAlarmEditViewController::isSaving() const {
    // A save counts as in flight while the source awaits an add or a modify answer; no flag is set
    // or cleared here.
    return m_alarmData->isAwaiting(AlarmRequest::Add) || m_alarmData->isAwaiting(AlarmRequest::Modify);
}

void CMAlarmEditViewController::editAction() {
    if (isSaving())
        return;
    // The cancel button comes first, so the confirm button is index 1, matching kConfirmButton.
    base::make<ui::Alert>(kConfirmTitle, kConfirmMessage, m_confirm, std::string("取消"),
                          std::vector<std::string>{"确认"})
        ->show();
}

void CMAlarmEditViewController::alertViewClickedButtonAtIndex(int index) {
    // A confirmation shown twice before the first was answered sends once.
    if (index != kConfirmButton || !m_alarmEditView || isSaving())
        return;
    // The values go as the form returns them; an add does not use m_alarmID.
    base::Dict values = m_alarmEditView->getAlarmValueDict();
    if (m_isAddAlarm)
        m_alarmData->reqAddAlarm(values);
    else
        m_alarmData->reqModifyAlarm(values, m_alarmID);
    // The spinner starts only when the source is awaiting an answer, so no spinner starts that no
    // outcome would stop.
    if (isSaving())
        m_waitingView = CMWaitingAlertView::StartWaitingAlert(m_waitingView, view());
}

void CMAlarmEditViewController::endSave() {
    CMWaitingAlertView::StopWaitingAlert(m_waitingView);
    // Clearing the handle keeps waitingView empty between saves.
    m_waitingView.reset();
}

void CMAlarmEditViewController::back() {
    // Outside a navigation stack the form stays where it is.
    if (ui::NavigationController *nav = navigationController())
        nav->pop(true);
}

base::Opt<void> CMAlarmEditViewController::updateStockQuoteDict(const base::Dict &quote) {
    // Calling view() loads the view first, so a quote that arrives before the form is shown still
    // finds m_alarmEditView.
    view();
    m_alarmEditView->setStockQuote(quote);
    return {};
}

base::Opt<void> CMAlarmEditViewController::updateAddAlarmSuccess() {
    endSave();
    back();
    return {};
}

base::Opt<void> CMAlarmEditViewController::updateAddAlarmFail(const Message &message) {
    endSave();
    Util::ShowInfoBox(base::str::format("添加预警失败！原因：%@", StockAlarmData::reasonText(message)));
    return {};
}

base::Opt<void> CMAlarmEditViewController::updateModifyAlarmSuccess() {
    endSave();
    back();
    return {};
}

base::Opt<void> CMAlarmEditViewController::updateModifyAlarmFail(const Message &message) {
    endSave();
    Util::ShowInfoBox(base::str::format("修改预警失败！原因：%@", StockAlarmData::reasonText(message)));
    return {};
}

base::Opt<void> CMAlarmEditViewController::updateAlarmUnanswered(AlarmRequest request, AlarmUnanswered why) {
    // Unanswered list or delete requests are ignored here; only this form's own saves matter.
    if (request != AlarmRequest::Add && request != AlarmRequest::Modify)
        return {};
    endSave();
    const bool add = request == AlarmRequest::Add;
    // A save that was never sent names the down link as the reason; a save whose answer was lost
    // gets the fixed "unknown outcome" text.
    if (why == AlarmUnanswered::NotSent)
        Util::ShowInfoBox(base::str::format(add ? "添加预警失败！原因：%@" : "修改预警失败！原因：%@",
                                            StockAlarmData::LinkDown));
    else
        Util::ShowInfoBox(add ? kAddUnknown : kModifyUnknown);
    return {};
}
