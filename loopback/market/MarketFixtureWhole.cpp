// The whole made-up market: thousands of generated A-shares beside the real securities, and one or
// more securities of every other kind the client shows.
#include "loopback/market/MarketFixture.h"

#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketModel.h"

#include "PYMethod.h"
#include "base/Str.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace peers {

namespace {

// Name parts: a first and a second character, and a line of business.
const char *const FirstParts[] = {"华", "东", "南", "北", "中", "金", "新", "天", "海", "长",
                                  "宏", "恒", "安", "信", "永", "明", "盛", "鑫", "瑞", "泰",
                                  "广", "正", "国", "大", "博", "康", "美", "光", "星", "鼎"};
const char *const SecondParts[] = {"达", "通", "兴", "源", "丰", "远", "辉", "宇", "峰", "润",
                                   "阳", "嘉", "和", "成", "立", "力", "德", "佳", "科", "利",
                                   "凯", "泽", "晨", "航", "联", "汇", "川", "龙", "威", "林"};
const char *const Businesses[] = {"科技", "股份", "电子", "医药", "能源", "控股", "实业",
                                  "化工", "机械", "传媒", "材料", "电气", "软件", "食品",
                                  "环保", "物流", "建设", "矿业", "纺织", "制药"};
constexpr uint32_t NameCount = std::size(FirstParts) * std::size(SecondParts) * std::size(Businesses);
// Coprime with NameCount, so that stepping by it visits every name once.
constexpr uint32_t NameStride = 7919;

// One run of generated codes: market, first code number, how many, digits, type, decimals, the
// base price range (lowest, highest; evenly on a log scale, so that most shares cost a few yuan to
// fifteen, as an exchange's do) and a name suffix for B-shares.
struct CodeRun {
    const char *market;
    int first;
    int count;
    int type;
    int decimal;
    int32_t closeLow;
    int32_t closeHigh;
    const char *suffix;
};

const CodeRun StockRuns[] = {
    {"SH", 600100, 2200, MarketFixture::StockType, 2, 250, 3500, ""},
    {"SH", 900901, 50, MarketFixture::StockType, 3, 200, 1700, "B股"},
    {"SZ", 100, 1000, MarketFixture::StockType, 2, 250, 3000, ""},
    {"SZ", 2001, 800, MarketFixture::StockType, 2, 400, 4000, ""},
    {"SZ", 300001, 1000, MarketFixture::StockType, 2, 800, 6000, ""},
    {"SZ", 200011, 50, MarketFixture::StockType, 2, 300, 1500, "B"},
};

// Securities of the other kinds, as the client lists and opens them.
const Security OtherSecurities[] = {
    {"SH", "010107", "21国债⑺", "21GZ7", MarketFixture::BondType, 2, 10125},
    {"SH", "010213", "02国债⒀", "02GZ13", MarketFixture::BondType, 2, 10032},
    {"SH", "122001", "华能债", "HNZ", MarketFixture::BondType, 2, 10210},
    {"SZ", "112001", "万科债", "WKZ", MarketFixture::BondType, 2, 10087},
    {"SZ", "112002", "中联债", "ZLZ", MarketFixture::BondType, 2, 9978},
    {"SH", "510050", "50ETF", "50ETF", MarketFixture::FundType, 3, 1612},
    {"SH", "510300", "300ETF", "300ETF", MarketFixture::FundType, 3, 2345},
    {"SH", "500001", "基金金泰", "JJJT", MarketFixture::FundType, 3, 1034},
    {"SZ", "159901", "深100ETF", "S100ETF", MarketFixture::FundType, 3, 2871},
    {"SZ", "184688", "基金开元", "JJKY", MarketFixture::FundType, 3, 978},
    {"HK", "HSI", "恒生指数", "HSZS", MarketFixture::IndexType, 2, 2251234},
    {"HK", "00700", "腾讯控股", "TXKG", MarketFixture::StockType, 3, 183400},
    {"HK", "00005", "汇丰控股", "HFKG", MarketFixture::StockType, 3, 80250},
    {"IX", "DJIA", "道琼斯", "DQS", MarketFixture::IndexType, 2, 1302545},
    {"IX", "IXIC", "纳斯达克", "NSDK", MarketFixture::IndexType, 2, 298912},
    {"IX", "UDI", "美元指数", "MYZS", MarketFixture::IndexType, 2, 8012},
    {"SF", "IF1212", "沪深1212", "HS1212", MarketFixture::FutureType, 1, 22816},
    {"SF", "IF1301", "沪深1301", "HS1301", MarketFixture::FutureType, 1, 22902},
    {"SF", "IF1303", "沪深1303", "HS1303", MarketFixture::FutureType, 1, 23014},
    {"FE", "USDCNY", "美元人民币", "MYRMB", MarketFixture::CurrencyType, 4, 62342},
    {"FE", "EURCNY", "欧元人民币", "OYRMB", MarketFixture::CurrencyType, 4, 81215},
    {"FE", "HKDCNY", "港币人民币", "GBRMB", MarketFixture::CurrencyType, 4, 8043},
    {"FE", "JPYCNY", "日元人民币", "RYRMB", MarketFixture::CurrencyType, 4, 759},
    {"FE", "EURUSD", "欧元美元", "OYMY", MarketFixture::CurrencyType, 4, 13027},
};

// The boards, one per industry: the first is the banks'.
const Security Boards[] = {
    {"BI", "000101", "银行板块", "YHBK", 0, 2, 100000}, {"BI", "000102", "证券板块", "ZQBK", 0, 2, 84210},
    {"BI", "000103", "保险板块", "BXBK", 0, 2, 92350},  {"BI", "000104", "白酒板块", "BJBK", 0, 2, 153200},
    {"BI", "000105", "汽车板块", "QCBK", 0, 2, 67480},  {"BI", "000106", "医药板块", "YYBK", 0, 2, 118900},
    {"BI", "000107", "地产板块", "DCBK", 0, 2, 56730},  {"BI", "000108", "钢铁板块", "GTBK", 0, 2, 43120},
    {"BI", "000109", "电子板块", "DZBK", 0, 2, 71260},  {"BI", "000110", "计算机板块", "JSJBK", 0, 2, 96480},
    {"BI", "000111", "化工板块", "HGBK", 0, 2, 58390},  {"BI", "000112", "机械板块", "JXBK", 0, 2, 62150},
    {"BI", "000113", "传媒板块", "CMBK", 0, 2, 88720},  {"BI", "000114", "建材板块", "JCBK", 0, 2, 49860},
    {"BI", "000115", "电气板块", "DQBK", 0, 2, 74530},  {"BI", "000116", "食品板块", "SPBK", 0, 2, 105370},
    {"BI", "000117", "环保板块", "HBBK", 0, 2, 53940},  {"BI", "000118", "交运板块", "JYBK", 0, 2, 46210},
    {"BI", "000119", "建筑板块", "JZBK", 0, 2, 51680},  {"BI", "000120", "矿业板块", "KYBK", 0, 2, 64270},
    {"BI", "000121", "纺织板块", "FZBK", 0, 2, 38950},  {"BI", "000122", "能源板块", "NYBK", 0, 2, 69840},
    {"BI", "000123", "家电板块", "JDBK", 0, 2, 81320},  {"BI", "000124", "通信板块", "TXBK", 0, 2, 59610},
};

// The industry of each real share, by what its business is.
const std::pair<std::string_view, std::string_view> RealIndustries[] = {
    {"SH600000", "银行板块"}, {"SH600009", "交运板块"}, {"SH600016", "银行板块"},   {"SH600028", "能源板块"},
    {"SH600030", "证券板块"}, {"SH600036", "银行板块"}, {"SH600050", "通信板块"},   {"SH600104", "汽车板块"},
    {"SH600276", "医药板块"}, {"SH600519", "白酒板块"}, {"SH600585", "建材板块"},   {"SH600887", "食品板块"},
    {"SH601006", "交运板块"}, {"SH601088", "能源板块"}, {"SH601288", "银行板块"},   {"SH601318", "保险板块"},
    {"SH601398", "银行板块"}, {"SH601857", "能源板块"}, {"SH601939", "银行板块"},   {"SH601988", "银行板块"},
    {"SZ000001", "银行板块"}, {"SZ000002", "地产板块"}, {"SZ000063", "通信板块"},   {"SZ000333", "家电板块"},
    {"SZ000568", "白酒板块"}, {"SZ000651", "家电板块"}, {"SZ000725", "电子板块"},   {"SZ000858", "白酒板块"},
    {"SZ002415", "电子板块"}, {"SZ002594", "汽车板块"}, {"SZ300059", "计算机板块"},
};

// The industry a generated share's name says by the business word it ends in. The words that say
// none (股份, 控股, 实业) are missing here.
const std::pair<std::string_view, std::string_view> BusinessIndustries[] = {
    {"医药", "医药板块"},   {"制药", "医药板块"}, {"电子", "电子板块"}, {"软件", "计算机板块"},
    {"科技", "计算机板块"}, {"化工", "化工板块"}, {"机械", "机械板块"}, {"传媒", "传媒板块"},
    {"材料", "建材板块"},   {"电气", "电气板块"}, {"食品", "食品板块"}, {"环保", "环保板块"},
    {"物流", "交运板块"},   {"建设", "建筑板块"}, {"矿业", "矿业板块"}, {"纺织", "纺织板块"},
    {"能源", "能源板块"},
};

std::optional<size_t> boardNamed(std::string_view name) {
    for (size_t b = 0; b < std::size(Boards); ++b)
        if (Boards[b].name == name)
            return b;
    return std::nullopt;
}

// The funds of one fund type: the first code of its run, the first fund when it is a real one, the
// word the other names end in, and the decimals of their net values.
struct FundRun {
    int firstCode;
    Security first;
    const char *suffix;
    int decimal;
};

const FundRun FundRuns[MarketFixture::MoneyFundType + 1] = {
    {160100, {}, "精选", 4},
    {110022, {"OF", "110022", "消费行业", "XFHY", 1, 3, 1234}, "成长", 4},
    {217003, {}, "债券", 4},
    {163402, {}, "混合", 4},
    {202801, {}, "保本", 4},
    {9, {"OF", "000009", "天天理财", "TTLC", MarketFixture::MoneyFundType, 4, 10000}, "货币", 4},
};

std::vector<Security> makeFunds() {
    std::vector<Security> funds;
    for (int type = 0; type <= MarketFixture::MoneyFundType; ++type) {
        const FundRun &run = FundRuns[type];
        for (int row = 0; row < MarketFixture::FundsPerType; ++row) {
            if (row == 0 && !run.first.code.empty()) {
                funds.push_back(run.first);
                continue;
            }
            Security fund{"OF",
                          base::str::format("%06d", run.firstCode + row),
                          "",
                          "",
                          type,
                          run.decimal,
                          10000 + 137 * row + 11 * type};
            uint32_t n = MarketFixture::noise(fund.fullCode(), type);
            fund.name = std::string(FirstParts[n % std::size(FirstParts)]) +
                        SecondParts[(n >> 8) % std::size(SecondParts)] + run.suffix;
            fund.pinyin = PYMethod::getPinYin(fund.name);
            funds.push_back(std::move(fund));
        }
    }
    return funds;
}

std::string generatedName(uint32_t seed, uint32_t i, const char *suffix) {
    uint32_t n = (MarketFixture::noise("names", int32_t(seed)) + i * NameStride) % NameCount;
    std::string name = FirstParts[n % std::size(FirstParts)];
    n /= uint32_t(std::size(FirstParts));
    name += SecondParts[n % std::size(SecondParts)];
    n /= uint32_t(std::size(SecondParts));
    return name + Businesses[n] + suffix;
}

// The generated shares of the whole market after the real ones, named and priced from the seed; the
// codes are the same whatever the seed.
std::vector<Security> generatedShares(const std::vector<Security> &real, uint32_t seed) {
    std::set<std::string> taken;
    for (const Security &security : real)
        taken.insert(security.fullCode());
    std::vector<Security> securities;
    uint32_t count = 0;
    for (const CodeRun &run : StockRuns) {
        for (int i = 0, number = run.first; i < run.count; ++number) {
            Security security{run.market, base::str::format("%06d", number), "", "", run.type, run.decimal,
                              0};
            if (!taken.insert(security.fullCode()).second)
                continue;
            security.name = generatedName(seed, count, run.suffix);
            security.pinyin = PYMethod::getPinYin(security.name);
            double u = MarketFixture::noise(security.fullCode(), int32_t(seed)) / 4294967296.0;
            security.closePrice =
                int32_t(std::lround(run.closeLow * std::pow(double(run.closeHigh) / run.closeLow, u)));
            ++count;
            securities.push_back(std::move(security));
            ++i;
        }
    }
    return securities;
}

// The whole market's securities, its generated shares named and priced from the seed. Made once
// per seed and process: a server's market and the model's members are made of the same list.
const std::vector<Security> &wholeSecurities(uint32_t seed) {
    static std::mutex mutex;
    static std::map<uint32_t, std::vector<Security>> made;
    std::lock_guard lock(mutex);
    auto found = made.find(seed);
    if (found != made.end())
        return found->second;
    std::vector<Security> securities = realSecurities();
    std::vector<Security> generated = generatedShares(securities, seed);
    securities.insert(securities.end(), generated.begin(), generated.end());
    securities.insert(securities.end(), std::begin(OtherSecurities), std::end(OtherSecurities));
    securities.insert(securities.end(), std::begin(Boards), std::end(Boards));
    // One stock does not trade today, nor on the days the market turns to after it.
    securities[securities.size() / 3].suspended = true;
    return made.emplace(seed, std::move(securities)).first->second;
}

} // namespace

