/*
 * Keeps one candle pack per code and period in m_packs and fills it from the disk cache first and
 * from the net data centre second. reqKLine serves chart requests in three steps: it reads cached
 * candles, hands them back on a later pass through DoNotifyDelegate, then sets the pack's
 * position, count and mode and asks the centre for the rest. Chained requests mark the pack with a
 * tag and make this store its manager, so OnRspKLine receives each reply and issues the next
 * request. These chains are older batches down to a date or a count, and day top-ups for week or
 * month lists. calcMultiDayKData builds week and month lists from the day pack into a separate
 * pack, and the save methods write packs back to the cache before dropping them.
 */
#include "Module/StockDataBaseMgnt/KLineNetData.h"

#include "Common/TimeFunc.h"
#include "DataBase/MarketTimes/MarketTimes.h"
#include "Module/StockDataBaseMgnt/LocalFileFunc/LocalFileFunc.h"

#include <algorithm>

namespace {

// True only for week and month, the periods that can be built from day candles.
bool isMultiDay(int ktype) {
    return ktype == StockFunc::WeekPeriod || ktype == StockFunc::MonthPeriod;
}

// Null on an empty pack or when the end item is not a KLineItem; lastCandle below behaves the same
// way.
const KLineItem *firstCandle(const KLinePack &pack) {
    return pack.rspArray.empty() ? nullptr : dynamic_cast<const KLineItem *>(pack.rspArray.front().get());
}

const KLineItem *lastCandle(const KLinePack &pack) {
    return pack.rspArray.empty() ? nullptr : dynamic_cast<const KLineItem *>(pack.rspArray.back().get());
}

// Candles one trading day holds in a period.
int barsPerDay(int ktype, const std::string &code) {
    // Day and longer periods give one candle a day. Shorter ones are counted from the market's
    // minutes per day, e.g. 240 minutes with ktype 2 gives 240 / 5 + 1 = 49.
    if (ktype >= KLineNetData::DayPeriod)
        return 1;
    int minutes = MarketTimes::Instance().getMinCount(code);
    switch (ktype) {
    case 1:
        return minutes;
    case 2:
        return minutes / 5 + 1;
    case 3:
        return minutes / 15 + 1;
    case 4:
        return minutes / 30 + 1;
    case 5:
        return minutes / 60 + 1;
    default:
        return minutes / 240 + 1;
    }
}

// Where the days of whole weeks or months begin: at the first day when the pack holds the
// history's first; otherwise at the first day of the second period held, for the oldest period held
// may lack its first days. The end of the list when every day held falls in one period.
size_t firstWholePeriodDay(const KLinePack &days, int ktype) {
    // A pack that holds the history's first day has no partial oldest period.
    if (days.isGetFirstKLine)
        return 0;
    int oldest = 0;
    for (size_t i = 0; i < days.rspArray.size(); ++i) {
        auto day = dynamic_cast<const KLineItem *>(days.rspArray[i].get());
        // Items that are not KLineItem, or whose period comes out 0 or less, are skipped and never
        // split periods.
        int period = day ? TimeFunc::getWhichPeriod(ktype, day->time) : 0;
        if (period <= 0)
            continue;
        // Example: periods 5, 5, 6 at indexes 0 to 2 return 2, leaving out the two days of period
        // 5.
        if (oldest == 0)
            oldest = period;
        else if (period != oldest)
            return i;
    }
    return days.rspArray.size();
}

} // namespace

// Both constructors hold the centre weakly, so every request returns false once the centre is
// gone.
KLineNetData::KLineNetData() : m_netdatacenter(sharedNetDataCenter()) {}

KLineNetData::KLineNetData(base::Weak<NetDataCenter> netdatacenter)
    : m_netdatacenter(std::move(netdatacenter)) {}

base::Ref<KLinePack> KLineNetData::getKLinePack(const std::string &code, int ktype) const {
    return KLinePack::getKLinePack(m_packs, code, ktype);
}

