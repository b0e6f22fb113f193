/*
 * Facade between news screens and the news bus: each req method builds a request dictionary,
 * stamps it with a per-facade serial and posts it under the facade's own notify ID, and
 * vcMsgCenterProcess receives the replies sent back under that ID. newest_ is the state shared by
 * both ends: postNotify records the latest serial per FuncID, and takeAwaited admits only a reply
 * carrying that serial, then forgets it. setUp must run before any request so that vcTag_ exists
 * and the observer is registered. Admitted replies are decoded by FuncID into exactly one delegate
 * callback, success or error.
 */
#include "Module/NewsDataBaseMgnt/NewsData/NewsData.h"

#include "DataManagement/DLDataManagement/DLDataManagement.h"
#include "DataManagement/DLDataManagement/DataInterface/QVNNewsDataInterface.h"
#include "DataManagement/DLDataManagement/QVNNewsDataManagement/QVNNewsDataManagement.h"
#include "DataManagement/DLMsgCenter/DLMsgData.h"

namespace {

using Fetcher = QVNNewsDataManagement;

// Collects the elements of an array value that are objects of type T; a value that is not an array
// gives an empty vector, and elements of another type are skipped (an array of three holding one
// foreign item gives two).
template <class T> std::vector<base::Ref<T>> objects(const base::Value &array) {
    std::vector<base::Ref<T>> out;
    if (const base::Array *items = array.array())
        for (const base::Value &item : *items)
            if (base::Ref<T> record = item.objectAs<T>())
                out.push_back(std::move(record));
    return out;
}

} // namespace

void NewsData::setUp() {
    // Each facade gets its own notify ID, so replies meant for another facade never reach this
    // observer.
    vcTag_ = DLDataManagement::sharedDLDataManagement()->getNewNotifyID();
    base::Weak<NewsData> weak = weakSelf<NewsData>();
    // The callback holds only a weak reference, so the registration does not keep the facade
    // alive; after release the lock fails and the reply is dropped.
    base::NotificationCenter::shared().addObserver(weak, vcTag_, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            self->vcMsgCenterProcess(n);
    });
}

NewsData::~NewsData() {
    // Unregisters by identity so that nothing is delivered to a destroyed facade.
    base::NotificationCenter::shared().removeObserver(this);
}

void NewsData::reqNewsTopLineArray() {
    postNotify(NewsTopLineArrayFuncID, QVNNewsDataInterface::MakeRequestNewsTopLineArray());
}

void NewsData::reqNewsColumnArray() {
    postNotify(NewsColumnArrayFuncID, QVNNewsDataInterface::MakeRequestNewsColumnArray());
}

void NewsData::reqNewsList(const std::string &listUrl) {
    postNotify(NewsListFuncID, QVNNewsDataInterface::MakeRequestNewsList(listUrl));
}

void NewsData::reqNewsContent(const std::string &contentUrl) {
    postNotify(NewsContentFuncID, QVNNewsDataInterface::MakeRequestNewsContent(contentUrl));
}

void NewsData::reqTodayInfoBomb(const std::string &code, int todayNumDate) {
    postNotify(TodayInfoBombFuncID, QVNNewsDataInterface::MakeRequestTodayInfoBomb(code, todayNumDate));
}

void NewsData::reqStockNewsList(const std::string &code) {
    postNotify(StockNewsListFuncID, QVNNewsDataInterface::MakeRequestStockNewsList(code));
}

// MarketBoardFuncID has no case in vcMsgCenterProcess, so its reply, once admitted, reaches the
// default branch and calls nothing.
void NewsData::reqMarketBoard() {
    postNotify(MarketBoardFuncID, QVNNewsDataInterface::MakeRequestMarketBoard());
}

void NewsData::postNotify(int funcID, base::Dict reqData) {
    // Serials only grow within a facade: two reqNewsList calls carry 1 and 2, and newest_[400]
    // ends at 2.
    reqData.set(ReqSerial, ++serial_);
    // A newer request of the same kind overwrites the awaited serial, which makes the reply to the
    // older one stale.
    newest_[funcID] = serial_;
    base::NotificationCenter::shared().post(MsgCenterNotify, nullptr,
                                            DLMsgData::encapMsg("", vcTag_, std::to_string(funcID),
                                                                DLMsgData::NewsDataSource, std::move(reqData),
                                                                base::Dict()));
}

bool NewsData::takeAwaited(const base::Dict &envelope) {
    // Unknown or cancelled FuncIDs have no entry and are rejected. Continuing the example: the
    // reply with reqSerial 1 mismatches 2 and is dropped; the reply with 2 matches.
    auto awaited = newest_.find(envelope.get(DLMsgData::FuncID).intValue());
    if (awaited == newest_.end() || envelope.get(DLMsgData::ReqData)[ReqSerial].intValue() != awaited->second)
        return false;
    // Erasing makes each serial count once, so a second copy of the same reply is also rejected.
    newest_.erase(awaited);
    return true;
}

void NewsData::vcMsgCenterProcess(const base::Notification &notification) {
    // Stale, cancelled or foreign replies stop here, before any decoding.
    if (!takeAwaited(notification.userInfo))
        return;
    const base::Value rsp = notification.userInfo.get(DLMsgData::RspData);
    const bool success = rsp[Fetcher::SuccessRsp].boolValue();
    const std::string failMsg = rsp[Fetcher::FailMsg].stringValue();
    // The reply has already been taken off newest_ even when the owner is gone; the result is
    // simply dropped.
    auto owner = delegate_.lock();
    if (!owner)
        return;
    switch (notification.userInfo.get(DLMsgData::FuncID).intValue()) {
    case NewsTopLineArrayFuncID:
        // Headlines alone treat a missing array as a failure, with UnreadableMessage, so an owner
        // can tell an unreadable reply from an empty list.
        if (!success)
            owner->updateNewsTopLineArrayError(failMsg);
        else if (!rsp[Fetcher::RspArray].array())
            owner->updateNewsTopLineArrayError(UnreadableMessage);
        else
            owner->updateNewsTopLineArray(objects<NewsSummaryInfo>(rsp[Fetcher::RspArray]));
        break;
    case NewsColumnArrayFuncID:
        // Columns and info bombs go through objects, so a missing array arrives as an empty vector
        // rather than as an error.
        success ? owner->updateNewsColumnArray(objects<NewsColumnItemInfo>(rsp[Fetcher::RspArray]))
                : owner->updateNewsColumnArrayError(failMsg);
        break;
    case NewsListFuncID:
        // A missing or wrongly typed object is passed on as an empty reference, which the owner
        // must check.
        success ? owner->updateNewsList(rsp[Fetcher::RspNewsListInfo].objectAs<NewsListInfo>())
                : owner->updateNewsListError(failMsg);
        break;
    case NewsContentFuncID:
        success ? owner->updateNewsContent(rsp[Fetcher::RspNewsContentInfo].objectAs<NewsContentInfo>())
                : owner->updateNewsContentError(failMsg);
        break;
    case TodayInfoBombFuncID:
        success ? owner->updateTodayInfoBombArray(objects<NewsSummaryInfo>(rsp[Fetcher::RspArray]))
                : owner->updateTodayInfoBombArrayError(failMsg);
        break;
    case StockNewsListFuncID: {
        const base::Value categories = rsp[Fetcher::RspStockNewsListInfo];
        // A non-array value is replaced by an empty array, so the callback always receives an
        // array.
        success ? owner->updateStockNewsList(categories.array() ? *categories.array() : base::Array())
                : owner->updateStockNewsListError(failMsg);
        break;
    }
    default:
        break;
    }
}
