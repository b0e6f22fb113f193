#pragma once

#include "DataBase/WT/TradeConnectLoginInfo.h"
#include "DataBase/WT/TradeNetDataCenter.h"

#include "RunLoopSocket.h"
#include "base/NotificationCenter.h"
#include "base/Object.h"
#include "base/Timer.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

class NetDataCenter;

// What a trade requester object hears. Both operations are optional.
class TradeDataDelegate {
public:
    virtual ~TradeDataDelegate() = default;
    // A reply, or the failure of a request, with the function the request asked for (the phone
    // check: -100). The reply object is shared and valid only during the call.
    virtual base::Opt<void> OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                           const std::optional<base::Dict> &params) {
        (void)reqType, (void)rspData, (void)params;
        return base::notImplemented;
    }
    // A connection result; `status` is one of TradeDataBase::ConnectStatus.
    virtual base::Opt<void> OnTradeConnect(bool success, int status) {
        (void)success, (void)status;
        return base::notImplemented;
    }
};

// The one connection of the process to a broker's trade gateway. It picks a gateway address of the
// broker at random and fails over to the others, drives the connect-and-phone-check sequence one
// step per call, queues requests with exactly one in flight (10 s to write it and 10 s for its
// reply), cuts the received stream into frames and hands each reply to the requester of the
// request it answers: an object implementing TradeDataDelegate, or a notification name under which
// the reply is posted ("TradeNetDataNotify", "RspData", "ReqParams"). The trading screens and the
// trade data objects are its requesters; it owns the trade message layer and the session record.
// Everything runs on the main run loop.
//
// Every request is answered exactly once, on a later run-loop pass, always under the function it
// asked for: by its reply, or by a failure with the success flag cleared and an "ErrMsg" —
// kDisconnectedText when it was made while no connection stood or was still queued when the
// connection ended (also by a time-out); when it needed the session and no phone check stood on the
// connection, kConnectingText while the connection is still being made, kVerifyingText while a
// phone check is out and kSessionEndedText otherwise; "密钥验证失败" when its reply could not be
// opened, kUnknownReplyText when the reply under its request number was of no kind the codec knows,
// of another packet type than the request (an enciphered reply to a plain request, a phone-check
// reply to a message or the reverse), of another function or named none, or came damaged (a bad
// checksum, an empty payload, a compressed payload that does not inflate). A failure that is no answer
// carries the reply's loss mark (TradeRspData::loss) saying why: NoReply when the connection ended or
// gave up with the request queued or in flight, Unreadable when a reply came under its number that
// could not be read or did not prove itself its answer; a refusal never carries one. A reply proves
// only what it says: one of another function says nothing of what the gateway did with this request,
// and the session keeps nothing of it. A plain reply to an enciphered request or to a phone check,
// damaged or not, is not its answer at all: the request stays in flight for the answer behind it, and
// should none come, or should the reply behind it be unreadable too, its loss is Unreadable and
// carries the reason the plain reply to an enciphered request gave as the unproven reason (the reply
// behind it, enciphered and naming no function, tells its own instead). An unproven reason is never
// "ErrMsg".
// Each request written has 10 s from its writing for its reply, however many other bytes arrive
// meanwhile; past them the connection gives up as on any time-out.
// Only the reply to the request in flight, its time-out or the end of the connection frees the line;
// a frame for no request is consumed and the read goes on, so that no request is ever written
// twice. Requests are framed, and sealed, as they are written, never before. A frame announcing an
// impossible length closes the connection as an error. Every unasked end of a connection posts
// "AppNotify" with "ReLaunchTrader"; a connect that fails while the broker has addresses left to fail
// over to posts nothing, so a connect that ends on another address shows no alert.
class TradeDataBase : public base::Object, public RunLoopSocketDelegate, public TradeNetDataTarget {
public:
    using RunLoopSocketDelegate::onSocket;

