/*
 * Implements the one trade connection: a stepwise connect-and-phone-check sequence, a random
 * gateway pick with failover, a request queue with one request in flight and a reply deadline, and
 * the cutting of the received stream into replies. Socket callbacks drive it: a connection's start
 * or end goes through OnTradeConnectSuccessOrFail, and arriving bytes go through readReplies,
 * which hands each answer to its requester and lets SendRequest write the next queued request. The
 * shared state is the queue, the idle and read-pending flags, the receive buffer and the session
 * record. Failures are never told to a requester during its own call; failLater posts them to a
 * later run-loop pass.
 */
#include "DataBase/TradeDataBase/TradeDataBase.h"

#include "DataBase/TradeDataBase/TradeMsgCenter.h"

#include "DataBase/NetData/NetDataCenter.h"
#include "DataBase/WT/TradeCipher.h"
#include "DataBase/WT/TradeFrame.h"

#include "base/Clock.h"
#include "base/RunLoop.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Notification name posted with "ReLaunchTrader" whenever the connection ends unasked.
constexpr const char *kAppNotify = "AppNotify";
constexpr const char *kInvalidInput = "输入内容包含无效字符！";
// Given both to the requester whose phone check is out and to the one that has just sent a check.
constexpr const char *kCheckingText = "正在验证登录信息......";
// A read or write of the queue; the tags are not looked at.
constexpr int32_t kTag = 0;

// Reseeds from the clock on every call, so two picks within one clock unit land on the same index;
// callers pass n > 0.
int pickByTime(int n) {
    std::srand(unsigned(base::Clock::current().now()));
    return std::rand() % n;
}

// A name passes through unchanged, and an object passes only if it is a DataPoolDelegate; anything
// else becomes the empty requester.
QuoteRequester quoteRequester(const TradeRequester &requester) {
    if (auto name = std::get_if<std::string>(&requester))
        return *name;
    if (auto object = std::get_if<base::Ref<base::Object>>(&requester))
        if (auto delegate = std::dynamic_pointer_cast<DataPoolDelegate>(*object))
            return delegate;
    return {};
}

// An empty list counts as not all flagged, so its flags are never reset.
bool allFlagged(const WTTraderAddressList &addresses) {
    return !addresses.empty() &&
           std::all_of(addresses.begin(), addresses.end(), [](const auto &a) { return a->connectFail(); });
}

} // namespace

base::Ref<TradeDataBase> TradeDataBase::sharedTradeDataBase() {
    static std::mutex lock;
    std::lock_guard guard(lock);
    // Built once through create(), so the shared instance already has its socket and message layer
    // wired to it.
    static const base::Ref<TradeDataBase> instance = create();
    return instance;
}

base::Ref<TradeDataBase> TradeDataBase::create() {
    auto db = base::make<TradeDataBase>();
    // The socket and the message layer reach back through weak references taken once the object is
    // owned, so they never keep it alive.
    db->m_RunLoopSocket = base::make<RunLoopSocket>(db->weakSelf<RunLoopSocketDelegate>());
    db->m_tradeNetData->setParentTarget(db->weakSelf<TradeNetDataTarget>());
    return db;
}

// pickByTime stays the pick until setRandomIndex replaces it.
TradeDataBase::TradeDataBase() : m_tradeNetData(TradeNetDataCenter::create()), m_randomIndex(pickByTime) {}

TradeDataBase::~TradeDataBase() {
    // The deadline timer and the heartbeat hold only weak references, but are stopped here so
    // neither fires for this object again.
    stopReplyDeadline();
    m_tradeNetData->stopHeartbeat();
}

// --- Connect sequence

