/*
 * Reads and writes the binary cache files kept below the documents directory. These are one candle
 * file per code and ktype, dated files of ex-right, minute-line and trade-detail records, and one
 * trade-address blob. Candle files start with a header (int version, flag byte, first time, last
 * time, count) followed by fixed-size records. readKLineFile accepts a file only when the version
 * matches and the count fits the bytes, and a save either merges new candles onto the stored tail
 * or rewrites the file. Dated files carry version, date and count and are read back only for the
 * same date, and clearTempFiles deletes stale minute-line and strike files.
 */
#include "Module/StockDataBaseMgnt/LocalFileFunc/LocalFileFunc.h"

#include "Common/FileFunc.h"
#include "Common/TimeFunc.h"
#include "Common/Util.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/Str.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace {

// The dated header is version, date and count, three 4-byte ints. The record sizes below match the
// fields written for each kind: five ints for ex-rights, six for minute lines, and six ints plus
// two bytes for trades.
constexpr uint32_t DatedHeaderSize = 12;
constexpr uint32_t ExrightRecordSize = 20;
constexpr uint32_t MinLineRecordSize = 24;
constexpr uint32_t StrikeRecordSize = 26;
constexpr const char *MinLineDir = "data/minline/";
constexpr const char *TradeDir = "data/trade/";
constexpr const char *TradeFile = "data/trade/tradeaddr.dat";
constexpr const char *StrikeFileName = "strike.dat";
// One day in seconds: the age at which clearTempFiles removes a file.
constexpr double StaleSeconds = 86400;

// For example, ktype 7 gives "k7.dat" inside the code's directory from getCodePath.
std::string kLinePath(std::string_view code, int ktype) {
    return LocalFileFunc::getCodePath(code) + base::str::format("k%d.dat", ktype);
}

// Minute-line files sit flat in one directory, named by the code, not in the per-code directory.
std::string minLinePath(std::string_view code) {
    return std::string(MinLineDir) + std::string(code) + ".dat";
}

// The whole file below the documents directory; nothing when it is missing or empty.
std::optional<base::Data> readFile(const std::string &path) {
    auto bytes = base::FileManager::read(FileFunc::getFilePath(path));
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

bool writeFile(const std::string &path, const base::Data &bytes) {
    return base::FileManager::writeAtomically(FileFunc::getFilePath(path), bytes);
}

// A count the file's bytes can hold.
bool isValidCount(int32_t count, size_t length, uint32_t headerSize, uint32_t recordSize) {
    // The length is checked against the header first so the unsigned subtraction cannot wrap.
    // Example: a 12-byte header plus 50 bytes with 24-byte records allows counts 1 and 2.
    return count >= 1 && length >= headerSize && uint64_t(count) <= (length - headerSize) / recordSize;
}

// A candle file with a valid header and count.
struct KLineFile {
    base::Data bytes;
    int8_t flag = 0;
    int32_t firstTime = 0;
    int32_t lastTime = 0;
    int32_t count = 0;

    // Record offsets follow the header; timeAt reads the time, the first field of each record.
    static uint32_t recordPos(int index) {
        return LocalFileFunc::KLineHeaderSize + uint32_t(index) * LocalFileFunc::KLineRecordSize;
    }
    int32_t timeAt(int index) const {
        uint32_t pos = recordPos(index);
        return ComAPI::ReadInt(bytes.span(), pos);
    }
};

std::optional<KLineFile> readKLineFile(const std::string &path) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    KLineFile file;
    uint32_t pos = 0;
    // Header fields are read in file order: int version, flag byte, first time, last time and
    // count.
    int32_t version = ComAPI::ReadInt(bytes->span(), pos);
    file.flag = ComAPI::ReadByte(bytes->span(), pos);
    file.firstTime = ComAPI::ReadInt(bytes->span(), pos);
    file.lastTime = ComAPI::ReadInt(bytes->span(), pos);
    file.count = ComAPI::ReadInt(bytes->span(), pos);
    // A wrong version, or a count the bytes cannot hold, makes the file count as absent, so
    // saveKLineRecords rewrites it whole.
    if (version != LocalFileFunc::KLineFileVersion ||
        !isValidCount(file.count, bytes->length(), LocalFileFunc::KLineHeaderSize,
                      LocalFileFunc::KLineRecordSize))
        return std::nullopt;
    file.bytes = std::move(*bytes);
    return file;
}

