// The traffic half of the coordinator: the request queue with one request in flight, the frame
// reader and the dispatch of each reply to its parser and its requester.
#include "DataBase/DataBase.h"
#include "DataBase/NTDataPageHead.h"
#include "DataBase/NetData/RequestPosItem.h"
#include "base/Clock.h"
#include "base/RunLoop.h"

#include <algorithm>

namespace {

constexpr int HeartBeatType = 2925;
constexpr int AccountErrorType = 2907;
constexpr int NavigationType = 1000;
constexpr int AlarmType = 3001;
// Replies never carry these ids for a request.
constexpr uint8_t NoSeqID = 0;
constexpr uint8_t UnmatchedSeqID = 125;

// Two requests' parameters ask the same: equal plain values. The objects a reply fills (the
// rows, the request state) are whatever the requester holds for this refresh and say nothing of
// what is asked; a requester that asks again with a new cursor or a new number wants an answer of
// its own.
base::Dict plainValues(const ReqParams &params) {
    base::Dict plain;
    for (const auto &[key, value] : params.values)
        if (value.type() != base::Value::Type::Object)
            plain.set(key, value);
    return plain;
}

bool sameParams(const base::Ref<ReqParams> &a, const base::Ref<ReqParams> &b) {
    if (!a || !b)
        return !a && !b;
    return plainValues(*a) == plainValues(*b);
}

// Whether a request holds objects for its reply to fill that the request answered first does not
// share: those are filled by parsing the reply again. Otherwise the results are copied, as the
// shared objects hold the reply already and a second parse would add it twice.
bool holdsOwnObjects(const ReqParams &replaced, const ReqParams &answered) {
    for (const auto &[key, value] : replaced.values)
        if (value.type() == base::Value::Type::Object && answered.get(key).object() != value.object())
            return true;
    return false;
}

double now() {
    return base::Clock::current().monotonic();
}

} // namespace

void DataBase::MakeRequestGroup(const QuoteRequestRecord &record) {
    if (!m_RunLoopSocket || !m_RunLoopSocket->isConnected()) {
        releasePacks(record);
        return;
    }
    if (QuoteRequestRecord *waiting = findWaiting(record)) {
        replaceWaiting(*waiting, record);
        return;
    }
    // A full queue refuses at once rather than leave a request to wait behind a slow link.
    if (m_requestGroups.size() >= MaxQueuedRequests) {
        failLater(record);
        return;
    }
    m_requestGroups.push_back(record);
    m_requestGroups.back().queuedAt = now();
    SendRequest();
}

QuoteRequestRecord *DataBase::findWaiting(const QuoteRequestRecord &record) {
    // The same type, requester, bytes but for the sequence id, and parameters; one withdrawn answers
    // nobody.
    auto same = [&](const QuoteRequestRecord &live) {
        return live.reqType == record.reqType && live.delegate == record.delegate &&
               live.data.length() == record.data.length() && !record.data.empty() &&
               std::equal(record.data.span().begin() + 1, record.data.span().end(),
                          live.data.span().begin() + 1) &&
               sameParams(live.reqParams, record.reqParams) && IsValidRequest(live);
    };
    auto queued = std::find_if(m_requestGroups.begin(), m_requestGroups.end(), same);
    return queued == m_requestGroups.end() ? nullptr : &*queued;
}

// A refresh of what is still waiting takes its place and its time in the queue, so that a
// backlog never builds up: one request goes out, and the one it replaced ends with it, answered by
// the same reply or failed.
void DataBase::replaceWaiting(QuoteRequestRecord &waiting, const QuoteRequestRecord &record) {
    QuoteRequestRecord taken = std::exchange(waiting, record);
    waiting.queuedAt = taken.queuedAt;
    waiting.replaced = std::move(taken.replaced);
    waiting.replaced.insert(waiting.replaced.end(), record.replaced.begin(), record.replaced.end());
    waiting.replaced.push_back(taken.reqParams);
}