int TradeDataBase::ConnectAndCheckPhone(const TradeRequester &requester, const std::string &securitiesName,
                                        const WTTraderAddressList *addressArray, const std::string &mobile,
                                        const std::string &mobileCheckNum, std::string &pMsg) {
    auto layer = m_quoteLayer.lock();
    // The broker table has not been answered yet: it is asked for, and the requester calls again
    // later.
    if (layer && !layer->IO_GetSecuritiesAddressRsp) {
        layer->RequestSecuritiesAddressInfo(quoteRequester(requester));
        pMsg = "正在请求券商交易地址......";
        return kRequestingBrokers;
    }
    // No quote layer, or a table with no broker in it, ends the sequence.
    if (!layer || layer->IO_SecuritiesAddressArray().empty()) {
        pMsg = "未能找到所有券商的交易服务器!";
        return kNoBrokers;
    }
    // On a standing connection the order is: wait for a check that is out, switch brokers by
    // disconnecting (10), report ready (0), or else send the phone check.
    if (isConnected()) {
        if (std::optional<int> waiting = waitForPhoneCheck(requester, pMsg))
            return *waiting;
        if (CheckSecuritiesConnect(requester, securitiesName)) {
            pMsg = "正在断开连接......";
            return kDisconnecting;
        }
        if (m_connectLoginInfo->checkSuccess) {
            pMsg = "登录信息验证成功! ";
            return kReady;
        }
        return CheckPhone(requester, securitiesName, mobile, mobileCheckNum, pMsg);
    }
    // A call made while an attempt is already underway starts nothing and just reports kConnecting
    // again.
    if (!isConnecting() && !connectToTradeServerRandom(requester, securitiesName, addressArray, pMsg))
        return kCannotConnect;
    // Stored after connectToTradeServerRandom has cleared the session record, so the pair survives
    // that Clear; when either one is empty, whatever the record holds stays.
    if (!mobile.empty() && !mobileCheckNum.empty()) {
        m_connectLoginInfo->mobile = mobile;
        m_connectLoginInfo->mobileCheckNum = mobileCheckNum;
    }
    pMsg = "正在连接交易服务器......";
    return kConnecting;
}

// One phone check at a time: its requester waits for its reply, anyone else is told to wait. A second
// check would replace the key inputs the first one's answer is read with, and the first one's passing
// would let a request be sealed under a key the second is about to replace. Nor may another screen's
// step for another broker close the connection under the check.
std::optional<int> TradeDataBase::waitForPhoneCheck(const TradeRequester &requester,
                                                    std::string &pMsg) const {
    // The queued record of packet type D is the check that is out.
    const TradeRequestRecord *check = phoneCheckOut();
    if (!check)
        return std::nullopt;
    // Variant equality: the same name, or the same object reference.
    bool own = check->delegate == requester;
    pMsg = own ? kCheckingText : kVerifyingText;
    return own ? kCheckingPhone : kCheckPending;
}

int TradeDataBase::CheckPhone(const TradeRequester &requester, const std::string &securitiesName,
                              const std::string &mobile, const std::string &mobileCheckNum,
                              std::string &pMsg) {
    if (std::optional<int> waiting = waitForPhoneCheck(requester, pMsg))
        return *waiting;
    // requestD refuses a mobile or code the check cannot carry, and then nothing is queued.
    if (!m_tradeNetData->requestD(requester, securitiesName, mobile, mobileCheckNum)) {
        pMsg = kInvalidInput;
        return kCannotConnect;
    }
    pMsg = kCheckingText;
    return kCheckingPhone;
}

bool TradeDataBase::connectToTradeServerRandom(const TradeRequester &requester,
                                               const std::string &securitiesName,
                                               const WTTraderAddressList *addressArray,
                                               std::string &pErrMsg) {
    WTTraderAddressList addresses;
    // An explicit list is copied; without one, the broker table's addresses for the named broker
    // are used.
    if (addressArray) {
        addresses = *addressArray;
    } else if (auto layer = m_quoteLayer.lock()) {
        if (auto broker = layer->getSecuritiesAddressInfo(securitiesName))
            addresses = broker->addressList();
    }
    if (addresses.empty()) {
        pErrMsg = "未能找到该券商的交易服务器！";
        return false;
    }
    if (isConnected()) {
        pErrMsg = "交易服务器已处于连接状态，不能再次连接！";
        return false;
    }
    // The record is cleared before the new broker and addresses are written, and the requester
    // becomes the one that hears this attempt's result.
    m_connectLoginInfo->Clear();
    m_connectDelegate = requester;
    m_connectLoginInfo->securitiesName = securitiesName;
    m_connectLoginInfo->addressArray = std::move(addresses);
    // When every address has failed before, all of them become eligible again for this attempt.
    CheckAndResetConnectFailFlags();

    const WTTraderAddressList &list = m_connectLoginInfo->addressArray;
    // Keeps any pick in range: a pick of -7 with 3 addresses gives -7 % 3 = -1, and abs gives 1.
    int index = std::abs(m_randomIndex(int(list.size())) % int(list.size()));
    bool started;
    // A flagged pick is not tried; it is recorded as current so the failover starts from the
    // address after it.
    if (list[size_t(index)]->connectFail()) {
        m_connectLoginInfo->connectIndex = index;
        started = connectToNextTradeServer();
    } else {
        started = connectToTradeServer(list[size_t(index)]->address(), list[size_t(index)]->port(), index) ||
                  connectToNextTradeServer();
    }
    if (!started)
        pErrMsg = "连接所有交易服务器失败！";
    return started;
}