// The file keeps 32-bit fields: a built week or month total beyond them is stored at the bound.
int32_t field32(int64_t value) {
    // For example, a volume of 3,000,000,000 is stored as INT32_MAX.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void writeKLineRecord(base::Data &out, const KLineItem &candle) {
    // The o-prefixed prices are written, while readKLineRecord fills the unprefixed ones and then
    // calls backupPrices. Volume and amount pass through field32.
    for (int32_t field : {candle.time, candle.oopenprice, candle.ohighprice, candle.olowprice,
                          candle.ocloseprice, field32(candle.ovol), field32(candle.amount), candle.holdVol})
        ComAPI::WriteInt(out, field);
}

base::Ref<KLineItem> readKLineRecord(ByteView bytes, int index) {
    uint32_t pos = KLineFile::recordPos(index);
    auto candle = base::make<KLineItem>();
    for (int32_t *field :
         {&candle->time, &candle->openprice, &candle->highprice, &candle->lowprice, &candle->closeprice})
        *field = ComAPI::ReadInt(bytes, pos);
    candle->vol = ComAPI::ReadInt(bytes, pos);
    candle->amount = ComAPI::ReadInt(bytes, pos);
    candle->holdVol = ComAPI::ReadInt(bytes, pos);
    candle->backupPrices();
    return candle;
}

base::Data kLineFileBytes(std::span<const KLineItem *const> klist, bool isGetFirstKLine) {
    base::Data bytes;
    ComAPI::WriteInt(bytes, LocalFileFunc::KLineFileVersion);
    ComAPI::WriteByte(bytes, isGetFirstKLine ? 1 : 0);
    // Callers pass a non-empty list; its front and back give the header's first and last times.
    ComAPI::WriteInt(bytes, klist.front()->time);
    ComAPI::WriteInt(bytes, klist.back()->time);
    ComAPI::WriteInt(bytes, int32_t(klist.size()));
    for (const KLineItem *candle : klist)
        writeKLineRecord(bytes, *candle);
    return bytes;
}

// The file with its last record replaced by the list's candle of the same time and the newer
// candles appended; nothing when the list does not hold that time.
std::optional<base::Data> mergedKLineFile(const KLineFile &file, std::span<const KLineItem *const> klist) {
    // The newest stored time is looked up from the list's end, and k is its index counted from the
    // front. Example: 10 stored records and a 5-candle list matching at k = 2 keep 9 records,
    // write 3, and store the count 10 + 5 − 2 − 1 = 12.
    int32_t lastStored = file.timeAt(file.count - 1);
    auto found = std::find_if(klist.rbegin(), klist.rend(),
                              [&](const KLineItem *candle) { return candle->time == lastStored; });
    if (found == klist.rend())
        return std::nullopt;
    size_t k = size_t(klist.rend() - found) - 1;
    base::Data bytes = file.bytes.subdata(0, KLineFile::recordPos(file.count - 1));
    for (size_t i = k; i < klist.size(); ++i)
        writeKLineRecord(bytes, *klist[i]);
    // Offsets 9 and 13 follow from the header layout of a 4-byte version, a 1-byte flag and a
    // 4-byte first time. The flag and first time stay as stored.
    int32_t lastTimePos = 9;
    ComAPI::WriteInt(bytes, klist.back()->time, lastTimePos);
    int32_t countPos = 13;
    ComAPI::WriteInt(bytes, int32_t(file.count + klist.size() - k - 1), countPos);
    return bytes;
}

// The records of a dated file written on `date`, with their count; nothing for a missing, empty,
// other-dated or damaged file.
struct DatedFile {
    base::Data bytes;
    int32_t count = 0;
};

