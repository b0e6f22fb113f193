// Decoding cost of the two largest regular replies through the message layer's own parsers, per
// record, timed in turns with a plain copy of the same bytes ("vs_memcpy": the parser's time over
// the copy's): a 30-row market-list page with the list tabs' optional groups, and a 5,000-security
// code table, which the parser also stores in the market's code file as a login does.
#include "DataBase/ComAPI.h"
#include "DataBase/NTDataPageHead.h"
#include "DataBase/NetData/NetDataCenter.h"
#include "ScratchHome.h"
#include "base/Str.h"
#include "base/Value.h"
#include "support/Turns.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int StockListType = 2955;
constexpr int CodeTableType = 2956;
constexpr int listRows = 30;
constexpr int codeRows = 5000;
// Optional groups 0 to 8, as the market list tabs ask for them.
constexpr int listFlags = 511;

base::Data marketListBody() {
    base::Data body;
    ComAPI::WriteShort(body, 104);
    ComAPI::WriteShort(body, listFlags);
    ComAPI::WriteShort(body, 3000);
    ComAPI::WriteShort(body, listRows);
    for (int i = 0; i < listRows; ++i) {
        ComAPI::WriteString(body, base::str::format("SH60%04d", i));
        ComAPI::WriteString(body, "浦发银行");
        ComAPI::WriteByte(body, 2);
        ComAPI::WriteByte(body, 1);
        for (int price : {1000, 1010, 1050 + i, 1080, 990, 123456})
            ComAPI::WriteInt(body, price);
        ComAPI::WriteShort(body, 100);
        ComAPI::WriteInt(body, 987654);
        ComAPI::WriteInt(body, 456789);
        ComAPI::WriteInt(body, 120);
        for (int ratio : {120, 345, -12, -50})
            ComAPI::WriteShort(body, ratio);
        ComAPI::WriteByte(body, 3);
        ComAPI::WriteInt(body, 1234);
        ComAPI::WriteInt(body, 234);
    }
    return body;
}

// The page's reply frame: the 7-byte header, then the body.
base::Data marketListFrame() {
    base::Data body = marketListBody();
    base::Data frame;
    NTDataPageHead::append(frame, 1, StockListType, 0, body.span());
    return frame;
}

base::Data codeTableRecords() {
    base::Data records;
    for (int i = 0; i < codeRows; ++i) {
        ComAPI::WriteString(records, base::str::format("SZ%06d", i));
        ComAPI::WriteString(records, "平安银行");
        ComAPI::WriteString(records, "PAYH");
    }
    return records;
}

// The table's reply frame, uncompressed: the 9-byte header with its 32-bit body length, then
// records size, checksum, count and the records.
base::Data codeTableFrame(uint32_t crc) {
    base::Data records = codeTableRecords();
    base::Data frame;
    ComAPI::WriteByte(frame, 1);
    ComAPI::WriteShort(frame, CodeTableType);
    ComAPI::WriteShort(frame, 0);
    ComAPI::WriteInt(frame, int32_t(records.length() + 10));
    ComAPI::WriteInt(frame, int32_t(records.length()));
    ComAPI::WriteInt(frame, int32_t(crc));
    ComAPI::WriteShort(frame, codeRows);
    frame.append(records);
    return frame;
}

void perRecord(benchmark::State &state, int records) {
    state.counters["per_record"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

// The parser against a plain copy of the frame, in turns.
void againstCopy(benchmark::State &state, const base::Data &frame, int records, int repeats,
                 const std::function<void()> &parse) {
    std::vector<uint8_t> target(frame.length());
    state.SetLabel(base::str::format("%d bytes", int(frame.length())));
    turns::Totals totals = turns::compare(
        state, parse,
        [&] {
            std::memcpy(target.data(), frame.bytes(), frame.length());
            benchmark::ClobberMemory();
        },
        turns::Timing::ThreadCpu, repeats);
    perRecord(state, records);
    state.counters["vs_memcpy"] = totals.ratio();
}

// The page as the message layer parses it: one reply frame through NetDataCenter's list parser,
// filling the requester's rows in place as a refresh of the page does.
void BM_MarketListDecode(benchmark::State &state) {
    useScratchHomeUnlessSet();
    auto center = NetDataCenter::create();
    base::Data frame = marketListFrame();
    auto rows = base::make<StockQuoteList>();
    auto params = base::make<ReqParams>(ReqParams{{"fillType", 0}});
    params->setObject("rspArray", rows);
    againstCopy(state, frame, listRows, 20, [&] {
        center->ParseStockListCom(frame.span(), params);
        benchmark::DoNotOptimize(rows->items.data());
    });
    if (rows->items.size() != size_t(listRows) || rows->items.back()->shijingRate != 234)
        state.SkipWithError("the page was not read whole");
}

// The table as the message layer takes a changed one: through NetDataCenter's code-table parser,
// which reads every security and stores the table. The market's entry forgets its checksum before
// each reply, so that every one is new.
void BM_CodeTableDecode(benchmark::State &state) {
    useScratchHomeUnlessSet();
    auto center = NetDataCenter::create();
    constexpr uint32_t crc = 0x5A5A5A5A;
    base::Data frame = codeTableFrame(crc);
    base::Dict market{{"title", "SZ"}};
    center->IO_MktStockCodeLib = base::Array();
    center->IO_MktStockCodeLib.add(market);
    auto params = base::make<ReqParams>(ReqParams{{"marketID", 1}});
    againstCopy(state, frame, codeRows, 1, [&] {
        market.set("crc", 0);
        center->ParseMarketStockList(frame.span(), params);
    });
    const base::Value lib = market.get("Lib");
    if (!lib.array() || lib.array()->size() != size_t(codeRows))
        state.SkipWithError("the table was not read whole");
}

} // namespace

BENCHMARK(BM_MarketListDecode)->UseManualTime();
BENCHMARK(BM_CodeTableDecode)->UseManualTime();
