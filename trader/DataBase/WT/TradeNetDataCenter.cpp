/*
 * Builds and sends the trade functions' tag messages for one connection and keeps that
 * connection's session values. Each builder picks a path by function. Session functions go through
 * sessionRequest, which refuses them until a phone check stands and otherwise appends the eight
 * session pairs. Login-support functions skip that gate and send directly. Either way the request
 * passes sendC or sendF, which refuse a request the codec marked as refused before anything is
 * framed. Replies flow back through onReplySucceeded: the login reply fills the identifiers,
 * accounts and column titles, and any reply can set the broker's trading day. All hand-offs go to
 * the parent target, and each is dropped silently once that target is gone.
 */
#include "DataBase/WT/TradeNetDataCenter.h"

#include "DataBase/WT/TradeCipher.h"
#include "DataBase/WT/TradeConnectLoginInfo.h"
#include "DataBase/WT/TradeInterface.h"

#include "base/Date.h"
#include "base/DateFormatter.h"
#include "base/Str.h"

#include <algorithm>

namespace {

// Field tags of the session pairs and the builders.
enum Tag : int {
    kExchange = 1003,
    kBranch = 1005,
    kCustomer = 1016,
    kHolderCode = 1019,
    kAccountType = 1021,
    kBeginDate = 1022,
    kEndDate = 1023,
    kBuySellFlag = 1026,
    kCurrency = 1028,
    kOrderFlag = 1029,
    kTradePassword = 1030,
    kFundPassword = 1031,
    kNewPassword = 1032,
    kStockCode = 1036,
    kStockName = 1037,
    kVolume = 1040,
    kPrice = 1041,
    kOrderNumber = 1042,
    kAvailableMoney = 1078,
    kBankCode = 1186,
    kBankPassword = 1189,
    kTransferAmount = 1192,
    kTransferDirection = 1193,
    kMobile = 1203,
    kClientKind = 1205,
    // Paging tags: the first row and the number of rows asked for, written from the same start and
    // count that pageParams hands back.
    kFirstRow = 1206,
    kCheckCode = 1207,
    kTypeListKind = 1208,
    kCancelFlag = 1212,
    kDealKind = 1217,
    kRowCount = 1277,
    kAreaCode = 1295,
    kLoginEmpty1 = 1324,
    kTitleFuncs = 1325,
    kLoginEmpty3 = 1329,
    kLoginFlag = 1330,
    kLoginEmpty2 = 1332,
    kRegMobile = 2002,
    kRegCheckCode = 2007,
    // Always sent with an empty value as one of the session pairs.
    kSessionEmpty = 9006,
    kSessionID = 21010,
    kQueryType = 32003,
};

// Sent under kClientKind in the session pairs and in the login-mode, account-info and check-number
// requests.
constexpr const char *kClientKindValue = "15";
// The reply functions whose column titles the login asks for: their count, then the functions.
constexpr const char *kTitleFuncsValue = "7,11105,11133,11135,11137,11141,11143,11147";
// The funds of every currency.
constexpr int kAllCurrencies = 9;
// The buy-or-sell flag of the order and deal lists: both.
constexpr int kBothSides = 2;
// Page size of the three-argument RequestHoldList, which always asks from row 0.
constexpr int kHoldPage = 10;

// Overwrites the bytes before emptying, so a cleared password does not stay readable in the
// string's buffer.
void wipe(std::string &secret) {
    wipeSecret(secret.data(), secret.size());
    secret.clear();
}

// A missing key and an empty value both give an empty string, so callers that must tell them apart
// test has() first.
std::string text(const base::Dict &row, const char *key) {
    const base::Value *value = row.find(key);
    return value ? value->stringValue() : std::string();
}

} // namespace

base::Ref<TradeNetDataCenter> TradeNetDataCenter::create() {
    auto center = base::make<TradeNetDataCenter>();
    // The action holds only a weak reference; once the layer is gone, a pending tick finds nothing
    // to lock and does nothing.
    base::Weak<TradeNetDataCenter> weak = center;
    // The timer does not keep the layer alive: the layer stops it when it goes.
    center->m_heartbeatTimer = base::Timer::scheduled(
        kHeartbeatInterval, true, base::Action("OnHeartBeatTimer", [weak](base::Object *) {
            // Ticks every kHeartbeatInterval seconds (30), and sends only when OnHeartBeatTimer's
            // conditions hold.
            if (auto alive = weak.lock())
                alive->OnHeartBeatTimer();
        }));
    return center;
}

