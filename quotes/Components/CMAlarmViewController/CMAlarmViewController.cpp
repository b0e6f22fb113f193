/*
 * Runs the alarm list popover. It owns the list view, a history view made on first use and a
 * StockAlarmData source, and links the source's callbacks to the views' delegate calls. Which list
 * is showing is read from the views' hidden flags, and reqShownList asks for that list. A delete
 * runs from editAction, which takes the ids the view collected, through one request to outcome
 * callbacks that drop or unmark rows and reload. m_reloadOnReconnect connects failures to the
 * connection notification: it is set when the shown list cannot be fetched now and cleared by the
 * next reqShownList.
 */
#include "Components/CMAlarmViewController/CMAlarmViewController.h"

#include "Components/CMAlarmViewController/CMAlarmEditViewController.h"
#include "Module/NavToolBarModule/SearchMyStockPopover/StockSearchRule.h"

#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "base/NotificationCenter.h"
#include "base/Str.h"
#include "ui/NavigationController.h"

namespace {

// Left bar: the two list buttons side by side.
constexpr float kListButtonWidth = 50, kListButtonHeight = 30, kListButtonGap = 5;

} // namespace

CMAlarmViewController::~CMAlarmViewController() {
    // Stops notifications from reaching this controller; the observer block also holds it only
    // weakly.
    base::NotificationCenter::shared().removeObserver(this);
}

void CMAlarmViewController::setUp() {
    ui::ViewController::setUp();
    initData();
}

void CMAlarmViewController::initData() {
    setContentSizeInPopover(kContentSize);
    m_alarmData = StockAlarmData::create(kObserverName);
    m_alarmData->setDelegate(weakSelf<CMAlarmViewController>());
    m_isEditMode = false;
    // Observed after the data source, which drops the requests of the old link first.
    base::Weak<CMAlarmViewController> weak = weakSelf<CMAlarmViewController>();
    // The block captures only a weak reference, so the notification center does not keep the
    // controller alive.
    base::NotificationCenter::shared().addObserver(weak, DataBase::CommonNotify,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           alive->CommonNotify(n);
                                                   });
}

void CMAlarmViewController::viewDidLoad() {
    initUI();
}

void CMAlarmViewController::initUI() {
    setTitle(kTitle);
    // The bar holds one item a side: the two list buttons share the left one.
    auto buttons =
        base::make<ui::View>(gfx::Rect{0, 0, 2 * kListButtonWidth + kListButtonGap, kListButtonHeight});
    base::Weak<CMAlarmViewController> weak = weakSelf<CMAlarmViewController>();
    for (auto [tag, title] : {std::pair{int(CurrentTag), "预警"}, std::pair{int(HistoryTag), "历史"}}) {
        base::Ref<ui::BarButtonItem> item =
            ui::BarButtonItem::titled(title, ui::BarButtonItem::Style::Bordered,
                                      base::Action(weak, "leftEditAction", [weak, tag](base::Object *) {
                                          if (auto self = weak.lock())
                                              self->leftEditAction(tag);
                                      }));
        base::Ref<ui::View> button = item->view();
        button->tag = tag;
        // Using tag - 1 puts the current button at x 0 and the history button at x 55.
        button->setFrame(
            {(tag - 1) * (kListButtonWidth + kListButtonGap), 0, kListButtonWidth, kListButtonHeight});
        buttons->addSubview(button);
        // The drawn button lives as long as its item.
        m_listItems.push_back(item);
    }
    navigationItem().setLeftItem(ui::BarButtonItem::custom(buttons));
    navigationItem().setRightItem(ui::BarButtonItem::titled(kEditTitle, ui::BarButtonItem::Style::Bordered,
                                                            BASE_ACTION(this, editAction)));
    m_alarmView = base::make<CMAlarmView>(gfx::Rect{0, 0, kContentSize.w, kContentSize.h});
    m_alarmView->delegate = weakSelf<CMAlarmViewController>();
    view().addSubview(m_alarmView);
}