// The next id no reply may still come for on this link; none when every id awaits a late reply.
std::optional<uint8_t> DataBase::takeSeqID(int32_t reqType) {
    for (int tries = 0; tries < 256; ++tries) {
        uint8_t id = m_NetDataCenter->getNewSeqID(reqType);
        if (id == NoSeqID)
            return NTDataPageHead::RestartSeqID;
        if (!m_lateSeqIDs.contains(id))
            return id;
    }
    return std::nullopt;
}

void DataBase::SendRequest() {
    if (m_inFlight || m_dispatching || !m_RunLoopSocket->isConnected())
        return;
    while (!m_requestGroups.empty()) {
        QuoteRequestRecord &head = m_requestGroups.front();
        if (head.reqType == HeartBeatType) {
            // No reply comes for it: it takes no id.
            head.data.mutableBytes()[0] = UnmatchedSeqID;
            m_RunLoopSocket->writeData(head.data, IOTimeout, HeartBeatType);
        } else if (now() >= head.queuedAt + IOTimeout) {
            // Its time ran out in the queue: an answer now would come too late to be current.
            failLater(head);
        } else if (IsValidRequest(head)) {
            break;
        }
        m_requestGroups.pop_front();
    }
    if (m_requestGroups.empty())
        return;
    std::optional<uint8_t> seqID = takeSeqID(m_requestGroups.front().reqType);
    if (!seqID) {
        // Every id awaits a late reply: the link is beyond use, and a new one frees them all.
        closeWithProtocolError();
        return;
    }
    m_inFlight = std::move(m_requestGroups.front());
    m_requestGroups.pop_front();
    m_inFlightOverdue = false;
    m_inFlight->seqID = *seqID;
    m_inFlight->data.mutableBytes()[0] = *seqID;
    IO_SendBytes += int32_t(m_inFlight->data.length());
    m_RunLoopSocket->writeData(m_inFlight->data, IOTimeout, m_inFlight->reqType);
    startRead(m_inFlight->reqType);
    if (!m_unheardSince)
        m_unheardSince = now();
    armDeadline();
}

bool DataBase::IsValidRequest(const QuoteRequestRecord &record) const {
    return isWanted(record.reqParams);
}

bool DataBase::isWanted(const base::Ref<ReqParams> &params) const {
    if (!params)
        return true;
    int64_t reqNo = params->get("stockDetailReqNo").intValue();
    return reqNo <= 0 || m_NetDataCenter->isValidStockDetailReqNo(int32_t(reqNo));
}

void DataBase::startRead(int32_t tag) {
    if (m_readPending)
        return;
    m_readPending = true;
    m_RunLoopSocket->readDataWithTimeout(-1, tag);
}

base::Ref<base::Timer> DataBase::scheduleOnce(const char *name, double interval, void (DataBase::*fired)()) {
    base::Weak<DataBase> weak = self<DataBase>();
    return base::Timer::scheduled(interval, false, base::Action(name, [weak, fired](base::Object *) {
                                      if (auto alive = weak.lock())
                                          ((*alive).*fired)();
                                  }));
}

void DataBase::armReplyTimer() {
    stopReplyTimer();
    m_replyTimer = scheduleOnce("OnReplyTimeout", IOTimeout, &DataBase::OnReplyTimeout);
}

void DataBase::stopReplyTimer() {
    if (m_replyTimer)
        m_replyTimer->invalidate();
    m_replyTimer = nullptr;
}

// Due at the request's own deadline, or sooner when the link has been silent that long.
void DataBase::armDeadline() {
    stopDeadline();
    double due = m_inFlight->queuedAt + IOTimeout;
    if (m_unheardSince)
        due = std::min(due, *m_unheardSince + IOTimeout);
    m_deadlineTimer =
        scheduleOnce("OnRequestDeadline", std::max(0.0, due - now()), &DataBase::OnRequestDeadline);
}

void DataBase::stopDeadline() {
    if (m_deadlineTimer)
        m_deadlineTimer->invalidate();
    m_deadlineTimer = nullptr;
}

