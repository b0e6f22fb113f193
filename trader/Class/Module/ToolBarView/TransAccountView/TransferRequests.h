#pragma once

#include "DataBase/TradeQuery/TradeTransferData.h"

#include "base/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class TradeBaseView;
class TransferTabView;

// What the bank-transfer panel has asked the gateway and not heard back yet. It lives as long as
// the panel and is the delegate of the panel's data object throughout, so no request depends on the
// tab that asked for it: tabs are rebuilt at every switch, the requests are not.
//
// - At most one transfer and one balance query are outstanding, whichever tab sends them (and
//   while the trade connection still holds one of an earlier panel); a second is refused with a tip
//   naming the one awaited, so that hurried taps pile up no boxes. One made while the connection is
//   down is refused with the connection's alert.
// - Each answer is reported as the answer to its request, on whichever tab is shown: a transfer's
//   report names the transfer, a balance names the bank and currency it was asked for. A transfer whose
//   answer was lost (the connection gave up, or the reply could not be read) may still have moved the money,
//   so the user is told the outcome is unknown (no answer came, or the result could not be confirmed) and
//   sent to "转账查询" before trying again; "转帐失败" only reports an answer that says so.
// - A transfer's answer is reported once, whether or not a panel is open when it comes: the
//   transfer is watched by a watch the connection holds with the request, and a panel opened
//   meanwhile takes the watch over to renew its tab.
// - The bank list and the funds are asked once while unanswered, however many tabs want them; a
//   refusal of either names what failed, with the gateway's reason when it gave one, and the next
//   tab that wants it (or, for the banks, a tap on the bank button) asks again.
// - A history search goes out whenever asked, the one on show included (the records may have
//   changed since, a transfer of unknown outcome among them), except while the same search still
//   awaits its answer.
// - The panel's waiting indicator runs while anything is outstanding and stops when the last answer
//   is in, whatever it was.
// The shown tab hears every report as a TradeTransferDataDelegate, after the report's own message,
// to renew its controls.
class TransferRequests : public base::Object, public TradeTransferDataDelegate {
public:
    // What the panel waits for.
    enum Wait : uint8_t { kBanks = 1, kFunds = 2, kTransferAnswer = 4, kBalance = 8, kHistory = 16 };

    // A transfer as the form sends it: direction 0 bank to securities, 1 securities to bank.
    struct Transfer {
        int direction = 0;
        std::string bankCode, amount;
        int currency = 0;
        // The bank's name when the transfer went (the session's bank list may be gone when the
        // answer comes); empty before.
        std::string bankName;
    };

    static constexpr const char *kLostTitle = "提示信息";
    // The advice for a transfer whose answer never came, and for one whose reply came but could not
    // be read or did not prove itself the answer.
    static constexpr const char *kLostAdvice = "未收到券商的答复，转帐结果未知，资金可能已经划转。"
                                               "请先在“转账查询”中查看转账记录，确认后再决定是否重新转帐。";
    static constexpr const char *kUnreadableAdvice =
        "无法确认转帐结果，资金可能已经划转。"
        "请先在“转账查询”中查看转账记录，确认后再决定是否重新转帐。";
    static constexpr const char *kBalanceWaiting = "银行余额查询尚未收到答复，请稍候。";
    static constexpr const char *kBalanceFailed = "银行余额查询失败";

    TransferRequests(base::Weak<TradeBaseView> panel, base::Ref<TradeTransferData> data)
        : m_panel(std::move(panel)), m_data(std::move(data)) {}
    void setUp() override;

    const base::Ref<TradeTransferData> &data() const { return m_data; }
    // The tab that hears the reports; none between tabs.
    void setShownTab(base::Weak<TransferTabView> tab) { m_shownTab = std::move(tab); }
    bool isShownTab(const TransferTabView *tab) const { return m_shownTab.lock().get() == tab; }

    void askBanks();
    void askFunds();
    // Sends unless refused as above (the refusal shown); true when sent. The passwords go into the
    // request only.
    bool sendTransfer(const Transfer &transfer, const std::string &fundPassword,
                      const std::string &bankPassword);
    bool sendBalanceQuery(const std::string &bankCode, const std::string &fundPassword,
                          const std::string &bankPassword, int currency);
    // The history's search and page turns, on the data object.
    void search(const std::string &startDate, const std::string &endDate, const base::Dict &params);
    void nextPage();
    void prevPage();

    bool isWaiting(Wait wait) const { return (m_waits & wait) != 0; }
    // Whether the last bank list answer was a refusal: no bank is known, which is not to say the
    // account has none.
    bool banksRefused() const { return m_banksRefused; }
    bool isTransferOutstanding() const;
    // "<direction> <bank> <amount> <currency>": the transfer a report or refusal names, its bank
    // too, as the answer may reach a panel opened after the one that sent it.
    static std::string describe(const Transfer &transfer);

    base::Opt<void> UpdateBankArray(const base::Array &banks, bool errRsp,
                                    const std::string &errMsg) override;
    base::Opt<void> UpdateMoneyArray(const std::optional<base::Array> &funds, bool errRsp,
                                     const std::string &errMsg) override;
    base::Opt<void> UpdateBankBalance(const std::optional<std::string> &balance, bool errRsp,
                                      const std::string &errMsg, const base::Dict &query) override;
    base::Opt<void> UpdateTransferArray(const std::optional<base::Array> &rows,
                                        const std::string &pageInfo) override;
    // The data object's paging: a page asked for, a page's answer in.
    base::Opt<void> StartWaitingAlert() override;
    base::Opt<void> StopWaitingAlert() override;

private:
    class TransferWatch;

    void begin(Wait wait);
    void end(Wait wait);
    base::Ref<TransferTabView> shownTab() const { return m_shownTab.lock(); }
    bool refusedWhileDisconnected() const;
    // The unanswered transfer, this panel's or an earlier one's; none when answered.
    base::Ref<TransferWatch> outstandingTransfer() const;
    // The trade session's bank list, which names the banks of the reports.
    static const base::Array &sessionBanks();
    // After the watch reported the answer: ends the wait and renews the shown tab.
    void transferAnswered(bool errRsp, const std::string &errMsg);

    base::Weak<TradeBaseView> m_panel;
    base::Ref<TradeTransferData> m_data;
    base::Weak<TransferTabView> m_shownTab;
    uint8_t m_waits = 0;
    bool m_banksRefused = false;
    base::Weak<TransferWatch> m_transfer;
};
