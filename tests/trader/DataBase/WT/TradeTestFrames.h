#pragma once

#include "DataBase/WT/TradeNetCodec.h"
#include "loopback/broker/TradeFrames.h"

#include "base/Data.h"

#include <cstdint>
#include <string>
#include <vector>

// A codec that records what it hands on, and the reply builders, for the trade tests.
namespace tradetest {

using peers::acceptReply;
using peers::deriveKey;
using peers::fromHex;
using peers::refuseReply;
using peers::replyFrame;
using peers::sealBlock;
using peers::toHex;

// The packet type a request of `funcID` goes out as, unless a test says otherwise: D for the phone
// check, C for a message.
char requestPacktype(int32_t funcID);

class RecordingCodec : public TradeNetCodec {
public:
    using TradeNetCodec::fillCHeader;
    using TradeNetCodec::m_cookie;
    using TradeNetCodec::m_dseq;
    using TradeNetCodec::m_privatepws;
    using TradeNetCodec::m_pws;
    using TradeNetCodec::m_rs;
    using TradeNetCodec::m_synID;

    std::vector<TradeRequestRecord> records;
    int phoneChecksPassed = 0;
    int phoneChecksFailed = 0;
    std::vector<int> succeeded;

    // Cuts one whole reply frame and opens it as the connection does, as the reply to a request of
    // `funcID` sent as a packet of type `packtype` (by default the phone check's D, or C);
    // -1000 when nothing is delivered.
    int open(const base::Data &frame, int32_t funcID, char packtype = 0);
    // The plain block of the last C request, deciphered under the current session key.
    base::Data lastPlainBlock() const;

protected:
    // Written at once, as on an idle connection.
    void queueRequest(TradeRequestRecord record) override {
        frameForWriting(record);
        records.push_back(std::move(record));
    }
    void onPhoneCheckEnded(bool passed) override { ++(passed ? phoneChecksPassed : phoneChecksFailed); }
    void onReplySucceeded(int funcID) override { succeeded.push_back(funcID); }
};

} // namespace tradetest