// Creates and registers an empty pack on first use; later calls with the same code and ktype
// return that same pack.
base::Ref<KLinePack> KLineNetData::getKLinePackWithCreate(const std::string &code, int ktype) {
    if (auto pack = getKLinePack(code, ktype))
        return pack;
    auto pack = base::make<KLinePack>(code, ktype);
    m_packs.push_back(pack);
    return pack;
}

KLineNetData::ObjectList *KLineNetData::getKLineRspArray(const std::string &code, int ktype) const {
    auto pack = getKLinePack(code, ktype);
    return pack ? &pack->rspArray : nullptr;
}

// The refresh count is bars per day times the trading days from the last candle's full date to the
// server date, counted inclusively and capped at MaxReqCount. Example: 49 bars a day and a last
// candle two trading days back give 49 × 3 = 147. Without a centre or a candle, or for a day count
// of 0 or less, one day's worth is asked.
int KLineNetData::refreshCount(const KLinePack &pack) const {
    auto center = netdatacenter();
    const KLineItem *last = lastCandle(pack);
    int bars = barsPerDay(pack.ktype, pack.code);
    if (!center || !last)
        return bars;
    // Minute candles carry a packed time: the day count needs their full date.
    int days = StockFunc::distanceExchangeDays(StockFunc::getKLineFullDate(last->time, pack.ktype),
                                               center->IO_ServerDate) +
               1;
    // The product is taken in 64 bits so that a large day count cannot overflow before the cap.
    return days > 0 ? int(std::min<int64_t>(int64_t(bars) * days, MaxReqCount)) : bars;
}

bool KLineNetData::reqKLine(const QuoteRequester &requester, const std::string &code, int ktype,
                            bool isForwardReq, int reqCount, bool isCalcDayToMultiDay) {
    // Paging back needs a count of candles to ask for.
    if (!StockFunc::isValidCode(code) || ktype < 1 || ktype > 9 || (isForwardReq && reqCount < 1))
        return false;
    // A week or month chart fed from day candles works on the day pack, not on the pack of its own
    // ktype.
    const bool fromDays = isMultiDay(ktype) && isCalcDayToMultiDay;
    auto pack = getKLinePackWithCreate(code, fromDays ? DayPeriod : ktype);
    if (!pack->isIdle || (isForwardReq && pack->isGetFirstKLine))
        return false;
    // The count from before the cache read decides below whether this call is a first load or a
    // continuation.
    const size_t held = pack->rspArray.size();
    bool forward = isForwardReq;
    if (pack->canReadLocalData(isForwardReq)) {
        int read = 0;
        if (readKLineToPack(pack, reqCount, 0, read)) {
            // When candles were held before, what the cache added is older history. It goes to the
            // requester now, and the server is skipped when the cache gave reqCount or more.
            if (held > 0) {
                DoNotifyDelegate(requester, pack);
                if (read >= reqCount)
                    return true;
            } else {
                // The cache gave the history: ask the server for the newest candles only.
                forward = false;
            }
        }
    }
    bool chained = false;
    // For day candles behind a week or month list, paging back becomes a top-up of days through
    // reqMultiDayKLine, and true is returned whatever that call gives. Only a first load that the
    // cache filled goes on below: it refreshes first and tags the pack so OnRspKLine asks for the
    // days afterwards.
    if (fromDays && isForwardReq) {
        if (held > 0 || pack->rspArray.empty()) {
            reqMultiDayKLine(requester, code, ktype, held == 0, true);
            return true;
        }
        pack->tag = MultiDayTagBase + ktype;
        chained = true;
    }

    // There are three request shapes. An empty pack loads the newest MaxReqCount candles from
    // position 0. Paging back asks reqCount candles older than the first held one. Otherwise a
    // refresh from position 0 asks refreshCount candles to cover the days since the last held one.
    if (pack->rspArray.empty()) {
        pack->isForwardReq = true;
        pack->pos = 0;
        pack->reqCount = MaxReqCount;
    } else if (forward) {
        pack->isForwardReq = true;
        pack->reqCount = reqCount;
        pack->pos = firstCandle(*pack) ? firstCandle(*pack)->time : 0;
    } else {
        pack->isForwardReq = false;
        pack->pos = 0;
        pack->reqCount = refreshCount(*pack);
    }
    pack->reqMode = 1;
    pack->reqCount = std::min(pack->reqCount, MaxReqCount);
    // A first load counts as a real forward request even when the cache turned it into a refresh.
    pack->isRealForwardReq = held == 0 ? true : forward;
    setPackRequester(*pack, requester);
    // Only a tagged pack names this store as manager, which brings its reply back to OnRspKLine;
    // any other pack's manager is cleared.
    pack->manager = chained ? weak_from_this() : base::Weak<base::Object>();
    auto center = netdatacenter();
    return center && center->RequestKLine(requester, pack);
}