// A frame that stopped arriving half-way: the stream cannot be trusted any more.
void DataBase::OnReplyTimeout() {
    m_replyTimer = nullptr;
    closeSilentLink();
}

// The request in flight had its time, counted from its queueing. A link that said nothing for
// IOTimeout since a request went out is dead; one that talks (pushes, replies to other ids) fails
// only this request and goes on with the next, keeping its id until the link ends, as a reply to it
// may still come. A frame under its id that is still coming in decides once it is whole: of the
// request's type it is the reply, of any other the request fails then. Should it stop coming, the
// silence check ends the link.
void DataBase::OnRequestDeadline() {
    m_deadlineTimer = nullptr;
    if (!m_inFlight || !m_RunLoopSocket->isConnected())
        return;
    if (m_unheardSince && now() >= *m_unheardSince + IOTimeout) {
        closeSilentLink();
        return;
    }
    if (!m_tempNetData.empty() && m_tempNetData.bytes()[0] == m_inFlight->seqID) {
        m_inFlightOverdue = true;
        return;
    }
    failInFlight();
    SendRequest();
}

void DataBase::failInFlight() {
    QuoteRequestRecord record = std::move(*m_inFlight);
    m_inFlight.reset();
    m_inFlightOverdue = false;
    stopDeadline();
    m_lateSeqIDs[record.seqID] = record.reqType;
    fail(record);
}

// Ends the link as a read time-out of the socket would. A quote server that never answered on it
// is left for the next one in the list after a few such tries, as one that refuses is.
void DataBase::closeSilentLink() {
    if (!m_RunLoopSocket || !m_RunLoopSocket->isConnected())
        return;
    if (m_HQServerIsConnected && !m_answeredOnLink && ++m_silentTries >= SilentTriesPerServer)
        moveToNextHQServer();
    onSocket(*m_RunLoopSocket, RunLoopSocket::makeError(RunLoopSocket::ReadTimeoutError));
    m_RunLoopSocket->disconnect();
}

// Every request still queued or awaiting its reply fails to its requester, once; the buffer goes.
void DataBase::ClearRequestGroups() {
    std::deque<QuoteRequestRecord> ended = std::exchange(m_requestGroups, {});
    if (m_inFlight)
        ended.push_front(std::move(*m_inFlight));
    m_inFlight.reset();
    m_inFlightOverdue = false;
    m_tempNetData = base::Data();
    m_lateSeqIDs.clear();
    m_unheardSince.reset();
    m_readPending = false;
    stopReplyTimer();
    stopDeadline();
    ++m_bufferGeneration;
    for (const QuoteRequestRecord &record : ended)
        fail(record);
}

void DataBase::fail(const QuoteRequestRecord &record, std::optional<int32_t> refusedType) {
    for (const base::Ref<ReqParams> &params : record.replaced)
        failOne(record, params, refusedType);
    failOne(record, record.reqParams, refusedType);
}

void DataBase::failOne(const QuoteRequestRecord &record, const base::Ref<ReqParams> &params,
                       std::optional<int32_t> refusedType) {
    releasePack(params);
    // A withdrawn request has nobody waiting for it: it ends as silently as its reply is dropped.
    if (!isWanted(params))
        return;
    if (std::holds_alternative<std::monostate>(record.delegate))
        DataPoolFailed(record.reqType, params);
    else
        processFailure(record.delegate, record.reqType, params, refusedType);
}

// For a request refused while its requester is still asking: the requester hears it once its
// call has returned.
void DataBase::failLater(const QuoteRequestRecord &record) {
    base::Weak<DataBase> weak = self<DataBase>();
    base::RunLoop::main().performAfter(0, base::Action("failRequest", [weak, record](base::Object *) {
                                           if (auto alive = weak.lock())
                                               alive->fail(record);
                                           else
                                               releasePacks(record);
                                       }));
}

base::Ref<RequestPosItem> DataBase::packOf(const base::Ref<ReqParams> &params) {
    return params ? RequestPosItem::getPackFromDict(params->object("pack")) : nullptr;
}