    static constexpr double kIOTimeout = 10.0;
    static constexpr double kConnectTimeout = 10.0;
    static constexpr const char *kDisconnectedText = "交易服务器已断开，请重新登录！";
    static constexpr const char *kUnknownReplyText = "无法识别交易服务器的应答";
    // The connection stands but its session does not: its phone check failed or was lost.
    static constexpr const char *kSessionEndedText = "交易会话已结束，请重新登录！";
    // The connection is still being made.
    static constexpr const char *kConnectingText = "正在连接交易服务器，请稍候";
    // A phone check is out: the session stands again, or not, when its reply comes.
    static constexpr const char *kVerifyingText = "正在验证，请稍候";

    // Results of ConnectAndCheckPhone.
    enum ConnectCode {
        kRequestingBrokers = 100,
        kNoBrokers = -101,
        kCannotConnect = -1,
        kConnecting = 1,
        kDisconnecting = 10,
        kCheckingPhone = 2,
        kReady = 0,
        // Another requester's phone check is out: nothing is sent, and kVerifyingText says to wait.
        kCheckPending = 3,
    };
    // The status of a connection result.
    enum ConnectStatus {
        kConnectionDropped = 0, // an established connection ended without being asked to
        kConnectAttempt = 1,    // a connect attempt ended
        kDisconnected = 2,      // a requested disconnect ended
    };

    // The process-wide connection, created on first use.
    static base::Ref<TradeDataBase> sharedTradeDataBase();
    // A connection of its own with its message layer and session record.
    static base::Ref<TradeDataBase> create();
    TradeDataBase();
    ~TradeDataBase() override;
    TradeDataBase(const TradeDataBase &) = delete;
    TradeDataBase &operator=(const TradeDataBase &) = delete;

    // The quote layer holding the broker table; not retained.
    void setQuoteLayer(base::Weak<NetDataCenter> layer) { m_quoteLayer = std::move(layer); }
    // The pick among n addresses; by default seeded with the current second.
    void setRandomIndex(std::function<int(int n)> pick) { m_randomIndex = std::move(pick); }

    // One step of the connect sequence; see ConnectCode. `pMsg` receives the step's text. The
    // requester calls again after each connection result or phone-check reply until it gets 0. While
    // a phone check is out the step does nothing (waitForPhoneCheck), not even close the connection
    // for another broker.
    // Without `addressArray` the broker's gateway addresses come from the broker table.
    int ConnectAndCheckPhone(const TradeRequester &requester, const std::string &securitiesName,
                             const WTTraderAddressList *addressArray, const std::string &mobile,
                             const std::string &mobileCheckNum, std::string &pMsg);
    // Sends the phone check on the standing connection, checked or not (the phone verification checks
    // a new mobile): kCheckingPhone, or kCannotConnect with "输入内容包含无效字符！" for a mobile or code
    // the check cannot carry. Every check goes through here, one at a time: while one is out nothing
    // is sent, its own requester gets kCheckingPhone and anyone else kCheckPending.
    int CheckPhone(const TradeRequester &requester, const std::string &securitiesName,
                   const std::string &mobile, const std::string &mobileCheckNum, std::string &pMsg);
    // While a phone check is out nothing is to change on the connection, for any broker: its own
    // requester gets kCheckingPhone, anyone else kCheckPending with kVerifyingText. None when no
    // check is out.
    std::optional<int> waitForPhoneCheck(const TradeRequester &requester, std::string &pMsg) const;
    // Starts a connect attempt to a random address; false with `pErrMsg` when none started.
    bool connectToTradeServerRandom(const TradeRequester &requester, const std::string &securitiesName,
                                    const WTTraderAddressList *addressArray, std::string &pErrMsg);
    // After a failed attempt: tries the following addresses not flagged as failed.
    bool connectToNextTradeServer();
    bool connectToTradeServer(const std::string &host, int port, int index);
    // Clears the failure flags of the session's addresses when every one is set.
    void CheckAndResetConnectFailFlags();
    static void SetConnectFail(const WTTraderAddressList &addressArray, int index);
    // Closes a connection to another broker than the one named (true) with `requester` to hear it.
    bool CheckSecuritiesConnect(const TradeRequester &requester, const std::string &securitiesName);
    // Closes the connection if it is up; `requester` hears the status-2 result.
    void disconnectTradeServer(const TradeRequester &requester);
    bool isConnected() const;