TradeNetDataCenter::TradeNetDataCenter() {
    // Starts from the same empty state a new connection gets, including the codec's own
    // parameters.
    clearConnectParams();
}

TradeNetDataCenter::~TradeNetDataCenter() {
    // Stops the timer before the object goes, then overwrites the password held in memory.
    stopHeartbeat();
    wipe(m_tradePwd);
}

void TradeNetDataCenter::stopHeartbeat() {
    // Invalidates before dropping the reference; with no timer only the reset runs, so a second
    // call does nothing more.
    if (m_heartbeatTimer)
        m_heartbeatTimer->invalidate();
    m_heartbeatTimer.reset();
}

// --- Session

void TradeNetDataCenter::OnTradeConnectSuccess() {
    // Success and failure clear the same way: no session value or table from a previous connection
    // survives either.
    clearConnectParams();
    clearCurrentAccountVars();
}

void TradeNetDataCenter::OnTradeConnectFail() {
    clearConnectParams();
    clearCurrentAccountVars();
}

void TradeNetDataCenter::clearConnectParams() {
    // The codec's parameters go first, then the login flag, so no heartbeat is sent on a
    // half-cleared session.
    clearCodecParams();
    m_loginSuccess = false;
    clearUserLoginParams(true);
}

void TradeNetDataCenter::clearUserLoginParams(bool clearPhoneNum) {
    // The identifiers the login reply handed out go together with the password; the mobile stays
    // when clearPhoneNum is false, as in RequestUserLogin.
    m_checkCode.clear();
    m_guid.clear();
    m_customerNum.clear();
    wipe(m_tradePwd);
    if (clearPhoneNum)
        m_phoneNum.clear();
    m_depCode.clear();
}

void TradeNetDataCenter::clearCurrentAccountVars() {
    // Clears the last reply too, so a stale trading-day field or account list cannot be read after
    // the connection changes.
    IO_RspData()->clear();
    m_accountArray.clear();
    m_tableTitleGroup->clear();
    m_transferBankArray.clear();
    // Marks the bank list as not fetched; only a later 11131 reply sets it again.
    m_getTransferBankArray = false;
    m_brokerDay.clear();
}

std::string TradeNetDataCenter::tradingDay() const {
    // Prefers the day the broker told. For example, with m_brokerDay empty, the device's current
    // date is formatted as eight digits yyyyMMdd.
    return m_brokerDay.empty() ? base::DateFormatter("yyyyMMdd").string(base::Date::now()) : m_brokerDay;
}

void TradeNetDataCenter::SetCheckData(TradeReqData &req) const {
    // The eight pairs always go in this order, each even when empty. The trade password is among
    // them, so every session request carries it.
    req.addStrValue(kClientKind, kClientKindValue);
    req.addStrValue(kSessionID, m_guid);
    req.addStrValue(kCheckCode, m_checkCode);
    req.addStrValue(kMobile, m_phoneNum);
    req.addStrValue(kSessionEmpty, "");
    req.addStrValue(kBranch, m_depCode);
    req.addStrValue(kCustomer, m_customerNum);
    req.addStrValue(kTradePassword, m_tradePwd);
}

// Not while a phone check is out: the heartbeat would go under a key the check is replacing.
void TradeNetDataCenter::OnHeartBeatTimer() {
    // Both conditions are needed: a phone check alone, before any login, sends no heartbeat, and a
    // login followed by a new check that is still out sends none either.
    if (m_loginSuccess && phoneCheckSucceeded())
        RequestHeartBeat();
}

std::string TradeNetDataCenter::getStockHolderCode(int accountType) const {
    // Rows that are not dicts or lack "1021" are skipped. For example, with accountType 1 and rows
    // {1021:"0",1019:"A"} and {1021:"1",1019:"B"}, the result is "B".
    for (const base::Value &row : m_accountArray)
        if (row.dict() && row.dict()->has("1021") &&
            base::str::toInt(text(*row.dict(), "1021")) == accountType)
            return text(*row.dict(), "1019");
    return {};
}