bool TradeDataBase::connectToNextTradeServer() {
    const WTTraderAddressList &list = m_connectLoginInfo->addressArray;
    int n = int(list.size());
    int current = m_connectLoginInfo->connectIndex;
    // Cleared before the loop, so if no address starts the attempt is left as not connecting, with
    // no current index.
    m_connectLoginInfo->isConnecting = false;
    m_connectLoginInfo->connectIndex = -1;
    // The addresses after the current one in turn; without a current one, all of them.
    std::vector<int> order;
    // With current = 1 and n = 3, k runs 1..2 and gives the order 2, 0, skipping the current
    // address; with current = -1 the order is 0, 1, 2.
    for (int k = current < 0 ? 0 : 1; k < n; ++k)
        order.push_back(current < 0 ? k : (current + k) % n);
    for (int index : order) {
        const auto &address = list[size_t(index)];
        if (!address->connectFail() && connectToTradeServer(address->address(), address->port(), index))
            return true;
    }
    return false;
}

bool TradeDataBase::connectToTradeServer(const std::string &host, int port, int index) {
    // A new connect is refused until the previous socket has reported its end, and also for a port
    // outside 1..65535.
    if (m_socketInUse || port <= 0 || port > 65535)
        return false;
    // Queued requests are failed as lost before the queue is cleared, so each one is still
    // answered; clearing the queue also drops any leftover received bytes.
    failQueued();
    ClearRequestGroups();
    // A connection starts from a clean session, so that a request queued while it is being made
    // carries the numbers the gateway expects.
    m_tradeNetData->OnTradeConnectSuccess();
    m_netIdle = true;
    m_connectLoginInfo->connectIndex = index;
    m_connectLoginInfo->isConnecting = true;
    base::Ref<base::Error> error;
    // Only a synchronous refusal is handled here, by flagging the address; a started attempt
    // reports its result later through onSocket.
    if (!m_RunLoopSocket->connectToHost(host, uint16_t(port), kConnectTimeout, &error)) {
        m_connectLoginInfo->isConnecting = false;
        SetConnectFail(m_connectLoginInfo->addressArray, index);
        return false;
    }
    m_socketInUse = true;
    return true;
}

void TradeDataBase::CheckAndResetConnectFailFlags() {
    if (!allFlagged(m_connectLoginInfo->addressArray))
        return;
    for (const auto &address : m_connectLoginInfo->addressArray)
        address->setConnectFail(false);
}

void TradeDataBase::SetConnectFail(const WTTraderAddressList &addressArray, int index) {
    // An index of -1 or past the end flags nothing.
    if (index >= 0 && size_t(index) < addressArray.size())
        addressArray[size_t(index)]->setConnectFail(true);
}

bool TradeDataBase::CheckSecuritiesConnect(const TradeRequester &requester,
                                           const std::string &securitiesName) {
    // True only when connected to a different broker, and then the disconnect has started.
    if (!isConnected() || m_connectLoginInfo->securitiesName == securitiesName)
        return false;
    disconnectTradeServer(requester);
    return true;
}