// Not a page back, so reqKLine refreshes a held pack or loads a new one; MaxReqCount bounds the
// cache read.
bool KLineNetData::reqLatestKLine(const QuoteRequester &requester, const std::string &code, int ktype) {
    return reqKLine(requester, code, ktype, false, MaxReqCount, false);
}

bool KLineNetData::reqKLineForwardBatch(const QuoteRequester &requester, const std::string &code, int ktype,
                                        int toDate, int reqCount, bool notifyOnGetAllData) {
    // A reqCount above 0 selects count mode and toDate is then ignored; otherwise toDate must be
    // positive.
    if (!StockFunc::isValidCode(code) || (toDate <= 0 && reqCount <= 0))
        return false;
    auto pack = getKLinePackWithCreate(code, ktype);
    // A busy pack keeps the chain it is in: nothing of it changes.
    if (pack->isGetFirstKLine || !pack->isIdle)
        return false;
    const bool countMode = reqCount > 0;
    pack->reqForwardToDate = countMode ? 0 : toDate;
    pack->reqForwardCount = reqCount;
    // The cache is read first. In count mode only the shortfall is left for the server, e.g.
    // reqCount 500 with 320 read leaves reqForwardCount 180. In date mode the chain ends once the
    // first candle reaches toDate.
    if (pack->canReadLocalData(true)) {
        int read = 0;
        if (readKLineToPack(pack, countMode ? reqCount : 0, countMode ? 0 : toDate, read)) {
            DoNotifyDelegate(requester, pack);
            // A cache holding the history's first candle means nothing older exists.
            if (pack->isGetFirstKLine)
                return true;
            if (countMode) {
                if (read >= reqCount)
                    return true;
                pack->reqForwardCount = reqCount - read;
            } else if (firstCandle(*pack) && firstCandle(*pack)->time <= toDate) {
                return true;
            }
        }
    }
    if (pack->rspArray.empty()) {
        pack->pos = 0;
    } else {
        int32_t first = firstCandle(*pack) ? firstCandle(*pack)->time : 0;
        // In date mode the chain also stops with false when the first held candle is already at or
        // before toDate, or when toDate lies after it by trading days.
        if (!countMode && (first <= toDate || StockFunc::distanceExchangeDays(toDate, first) < 0))
            return false;
        pack->pos = first;
    }
    // Every batch asks MaxReqCount candles older than pos, whatever the remaining target. The tag
    // and manager bring the reply to OnRspKLine, which decides whether to go on.
    pack->reqCount = MaxReqCount;
    pack->reqMode = 2;
    pack->notifyOnGetAllData = notifyOnGetAllData;
    pack->isForwardReq = true;
    pack->isRealForwardReq = true;
    setPackRequester(*pack, requester);
    pack->manager = weak_from_this();
    pack->tag = countMode ? ForwardCountTag : ForwardToDateTag;
    auto center = netdatacenter();
    return center && center->RequestKLine(requester, pack);
}