// A request that ends unanswered leaves its request state idle, so that the series asks again.
void DataBase::releasePack(const base::Ref<ReqParams> &params) {
    if (auto pack = packOf(params))
        pack->isIdle = true;
}

void DataBase::releasePacks(const QuoteRequestRecord &record) {
    for (const base::Ref<ReqParams> &params : record.replaced)
        releasePack(params);
    releasePack(record.reqParams);
}

void DataBase::CleanTempData(size_t count) {
    if (count == 0 || m_tempNetData.empty())
        return;
    m_tempNetData.removeFront(std::min(count, m_tempNetData.length()));
}

void DataBase::closeWithProtocolError() {
    m_RunLoopSocket->disconnect();
}

base::Opt<void> DataBase::onSocket(RunLoopSocket &, const base::Data &data, int32_t tag) {
    m_readPending = false;
    m_unheardSince.reset();
    IO_RecvBytes += int32_t(data.length());
    m_tempNetData.append(data);
    const uint64_t generation = m_bufferGeneration;
    // Requests made while the replies are handed out wait until every whole frame has been read.
    m_dispatching = true;
    while (m_RunLoopSocket->isConnected() && generation == m_bufferGeneration) {
        std::optional<NTDataPageHead> head = NTDataPageHead::read(m_tempNetData.span());
        if (!head)
            break;
        // A length no reply can have is a broken stream, not a reason to wait or to allocate.
        if (head->bodyLength > NetDataCenter::MaxCodeTableBytes) {
            m_dispatching = false;
            closeWithProtocolError();
            return {};
        }
        if (m_tempNetData.length() < head->frameLength())
            break;
        ParseNetData(int16_t(head->type), head->bodyLength, head->seqID);
        if (generation != m_bufferGeneration)
            break;
        CleanTempData(size_t(head->frameLength()));
    }
    m_dispatching = false;
    if (!m_RunLoopSocket->isConnected() || generation != m_bufferGeneration)
        return {};
    // A part of a frame must go on arriving; pushes and strays never hold the request in flight,
    // whose own deadline runs from its sending.
    startRead(tag);
    if (m_tempNetData.empty())
        stopReplyTimer();
    else
        armReplyTimer();
    SendRequest();
    return {};
}

void DataBase::ParseNetData(int16_t type, uint32_t bodyLen, uint8_t seqID) {
    uint32_t headerLength =
        uint16_t(type) == NTDataPageHead::LongHeaderType ? NTDataPageHead::LongSize : NTDataPageHead::Size;
    ByteView frame = m_tempNetData.span().first(headerLength + bodyLen);
    if (type == AccountErrorType) {
        ProcAccountError(m_NetDataCenter->ParseAccountError(frame));
        return;
    }
    // Only the request in flight can be answered; a push, a late reply or a stray frame changes
    // nothing for it.
    if (!answersInFlight(type, seqID)) {
        // The frame that held an overdue request past its deadline turned out to be no reply.
        if (m_inFlightOverdue && m_inFlight && seqID == m_inFlight->seqID)
            failInFlight();
        if (takeLateReply(type, seqID))
            return;
        if (type == AlarmType)
            m_NetDataCenter->ParseAlarmPushData(frame);
        return;
    }
    // The request leaves the queue here, whatever its reply makes of it.
    const QuoteRequestRecord record = std::move(*m_inFlight);
    m_inFlight.reset();
    m_inFlightOverdue = false;
    stopDeadline();
    if (m_HQServerIsConnected) {
        m_answeredOnLink = true;
        m_silentTries = m_HQServersTried = 0;
    }
    if (IsValidRequest(record))
        deliver(record, type, frame);
    progressStep();
}

// A reply answers the request sent under its id with its type, or refuses it (a type of 0 or
// less); the navigation server's list answers the navigation request whatever its id.
bool DataBase::answersInFlight(int16_t type, uint8_t seqID) const {
    if (!m_inFlight)
        return false;
    if (type == NavigationType && m_inFlight->reqType == NavigationType)
        return true;
    return seqID != NoSeqID && seqID != UnmatchedSeqID && seqID == m_inFlight->seqID &&
           (type == m_inFlight->reqType || type <= 0);
}