void TradeDataBase::disconnectTradeServer(const TradeRequester &requester) {
    if (!isConnected())
        return;
    m_connectDelegate = requester;
    // The record is cleared and marked as disconnecting, so the socket's end is reported as
    // kDisconnected to `requester`.
    m_connectLoginInfo->Clear();
    m_connectLoginInfo->isDisconnecting = true;
    m_RunLoopSocket->disconnect();
}

bool TradeDataBase::isConnected() const {
    return m_RunLoopSocket && m_RunLoopSocket->isConnected();
}

bool TradeDataBase::isConnecting() const {
    return m_connectLoginInfo->isConnecting;
}

// --- End of an attempt or a connection

void TradeDataBase::OnTradeConnectSuccessOrFail(bool success) {
    // Whatever ended, no request is in flight and no read is outstanding any more.
    m_netIdle = true;
    stopReplyDeadline();
    m_readPending = false;
    TradeConnectLoginInfo &info = *m_connectLoginInfo;
    if (!success) {
        // A drop or failed attempt answers every queued request with NoReply and flags the address
        // being tried.
        failQueued();
        ClearRequestGroups();
        if (info.isConnecting)
            SetConnectFail(info.addressArray, info.connectIndex);
        m_tradeNetData->OnTradeConnectFail();
    }
    // Read before the flags are reset: an attempt gives 1 whether it succeeded or failed, a
    // requested disconnect gives 2, and any other end gives 0.
    int status = info.isConnecting      ? kConnectAttempt
                 : info.isDisconnecting ? kDisconnected
                                        : kConnectionDropped;
    info.isConnecting = false;
    info.isDisconnecting = false;
    notifyConnect(success, status);
    // Requests made while the connection was being made go out now.
    if (success)
        SendRequest();
}

void TradeDataBase::notifyConnect(bool success, int status) {
    // Copied first, so a listener that installs a new connect delegate during the call does not
    // change the one being read.
    TradeRequester requester = m_connectDelegate;
    if (auto name = std::get_if<std::string>(&requester)) {
        base::NotificationCenter::shared().post(*name, nullptr,
                                                base::Dict{{"TradeConnectNotify", "Conn"},
                                                           {"IsConnectSuccess", success},
                                                           {"ConnectStatus", status}});
    } else if (auto object = std::get_if<base::Ref<base::Object>>(&requester)) {
        if (auto delegate = std::dynamic_pointer_cast<TradeDataDelegate>(*object))
            delegate->OnTradeConnect(success, status);
    }
}

// --- Queue

void TradeDataBase::MakeRequestGroup(TradeRequestRecord record) {
    // With neither a connection nor an attempt, the request is refused with no loss mark; during
    // an attempt it waits in the queue until the connection stands.
    if (!isConnected() && !isConnecting()) {
        failLater(std::move(record), kDisconnectedText, false);
        return;
    }
    m_requestGroups.push_back(std::move(record));
    if (isConnected())
        SendRequest();
}

void TradeDataBase::RefuseRequest(TradeRequestRecord record, const std::string &errMsg) {
    failLater(std::move(record), errMsg, false);
}

void TradeDataBase::RefuseWithoutSession(TradeRequestRecord record) {
    // For example, connected with a check queued gives kVerifyingText, and not connected while an
    // attempt runs gives kConnectingText.
    const char *why = !isConnected()    ? (isConnecting() ? kConnectingText : kDisconnectedText)
                      : phoneCheckOut() ? kVerifyingText
                                        : kSessionEndedText;
    failLater(std::move(record), why, false);
}

const TradeRequestRecord *TradeDataBase::phoneCheckOut() const {
    for (const TradeRequestRecord &record : m_requestGroups)
        if (record.packtype == kTradePackD)
            return &record;
    return nullptr;
}

void TradeDataBase::SendRequest() {
    // Only the head is written, and it stays queued until its reply, its time-out or the end of
    // the connection.
    if (m_requestGroups.empty() || !m_netIdle || !isConnected())
        return;
    TradeRequestRecord &head = m_requestGroups.front();
    // Framing and sealing happen here, at write time, so they use the session as it is at that
    // moment.
    m_tradeNetData->frameForWriting(head);
    m_RunLoopSocket->writeData(head.data, kIOTimeout, kTag);
    m_netIdle = false;
    startReplyDeadline();
    armRead();
}

