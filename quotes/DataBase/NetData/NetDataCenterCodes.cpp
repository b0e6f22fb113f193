// Market code tables (refreshed at every login by checksum, kept in one file per market) and the
// server-side stock search.
#include "DataBase/NetData/NetDataCenter.h"

#include "Common/FileFunc.h"
#include "Common/Util.h"
#include "DataBase/NTDataPageHead.h"
#include "base/FileManager.h"
#include "base/Str.h"
#include "crypto/Crypto.h"

namespace {

// Request type sent by RequestMarketStockList; each reply is read by ParseMarketStockList.
constexpr int CodeTableType = 2956;
constexpr int SearchType = 2943;
constexpr int SearchWithPriceType = 2968;
constexpr uint16_t ZlibBodyBit = 4;
// Offsets in a code-table reply, behind its 9-byte header: size, checksum, count, records.
constexpr uint32_t SizeOffset = 9;
// SizeOffset plus 4 bytes of size, 4 of checksum and 2 of count: 9 + 10 = 19.
constexpr uint32_t RecordsOffset = 19;
// The body length counts size, checksum and count before the records.
constexpr uint32_t BodyFieldsLength = 10;
// The largest count the file's 2-byte count field holds; saveCodeList writes no rows past it.
constexpr int64_t MaxFileCount = 0xFFFF;

std::string codeListPath(std::string_view title) {
    return FileFunc::getFilePath(base::str::format("code/%@.dat", title));
}

// A market's table is held for the whole run, thousands of rows: each row and the list are sized
// to what they hold rather than to the next step of their growth.
base::Array readSecurities(ByteView bytes, uint32_t &pos, int64_t count) {
    base::Array lib;
    ComAPI::ReadRows(bytes, pos, count, [&](int64_t) {
        base::Dict security;
        security.reserve(3);
        security.set("SCode", ComAPI::ReadString(bytes, pos));
        security.set("SName", ComAPI::ReadString(bytes, pos));
        security.set("SPinY", ComAPI::ReadString(bytes, pos));
        lib.add(security);
    });
    lib.items().shrink_to_fit();
    return lib;
}

// A stored table's checksum, with its rows only when they were asked for; otherwise lib stays
// empty.
struct CodeListFile {
    uint32_t crc = 0;
    base::Array lib;
};

// The stored table of a market; nothing when there is no file or it is empty.
std::optional<CodeListFile> readCodeListFile(std::string_view title, bool withLib) {
    auto data = base::FileManager::read(codeListPath(title));
    if (!data || data->empty())
        return std::nullopt;
    ByteView bytes = data->span();
    uint32_t pos = 0;
    // Skips the market title the file starts with; the checksum follows it.
    ComAPI::ReadString(bytes, pos);
    CodeListFile file;
    file.crc = ComAPI::ReadNum(bytes, pos, 4);
    if (withLib)
        file.lib = readSecurities(bytes, pos, ComAPI::ReadNum(bytes, pos, 2));
    return file;
}

std::string entryTitle(const base::Dict &entry) {
    return entry.get("title").stringValue();
}

} // namespace

// Asks the server for each market's table, sending the checksum of the stored file so that an
// unchanged table need not be sent again.
void NetDataCenter::RequestMarketStockList(const QuoteRequester &requester) {
    for (size_t i = 0; i < IO_MktStockCodeLib.size(); ++i) {
        base::Dict *entry = IO_MktStockCodeLib[i].dict();
        if (!entry)
            continue;
        std::string title = entryTitle(*entry);
        uint32_t crc = 0;
        // A market with no stored file asks with checksum 0.
        if (!readCodeList(title, crc))
            crc = 0;
        entry->set("crc", crc);
        base::Data body;
        // The market goes out as exactly 2 bytes: a longer title is cut to 2 and a 1-character
        // title is padded with a zero byte.
        title.resize(2, '\0');
        body.append(title.data(), 2);
        ComAPI::WriteInt(body, int32_t(crc));
        // marketID is the entry's 1-based index; ParseMarketStockList subtracts 1 and drops
        // replies outside the list.
        sendRequest(CodeTableType, body, requester,
                    base::make<ReqParams>(ReqParams{{"marketID", int(i + 1)}}), true);
    }
}