std::string TradeNetDataCenter::getExchangeStr(const std::string &stockHolderCode) const {
    // An empty code never matches, so accounts without a shareholder code cannot yield an
    // exchange.
    if (stockHolderCode.empty())
        return {};
    for (const base::Value &row : m_accountArray) {
        // Only the first row holding this code counts; if that row lacks "1021", the result is
        // empty and no later row is tried.
        if (!row.dict() || text(*row.dict(), "1019") != stockHolderCode)
            continue;
        if (!row.dict()->has("1021"))
            return {};
        // The account type is mapped to the exchange's name by TradeInterface.
        return TradeInterface::getExchangeStr(base::str::toInt(text(*row.dict(), "1021")));
    }
    return {};
}

// --- Codec outlets

void TradeNetDataCenter::queueRequest(TradeRequestRecord record) {
    // A framed request whose connection is gone is dropped without telling the requester.
    if (auto parent = m_parentTarget.lock())
        parent->MakeRequestGroup(std::move(record));
}

void TradeNetDataCenter::onPhoneCheckEnded(bool passed) {
    // The mark records the outcome whichever screen's request ended the check, so a failed check
    // leaves nothing that reads as checked.
    if (auto parent = m_parentTarget.lock())
        parent->IO_ConnectLoginInfo()->checkSuccess = passed;
}

void TradeNetDataCenter::onPhoneCheckSent() {
    // Cleared as soon as a check is sent, so the session reads as unchecked while the check is
    // out.
    if (auto parent = m_parentTarget.lock())
        parent->IO_ConnectLoginInfo()->checkSuccess = false;
}