void CMAlarmViewController::viewWillAppear(bool) {
    // This runs on first showing and each time the form is popped, so a saved alarm appears in the
    // list.
    reqShownList();
}

void CMAlarmViewController::reqShownList() {
    // A request now replaces any pending reload on reconnect; if this request also goes
    // unanswered, the flag is set again.
    m_reloadOnReconnect = false;
    // The list view is checked first; the history list is asked for only when the history view
    // exists and is showing.
    if (!m_alarmView->isHidden())
        m_alarmData->reqCurrentAlarmArray();
    else if (m_alarmDoneView && !m_alarmDoneView->isHidden())
        m_alarmData->reqHistoryAlarmArray();
}

void CMAlarmViewController::CommonNotify(const base::Notification &notification) {
    // Acts only when a reload is pending and the notification reports the quote link as connected.
    if (m_reloadOnReconnect && notification.userInfo.get("HQConnectStatus").boolValue())
        reqShownList();
}

void CMAlarmViewController::showHistory(bool shown) {
    if (!m_alarmDoneView) {
        // Made on first need with the list's frame and added on top of it.
        m_alarmDoneView = base::make<CMAlarmDoneView>(m_alarmView->frame());
        view().addSubview(m_alarmDoneView);
    }
    m_alarmView->setHidden(shown);
    m_alarmDoneView->setHidden(!shown);
}

void CMAlarmViewController::leftEditAction(int tag) {
    if (tag == CurrentTag) {
        showHistory(false);
        // Each press asks again, even when that list is already showing.
        m_alarmData->reqCurrentAlarmArray();
    } else if (tag == HistoryTag) {
        showHistory(true);
        m_alarmData->reqHistoryAlarmArray();
    }
}

void CMAlarmViewController::editAction() {
    // While a delete awaits its outcome the button does nothing, so edit mode cannot toggle and a
    // second delete cannot be sent.
    if (m_alarmData->isAwaiting(AlarmRequest::Delete))
        return;
    m_isEditMode = !m_isEditMode;
    navigationItem().setRightItem(ui::BarButtonItem::titled(m_isEditMode ? kDoneTitle : kEditTitle,
                                                            ui::BarButtonItem::Style::Bordered,
                                                            BASE_ACTION(this, editAction)));
    // Entering edit mode starts a fresh id list in the view.
    m_alarmView->setEditMode(m_isEditMode);
    // Entering edit mode, or leaving it with nothing marked, sends nothing.
    if (m_isEditMode || m_alarmView->getNeedDeleteAlarmIDArray().empty())
        return;
    m_alarmData->reqDeleteAlarmArray(m_alarmView->getNeedDeleteAlarmIDArray());
    // The spinner sits over the list view and starts only if the source is awaiting the delete.
    if (m_alarmData->isAwaiting(AlarmRequest::Delete))
        m_waitingView = CMWaitingAlertView::StartWaitingAlert(m_waitingView, *m_alarmView);
}

base::Array CMAlarmViewController::getSearchResult(const std::string &text) {
    return StockSearchRule::search(text, StockSearchRule::AlarmSearch);
}

base::Opt<void> CMAlarmViewController::didSearchWord(const std::string &text) {
    base::Array rows;
    // Empty text sends an empty array, which clears the results without searching.
    if (!text.empty())
        for (const base::Value &result : getSearchResult(text)) {
            std::string code = result["code"].stringValue();
            // The shown name is the code, spaces, then the name; KEY carries the bare code that
            // "+" later passes to addStockAlarmAction.
            rows.add(
                base::Dict{{"NAME", base::str::format("%@        %@", code, result["name"].stringValue())},
                           {"KEY", code}});
        }
    m_alarmView->setResultsArray(rows);
    return {};
}

base::Opt<void> CMAlarmViewController::addStockAlarmAction(const std::string &code, bool isAddAlarm,
                                                           int32_t alarmID, const base::Value &alarmDict) {
    // A new form is made for each opening; without a navigation controller it is simply dropped.
    auto form = base::make<CMAlarmEditViewController>();
    form->setStockCode(code, isAddAlarm, alarmID, alarmDict);
    if (ui::NavigationController *nav = navigationController())
        nav->push(form, true);
    return {};
}