std::optional<DatedFile> readDatedFile(const std::string &path, int date, uint32_t recordSize) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    // Skips the 4-byte version; only the date and the count are checked.
    uint32_t pos = 4;
    int32_t storedDate = ComAPI::ReadInt(bytes->span(), pos);
    int32_t count = ComAPI::ReadInt(bytes->span(), pos);
    if (storedDate != date || !isValidCount(count, bytes->length(), DatedHeaderSize, recordSize))
        return std::nullopt;
    return DatedFile{std::move(*bytes), count};
}

base::Data datedHeader(int32_t version, int date, size_t count) {
    base::Data bytes;
    ComAPI::WriteInt(bytes, version);
    ComAPI::WriteInt(bytes, date);
    ComAPI::WriteInt(bytes, int32_t(count));
    return bytes;
}

// Reads `count` records of `recordSize` bytes, each with `readRecord(bytes, pos)`.
template <class U, class ReadRecord>
void readRecords(const DatedFile &file, uint32_t recordSize, std::vector<base::Ref<U>> &out,
                 ReadRecord readRecord) {
    // Record i starts at DatedHeaderSize + i × recordSize; each gets a fresh object appended after
    // whatever out already held.
    for (int32_t i = 0; i < file.count; ++i) {
        uint32_t pos = DatedHeaderSize + uint32_t(i) * recordSize;
        auto record = base::make<U>();
        readRecord(file.bytes.span(), pos, *record);
        out.push_back(record);
    }
}

bool isTempFile(std::string_view relative) {
    std::string_view minLineDir = MinLineDir;
    // Only files directly in the minute-line directory count, not those in its subdirectories;
    // elsewhere a file named strike.dat at any depth counts.
    if (relative.starts_with(minLineDir))
        return relative.find('/', minLineDir.size()) == std::string_view::npos;
    size_t slash = relative.rfind('/');
    return relative.substr(slash == std::string_view::npos ? 0 : slash + 1) == StrikeFileName;
}

std::optional<base::Date> modificationDate(const std::string &path) {
    struct stat info;
    // lstat does not follow links, so a symbolic link is not a regular file here and is never
    // removed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds of the modification time are combined into one date.
    return base::Date::since1970(double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9);
}

} // namespace

bool LocalFileFunc::isValidCacheCode(std::string_view code) {
    // Besides StockFunc's check, codes holding a slash, a NUL or ".." are rejected, since the code
    // becomes part of file paths.
    return StockFunc::isValidCode(code) && code.find('/') == std::string_view::npos &&
           code.find('\0') == std::string_view::npos && code.find("..") == std::string_view::npos;
}

std::string LocalFileFunc::getCodePath(std::string_view code) {
    // Builds "data/<market>/<number>/" from Util's split of the code.
    return base::str::format("data/%s/%s/", Util::getMarketCode(code).c_str(),
                             Util::getNumCode(code).c_str());
}

bool LocalFileFunc::saveKLineRecords(std::string_view code, int ktype,
                                     std::span<const KLineItem *const> klist, bool isGetFirstKLine) {
    // A negative ktype, an empty list or a directory that cannot be made writes nothing.
    if (!isValidCacheCode(code) || ktype < 0 || klist.empty() || !FileFunc::checkDir(getCodePath(code)))
        return false;
    std::string path = kLinePath(code, ktype);
    auto file = readKLineFile(path);
    // A stored file that starts before the list is extended from its last record. When the list
    // lacks that record's time, nothing is written and true is still returned. Every other case, a
    // missing or invalid file included, rewrites the file from the list with the given flag.
    if (file && file->firstTime < klist.front()->time) {
        auto merged = mergedKLineFile(*file, klist);
        return !merged || writeFile(path, *merged);
    }
    return writeFile(path, kLineFileBytes(klist, isGetFirstKLine));
}