base::Opt<void> KLineNetData::OnRspKLine(const base::Ref<ReqParams> &reqParams) {
    // Replies without a pack object are ignored.
    auto pack = reqParams ? KLinePack::getKLinePackFromDict(reqParams->object("pack")) : nullptr;
    if (!pack)
        return {};
    QuoteRequester requester = requesterOfPack(*pack);
    // Date chains call again with the same target and let reqKLineForwardBatch's checks end the
    // chain. Count chains subtract the candles just received, e.g. 180 left minus 200 received
    // stops the chain.
    if (pack->tag == ForwardToDateTag) {
        reqKLineForwardBatch(requester, pack->code, pack->ktype, pack->reqForwardToDate,
                             pack->reqForwardCount, pack->notifyOnGetAllData);
    } else if (pack->tag == ForwardCountTag) {
        pack->reqForwardCount -= pack->rspCount;
        if (pack->reqForwardCount > 0)
            reqKLineForwardBatch(requester, pack->code, pack->ktype, 0, pack->reqForwardCount,
                                 pack->notifyOnGetAllData);
    } else if (pack->tag > MultiDayTagBase && pack->tag <= MultiDayTagBase + 9) {
        // The tag minus MultiDayTagBase gives back the week or month ktype. The top-up counts as a
        // first request, so only the days still missing are asked.
        reqMultiDayKLine(requester, pack->code, pack->tag - MultiDayTagBase, true, true);
    }
    return {};
}

int32_t KLineNetData::multiDayDays(int ktype) {
    return ktype == StockFunc::WeekPeriod ? WeekDays : ktype == StockFunc::MonthPeriod ? MonthDays : 0;
}

bool KLineNetData::reqMultiDayKLine(const QuoteRequester &requester, const std::string &code, int ktype,
                                    bool isFirstReq, bool notifyOnGetAllData) {
    // The target day count. A first request subtracts the days already held, e.g. WeekDays minus
    // 300 held; later calls ask the whole target again, older than the first held day. Once the
    // target is reached the call returns false without a request.
    int64_t count = multiDayDays(ktype);
    if (isFirstReq)
        if (auto days = getKLinePack(code, DayPeriod))
            count -= int64_t(days->rspArray.size());
    return count > 0 && reqKLineForwardBatch(requester, code, DayPeriod, 0, int(count), notifyOnGetAllData);
}

KLineNetData::ObjectList *KLineNetData::calcMultiDayKData(const std::string &code, int ktype, bool isRecalc) {
    auto days = getKLinePack(code, DayPeriod);
    if (!days || days->rspArray.empty() || !isMultiDay(ktype))
        return nullptr;
    // The computed list lives in its own pack at ktype + ComputedPeriodOffset and never mixes with
    // the server's week or month pack of the same code.
    auto computed = getKLinePackWithCreate(code, ktype + ComputedPeriodOffset);
    computed->updateTick = TimeFunc::getCurTick();
    computed->dataExrightType = days->dataExrightType;
    computed->dataExrightDate = days->dataExrightDate;
    // The pack's obj holds a KLineItem snapshot that is created once and reused on later calls.
    auto snapshot = std::dynamic_pointer_cast<KLineItem>(computed->obj);
    if (!snapshot) {
        snapshot = base::make<KLineItem>();
        computed->obj = snapshot;
    }
    // Without isRecalc, the candles built before stay in the list handed to calcMultiDayKLine.
    if (isRecalc)
        computed->rspArray.clear();
    const ObjectList whole(days->rspArray.begin() + std::ptrdiff_t(firstWholePeriodDay(*days, ktype)),
                           days->rspArray.end());
    StockFunc::calcMultiDayKLine(ktype, computed->rspArray, whole, *snapshot);
    // The snapshot then takes its time, close, high, low, volume and amount from the newest day
    // candle.
    if (const KLineItem *last = lastCandle(*days)) {
        snapshot->time = last->time;
        snapshot->closeprice = last->closeprice;
        snapshot->highprice = last->highprice;
        snapshot->lowprice = last->lowprice;
        snapshot->vol = last->vol;
        snapshot->amount = last->amount;
    }
    // What the server's own week or month candles carried moves onto the computed ones.
    if (auto server = getKLinePack(code, ktype); server && !server->rspArray.empty()) {
        auto &mine = computed->rspArray;
        auto &theirs = server->rspArray;
        // Both lists are walked from their newest ends. Equal times copy addStockInfo and bsItem
        // and move both sides; otherwise the side with the later time moves. Example: built times
        // 10, 20, 30 against server times 20, 30, 40 compare 30 with 40 (server moves), then match
        // 30, then 20. A non-KLineItem on either side moves both.
        for (int64_t i = int64_t(mine.size()) - 1, j = int64_t(theirs.size()) - 1; i >= 0 && j >= 0;) {
            auto a = dynamic_cast<KLineItem *>(mine[size_t(i)].get());
            auto b = dynamic_cast<KLineItem *>(theirs[size_t(j)].get());
            if (!a || !b || a->time == b->time) {
                if (a && b) {
                    a->addStockInfo = b->addStockInfo;
                    a->bsItem = b->bsItem;
                }
                --i, --j;
            } else if (a->time > b->time) {
                --i;
            } else {
                --j;
            }
        }
        // The server list is emptied afterwards, so a later call finds nothing to copy from it.
        theirs.clear();
    }
    return &computed->rspArray;
}