std::atomic<uint32_t> MarketModel::servedSeed_{1};

void MarketModel::serveSeed(uint32_t seed) {
    servedSeed_.store(seed, std::memory_order_relaxed);
}

uint32_t MarketModel::servedSeed() {
    return servedSeed_.load(std::memory_order_relaxed);
}

const std::vector<Security> &MarketModel::wholeMarketShares() {
    // Made once: the model asks for them again as it makes its members and their sums.
    static const std::vector<Security> shares = [] {
        std::vector<Security> out = wholeSecurities(servedSeed());
        std::erase_if(out, [](const Security &s) {
            return s.type != MarketFixture::StockType || (s.market != "SH" && s.market != "SZ");
        });
        return out;
    }();
    return shares;
}

std::optional<size_t> MarketFixture::industryOf(const Security &stock) {
    bool ashare = stock.type == StockType &&
                  ((stock.market == "SH" && stock.code.starts_with("6")) ||
                   (stock.market == "SZ" && (stock.code.starts_with("00") || stock.code.starts_with("30"))));
    if (!ashare)
        return std::nullopt;
    std::string code = stock.fullCode();
    for (const auto &[real, board] : RealIndustries)
        if (real == code)
            return boardNamed(board);
    for (const auto &[word, board] : BusinessIndustries)
        if (stock.name.ends_with(word))
            return boardNamed(board);
    // Any board but the banks'.
    return 1 + noise(code, 0xB0A2D) % (std::size(Boards) - 1);
}