bool LocalFileFunc::readAllKLines(std::string_view code, int ktype, std::vector<base::Ref<KLineItem>> &out,
                                  char &pisGetFirstKLine) {
    auto file = readKLineFile(kLinePath(code, ktype));
    if (!file)
        return false;
    // Only a stored flag of exactly 1 counts as holding the history's first candle.
    pisGetFirstKLine = file->flag == 1 ? 1 : 0;
    for (int i = 0; i < file->count; ++i)
        out.push_back(readKLineRecord(file->bytes.span(), i));
    return true;
}

bool LocalFileFunc::readOlderKLines(std::string_view code, int ktype, int needCount, int fromTime,
                                    int32_t listFirstTime, int listCount,
                                    std::vector<base::Ref<KLineItem>> &out, char &pisGetFirstKLine,
                                    int &pfirstTime, int &plastTime) {
    // Either a count or a start time is required.
    if (!isValidCacheCode(code) || ktype < 0 || (needCount < 1 && fromTime < 1))
        return false;
    auto file = readKLineFile(kLinePath(code, ktype));
    if (!file)
        return false;
    pfirstTime = file->firstTime;
    plastTime = file->lastTime;

    // m is the time of the first candle the caller already holds, and count − listCount is the
    // search's size hint. With no list, the newest needCount records are read. With a count, up to
    // needCount records just before m are read. With only a start time, reading runs from fromTime
    // to the end, or up to but not including m when fromTime is before m and the file reaches m.
    const int count = file->count;
    const int32_t m = listFirstTime;
    auto find = [&](int time, int from, int approximate, bool exact, int &index) {
        index = from;
        int pos = int(KLineFile::recordPos(from));
        return findKLinePos(file->bytes.span(), time, count, approximate, index, pos, int(KLineHeaderSize),
                            exact);
    };
    int start = 0, number = 0;
    // Example: 300 records and needCount 200 give start 100 and number 200.
    if (needCount >= 1 && listCount == 0) {
        number = std::min(needCount, count);
        start = count - number;
    } else if (needCount >= 1 && m >= 1) {
        int i = 0;
        if (find(m, 0, count - listCount, true, i)) {
            // Example: m at index 50 with needCount 20 gives records 30 to 49; at index 10 it
            // gives records 0 to 9.
            start = i < needCount ? 0 : i - needCount;
            number = i < needCount ? i : needCount;
        }
    } else if (needCount < 1 && (listCount == 0 || (fromTime < m && file->lastTime >= m))) {
        int i1 = 0, i2 = 0;
        // The start search is inexact and lands on the first record at or after fromTime.
        if (find(fromTime, 0, count - listCount, false, i1)) {
            if (listCount == 0) {
                start = i1;
                number = count - i1;
            } else if (find(m, i1, count - listCount - i1, true, i2)) {
                start = i1;
                number = i2 - i1;
            }
        }
    }
    // A file without the needed times still returns true with nothing added.
    number = std::max(number, 0);
    // The flag is passed on only when the records reach the file's first one; with no records it
    // is left untouched.
    if (number > 0)
        pisGetFirstKLine = file->flag == 1 && start == 0 ? 1 : 0;
    for (int i = start; i < start + number; ++i)
        out.push_back(readKLineRecord(file->bytes.span(), i));
    return true;
}