void TradeNetDataCenter::onReplySucceeded(int funcID) {
    // Any reply may tell the broker's day; only a date is taken.
    if (const base::Value *day = IO_RspData()->dict().find(std::to_string(kTradingDayTag))) {
        // Taken only as eight digits. A value of another length, or one containing a non-digit,
        // leaves the day from the previous reply unchanged.
        std::string text = day->stringValue();
        if (text.size() == 8 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            m_brokerDay = text;
    }
    // Replies carry the function number plus one. For example, the login (11100) succeeds as 11101
    // and the bank list (11130) as 11131.
    if (funcID == kUserLogin + 1) {
        loginSucceeded();
    } else if (funcID == kBankList + 1) {
        m_getTransferBankArray = true;
        // Stored as a copy, so later replies that reuse IO_RspData do not change the bank list.
        m_transferBankArray = IO_RspData()->getRspArray().value_or(base::Array()).copy();
    }
}

void TradeNetDataCenter::loginSucceeded() {
    // Sets the flag that lets the heartbeat run. The identifiers below replace the empty values
    // RequestUserLogin left, and the following session requests carry them.
    m_loginSuccess = true;
    if (auto row = IO_RspData()->getRspInfoInArray()) {
        // Read from the reply's info row; when the reply has no such row, these stay as
        // RequestUserLogin set or cleared them.
        m_checkCode = text(*row, "1207");
        m_guid = text(*row, "21010");
        m_customerNum = text(*row, "1016");
        m_depCode = text(*row, "1005");
    }
    // The reply's array 1 holds the shareholder accounts that getStockHolderCode and
    // getExchangeStr search; a reply without it leaves the list empty.
    m_accountArray = IO_RspData()->getRspArray(1).value_or(base::Array()).copy();
    // Emptied before loading, so a login reply without array 2 leaves no titles from an earlier
    // login.
    m_tableTitleGroup->clear();
    if (auto titles = IO_RspData()->getRspArray(2))
        m_tableTitleGroup->LoadFromRspArray(*titles);
}

// --- Sending

std::optional<TradeReqData> TradeNetDataCenter::sessionRequest(const TradeRequester &delegate, int funcID,
                                                               const std::optional<base::Dict> &params) {
    if (!phoneCheckSucceeded()) {
        // The requester hears through the connection; callers return on the empty result without
        // building anything.
        refuseWithoutSession(delegate, funcID, params);
        return std::nullopt;
    }
    TradeReqData req(funcID);
    // The pairs come first, and each builder appends its own fields after them.
    SetCheckData(req);
    return req;
}

void TradeNetDataCenter::sendC(const TradeRequester &delegate, const TradeReqData &req,
                               std::optional<base::Dict> params) {
    // refuseInvalid returns true when it has already told the requester; nothing is framed in that
    // case.
    if (!refuseInvalid(delegate, req, params))
        requestCBase(delegate, req.getReqStr(), std::move(params), req.funcID());
}

void TradeNetDataCenter::sendF(const TradeRequester &delegate, const TradeReqData &req) {
    // F packets carry no params back to the requester.
    if (!refuseInvalid(delegate, req, std::nullopt))
        requestFBase(delegate, req.getReqStr(), std::nullopt, req.funcID());
}

bool TradeNetDataCenter::refuseInvalid(const TradeRequester &delegate, const TradeReqData &req,
                                       const std::optional<base::Dict> &params) {
    // The codec marks a request as refused when one of its values would break the tag message; an
    // unmarked request passes.
    if (!req.refused())
        return false;
    refuse(delegate, req.funcID(), params, kInvalidInput);
    return true;
}

void TradeNetDataCenter::refuse(const TradeRequester &delegate, int funcID,
                                const std::optional<base::Dict> &params, const std::string &errMsg) {
    if (auto parent = m_parentTarget.lock())
        parent->RefuseRequest(TradeRequestRecord{{}, 0, funcID, delegate, params}, errMsg);
}

void TradeNetDataCenter::refuseWithoutSession(const TradeRequester &delegate, int funcID,
                                              const std::optional<base::Dict> &params) {
    if (auto parent = m_parentTarget.lock())
        parent->RefuseWithoutSession(TradeRequestRecord{{}, 0, funcID, delegate, params});
}

base::Dict TradeNetDataCenter::pageParams(int start, int count, const base::Dict &extra) {
    // Copies the caller's extras, and Start and Count overwrite any same-named keys. For example,
    // start 20 and count 10 with extra {"tab":1} give {"tab":1,"Start":20,"Count":10}.
    base::Dict params = extra.copy();
    params.set("Start", start);
    params.set("Count", count);
    return params;
}

// --- Builders

void TradeNetDataCenter::RequestHeartBeat() {
    // The layer itself is the requester, so the reply or refusal of the heartbeat reaches no
    // screen.
    sendC(self<base::Object>(), TradeReqData(kHeartBeat));
}

void TradeNetDataCenter::RequestUserLogin(const TradeRequester &delegate, int accountType,
                                          const std::string &account, const std::string &tradePwd,
                                          const std::string &depCode) {
    // Checked here as well as in sessionRequest, so that a refused login leaves the session's
    // stored values untouched.
    if (!phoneCheckSucceeded()) {
        refuseWithoutSession(delegate, kUserLogin, std::nullopt);
        return;
    }
    // The mobile is kept because the phone check stands on it, while the check code and id are
    // cleared. The login thus goes out with those two empty, as the reply supplies them.
    clearUserLoginParams(false);
    // Stored before sessionRequest, so SetCheckData writes the new account, password and branch
    // into the login's own pairs.
    m_tradePwd = tradePwd;
    m_depCode = depCode;
    m_customerNum = account;
    auto req = sessionRequest(delegate, kUserLogin);
    req->addIntValue(kAccountType, accountType);
    // The account goes out twice: as the customer pair and here as the holder code.
    req->addStrValue(kHolderCode, account);
    req->addStrValue(kLoginEmpty1, "");
    req->addStrValue(kLoginEmpty2, "");
    // Asks for the column titles that loginSucceeded loads from the reply's array 2.
    req->addStrValue(kTitleFuncs, kTitleFuncsValue);
    req->addStrValue(kLoginEmpty3, "");
    req->addIntValue(kLoginFlag, 1);
    sendC(delegate, *req);
}

void TradeNetDataCenter::RequestStockInfo(const TradeRequester &delegate, int exchangeNum,
                                          const std::string &stockCode) {
    auto req = sessionRequest(delegate, kStockInfo);
    if (!req)
        return;
    req->addIntValue(kExchange, exchangeNum);
    req->addStrValue(kStockCode, stockCode);
    sendC(delegate, *req);
}

void TradeNetDataCenter::RequestMoneyList(const TradeRequester &delegate) {
    auto req = sessionRequest(delegate, kMoneyList);
    if (!req)
        return;
    // Asks for the funds of every currency at once.
    req->addIntValue(kCurrency, kAllCurrencies);
    sendC(delegate, *req);
}

bool TradeNetDataCenter::RequestChangeTradePassword(const TradeRequester &delegate, const std::string &oldPwd,
                                                    const std::string &newPwd) {
    // The comparison happens before the session gate, so false means only a wrong old password. A
    // session refusal still returns true, with the requester already told.
    if (oldPwd != m_tradePwd)
        return false;
    auto req = sessionRequest(delegate, kChangeTradePassword);
    if (!req)
        return true;
    // The stored m_tradePwd is not changed here, so later requests keep sending the old password.
    req->addStrValue(kNewPassword, newPwd);
    sendC(delegate, *req);
    return true;
}

void TradeNetDataCenter::RequestCanBuySellVol(const TradeRequester &delegate, int accountType,
                                              const std::string &accountStr, int exchangeNum,
                                              const std::string &stockCode, const std::string &entrustPrice,
                                              const std::string &availableMoney, int buysellFlag) {
    auto req = sessionRequest(delegate, kCanBuySellVol);
    if (!req)
        return;
    req->addIntValue(kAccountType, accountType);
    // When no account of that type exists, getStockHolderCode gives empty and the holder code goes
    // out empty.
    req->addStrValue(kHolderCode, accountStr.empty() ? getStockHolderCode(accountType) : accountStr);
    req->addIntValue(kExchange, exchangeNum);
    req->addStrValue(kStockCode, stockCode);
    req->addStrValue(kPrice, entrustPrice);
    req->addStrValue(kAvailableMoney, availableMoney);
    req->addIntValue(kBuySellFlag, buysellFlag);
    sendC(delegate, *req);
}

void TradeNetDataCenter::RequestDisentrust(const TradeRequester &delegate, const std::string &stockCode,
                                           const std::string &stockName, const std::string &buysellFlag,
                                           const std::string &entrustNo, const std::string &accountCode,
                                           const std::string &exchangeNum) {
    auto req = sessionRequest(delegate, kDisentrust);
    if (!req)
        return;
    // The cancel flag is always 1, and the exchange is passed on as the caller's string, unparsed.
    req->addIntValue(kCancelFlag, 1);
    req->addStrValue(kStockCode, stockCode);
    req->addStrValue(kStockName, stockName);
    req->addStrValue(kBuySellFlag, buysellFlag);
    req->addStrValue(kOrderNumber, entrustNo);
    req->addStrValue(kHolderCode, accountCode);
    req->addStrValue(kExchange, exchangeNum);
    sendC(delegate, *req);
}

void TradeNetDataCenter::RequestBuySell(const TradeRequester &delegate, int accountType,
                                        const std::string &accountStr, int exchangeNum,
                                        const std::string &stockCode, const std::string &entrustPrice,
                                        const std::string &entrustVol, int buysellFlag) {
    auto req = sessionRequest(delegate, kBuySell);
    if (!req)
        return;
    // Same field set as RequestCanBuySellVol, except that the volume replaces the available money
    // and the order flag is fixed at 1.
    req->addIntValue(kBuySellFlag, buysellFlag);
    req->addIntValue(kAccountType, accountType);
    req->addStrValue(kHolderCode, accountStr.empty() ? getStockHolderCode(accountType) : accountStr);
    req->addIntValue(kExchange, exchangeNum);
    req->addStrValue(kStockCode, stockCode);
    req->addStrValue(kPrice, entrustPrice);
    req->addIntValue(kOrderFlag, 1);
    req->addStrValue(kVolume, entrustVol);
    sendC(delegate, *req);
}

void TradeNetDataCenter::RequestTransfer(const TradeRequester &delegate, int transferType,
                                         const std::string &bankCode, const std::string &moneyPsw,
                                         const std::string &bankPsw, const std::string &transferMoney,
                                         int currencyType) {
    auto req = sessionRequest(delegate, kTransfer);
    if (!req)
        return;
    req->addIntValue(kTransferDirection, transferType);
    req->addStrValue(kBankCode, bankCode);
    // Both passwords go into the frame as given; they are not stored in the session.
    req->addStrValue(kFundPassword, moneyPsw);
    req->addStrValue(kBankPassword, bankPsw);
    req->addStrValue(kTransferAmount, transferMoney);
    req->addIntValue(kCurrency, currencyType);
    sendC(delegate, *req);
}

void TradeNetDataCenter::RequestTransferList(const TradeRequester &delegate, const std::string &beginDate,
                                             const std::string &endDate, int start, int count,
                                             const std::string &bankCode, const std::string &currencyType,
                                             const base::Dict &extra) {
    // Built before the gate so that a session refusal also hands Start and Count back to the
    // screen.
    base::Dict params = pageParams(start, count, extra);
    auto req = sessionRequest(delegate, kTransferList, params);
    if (!req)
        return;
    req->addStrValue(kBankCode, bankCode);
    req->addStrValue(kBeginDate, beginDate);
    req->addStrValue(kEndDate, endDate);
    req->addIntValue(kFirstRow, start);
    req->addIntValue(kRowCount, count);
    req->addStrValue(kCurrency, currencyType);
    sendC(delegate, *req, std::move(params));
}

void TradeNetDataCenter::RequestBankBalance(const TradeRequester &delegate, const std::string &bankCode,
                                            const std::string &moneyPsw, const std::string &bankPsw,
                                            int currencyType) {
    auto req = sessionRequest(delegate, kBankBalance);
    if (!req)
        return;
    req->addStrValue(kBankCode, bankCode);
    req->addStrValue(kFundPassword, moneyPsw);
    req->addStrValue(kBankPassword, bankPsw);
    req->addIntValue(kCurrency, currencyType);
    // The reply returns with the bank and currency it was asked for, so a screen can tell
    // concurrent balance queries apart.
    sendC(delegate, *req, base::Dict{{"bankCode", bankCode}, {"currency", currencyType}});
}

void TradeNetDataCenter::RequestBankList(const TradeRequester &delegate) {
    // The reply (11131) is stored in m_transferBankArray by onReplySucceeded.
    if (auto req = sessionRequest(delegate, kBankList))
        sendC(delegate, *req);
}

void TradeNetDataCenter::RequestEntrustList(const TradeRequester &delegate, bool queryCanDisentrust,
                                            int start, int count, const base::Dict &extra) {
    base::Dict params = pageParams(start, count, extra);
    // The same fields serve both lists; only the function number differs.
    auto req = sessionRequest(delegate, queryCanDisentrust ? kCanDisentrustList : kEntrustList, params);
    if (!req)
        return;
    req->addIntValue(kFirstRow, start);
    req->addIntValue(kRowCount, count);
    // An empty stock code together with kBothSides asks for every stock on both sides.
    req->addStrValue(kStockCode, "");
    req->addIntValue(kBuySellFlag, kBothSides);
    sendC(delegate, *req, std::move(params));
}

void TradeNetDataCenter::RequestHistoryEntrustList(const TradeRequester &delegate,
                                                   const std::string &beginDate, const std::string &endDate,
                                                   int start, int count, const base::Dict &extra) {
    base::Dict params = pageParams(start, count, extra);
    auto req = sessionRequest(delegate, kHistoryEntrustList, params);
    if (!req)
        return;
    req->addStrValue(kBeginDate, beginDate);
    req->addStrValue(kEndDate, endDate);
    req->addIntValue(kFirstRow, start);
    req->addIntValue(kRowCount, count);
    sendC(delegate, *req, std::move(params));
}

void TradeNetDataCenter::RequestDealList(const TradeRequester &delegate, int start, int count,
                                         const base::Dict &extra) {
    base::Dict params = pageParams(start, count, extra);
    auto req = sessionRequest(delegate, kDealList, params);
    if (!req)
        return;
    req->addIntValue(kFirstRow, start);
    req->addIntValue(kRowCount, count);
    // Deal kind 0 here and 1 in RequestHistoryDealList; the two requests otherwise differ only by
    // their dates.
    req->addIntValue(kDealKind, 0);
    req->addStrValue(kStockCode, "");
    req->addIntValue(kBuySellFlag, kBothSides);
    sendC(delegate, *req, std::move(params));
}

void TradeNetDataCenter::RequestHistoryDealList(const TradeRequester &delegate, const std::string &beginDate,
                                                const std::string &endDate, int start, int count,
                                                const base::Dict &extra) {
    base::Dict params = pageParams(start, count, extra);
    auto req = sessionRequest(delegate, kHistoryDealList, params);
    if (!req)
        return;
    req->addStrValue(kBeginDate, beginDate);
    req->addStrValue(kEndDate, endDate);
    req->addIntValue(kFirstRow, start);
    req->addIntValue(kRowCount, count);
    req->addIntValue(kDealKind, 1);
    req->addStrValue(kStockCode, "");
    req->addIntValue(kBuySellFlag, kBothSides);
    sendC(delegate, *req, std::move(params));
}

void TradeNetDataCenter::RequestHoldList(const TradeRequester &delegate, const std::string &holderCode,
                                         const std::string &stockCode, int start, int count,
                                         const base::Dict &extra) {
    base::Dict params = pageParams(start, count, extra);
    auto req = sessionRequest(delegate, kHoldList, params);
    if (!req)
        return;
    // Empty holder and stock codes are sent as empty values, which the header documents as every
    // account and every stock.
    req->addStrValue(kHolderCode, holderCode);
    req->addStrValue(kStockCode, stockCode);
    req->addIntValue(kFirstRow, start);
    req->addIntValue(kRowCount, count);
    sendC(delegate, *req, std::move(params));
}

void TradeNetDataCenter::RequestHoldList(const TradeRequester &delegate, int start, int count,
                                         const base::Dict &extra) {
    // Holder and stock are left empty, so the page spans every account and stock.
    RequestHoldList(delegate, std::string(), std::string(), start, count, extra);
}

void TradeNetDataCenter::RequestHoldList(const TradeRequester &delegate, const std::string &holderCode,
                                         const std::string &stockCode) {
    // Always the first page of kHoldPage rows, starting from row 0.
    RequestHoldList(delegate, holderCode, stockCode, 0, kHoldPage);
}

void TradeNetDataCenter::RequestLoginMode(const TradeRequester &delegate) {
    // Login-support requests bypass sessionRequest: no session pairs are added, and they are sent
    // even before a phone check.
    TradeReqData req(kLoginMode);
    req.addStrValue(kClientKind, kClientKindValue);
    req.addStrValue(kTypeListKind, "0");
    sendC(delegate, req);
}

void TradeNetDataCenter::RequestAccountDep(const TradeRequester &delegate, const std::string &phoneNum,
                                           const std::string &areaCode, int areaIndex) {
    TradeReqData req(kAccountDep);
    req.addIntValue(kFirstRow, 0);
    // Asks for up to 100 rows starting from row 0; the caller's areaIndex comes back as
    // "AreaIndex" in the reply's params.
    req.addIntValue(kRowCount, 100);
    req.addStrValue(kMobile, phoneNum);
    req.addStrValue(kAreaCode, areaCode);
    sendC(delegate, req, base::Dict{{"AreaIndex", areaIndex}});
}

void TradeNetDataCenter::RequestAccountArea(const TradeRequester &delegate, const std::string &phoneNum) {
    TradeReqData req(kAccountArea);
    req.addIntValue(kFirstRow, 0);
    req.addIntValue(kRowCount, 100);
    req.addStrValue(kMobile, phoneNum);
    sendC(delegate, req);
}

void TradeNetDataCenter::RequestAccountInfo(const TradeRequester &delegate, const std::string &phoneNum,
                                            const std::string &phoneCheckCode, int queryType) {
    TradeReqData req(kAccountInfo);
    req.addStrValue(kClientKind, kClientKindValue);
    // The mobile and the code go under the registration tags, not under kMobile.
    req.addStrValue(kRegMobile, phoneNum);
    req.addStrValue(kRegCheckCode, phoneCheckCode);
    req.addIntValue(kQueryType, queryType);
    sendC(delegate, req);
}

void TradeNetDataCenter::RequestPhoneCheckNum(const TradeRequester &delegate, const std::string &phoneNum) {
    TradeReqData req(kPhoneCheckNum);
    req.addStrValue(kRegMobile, phoneNum);
    // F packets go through requestFBase and carry no params back to the requester.
    sendF(delegate, req);
}

void TradeNetDataCenter::RequestDeroVuvCheckNum(const TradeRequester &delegate, const std::string &phoneNum) {
    TradeReqData req(kDeroVuvCheckNum);
    req.addStrValue(kRegMobile, phoneNum);
    sendF(delegate, req);
}

void TradeNetDataCenter::RequestPhoneRegText(const TradeRequester &delegate) {
    // No fields beyond the function number.
    sendF(delegate, TradeReqData(kPhoneRegText));
}

void TradeNetDataCenter::RequestDazerIveCheckNum(const TradeRequester &delegate) {
    // Carries only the client kind, sent as an F packet.
    TradeReqData req(kDazerIveCheckNum);
    req.addStrValue(kClientKind, kClientKindValue);
    sendF(delegate, req);
}