const Security *MarketFixture::currencyPair(std::string_view fullCode) {
    for (const Security &security : OtherSecurities)
        if (security.type == CurrencyType && security.fullCode() == fullCode)
            return &security;
    return nullptr;
}

std::vector<Security> MarketFixture::boards() {
    return {std::begin(Boards), std::end(Boards)};
}

const std::vector<Security> &MarketFixture::funds() {
    static const std::vector<Security> Funds = makeFunds();
    return Funds;
}

const Security *MarketFixture::fund(int fundType, int row) {
    if (fundType < 0 || fundType > MoneyFundType || row < 0 || row >= FundsPerType)
        return nullptr;
    return &funds()[size_t(fundType * FundsPerType + row)];
}

const Security *MarketFixture::findFund(std::string_view fullCode) {
    for (const Security &fund : funds())
        if (fund.fullCode() == fullCode)
            return &fund;
    return nullptr;
}

MarketFixture MarketFixture::whole() {
    return whole(MarketModel::servedSeed());
}

MarketFixture MarketFixture::whole(uint32_t seed) {
    // Made once per seed and process: its quotes and listing are shared by the copies, each copy
    // reading its days through records of its own, which start from the day drawn to make it.
    static std::mutex mutex;
    static std::map<uint32_t, MarketFixture> made;
    std::lock_guard lock(mutex);
    auto found = made.find(seed);
    if (found == made.end())
        found = made.emplace(seed, makeWhole(seed)).first;
    MarketFixture market = found->second;
    market.records_ = std::make_shared<DayRecords>(*found->second.records_);
    return market;
}

const std::vector<Security> &MarketFixture::wholeListing() {
    return wholeSecurities(MarketModel::servedSeed());
}

MarketFixture MarketFixture::wholeAt(int32_t date, int minute) {
    return makeWhole(MarketModel::servedSeed(), date, minute);
}

MarketFixture MarketFixture::makeWhole(uint32_t seed, int32_t date, int minute) {
    MarketFixture market(wholeSecurities(seed), date, minute);
    market.setHoldsFunds(true);
    return market;
}

} // namespace peers
