/*
 * Carries the panel's requests to the data object and brings the answers back. Each ask or send
 * first checks its bit in m_waits (or, for a transfer, the outstanding watch), then calls the data
 * object and sets the bit with begin, which starts the panel's waiting indicator. Answers come in
 * as delegate calls from the data object, or from a TransferWatch through transferAnswered. Each
 * answer clears its bit with end, shows its own message where it has one, then passes the report
 * to the shown tab if there is one. setUp must run before any request, so that the data object
 * reports here and an earlier panel's unanswered transfer is taken over.
 */
#include "Class/Module/ToolBarView/TransAccountView/TransferRequests.h"

#include "Class/Module/ToolBarView/TradeBaseView/TradeBaseView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferRules.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferTabView.h"
#include "Common/Util.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "DataBase/TradeQuery/MoneyHoldData.h"
#include "DataBase/TradeQuery/TradeRequestWatch.h"
#include "DataBase/WT/TradeInterface.h"

// One transfer from its sending to its answer, kept by the connection with the request: the answer
// is reported whether or not a panel is still open, and renews the tab of the panel it reports to.
class TransferRequests::TransferWatch : public TradeRequestWatch {
public:
    // The requests are held weakly: if they are gone when the answer comes, the lock in ended
    // fails and only the message box is shown.
    TransferWatch(Transfer transfer, base::Weak<TransferRequests> requests)
        : m_transfer(std::move(transfer)), m_requests(std::move(requests)) {}

    const Transfer &transfer() const { return m_transfer; }
    bool isAnswered() const { return m_answered; }
    void reportTo(base::Weak<TransferRequests> requests) { m_requests = std::move(requests); }

protected:
    // Success is reported as errRsp false with an empty message; refused and lost report errRsp
    // true.
    void answered(const TradeRspData &) override {
        Util::ShowInfoBox("转帐成功！\n" + describe(m_transfer));
        ended(false, "");
    }
    void refused(const std::string &reason) override {
        Util::ShowInfoBox("转帐失败！" + reason + "\n" + describe(m_transfer));
        ended(true, reason);
    }
    // A reply that came but could not be read or prove itself the answer says no more than none.
    void lost() override {
        // The chosen advice is also the error message passed on to the tab, so the tab gets the
        // unknown-outcome advice and not a gateway reason.
        const char *advice = loss() == TradeRspData::Loss::Unreadable ? kUnreadableAdvice : kLostAdvice;
        Util::ShowInfoBox(withUnprovenReason(describe(m_transfer) + "\n" + advice), kLostTitle);
        ended(true, advice);
    }

private:
    void ended(bool errRsp, const std::string &errMsg) {
        // Set before reporting, so the own-watch check in outstandingTransfer already counts this
        // transfer as answered when the shown tab reacts to the report.
        m_answered = true;
        if (auto requests = m_requests.lock())
            requests->transferAnswered(errRsp, errMsg);
    }

    const Transfer m_transfer;
    base::Weak<TransferRequests> m_requests;
    bool m_answered = false;
};

// A transfer an earlier panel left unanswered now renews this panel's tab when its answer comes.
void TransferRequests::setUp() {
    base::Object::setUp();
    // From here the data object's reports reach this object, whichever tab is shown.
    m_data->setDelegate(weakSelf<TransferRequests>());
    // m_transfer is weak, so the connection's hold on the earlier watch is what keeps it alive;
    // this only redirects its report here.
    if (base::Ref<TransferWatch> earlier = outstandingTransfer()) {
        earlier->reportTo(weakSelf<TransferRequests>());
        m_transfer = earlier;
    }
}

std::string TransferRequests::describe(const Transfer &transfer) {
    // The bank name falls back to the code. For example, direction 1, code "B", no name, amount
    // "100" gives "证券转银行 B 100 " followed by the currency's name.
    return std::string(transfer.direction == 0 ? "银行转证券 " : "证券转银行 ") +
           (transfer.bankName.empty() ? transfer.bankCode : transfer.bankName) + " " + transfer.amount + " " +
           TradeInterface::getCurrencyName(transfer.currency);
}

const base::Array &TransferRequests::sessionBanks() {
    return TradeDataBase::sharedTradeDataBase()->IO_TradeNetData()->IO_TransferBankArray();
}

// ---------------------------------------------------------------------------------------------
// Asking

void TransferRequests::askBanks() {
    // While a bank list request is out, further asks are dropped; UpdateBankArray clears the bit.
    if (isWaiting(kBanks))
        return;
    m_data->reqBankList();
    begin(kBanks);
}

void TransferRequests::askFunds() {
    if (isWaiting(kFunds))
        return;
    m_data->reqMoneyList();
    begin(kFunds);
}

auto TransferRequests::outstandingTransfer() const -> base::Ref<TransferWatch> {
    // A transfer refused before it left is not queued, yet its refusal is still to come.
    if (base::Ref<TransferWatch> own = m_transfer.lock(); own && !own->isAnswered())
        return own;
    // The predicate accepts every held watch, so any transfer the connection still holds counts as
    // outstanding.
    return TradeRequestWatch::held<TransferWatch>([](const TransferWatch &) { return true; });
}

bool TransferRequests::isTransferOutstanding() const {
    return outstandingTransfer() != nullptr;
}

bool TransferRequests::refusedWhileDisconnected() const {
    if (TradeDataBase::sharedTradeDataBase()->isConnected())
        return false;
    Util::ShowInfoBox(TradeDataBase::kDisconnectedText);
    return true;
}