// Counted from the writing, not re-armed by what arrives: a gateway that keeps sending frames for
// no request must not keep a request unanswered.
void TradeDataBase::startReplyDeadline() {
    // Any earlier deadline is dropped first; the timer captures a weak reference and acts only if
    // the request is still in flight on a standing connection.
    stopReplyDeadline();
    auto weak = weakSelf<TradeDataBase>();
    m_replyDeadline =
        base::Timer::scheduled(kIOTimeout, false, base::Action("replyOverdue", [weak](base::Object *) {
                                   auto self = weak.lock();
                                   if (self && !self->m_netIdle && self->isConnected())
                                       self->closeAsError();
                               }));
}

void TradeDataBase::stopReplyDeadline() {
    // Exchanged out first, so a call made from inside invalidate finds no timer left.
    if (auto timer = std::exchange(m_replyDeadline, nullptr))
        timer->invalidate();
}

void TradeDataBase::armRead() {
    // Only one read is outstanding at a time; the flag is lowered when data arrives or the
    // connection ends.
    if (m_readPending)
        return;
    m_readPending = true;
    m_RunLoopSocket->readDataWithTimeout(kIOTimeout, kTag);
}

void TradeDataBase::ClearRequestGroups() {
    m_requestGroups.clear();
    m_tempNetData = base::Data();
}

void TradeDataBase::CleanTempData(long n) {
    if (n <= 0 || m_tempNetData.empty())
        return;
    // Clamped, so asking for more bytes than are held empties the buffer.
    m_tempNetData.removeFront(std::min(size_t(n), m_tempNetData.length()));
}

void TradeDataBase::failQueued() {
    while (!m_requestGroups.empty()) {
        // Each record is moved out before the pop, and every one is reported as lost.
        failLater(std::move(m_requestGroups.front()), kDisconnectedText, true);
        m_requestGroups.pop_front();
    }
}

void TradeDataBase::failLater(TradeRequestRecord record, std::string errMsg, bool lost) {
    // A request never written still holds its text, the trade password among it.
    wipeSecret(record.data.mutableBytes(), record.data.length());
    if (std::holds_alternative<std::monostate>(record.delegate))
        return;
    // The bytes are dropped before the record is captured, so the closure keeps no request text.
    record.data = base::Data();
    auto weak = weakSelf<TradeDataBase>();
    base::RunLoop::current().performAfter(
        0, base::Action(weak_from_this(), "failRequest",
                        [weak, record = std::move(record), errMsg = std::move(errMsg), lost](base::Object *) {
                            auto self = weak.lock();
                            if (!self)
                                return;
                            const auto &rsp = self->m_tradeNetData->IO_RspData();
                            // The shared reply object is reset and then filled: a lost request
                            // with a kept plain reply is Unreadable, a lost one without is
                            // NoReply, and a refusal is None.
                            rsp->clear();
                            rsp->setSuccessRsp(false);
                            rsp->setLoss(!lost                  ? TradeRspData::Loss::None
                                         : record.unprovenReply ? TradeRspData::Loss::Unreadable
                                                                : TradeRspData::Loss::NoReply);
                            rsp->setUnprovenReason(record.unprovenReply.value_or(""));
                            rsp->dict().set("ErrMsg", errMsg);
                            self->NotifyDelegate(record.delegate, record.funcID, record.reqParams);
                        }));
}

// --- Receiving