bool LocalFileFunc::findKLinePos(ByteView file, int searchTime, int totalRecordCount, int approximateCount,
                                 int &precordIndex, int &ppos, int initialPos, bool isAccurateFind) {
    // A jump search. It strides √approximateCount records forward from precordIndex until a time
    // reaches searchTime, then steps back one record at a time. Example: approximateCount 100
    // gives a stride of 10, and a time at index 37 is passed at 40 and found walking back 40, 39,
    // 38, 37.
    const int step = std::max(1, approximateCount > 0 ? int(std::sqrt(double(approximateCount))) : 1);
    int64_t index = precordIndex;
    int64_t pos = ppos;
    auto timeAt = [&](int64_t at) {
        // Positions outside the uint32 range are handed to ReadInt as UINT32_MAX.
        uint32_t cursor = at < 0 || at > UINT32_MAX ? UINT32_MAX : uint32_t(at);
        return ComAPI::ReadInt(file, cursor);
    };
    auto answer = [&](int64_t i, int64_t p) {
        precordIndex = int(i);
        ppos = int(p);
        return true;
    };
    bool passedEnd = true;
    while (index < totalRecordCount) {
        int32_t time = timeAt(pos);
        if (time == searchTime)
            return answer(index, pos);
        if (time > searchTime) {
            // In inexact mode, a first record already later than searchTime is itself the answer.
            if (!isAccurateFind && index == 0)
                return answer(index, pos);
            passedEnd = false;
            break;
        }
        index += step;
        pos += int64_t(step) * KLineRecordSize;
    }
    // When the strides ran past the last record, the backward walk starts from that record, with
    // pos recomputed from initialPos.
    if (passedEnd) {
        index = int64_t(totalRecordCount) - 1;
        pos = initialPos + index * KLineRecordSize;
    }
    for (; index >= 0; --index, pos -= KLineRecordSize) {
        int32_t time = timeAt(pos);
        if (time > searchTime)
            continue;
        if (time == searchTime)
            return answer(index, pos);
        // In inexact mode the answer is the record just after the latest time below searchTime.
        // For example, index 36 earlier and index 37 later than searchTime gives 37. Exact mode
        // returns false here.
        return !isAccurateFind && answer(index + 1, pos + KLineRecordSize);
    }
    return false;
}

bool LocalFileFunc::readKLineStatus(const std::string &path, int &pversionNum, int &pfirstTime,
                                    int &plastTime) {
    // The path is used as given, not resolved below the documents directory, and only the header's
    // length is checked.
    auto bytes = base::FileManager::read(path);
    if (!bytes || bytes->length() < KLineHeaderSize)
        return false;
    uint32_t pos = 0;
    pversionNum = ComAPI::ReadInt(bytes->span(), pos);
    // The flag byte at offset 4 is skipped; the first and last times follow at offsets 5 and 9.
    pos = 5;
    pfirstTime = ComAPI::ReadInt(bytes->span(), pos);
    plastTime = ComAPI::ReadInt(bytes->span(), pos);
    return true;
}

bool LocalFileFunc::saveExrightRecords(std::string_view code, std::span<const NewExrightItem *const> list,
                                       int date) {
    if (!isValidCacheCode(code) || !FileFunc::checkDir(getCodePath(code)))
        return false;
    // The whole file is rewritten for the date, with five ints per record to match
    // ExrightRecordSize.
    base::Data bytes = datedHeader(ExrightFileVersion, date, list.size());
    for (const NewExrightItem *item : list)
        for (int32_t field : {item->date, item->give, item->pei, item->peiPrice, item->profit})
            ComAPI::WriteInt(bytes, field);
    return writeFile(getCodePath(code) + "exright.dat", bytes);
}

bool LocalFileFunc::readExrightRecords(std::string_view code, int date,
                                       std::vector<base::Ref<NewExrightItem>> &out) {
    auto file = readDatedFile(getCodePath(code) + "exright.dat", date, ExrightRecordSize);
    if (!file)
        return false;
    // Fields are read back in the same order they are written.
    readRecords(*file, ExrightRecordSize, out, [](ByteView bytes, uint32_t pos, NewExrightItem &item) {
        for (int32_t *field : {&item.date, &item.give, &item.pei, &item.peiPrice, &item.profit})
            *field = ComAPI::ReadInt(bytes, pos);
    });
    return true;
}

bool LocalFileFunc::saveMinLineRecords(std::string_view code, std::span<const StkMinLineItem *const> list,
                                       int date) {
    // Minute lines go to the shared minute-line directory, so that is the directory checked.
    if (!isValidCacheCode(code) || !FileFunc::checkDir(MinLineDir))
        return false;
    base::Data bytes = datedHeader(MinLineFileVersion, date, list.size());
    for (const StkMinLineItem *item : list)
        for (int32_t field : {item->time, item->price, item->vol, item->totalVol, item->ave, item->holdVol})
            ComAPI::WriteInt(bytes, field);
    return writeFile(minLinePath(code), bytes);
}