void KLineNetData::save(const KLinePack &pack) const {
    // Empty packs are not written, which leaves any cached file as it is.
    if (!pack.rspArray.empty())
        LocalFileFunc::saveKLine(pack.code, pack.ktype, pack.rspArray, pack.isGetFirstKLine);
}

void KLineNetData::saveAndRemoveAllKLines() {
    for (const auto &pack : m_packs)
        save(*pack);
    m_packs.clear();
}

void KLineNetData::saveAndRemoveKLine(const std::string &code) {
    // Each pack of the code is saved before it is erased; packs of other codes stay.
    std::erase_if(m_packs, [&](const base::Ref<KLinePack> &pack) {
        if (pack->code != code)
            return false;
        save(*pack);
        return true;
    });
}

void KLineNetData::setAllIdle() {
    RequestPosItem::setAllIdle(m_packs);
}

bool KLineNetData::readKLineToPack(const base::Ref<KLinePack> &pack, int reqCount, int toDate,
                                   int &preadCount) {
    char first = 0;
    int read = 0, firstTime = 0, lastTime = 0;
    bool usable = LocalFileFunc::readKLine(pack->code, pack->ktype, reqCount, toDate, pack->rspArray, first,
                                           read, firstTime, lastTime);
    // existLocalData becomes 1 when the cache answered and 2 otherwise, and the file's first and
    // last times are kept either way. isGetFirstKLine changes only when candles were read, so a
    // failed read leaves the pack's flag as it was.
    pack->existLocalData = usable ? 1 : 2;
    pack->localFirstTime = firstTime;
    pack->localLastTime = lastTime;
    preadCount = read;
    if (!usable || read < 1 || pack->rspArray.empty())
        return false;
    pack->isGetFirstKLine = first != 0;
    return true;
}

bool KLineNetData::readAllKLineToPack(const base::Ref<KLinePack> &pack) {
    char first = 0;
    if (!LocalFileFunc::readKLine(pack->code, pack->ktype, pack->rspArray, first))
        return false;
    pack->isGetFirstKLine = first != 0;
    return true;
}

void KLineNetData::DoNotifyDelegate(const QuoteRequester &requester, const base::Ref<KLinePack> &pack) {
    // Cached candles are delivered as a forward reply with isRealForwardReq set, under the same
    // "pack" key that OnRspKLine reads.
    pack->isRealForwardReq = true;
    auto params = base::make<ReqParams>(ReqParams{{"isForwardReq", true}});
    params->setObject("pack", pack);
    deliverLater(requester, CandleReplyType, params);
}
