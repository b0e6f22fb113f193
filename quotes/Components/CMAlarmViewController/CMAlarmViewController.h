#pragma once

#include "Components/CMAlarmView/CMAlarmDoneView.h"
#include "Components/CMAlarmView/CMAlarmView.h"
#include "Components/CMWaitingAlertView.h"

#include "Module/StockDataBaseMgnt/StockAlarmData.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <string>
#include <vector>

// The price-alarm popover's list, the root of a navigation controller made afresh on every press
// of the home page's alarm button. It shows the user's current alarms ("预警") or the history of
// fired ones ("历史"), asking the server each time either list comes to view: on opening, on a
// switch and whenever the condition form is popped, which is how a new or changed alarm shows.
//
// "编辑" puts the list in edit mode; rows removed there are marked, and "完成" deletes them all on
// the server in one request, in removal order (nothing when none was marked), a spinner over the
// list until the outcome. Only the server's confirmation takes the rows off the list. Any other
// outcome (refused, not sent as the quote link is down, or the answer lost) says so and brings the
// list back from the server: at once, or when the link is back. "编辑" waits for the outcome.
//
// The search bar finds securities by code or pinyin initials (StockSearchRule, text as typed, the
// first 50 matches sorted by score); "+" on one opens an empty condition form for it, the
// disclosure button of an alarm opens the form with its values. A list query that fails says so;
// one that could not reach the server is asked again when the link is back.
class CMAlarmViewController : public ui::ViewController,
                              public StockAlarmDataDelegate,
                              public CMAlarmViewDelegate {
public:
    static constexpr gfx::Size kContentSize{320, 300};
    static constexpr const char *kObserverName = "CMAlarmViewController";
    static constexpr const char *kTitle = "预警列表";
    static constexpr const char *kEditTitle = "编辑", *kDoneTitle = "完成";
    static constexpr const char *kNoAnswer = "未收到服务器应答";
    static constexpr const char *kDeleteUnknown = "未收到服务器应答，预警是否已删除未知。";
    static constexpr const char *kReloadNow = "正在重新读取预警列表。";
    static constexpr const char *kReloadOnReconnect = "连接恢复后将重新读取预警列表。";
    static constexpr const char *kQueryOnReconnect = "连接恢复后将重新查询。";
    enum ListTag { CurrentTag = 1, HistoryTag = 2 };

    ~CMAlarmViewController() override;
    void setUp() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void leftEditAction(int tag);
    void editAction();
    bool isEditMode() const { return m_isEditMode; }

    base::Opt<void> didSearchWord(const std::string &text) override;
    base::Array getSearchResult(const std::string &text);
    base::Opt<void> addStockAlarmAction(const std::string &code, bool isAddAlarm, int32_t alarmID,
                                        const base::Value &alarmDict) override;

    base::Opt<void> updateCurrentAlarmArray(const base::Array &alarms) override;
    base::Opt<void> updateCurrentAlarmFail(const Message &message) override;
    base::Opt<void> updateHistoryAlarmArray(const base::Array &alarms) override;
    base::Opt<void> updateHistoryAlarmFail(const Message &message) override;
    base::Opt<void> updateDeleteAlarmSuccess() override;
    base::Opt<void> updateDeleteAlarmFail(const Message &message) override;
    base::Opt<void> updateAlarmUnanswered(AlarmRequest request, AlarmUnanswered why) override;

    CMAlarmView &alarmView() { return *m_alarmView; }
    CMAlarmDoneView *alarmDoneView() const { return m_alarmDoneView.get(); }
    // The spinner over the list while a delete awaits its outcome; empty otherwise.
    const base::Weak<CMWaitingAlertView> &waitingView() const { return m_waitingView; }

private:
    void initData();
    void initUI();
    void showHistory(bool shown);
    void reqShownList();
    void CommonNotify(const base::Notification &notification);
    // The list from the server at once, or when the link is back: what the sentence to the user
    // ends with.
    std::string reloadAfterDelete();
    void endDelete();

    base::Ref<CMAlarmView> m_alarmView;
    base::Ref<CMAlarmDoneView> m_alarmDoneView;
    base::Ref<StockAlarmData> m_alarmData;
    std::vector<base::Ref<ui::BarButtonItem>> m_listItems;
    base::Weak<CMWaitingAlertView> m_waitingView;
    bool m_isEditMode = false;
    // The shown list could not be had from the server: ask again when the link is back.
    bool m_reloadOnReconnect = false;
};