bool LocalFileFunc::readMinLineRecords(std::string_view code, int date,
                                       std::vector<base::Ref<StkMinLineItem>> &out) {
    auto file = readDatedFile(minLinePath(code), date, MinLineRecordSize);
    if (!file)
        return false;
    readRecords(*file, MinLineRecordSize, out, [](ByteView bytes, uint32_t pos, StkMinLineItem &item) {
        for (int32_t *field : {&item.time, &item.price, &item.vol, &item.totalVol, &item.ave, &item.holdVol})
            *field = ComAPI::ReadInt(bytes, pos);
    });
    return true;
}

bool LocalFileFunc::saveStrikeRecords(std::string_view code, std::span<const StkStrikeDetailItem *const> list,
                                      int date) {
    if (!isValidCacheCode(code) || !FileFunc::checkDir(getCodePath(code)))
        return false;
    base::Data bytes = datedHeader(StrikeFileVersion, date, list.size());
    // Each record is six ints, then two bytes: the outer-side flag as 0 or 1, and dealType. That
    // makes 26 bytes, matching StrikeRecordSize.
    for (const StkStrikeDetailItem *item : list) {
        for (int32_t field :
             {item->pos, item->time, item->dealPrice, item->dealVol, item->holdVol, item->incVol})
            ComAPI::WriteInt(bytes, field);
        ComAPI::WriteByte(bytes, item->isOuterPan ? 1 : 0);
        ComAPI::WriteByte(bytes, item->dealType);
    }
    return writeFile(getCodePath(code) + StrikeFileName, bytes);
}

bool LocalFileFunc::readStrikeRecords(std::string_view code, int date,
                                      std::vector<base::Ref<StkStrikeDetailItem>> &out) {
    auto file = readDatedFile(getCodePath(code) + StrikeFileName, date, StrikeRecordSize);
    if (!file)
        return false;
    readRecords(*file, StrikeRecordSize, out, [](ByteView bytes, uint32_t pos, StkStrikeDetailItem &item) {
        for (int32_t *field :
             {&item.pos, &item.time, &item.dealPrice, &item.dealVol, &item.holdVol, &item.incVol})
            *field = ComAPI::ReadInt(bytes, pos);
        // Any positive byte reads back as the outer side.
        item.isOuterPan = ComAPI::ReadByte(bytes, pos) > 0;
        item.dealType = ComAPI::ReadByte(bytes, pos);
    });
    return true;
}

bool LocalFileFunc::saveTradeAddressInfo(ByteView bytes) {
    if (!FileFunc::checkDir(TradeDir))
        return false;
    // The bytes are stored as given, replacing the previous file.
    return writeFile(TradeFile, base::Data(bytes.data(), bytes.size()));
}

std::optional<base::Data> LocalFileFunc::readTradeAddressInfo() {
    // Nothing is returned for a missing or empty file.
    return readFile(TradeFile);
}

void LocalFileFunc::clearTempFiles(int date) {
    // A date of zero or less, or one that does not convert, removes nothing.
    auto midnight = date > 0 ? TimeFunc::getDateFromNumDate(date) : std::nullopt;
    if (!midnight)
        return;
    const std::string documents = base::Paths::documents();
    for (const std::string &relative : base::FileManager::subpaths(documents)) {
        if (!isTempFile(relative))
            continue;
        std::string path = base::Paths::join(documents, relative);
        auto modified = modificationDate(path);
        // A file goes when its last change is at least StaleSeconds before the given date's
        // moment; files changed after that moment give a negative age and stay. Example: a file
        // changed 25 hours before is removed, one changed 23 hours before is kept.
        if (modified && midnight->secondsSince(*modified) >= StaleSeconds)
            base::FileManager::remove(path);
    }
}
