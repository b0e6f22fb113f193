/*
 * Looks up, types and resets the request-state packs. The "pack" entry of a request's parameters
 * is cast back to its pack type, and a pack is found in a requester's list by code, plus period or
 * market. Packs keep track of who asked, and are reset for a new day or a new request. KLinePack
 * decides, from the candles it holds and the state of the local cache, whether the cache may serve
 * a request and whether a reply may be shown before a forward batch ends.
 */
#include "DataBase/NetData/RequestPosItem.h"

#include "Common/Util.h"
#include "DataBase/NetData/KLineItem.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"

base::Ref<RequestPosItem> RequestPosItem::getPackFromDict(const base::Ref<base::Object> &pack) {
    return std::dynamic_pointer_cast<RequestPosItem>(pack);
}

// Setting one kind of requester clears the other, so at most one of delegateObject and
// delegateName answers.
void PackBase::setDelegate(const base::Ref<base::Object> &requester) {
    delegate_ = requester;
    delegateName_.clear();
}

void PackBase::setDelegate(std::string notificationName) {
    delegate_.reset();
    delegateName_ = std::move(notificationName);
}

// A notification name counts as a requester even without an object, so only an empty name with an
// unset or expired object means gone.
bool PackBase::isDelegateGone() const {
    return delegateName_.empty() && delegate_.expired();
}

base::Ref<MinLinePack> MinLinePack::getMinLinePack(const std::vector<base::Ref<MinLinePack>> &list,
                                                   const std::string &code) {
    if (!StockFunc::isValidCode(code))
        return nullptr;
    return getItem(list, code);
}

base::Ref<MinLinePack> MinLinePack::getMinLinePackFromDict(const base::Ref<base::Object> &pack) {
    return std::dynamic_pointer_cast<MinLinePack>(pack);
}

// Calling this again with the current date keeps everything. For example, date 20240105 and
// startDay(20240108) drops the minutes and sets pos and readCount to 0.
void MinLinePack::startDay(int32_t quotesDate) {
    if (date == quotesDate)
        return;
    date = quotesDate;
    rspArray.clear();
    pos = 0;
    readCount = 0;
}

void KLinePack::clearRspData() {
    rspCount = 0;
    rspFirstTime = 0;
    rspLastTime = 0;
}

std::optional<int32_t> KLinePack::firstHeldTime() const {
    if (rspArray.empty())
        return std::nullopt;
    auto first = std::dynamic_pointer_cast<KLineItem>(rspArray.front());
    // A first record that is not a KLineItem gives time 0, not nothing.
    return first ? first->time : 0;
}

// For example, with existLocalData 1, localFirstTime 20230101 and a first held candle of 20230301,
// the cache reaches older candles, so the result is true.
bool KLinePack::canReadLocalData(bool isForwardReq) const {
    auto first = firstHeldTime();
    if (!first)
        return true;
    if (!isForwardReq)
        return false;
    if (existLocalData == 0)
        return true;
    if (existLocalData != 1 || localFirstTime <= 0)
        return false;
    return localFirstTime < *first;
}

bool KLinePack::canProcessRsp() const {
    // Only a forward batch that notifies on completion holds replies back.
    if (isGetFirstKLine || reqMode != 2 || !notifyOnGetAllData)
        return true;
    if (reqForwardCount > 0)
        return false;
    auto first = firstHeldTime();
    if (reqForwardToDate <= 0 || !first)
        return true;
    // The batch has reached its target once the first held candle is at or before it. For example,
    // a target of 20220101 and a first candle of 20211215 gives true.
    return reqForwardToDate >= *first;
}

base::Ref<KLinePack> KLinePack::getKLinePack(const std::vector<base::Ref<KLinePack>> &list,
                                             const std::string &code, int32_t ktype) {
    if (!StockFunc::isValidCode(code))
        return nullptr;
    for (const auto &pack : list)
        if (pack && pack->code == code && pack->ktype == ktype)
            return pack;
    return nullptr;
}

base::Ref<KLinePack> KLinePack::getKLinePackFromDict(const base::Ref<base::Object> &pack) {
    return std::dynamic_pointer_cast<KLinePack>(pack);
}

base::Ref<IndexGXPack> IndexGXPack::getIndexGXPack(const std::vector<base::Ref<IndexGXPack>> &list,
                                                   const std::string &indexCode) {
    std::string market = Util::getMarketCode(indexCode);
    if (market.size() != 2)
        return nullptr;
    return getItem(list, market);
}

base::Ref<IndexGXPack> IndexGXPack::getIndexGXPackFromDict(const base::Ref<base::Object> &pack) {
    return std::dynamic_pointer_cast<IndexGXPack>(pack);
}

base::Ref<RequestPosItem> RequestPosDict::initItem(int32_t key, const std::string &code, int32_t reqNo) {
    // An existing item is reset in place rather than replaced, so anyone holding it sees the
    // reset. A pos of -1 makes the next request start over.
    auto &item = items[key];
    if (item) {
        item->isRsp = false;
        item->rspArray.clear();
        item->rspDict.clear();
    } else {
        item = base::make<RequestPosItem>();
    }
    item->code = code;
    item->reqNo = reqNo;
    item->pos = -1;
    item->savedPos = -1;
    item->quotesDate = 0;
    item->dayAfterDate = 0;
    item->isIdle = true;
    return item;
}

base::Ref<RequestPosItem> RequestPosDict::item(int32_t reqNo) const {
    auto found = items.find(reqNo);
    return found == items.end() ? nullptr : found->second;
}

void RequestPosDict::setAllIdle() {
    for (const auto &[key, item] : items)
        item->isIdle = true;
}
