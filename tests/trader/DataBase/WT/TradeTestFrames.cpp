/*
 * Gives the test codec its helpers: the default packet type for a request's function, opening one
 * whole reply frame as the connection would, and reading back the block of the last recorded
 * request under the codec's current key.
 */
#include "TradeTestFrames.h"

#include "DataBase/WT/TradeCipher.h"
#include "DataBase/WT/TradeFrame.h"

namespace tradetest {

char requestPacktype(int32_t funcID) {
    // Only the phone-check reply function goes as D; every other function goes as C.
    return funcID == TradeNetCodec::kPhoneCheckReply ? kTradePackD : kTradePackC;
}

int RecordingCodec::open(const base::Data &frame, int32_t funcID, char packtype) {
    TradeFrameCut cut = cutTradeFrame(frame.bytes(), frame.length());
    // A frame that does not cut into a delivery reports -1000 without reaching the codec.
    if (cut.kind != TradeFrameCut::Kind::Deliver)
        return -1000;
    return processRspData(cut.payload.bytes(), cut.payload.length(), cut.header, funcID,
                          packtype ? packtype : requestPacktype(funcID));
}

base::Data RecordingCodec::lastPlainBlock() const {
    // There must be at least one recorded request; records.back() on an empty vector is undefined.
    const base::Data &frame = records.back().data;
    base::Data block = frame.subdata(CommPackInfo::kSize, frame.length() - CommPackInfo::kSize);
    // The whole block after the header is deciphered under `m_privatepws`, padding and prefix
    // included.
    dec_aes(block.bytes(), block.length(), m_privatepws, 16, block.mutableBytes());
    return block;
}

} // namespace tradetest