void TradeDataBase::readReplies() {
    for (;;) {
        TradeFrameCut cut = cutTradeFrame(m_tempNetData.bytes(), m_tempNetData.length());
        // A partial frame stays in the buffer until more bytes come.
        if (cut.kind == TradeFrameCut::Kind::NeedMore)
            break;
        if (cut.kind == TradeFrameCut::Kind::Corrupt) {
            closeAsError();
            return;
        }
        // The frame's bytes leave the buffer before anything else is done with it, so a frame that
        // is skipped is never read again.
        CleanTempData(long(cut.consumed));
        // Only a frame carrying the in-flight head's request number answers it; any other frame is
        // consumed and ignored.
        bool answersInFlight =
            !m_netIdle && !m_requestGroups.empty() && m_requestGroups.front().synID == cut.header.synID;
        if (!answersInFlight)
            continue;
        // The request stays at the head with its deadline still running.
        if (isPlainUnderSealed(m_requestGroups.front(), cut.header)) {
            keepUnprovenReply(m_requestGroups.front(), cut);
            continue;
        }
        // Popped and marked idle before delivery, so a requester that sends again from its handler
        // has its request written at once.
        TradeRequestRecord record = std::move(m_requestGroups.front());
        m_requestGroups.pop_front();
        // A reply that came damaged (checksum, empty payload, no inflating) says as little as one
        // that cannot be opened: the request ends as unreadable rather than waiting for no answer.
        int reqType = cut.kind == TradeFrameCut::Kind::Deliver
                          ? m_tradeNetData->processRspData(cut.payload.bytes(), cut.payload.length(),
                                                           cut.header, record.funcID, record.packtype)
                          : m_tradeNetData->noAnswer(record.funcID);
        m_netIdle = true;
        stopReplyDeadline();
        deliver(std::move(record), reqType);
        // The requester may have closed the connection or sent the next request.
        if (!isConnected())
            return;
    }
    // Reading continues while a reply is awaited or a partial frame is held.
    if (!m_netIdle || !m_tempNetData.empty())
        armRead();
    // When idle, the next queued request goes out.
    if (m_netIdle)
        SendRequest();
}

bool TradeDataBase::isPlainUnderSealed(const TradeRequestRecord &record, const CommPackInfo &header) {
    // Any request of a type other than F, met by a reply of type F.
    return record.packtype != kTradePackF && header.packtype == kTradePackF;
}

// Only the enciphered block's digest, or the phone-check reply's nonce, proves a reply the gateway's
// answer to an enciphered request or a phone check: a plain one under its number, whatever it says,
// damaged or not, is not the answer, which may still come behind it. The request stays in flight with
// its deadline; what the plain reply said stays with it, for the requester to hear beside the loss
// should the answer never come. A phone check reads nothing of it: its key inputs wait for its answer.
void TradeDataBase::keepUnprovenReply(TradeRequestRecord &record, const TradeFrameCut &cut) {
    // Except for a delivered reply to a C request, the request is only marked as having had a
    // plain reply; a reason kept earlier stays.
    if (record.packtype != kTradePackC || cut.kind != TradeFrameCut::Kind::Deliver) {
        record.unprovenReply = record.unprovenReply.value_or("");
        return;
    }
    // Run to learn the plain reply's reason; the request itself is still not answered.
    m_tradeNetData->processRspData(cut.payload.bytes(), cut.payload.length(), cut.header, record.funcID,
                                   record.packtype);
    record.unprovenReply = m_tradeNetData->IO_RspData()->unprovenReason();
}

void TradeDataBase::deliver(TradeRequestRecord record, int reqType) {
    // A reply that could not be read, or that does not prove itself the answer to the request, still
    // ends the request it came for, as a lost answer: it says nothing of what the gateway did.
    if (reqType == 0) {
        // Zero means unreadable: the answer goes out under the request's own function, and the
        // default ErrMsg is set only when the reply set none.
        reqType = record.funcID;
        const base::Ref<TradeRspData> &rsp = m_tradeNetData->IO_RspData();
        rsp->setSuccessRsp(false);
        rsp->setLoss(TradeRspData::Loss::Unreadable);
        if (!rsp->getRspErrMsg())
            rsp->dict().set("ErrMsg", kUnknownReplyText);
        // A plain reply kept ahead of this one is all that is left to tell beside the loss.
        if (rsp->unprovenReason().empty())
            rsp->setUnprovenReason(record.unprovenReply.value_or(""));
    }
    NotifyDelegate(record.delegate, reqType, record.reqParams);
}