    // The queue: called by the message layer.
    void MakeRequestGroup(TradeRequestRecord record) override;
    void RefuseRequest(TradeRequestRecord record, const std::string &errMsg) override;
    // kDisconnectedText while no connection stands or is being made, kConnectingText while one is
    // being made, kVerifyingText while a phone check is out, else kSessionEndedText.
    void RefuseWithoutSession(TradeRequestRecord record) override;
    // The queued phone check, none when no check is out.
    const TradeRequestRecord *phoneCheckOut() const;
    void SendRequest();
    void ClearRequestGroups();
    // Removes the first n bytes of the receive buffer; nothing for n <= 0.
    void CleanTempData(long n);

    // Turn a notification back into the requester's own call; false when it is none of that kind.
    static bool ProcRecvNotify(const base::Notification &notification, TradeDataDelegate &delegate);
    static bool ProcConnectNotify(const base::Notification &notification, TradeDataDelegate &delegate);

    const base::Ref<TradeNetDataCenter> &IO_TradeNetData() const { return m_tradeNetData; }
    base::Ref<TradeConnectLoginInfo> IO_ConnectLoginInfo() const override { return m_connectLoginInfo; }
    const TradeRequester &connectDelegate() const { return m_connectDelegate; }
    void setConnectDelegate(TradeRequester requester) { m_connectDelegate = std::move(requester); }
    const std::deque<TradeRequestRecord> &m_RequestGroups() const { return m_requestGroups; }
    bool m_isNetIdle() const { return m_netIdle; }

    base::Opt<void> onSocket(RunLoopSocket &sock, const std::string &host, uint16_t port) override;
    base::Opt<void> onSocket(RunLoopSocket &sock, const base::Data &data, int32_t tag) override;
    base::Opt<void> onSocket(RunLoopSocket &sock, const base::Ref<base::Error> &error) override;
    base::Opt<void> onSocketDidDisconnect(RunLoopSocket &sock) override;

private:
    void OnTradeConnectSuccessOrFail(bool success);
    void readReplies();
    static bool isPlainUnderSealed(const TradeRequestRecord &record, const CommPackInfo &header);
    void keepUnprovenReply(TradeRequestRecord &record, const TradeFrameCut &cut);
    void deliver(TradeRequestRecord record, int reqType);
    void NotifyDelegate(const TradeRequester &requester, int reqType,
                        const std::optional<base::Dict> &params);
    void notifyConnect(bool success, int status);
    // The requester hears on a later pass that the request failed: refused, or `lost` when it was
    // queued and may have reached the gateway.
    void failLater(TradeRequestRecord record, std::string errMsg, bool lost);
    void failQueued();
    void armRead();
    // The reply to the request just written is due kIOTimeout from now.
    void startReplyDeadline();
    void stopReplyDeadline();
    void closeAsError();
    bool isConnecting() const;
    // Whether an address of the attempt's broker, other than the one being tried, has not failed.
    bool hasAddressLeftToTry() const;

    base::Ref<RunLoopSocket> m_RunLoopSocket;
    base::Data m_tempNetData;
    std::deque<TradeRequestRecord> m_requestGroups;
    bool m_netIdle = true;
    bool m_readPending = false;
    base::Ref<base::Timer> m_replyDeadline;
    // A connect was started and its socket has not reported its end yet.
    bool m_socketInUse = false;
    base::Ref<TradeNetDataCenter> m_tradeNetData;
    base::Ref<TradeConnectLoginInfo> m_connectLoginInfo = base::make<TradeConnectLoginInfo>();
    TradeRequester m_connectDelegate;
    base::Weak<NetDataCenter> m_quoteLayer;
    std::function<int(int)> m_randomIndex;
};