bool TransferRequests::sendTransfer(const Transfer &transfer, const std::string &fundPassword,
                                    const std::string &bankPassword) {
    // The outstanding check comes before the connection check, so a pending transfer is named even
    // while disconnected.
    if (base::Ref<TransferWatch> earlier = outstandingTransfer()) {
        Util::ShowTipBox("上一笔转帐（" + describe(earlier->transfer()) + "）尚未收到答复，请稍候。");
        return false;
    }
    if (refusedWhileDisconnected())
        return false;
    Transfer named = transfer;
    // The name is taken from the session list now, because that list may be gone when the answer
    // comes.
    named.bankName = transfer::bankName(sessionBanks(), transfer.bankCode);
    auto watch = base::make<TransferWatch>(named, weakSelf<TransferRequests>());
    // The watch is recorded and the wait begun before send, so an answer reported during or after
    // the send finds both in place for end to clear.
    m_transfer = watch;
    begin(kTransferAnswer);
    // The passwords go only into this request call; the watch keeps the named copy without them.
    watch->send([&](const TradeRequester &requester) {
        m_data->reqTransfer(requester, transfer.direction, transfer.bankCode, fundPassword, bankPassword,
                            transfer.amount, transfer.currency);
    });
    return true;
}

bool TransferRequests::sendBalanceQuery(const std::string &bankCode, const std::string &fundPassword,
                                        const std::string &bankPassword, int currency) {
    // Besides this object's own bit, this also checks whether the connection still holds a balance
    // request under the data object's observer name, which covers a query left by an earlier
    // panel.
    if (isWaiting(kBalance) ||
        TradeDataLayerBase::connectionHolds(m_data->observerName(), TradeNetDataCenter::kBankBalance)) {
        Util::ShowTipBox(kBalanceWaiting);
        return false;
    }
    if (refusedWhileDisconnected())
        return false;
    m_data->reqBankBalance(bankCode, fundPassword, bankPassword, currency);
    begin(kBalance);
    return true;
}

void TransferRequests::search(const std::string &startDate, const std::string &endDate,
                              const base::Dict &params) {
    // The history wait starts only when SearchTransfer returns a positive value; otherwise no
    // indicator runs for this search.
    if (m_data->SearchTransfer(startDate, endDate, params) > 0)
        begin(kHistory);
}

void TransferRequests::nextPage() {
    // Page turns set no wait here; the data object signals them through StartWaitingAlert and
    // StopWaitingAlert, which map onto kHistory.
    m_data->GotoNextTransferPage();
}

void TransferRequests::prevPage() {
    m_data->GotoPrevPage();
}

// ---------------------------------------------------------------------------------------------
// The waiting indicator

void TransferRequests::begin(Wait wait) {
    m_waits |= wait;
    // The indicator is started on every begin, even when it is already running.
    if (auto panel = m_panel.lock())
        panel->StartWaitingAlert();
}

void TransferRequests::end(Wait wait) {
    // The uint8_t cast keeps the int-promoted complement within the mask. Example: waits 2|16 =
    // 18; end(kFunds) leaves 16 and the indicator runs on; end(kHistory) then leaves 0 and stops
    // it.
    m_waits &= uint8_t(~wait);
    if (auto panel = m_panel.lock(); panel && m_waits == 0)
        panel->StopWaitingAlert();
}

base::Opt<void> TransferRequests::StartWaitingAlert() {
    begin(kHistory);
    return {};
}

base::Opt<void> TransferRequests::StopWaitingAlert() {
    end(kHistory);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Answers

base::Opt<void> TransferRequests::UpdateBankArray(const base::Array &banks, bool errRsp,
                                                  const std::string &errMsg) {
    end(kBanks);
    // Recorded before the tab hears the report, so banksRefused already reflects this answer when
    // the tab renews its bank title.
    m_banksRefused = errRsp;
    if (auto tab = shownTab())
        tab->UpdateBankArray(banks, errRsp, errMsg);
    return {};
}

base::Opt<void> TransferRequests::UpdateMoneyArray(const std::optional<base::Array> &funds, bool errRsp,
                                                   const std::string &errMsg) {
    end(kFunds);
    if (auto tab = shownTab())
        tab->UpdateMoneyArray(funds, errRsp, errMsg);
    // The failure tip comes after the tab's update and names the funds failure, with the gateway's
    // reason when given.
    if (errRsp)
        Util::ShowTipBox(TradeDataLayerBase::failureText(MoneyHoldData::kFundsFailedText, errMsg));
    return {};
}

base::Opt<void> TransferRequests::UpdateBankBalance(const std::optional<std::string> &balance, bool errRsp,
                                                    const std::string &errMsg, const base::Dict &query) {
    end(kBalance);
    // A successful answer without a balance shows "--"; the query's bank and currency are named
    // from the session list through queryTitle.
    std::string text = errRsp ? TradeDataLayerBase::failureText(kBalanceFailed, errMsg)
                              : "您的银行余额为：" + balance.value_or("--");
    Util::ShowInfoBox(text + "\n" + transfer::queryTitle(sessionBanks(), query));
    if (auto tab = shownTab())
        tab->UpdateBankBalance(balance, errRsp, errMsg, query);
    return {};
}

void TransferRequests::transferAnswered(bool errRsp, const std::string &errMsg) {
    end(kTransferAnswer);
    if (auto tab = shownTab())
        tab->UpdateTransfer(errRsp, errMsg);
}

base::Opt<void> TransferRequests::UpdateTransferArray(const std::optional<base::Array> &rows,
                                                      const std::string &pageInfo) {
    // The kHistory wait is not cleared here; only StopWaitingAlert clears it.
    if (auto tab = shownTab())
        tab->UpdateTransferArray(rows, pageInfo);
    return {};
}