void NetDataCenter::ParseMarketStockList(ByteView frame, const base::Ref<ReqParams> &reqParams) {
    auto head = NTDataPageHead::read(frame);
    // An empty body, or a reply without its market, changes nothing.
    if (!head || head->bodyLength == 0 || !reqParams || !reqParams->has("marketID"))
        return;
    int64_t marketID = reqParams->get("marketID").intValue();
    if (marketID < 1 || marketID > int64_t(IO_MktStockCodeLib.size()))
        return;
    base::Dict *entry = IO_MktStockCodeLib[size_t(marketID - 1)].dict();
    uint32_t length = head->bodyLength;
    if (!entry || length < BodyFieldsLength || length > MaxCodeTableBytes)
        return;
    // Size, checksum and count sit at 9, 13 and 17, so pos ends at RecordsOffset.
    uint32_t pos = SizeOffset;
    uint32_t size = ComAPI::ReadNum(frame, pos, 4);
    uint32_t crc = ComAPI::ReadNum(frame, pos, 4);
    int64_t count = ComAPI::ReadNum(frame, pos, 2);
    // A frame of 19 bytes or fewer has no records, and the records are cut to the body's length: a
    // body of 1010 bytes gives at most 1000 bytes of records.
    ByteView records = frame.size() > RecordsOffset ? frame.subspan(RecordsOffset) : ByteView{};
    records = records.first(std::min<size_t>(records.size(), length - BodyFieldsLength));

    // Checksums are 32-bit patterns wherever they come from: reply, file or entry.
    if (crc == uint32_t(entry->get("crc").intValue())) {
        // An unchanged checksum means the stored file is current, so the rows are loaded from it
        // only when the entry holds none yet.
        const base::Value lib = entry->get("Lib");
        if (!lib.array() || lib.array()->empty())
            readCodeList(*entry);
        return;
    }
    std::optional<base::Data> inflated;
    if (head->attribute & ZlibBodyBit) {
        // When the body is compressed, size is its inflated length, and it must fall within the
        // same limit as the body.
        if (count < 1 || size < 1 || size > MaxCodeTableBytes)
            return;
        inflated = crypto::uncompress(records.data(), records.size(), size);
        if (!inflated)
            return;
        records = inflated->span();
    }
    pos = 0;
    // The entry takes the new checksum before being saved, so the file and the entry agree on the
    // next login.
    entry->set("crc", crc);
    entry->set("Lib", readSecurities(records, pos, count));
    saveCodeList(*entry);
}

bool NetDataCenter::saveCodeList(const base::Dict &entry) {
    if (!FileFunc::checkDir("code"))
        return false;
    std::string title = entryTitle(entry);
    const base::Value lib = entry.get("Lib");
    const base::Array securities = lib.array() ? *lib.array() : base::Array();
    // The count is written as a 2-byte field, so a list longer than 0xFFFF keeps only its first
    // 0xFFFF rows.
    int64_t count = std::min<int64_t>(int64_t(securities.size()), MaxFileCount);
    base::Data file;
    // The layout is title, 4-byte checksum, 2-byte count, then three strings per row, which is the
    // order readCodeListFile reads.
    ComAPI::WriteString(file, title);
    ComAPI::WriteInt(file, int32_t(entry.get("crc").intValue()));
    ComAPI::WriteShort(file, int32_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const base::Value &security = securities[size_t(i)];
        for (const char *key : {"SCode", "SName", "SPinY"})
            ComAPI::WriteString(file, security[key].stringValue());
    }
    return base::FileManager::writeAtomically(codeListPath(title), file);
}

bool NetDataCenter::readCodeList(const std::string &title, uint32_t &pcrc) {
    auto file = readCodeListFile(title, false);
    // On failure pcrc is left as the caller set it.
    if (file)
        pcrc = file->crc;
    return bool(file);
}

bool NetDataCenter::readCodeList(base::Dict entry) {
    auto file = readCodeListFile(entryTitle(entry), true);
    if (!file)
        return false;
    entry.set("crc", file->crc);
    entry.set("Lib", file->lib);
    return true;
}