// A reply, or a refusal, that came for a request already failed: it ends the wait for it, and its
// id can be given out again. Frames of another type under that id are strays and change nothing.
bool DataBase::takeLateReply(int16_t type, uint8_t seqID) {
    auto late = m_lateSeqIDs.find(seqID);
    if (late == m_lateSeqIDs.end() || (type != late->second && type > 0))
        return false;
    m_lateSeqIDs.erase(late);
    return true;
}

// Parses a matched reply and hands it to its requester; a reply of type 0 or less is the server's
// refusal, except for the fund series, which answer so when they have no data.
void DataBase::deliver(const QuoteRequestRecord &record, int16_t type, ByteView frame) {
    int requested = record.reqType;
    bool emptySeries = requested == 2312 || requested == 2313 || requested == 2314;
    if (type <= 0 && !emptySeries) {
        fail(record, type);
        return;
    }
    int effective = type <= 0 ? requested : type;
    parseReply(effective, frame, record.reqParams);
    advanceLogin(effective, record.reqParams);
    // A day's list that the reply left with rows still to ask (started over on a new day, or past
    // a full page) is answered by the reply to those rows, asked now under the same parameters:
    // its requester hears once, never of the empty list nor of an older part of the day.
    std::vector<base::Ref<ReqParams>> rowsFollow;
    auto end = [&](const base::Ref<ReqParams> &params) {
        if (params && NetDataCenter::RowsFollow(*params))
            rowsFollow.push_back(params);
        else
            answer(record.delegate, effective, params);
    };
    // The requests this one took the place of are answered by the same reply, in their own
    // parameters, before it.
    for (const base::Ref<ReqParams> &params : record.replaced) {
        if (params && params != record.reqParams) {
            if (holdsOwnObjects(*params, *record.reqParams))
                parseReply(effective, frame, params);
            else
                for (const auto &[key, value] : record.reqParams->values)
                    params->set(key, value);
        }
        end(params);
    }
    end(record.reqParams);
    if (rowsFollow.empty())
        return;
    if (!m_RunLoopSocket->isConnected() ||
        !m_NetDataCenter->RequestFollowingRows(record.delegate, effective, rowsFollow))
        for (const base::Ref<ReqParams> &params : rowsFollow)
            answer(record.delegate, effective, params);
}

void DataBase::answer(const QuoteRequester &requester, int32_t type, const base::Ref<ReqParams> &params) {
    if (std::holds_alternative<std::monostate>(requester))
        DataPoolCallBack(type, params);
    else
        processRsp(requester, type, params);
}