base::Opt<void> CMAlarmViewController::updateCurrentAlarmArray(const base::Array &alarms) {
    m_alarmView->setDataArray(alarms);
    return {};
}

base::Opt<void> CMAlarmViewController::updateCurrentAlarmFail(const Message &message) {
    Util::ShowInfoBox(base::str::format("查询预警列表失败！原因：%@", StockAlarmData::reasonText(message)));
    return {};
}

base::Opt<void> CMAlarmViewController::updateHistoryAlarmArray(const base::Array &alarms) {
    // A history answer that arrives before the history view exists creates it, hidden, through
    // showHistory(false), so the data has somewhere to go.
    if (!m_alarmDoneView)
        showHistory(false);
    m_alarmDoneView->setDataArray(alarms);
    return {};
}

base::Opt<void> CMAlarmViewController::updateHistoryAlarmFail(const Message &message) {
    Util::ShowInfoBox(base::str::format("查询历史预警失败！原因：%@", StockAlarmData::reasonText(message)));
    return {};
}

void CMAlarmViewController::endDelete() {
    CMWaitingAlertView::StopWaitingAlert(m_waitingView);
    m_waitingView.reset();
}

base::Opt<void> CMAlarmViewController::updateDeleteAlarmSuccess() {
    endDelete();
    // Marked rows go from the list at once; the reload then replaces the list with what the server
    // holds.
    m_alarmView->removeDeletedRows();
    m_alarmData->reqCurrentAlarmArray();
    return {};
}

base::Opt<void> CMAlarmViewController::updateDeleteAlarmFail(const Message &message) {
    endDelete();
    // Marks are cleared before the message, so the rows show again behind it.
    m_alarmView->clearDeleteMarks();
    Util::ShowInfoBox(base::str::format("删除预警失败！原因：%@", StockAlarmData::reasonText(message)));
    // What the server keeps is what the list shows.
    m_alarmData->reqCurrentAlarmArray();
    return {};
}

std::string CMAlarmViewController::reloadAfterDelete() {
    // With the link down, a request now would not be sent, so the reload waits for CommonNotify.
    if (!DataBase::sharedDataBase()->isHQConnected()) {
        m_reloadOnReconnect = true;
        return kReloadOnReconnect;
    }
    // Reloads whichever list is showing, which is not always the current list.
    reqShownList();
    return kReloadNow;
}

base::Opt<void> CMAlarmViewController::updateAlarmUnanswered(AlarmRequest request, AlarmUnanswered why) {
    const bool notSent = why == AlarmUnanswered::NotSent;
    std::string text;
    switch (request) {
    case AlarmRequest::Delete:
        // After an unanswered delete the outcome is unknown, so the rows stay, unmarked, and the
        // message ends with the sentence that reloadAfterDelete returns.
        endDelete();
        m_alarmView->clearDeleteMarks();
        text = notSent ? base::str::format("删除预警失败！原因：%@。", StockAlarmData::LinkDown)
                       : kDeleteUnknown;
        text += reloadAfterDelete();
        break;
    case AlarmRequest::Current:
    case AlarmRequest::History:
        // The reason is the down link when nothing was sent, otherwise the lost answer.
        text = base::str::format(request == AlarmRequest::Current ? "查询预警列表失败！原因：%@。"
                                                                  : "查询历史预警失败！原因：%@。",
                                 notSent ? StockAlarmData::LinkDown : kNoAnswer);
        // An answer lost on a link still up is not asked for again, lest a server that cannot
        // answer be asked without end; the user can switch lists.
        if (!DataBase::sharedDataBase()->isHQConnected()) {
            m_reloadOnReconnect = true;
            text += kQueryOnReconnect;
        }
        break;
    // This controller sends no add or modify, so the other kinds of request are ignored.
    default:
        return {};
    }
    Util::ShowInfoBox(text);
    return {};
}