// Returns the code `step` rows away from `code` within its market's table, kept inside the table's
// ends.
std::optional<std::string> NetDataCenter::getNextCode(const std::string &code, int step) const {
    // A code of 2 characters or fewer has no number behind its market part.
    if (code.size() <= 2)
        return std::nullopt;
    std::string market = Util::getMarketCode(code);
    std::string number = Util::getNumCode(code);
    for (const base::Value &entry : IO_MktStockCodeLib) {
        const base::Value lib = entry["Lib"];
        if (entry["title"].stringValue() != market || !lib.array())
            continue;
        const base::Array &securities = *lib.array();
        for (size_t i = 0; i < securities.size(); ++i) {
            if (securities[i]["SCode"].stringValue() != number)
                continue;
            // With 10 rows, row 8 and step 5 give 13, clamped to 9, the last row; step -20 gives
            // row 0.
            int64_t next = std::clamp<int64_t>(int64_t(i) + step, 0, int64_t(securities.size()) - 1);
            return market + securities[size_t(next)]["SCode"].stringValue();
        }
        // Only the first entry whose title matches the market and which has rows is searched; a
        // code missing from it gives nothing.
        return std::nullopt;
    }
    return std::nullopt;
}

void NetDataCenter::RequestSearchStocks(const QuoteRequester &requester, const std::string &searchKey,
                                        const base::Ref<StockQuoteList> &rspArray) {
    base::Data body;
    ComAPI::WriteString(body, searchKey);
    auto params = base::make<ReqParams>();
    // The caller's result list rides in the parameters and is filled by parseSearch when the reply
    // arrives.
    params->setObject("rspArray", rspArray);
    sendRequest(SearchType, body, requester, params);
}

void NetDataCenter::RequestSearchStocksWithPrice(const QuoteRequester &requester,
                                                 const std::string &searchKey,
                                                 const base::Ref<StockQuoteList> &rspArray) {
    base::Data body;
    ComAPI::WriteString(body, searchKey);
    auto params = base::make<ReqParams>();
    params->setObject("rspArray", rspArray);
    sendRequest(SearchWithPriceType, body, requester, params);
}

namespace {

// Reads the search results into the request's result array, each row through `readRow`.
template <class ReadRow>
void parseSearch(ByteView frame, const base::Ref<ReqParams> &reqParams, ReadRow readRow) {
    auto rows = reqParams ? reqParams->object<StockQuoteList>("rspArray") : nullptr;
    if (!rows)
        return;
    // The list is cleared before the empty check, so an empty reply leaves an empty list rather
    // than the previous results.
    rows->items.clear();
    if (NetDataCenter::IsEmptyPack(frame))
        return;
    uint32_t pos = NTDataPageHead::Size;
    // The row count is a 2-byte field after the page head.
    int count = ComAPI::ReadShort(frame, pos);
    ComAPI::ReadRows(frame, pos, count, [&](int64_t) {
        auto row = base::make<StockQuoteInf>();
        row->code = ComAPI::ReadString(frame, pos);
        row->name = ComAPI::ReadString(frame, pos);
        row->type = ComAPI::ReadByte(frame, pos);
        // The per-row reader runs after code, name and type, so its fields must be read in the
        // reply's order.
        readRow(pos, *row);
        rows->items.push_back(row);
    });
}

} // namespace

void NetDataCenter::ParseSearchStocks(ByteView frame, const base::Ref<ReqParams> &reqParams) {
    // Rows of a plain search carry only code, name and type.
    parseSearch(frame, reqParams, [](uint32_t &, StockQuoteInf &) {});
}

void NetDataCenter::ParseSearchStocksWithPrice(ByteView frame, const base::Ref<ReqParams> &reqParams) {
    parseSearch(frame, reqParams, [&](uint32_t &pos, StockQuoteInf &row) {
        // Price rows add the decimal count, the price and the rise rate, in that order.
        row.decimal = ComAPI::ReadByte(frame, pos);
        row.newprice = ComAPI::ReadInt(frame, pos);
        row.riseRate7 = ComAPI::ReadInt(frame, pos);
    });
}