void TradeDataBase::NotifyDelegate(const TradeRequester &requester, int reqType,
                                   const std::optional<base::Dict> &params) {
    const base::Ref<TradeRspData> &rsp = m_tradeNetData->IO_RspData();
    // A name gets a posted notification and an object gets a direct call; a requester of any other
    // kind hears nothing.
    if (auto name = std::get_if<std::string>(&requester)) {
        base::Dict info{{"TradeNetDataNotify", reqType}, {"RspData", rsp}};
        if (params)
            info.set("ReqParams", *params);
        base::NotificationCenter::shared().post(*name, nullptr, std::move(info));
    } else if (auto object = std::get_if<base::Ref<base::Object>>(&requester)) {
        if (auto delegate = std::dynamic_pointer_cast<TradeDataDelegate>(*object))
            delegate->OnTradeDataRsp(reqType, rsp, params);
    }
}

bool TradeDataBase::ProcRecvNotify(const base::Notification &notification, TradeDataDelegate &delegate) {
    // The reverse of the posting in NotifyDelegate; ReqParams is passed on only when it holds a
    // dictionary.
    const base::Value *type = notification.userInfo.find("TradeNetDataNotify");
    if (!type)
        return false;
    const base::Value *params = notification.userInfo.find("ReqParams");
    std::optional<base::Dict> reqParams;
    if (params && params->dict())
        reqParams = *params->dict();
    delegate.OnTradeDataRsp(int(type->intValue()),
                            notification.userInfo.get("RspData").objectAs<TradeRspData>(), reqParams);
    return true;
}

bool TradeDataBase::ProcConnectNotify(const base::Notification &notification, TradeDataDelegate &delegate) {
    // A "Conn" notification counts as handled even when its fields are missing; no call is made
    // then.
    if (notification.userInfo.get("TradeConnectNotify").stringValue() != "Conn")
        return false;
    const base::Value *success = notification.userInfo.find("IsConnectSuccess");
    const base::Value *status = notification.userInfo.find("ConnectStatus");
    if (success && status)
        delegate.OnTradeConnect(success->boolValue(), int(status->intValue()));
    return true;
}

void TradeDataBase::closeAsError() {
    // The relaunch notice goes out first; the socket's end then fails the queue through
    // onSocketDidDisconnect.
    base::NotificationCenter::shared().post(kAppNotify, nullptr,
                                            base::Dict{{"MSG_ID", "Trader_MSG"}, {"Data", "ReLaunchTrader"}});
    m_RunLoopSocket->disconnect();
}

// --- Socket

base::Opt<void> TradeDataBase::onSocket(RunLoopSocket &, const std::string &, uint16_t) {
    TradeMsgCenter::sharedTradeMsgCenter()->TradeConnectionOpened();
    OnTradeConnectSuccessOrFail(true);
    return {};
}

base::Opt<void> TradeDataBase::onSocket(RunLoopSocket &, const base::Data &data, int32_t) {
    // The read has completed; a new one is armed only by readReplies.
    m_readPending = false;
    m_tempNetData.append(data.bytes(), data.length());
    readReplies();
    return {};
}

base::Opt<void> TradeDataBase::onSocket(RunLoopSocket &, const base::Ref<base::Error> &) {
    // An address that fails while others are left to fail over to is no reason to log in again:
    // only the end of the last one is.
    if (m_connectLoginInfo->isConnecting && hasAddressLeftToTry())
        return {};
    base::NotificationCenter::shared().post(kAppNotify, nullptr,
                                            base::Dict{{"MSG_ID", "Trader_MSG"}, {"Data", "ReLaunchTrader"}});
    return {};
}

bool TradeDataBase::hasAddressLeftToTry() const {
    // The current address does not count, even when it is not flagged.
    const WTTraderAddressList &list = m_connectLoginInfo->addressArray;
    for (size_t i = 0; i < list.size(); ++i)
        if (int(i) != m_connectLoginInfo->connectIndex && !list[i]->connectFail())
            return true;
    return false;
}

base::Opt<void> TradeDataBase::onSocketDidDisconnect(RunLoopSocket &) {
    // Lowered before anyone is told, so a listener can start a new connect at once.
    m_socketInUse = false;
    TradeMsgCenter::sharedTradeMsgCenter()->TradeConnectionClosed();
    OnTradeConnectSuccessOrFail(false);
    return {};
}