void DataBase::parseReply(int type, ByteView frame, const base::Ref<ReqParams> &params) {
    NetDataCenter &center = *m_NetDataCenter;
    switch (type) {
    case 1000:
        center.ParseServerAddress(frame);
        break;
    case 1003:
        center.ParseSecuritiesAddressInfo(frame);
        break;
    case 2206:
    case 2310:
    case 2915:
    case 2939:
    case 2940:
        NetDataCenter::ParseStockDetailInfo(type, frame, params);
        break;
    case 2207:
        center.ParseMarketIndex(frame);
        break;
    case 2300:
    case 2301:
        NetDataCenter::ParseFundList(frame, params);
        break;
    case 2311:
    case 2312:
    case 2313:
    case 2314:
    case 2917:
    case 2922:
    case 2923:
    case 2924:
    case 2931:
    case 2932:
    case 2965:
    case 2966:
    case 2969:
    case 2970:
    case 2971:
    case 2976:
    case 2977:
        center.ParseRspArray(type, frame, params);
        break;
    case 2330:
        NetDataCenter::ParseFundCompany(frame, params);
        break;
    case 2331:
        NetDataCenter::ParseOpenFundList(frame, params);
        break;
    case 2600:
        center.ParseRealInformation(frame, params);
        break;
    case 2908:
        center.ParseRecommUser(frame);
        break;
    case 2912:
        NetDataCenter::ParseUpDownMyStocksByUserName(frame, params);
        break;
    case 2918:
    case 2919:
    case 2920:
    case 2928:
        NetDataCenter::ParseLevel2DD_(type, frame, params);
        break;
    case 2929:
        NetDataCenter::ParseIndexGX(frame, params);
        break;
    case 2933:
        NetDataCenter::ParseLevel2BS(frame, params);
        break;
    case 2936:
        center.ParseUserInf(frame);
        break;
    case 2937:
        center.ParseProdClass(frame);
        break;
    case 2938:
        NetDataCenter::ParseMerchandiseList(frame, params);
        break;
    case 2942:
        center.ParseMinLine(frame, params);
        break;
    case 2943:
        center.ParseSearchStocks(frame, params);
        break;
    case 2944:
        center.ParseKLine(frame, params);
        break;
    case 2949:
        NetDataCenter::ParseStockPoolConfigInfo(frame, params);
        break;
    case 2950:
        NetDataCenter::ParseStockPoolStockList(frame, params);
        break;
    case 2955:
        center.ParseStockListCom(frame, params);
        break;
    case 2956:
        center.ParseMarketStockList(frame, params);
        break;
    case 2963:
        center.ParseServerTime(frame);
        break;
    case 2968:
        center.ParseSearchStocksWithPrice(frame, params);
        break;
    case 2972:
        NetDataCenter::ParseWebPower(frame, params);
        break;
    case 3001:
        center.ParseAlarmData(frame, params);
        break;
    default:
        // Delivered with the parameters as the builder left them.
        break;
    }
}

void DataBase::processRsp(const QuoteRequester &requester, int32_t reqType,
                          const base::Ref<ReqParams> &reqParams) {
    if (const std::string *name = std::get_if<std::string>(&requester)) {
        base::Dict info{{NetDataNotify, reqType}};
        if (reqParams)
            info.set("ReqParams", reqParams);
        base::NotificationCenter::shared().post(*name, nullptr, std::move(info));
    } else if (const auto *object = std::get_if<base::Ref<DataPoolDelegate>>(&requester)) {
        if (*object)
            (*object)->DataPoolCallBack(reqType, reqParams);
    }
}

void DataBase::processFailure(const QuoteRequester &requester, int32_t reqType,
                              const base::Ref<ReqParams> &reqParams, std::optional<int32_t> refusedType) {
    if (const std::string *name = std::get_if<std::string>(&requester)) {
        base::Dict info{{NetDataNotify, reqType}, {NetDataFailed, true}};
        if (reqParams)
            info.set("ReqParams", reqParams);
        if (refusedType)
            info.set(NetDataRefusedType, *refusedType);
        base::NotificationCenter::shared().post(*name, nullptr, std::move(info));
    } else if (const auto *object = std::get_if<base::Ref<DataPoolDelegate>>(&requester)) {
        if (*object && !(*object)->DataPoolFailed(reqType, reqParams).implemented() && refusedType)
            (*object)->DataPoolCallBack(*refusedType, reqParams);
    }
}

bool DataBase::ProcRecvNotify(const base::Notification &notification, DataPoolDelegate &delegate) {
    if (!notification.userInfo.has(NetDataNotify))
        return false;
    auto type = int32_t(notification.userInfo.get(NetDataNotify).intValue());
    auto params = notification.userInfo.get("ReqParams").objectAs<ReqParams>();
    if (notification.userInfo.get(NetDataFailed).boolValue()) {
        base::Value refused = notification.userInfo.get(NetDataRefusedType);
        if (!delegate.DataPoolFailed(type, params).implemented() && !refused.isNull())
            delegate.DataPoolCallBack(int32_t(refused.intValue()), params);
    } else
        delegate.DataPoolCallBack(type, params);
    return true;
}
