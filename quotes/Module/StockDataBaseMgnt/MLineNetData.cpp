/*
 * Keeps one MinLinePack per code in m_packs. The first reqMinLine for a code creates its pack, and
 * later requests reuse it. Each request refreshes the pack's tag and requester and seeds an idle
 * pack from the local file before handing it to the net data centre. DoNotifyDelegate passes the
 * pack back under the "pack" key.
 */
#include "Module/StockDataBaseMgnt/MLineNetData.h"

#include "Module/StockDataBaseMgnt/LocalFileFunc/LocalFileFunc.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"

MLineNetData::MLineNetData() : m_netdatacenter(sharedNetDataCenter()) {}

MLineNetData::MLineNetData(base::Weak<NetDataCenter> netdatacenter)
    : m_netdatacenter(std::move(netdatacenter)) {}

base::Ref<MinLinePack> MLineNetData::getMinLinePack(const std::string &code) const {
    return MinLinePack::getMinLinePack(m_packs, code);
}

std::vector<base::Ref<base::Object>> *MLineNetData::getMinLineRspArray(const std::string &code) const {
    auto pack = getMinLinePack(code);
    return pack ? &pack->rspArray : nullptr;
}

void MLineNetData::reqMinLine(const QuoteRequester &requester, const std::string &code, int tag) {
    if (!StockFunc::isValidCode(code))
        return;
    // A repeated request for a code reuses its pack, so the newest tag and requester replace the
    // earlier ones.
    auto pack = getMinLinePack(code);
    if (!pack) {
        pack = base::make<MinLinePack>(code);
        m_packs.push_back(pack);
    }
    pack->tag = tag;
    setPackRequester(*pack, requester);
    auto center = netdatacenter();
    if (!center)
        return;
    if (pack->isIdle) {
        pack->startDay(center->IO_QuotesDate);
        // The file is read only into an empty array. Afterwards readCount and pos both equal the
        // number of minutes read: 120 minutes leave pos at 120.
        if (pack->rspArray.empty() && LocalFileFunc::readMinLine(code, pack->rspArray, pack->date) &&
            !pack->rspArray.empty()) {
            pack->readCount = int32_t(pack->rspArray.size());
            pack->pos = pack->readCount;
        }
    }
    center->RequestMinLine(pack);
}

void MLineNetData::saveAndRemoveMinLine(const std::string &code) {
    // Removes every pack whose code matches. The next reqMinLine for that code starts a fresh
    // pack.
    std::erase_if(m_packs, [&](const base::Ref<MinLinePack> &pack) { return pack->code == code; });
}

void MLineNetData::setAllIdle() {
    RequestPosItem::setAllIdle(m_packs);
}

void MLineNetData::DoNotifyDelegate(const QuoteRequester &requester, const base::Ref<MinLinePack> &pack) {
    auto params = base::make<ReqParams>();
    params->setObject("pack", pack);
    deliverLater(requester, MinLineReplyType, params);
}
