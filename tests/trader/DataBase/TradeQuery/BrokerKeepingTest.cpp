#include "BrokerBookFixture.h"
#include "UnwritableDocuments.h"

#include "loopback/broker/TradeBookFields.h"

#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace tradequery {
namespace {

namespace fs = std::filesystem;
using peers::TradeAccountBook;

// Everything the book keeps of the account, as its own accessors read it: funds, bank balances,
// holdings (shares, frozen, cost, bought today) and every row of its order, deal and transfer lists.
std::vector<std::string> accountOf(const TradeAccountBook &book) {
    std::vector<std::string> out;
    for (int currency : {0, 1, 2})
        out.push_back("funds " + std::to_string(currency) + ": " + std::to_string(book.funds(currency)));
    for (const char *bank : TradeAccountBook::kBanks)
        out.push_back(std::string("bank ") + bank + ": " + std::to_string(book.bankBalance(bank)));
    for (const char *code : {"600000", "600519", "000001", "000858", "600036", "510300"})
        if (std::optional<TradeAccountBook::Holding> held = book.holding(code))
            out.push_back(std::string("holding ") + code + ": " + held->name + " " +
                          std::to_string(held->volume) + " frozen " + std::to_string(held->frozen) +
                          " paid " + std::to_string(held->paidThousandths) + " today " +
                          std::to_string(held->boughtToday));
    for (int list : {11134, 11136, 11140, 11142, 11124})
        for (const auto &row : book.rows(list)) {
            std::string text = std::to_string(list) + ":";
            for (const auto &[tag, value] : row)
                text += " " + std::to_string(tag) + "=" + value;
            out.push_back(text);
        }
    return out;
}

// The stand-alone gateway's book kept in a file of a folder of its own: on the market at the close
// of its day, with the account a fresh start opens.
class BrokerKeepingTest : public BrokerBookTest {
protected:
    BrokerKeepingTest() {
        base::FileManager::createDirectory(folder, true);
        market.setMinute(peers::MarketFixture::CloseMinute);
        book->setMarket(market);
        book->trade();
        book->keepIn(path);
    }
    ~BrokerKeepingTest() override { base::FileManager::remove(folder); }

    // A new book in place of the old one on the same gateway and file, as a new start makes it.
    void reopen() { book = open(path); }
    std::unique_ptr<TradeAccountBook> open(const std::string &file) {
        book.reset();
        auto opened = std::make_unique<TradeAccountBook>(*gateway, today);
        opened->setMarket(market);
        opened->setBanks(banks);
        opened->trade();
        opened->keepIn(file);
        return opened;
    }
    std::string transfer(int toBank, const std::string &amount, const std::string &bank = "1002",
                         int currency = 0) {
        size_t heard = replies->heard.size();
        db->IO_TradeNetData()->RequestTransfer(replies, toBank, bank, "pw", "pw", amount, currency);
        settle();
        return replies->heard.size() > heard ? replies->heard.back() : "unanswered";
    }
    // The funds row as the gateway shows it: the balance (with the frozen money) and what is available.
    std::string fundsShown() {
        available();
        return (*recorder->funds)[0]["1077"].stringValue() + " " +
               (*recorder->funds)[0]["1078"].stringValue();
    }

    // The account after a new start on the book's file, and what that start said on standard error.
    std::pair<std::vector<std::string>, std::string> readBack() {
        ::testing::internal::CaptureStderr();
        reopen();
        std::string said = ::testing::internal::GetCapturedStderr();
        return {accountOf(*book), said};
    }
    // A new start on no file: the account a fresh start opens, kept anew.
    void openFresh() {
        book.reset();
        base::FileManager::remove(path);
        reopen();
    }
    // Runs `requests` while no regular file can grow to the book's size (the lines said on standard
    // error, kept in a file while captured, can); answers what was said on standard error.
    std::string withWritesBlocked(const std::function<void()> &requests) {
        constexpr rlim_t kMostBytes = 4096;
        EXPECT_GT(base::FileManager::read(path)->length(), kMostBytes);
        rlimit files{};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &files), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = files;
        small.rlim_cur = kMostBytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ::testing::internal::CaptureStderr();
        requests();
        std::string said = ::testing::internal::GetCapturedStderr();
        setrlimit(RLIMIT_FSIZE, &files);
        std::signal(SIGXFSZ, oldHandler);
        return said;
    }

    const peers::Security &spdb() const { return *market.find("SH600000"); }
    int32_t last() const { return market.quote(spdb()).last; }
    peers::MarketFixture::PriceLimits limits() const { return market.limits(spdb()); }

    // The banks the account has linked, as each start is given them.
    std::vector<TradeAccountBook::BankRow> banks = TradeAccountBook::standardBanks();
    std::string folder = base::FileManager::uniqueTemporaryPath();
    std::string path = base::Paths::join(folder, "trade-gateway-book.plist");
};

// Whatever the trader did, a new start on the same file has it all: funds, frozen money, holdings
// with their frozen and sellable shares, the orders (the open ones still cancellable), deals,
// transfers, and the order numbers carry on.
TEST_F(BrokerKeepingTest, ANewStartHasTheAccountAsTheLastOneLeftIt) {
    ASSERT_EQ(order("600000", price(last() - 10), "1000", 0), "taken E0") << "waits, its money frozen";
    ASSERT_EQ(order("600000", price(limits().up), "1000", 0), "taken E1") << "fills: bought today";
    ASSERT_EQ(order("600000", price(last() + 10), "1000", 1), "taken E2") << "waits, its shares frozen";
    ASSERT_EQ(order("600000", price(last() - 20), "500", 0), "taken E3");
    cancel("E3");
    ASSERT_EQ(state("E3"), "已撤:0:-");
    ASSERT_EQ(transfer(0, "500.50"), "taken ");
    ASSERT_EQ(transfer(1, "20.00"), "taken ");
    std::vector<std::string> account = accountOf(*book), held = holdings();
    std::string funds = fundsShown();
    ASSERT_NE(funds, "100000.00 100000.00");
    long fundsBefore = book->funds(0);

    reopen();
    EXPECT_EQ(accountOf(*book), account);
    EXPECT_EQ(holdings(), held);
    EXPECT_EQ(fundsShown(), funds);
    EXPECT_EQ(order("600000", price(last() - 10), "100", 0), "taken E4") << "the numbers carry on";
    cancel("E0");
    EXPECT_EQ(state("E0"), "已撤:0:-") << "an open order is still open, and cancellable";
    EXPECT_EQ(book->funds(0), fundsBefore + (last() - 10) * 900)
        << "E0's 1000 shares' money back, E4's 100 out";
}

// The file is whole after every change, however the gateway ends: the book read from the file as it
// stood after a change is the book after that change.
TEST_F(BrokerKeepingTest, TheFileAfterEachChangeHoldsTheBookAfterIt) {
    struct Change {
        const char *name;
        std::function<void()> make;
    } changes[] = {
        {"a buy that waits", [&] { order("600000", price(last() - 10), "1000", 0); }},
        {"a buy that fills",
         [&] { order("000001", price(market.limits(*market.find("SZ000001")).up), "200", 0); }},
        {"a sell that waits",
         [&] { order("600519", price(market.quote(*market.find("SH600519")).last + 100), "100", 1); }},
        {"a cancel", [&] { cancel("E0"); }},
        {"a transfer in", [&] { transfer(0, "1000.00"); }},
        {"a transfer out", [&] { transfer(1, "0.01"); }},
        {"a sell that fills", [&] { order("600000", price(limits().down), "500", 1); }},
        {"a buy typed with leading zeros",
         [&] { order("600000", "000" + price(last() - 10), "0000000100", 0); }},
        {"a sell of a whole holding",
         [&] {
             std::string down = price(market.limits(*market.find("SZ000858")).down);
             db->IO_TradeNetData()->RequestBuySell(replies, 2, "", 2, "000858", down, "1000", 1);
             settle();
         }},
        {"a transfer typed with leading zeros", [&] { transfer(0, "0001000.5"); }},
    };
    std::vector<std::vector<std::string>> after;
    std::vector<std::string> copies;
    for (const Change &change : changes) {
        change.make();
        after.push_back(accountOf(*book));
        copies.push_back(path + "." + std::to_string(copies.size()));
        fs::copy_file(path, copies.back());
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(changes[i].name);
        ASSERT_NE(i == 0 ? accountOf(*open(path + ".none")) : after[i - 1], after[i]) << "a change";
        EXPECT_EQ(accountOf(*open(copies[i])), after[i]);
    }
}

// A fund priced in thousandths bought to the last lot 可买 allows leaves the funds at or above zero,
// and the next start reads that account back whole.
TEST_F(BrokerKeepingTest, AFundBoughtToItsLastLotAtThousandthsReadsBack) {
    market = peers::MarketFixture::whole();
    const peers::Security &etf = *market.find("SH510300");
    market.setMinute(peers::MarketFixture::CloseMinute);
    for (int minute = peers::MarketFixture::CloseMinute; market.quote(etf).last % 10 == 0;)
        market.setMinute(--minute);
    reopen();
    int32_t own = market.quote(etf).last + 3;
    char ownText[16];
    std::snprintf(ownText, sizeof ownText, "%d.%03d", own / 1000, own % 1000);
    auto canBuy = base::make<SecurityReplies>();
    db->IO_TradeNetData()->RequestCanBuySellVol(canBuy, 3, "", 1, "510300", ownText, available(), 0);
    settle();
    const std::string volume = canBuy->heard["1061"].stringValue();
    ASSERT_GT(std::atol(volume.c_str()), 0);
    ASSERT_EQ(order("510300", ownText, volume, 0), "taken E0");
    EXPECT_GE(book->funds(0), 0);
    const std::vector<std::string> bought = accountOf(*book);
    reopen();
    EXPECT_EQ(accountOf(*book), bought);
}

// The same shares cost the same however many orders bought them: a holding bought in one order, in
// ten of 100 or unevenly, with a sell of shares held from before between the buys, and the gateway
// restarted between its orders or not, shows one cost and one 浮动盈亏 with the same cash and 总资产,
// and the cost is the average of what was paid. So for a stock and for a fund priced in thousandths,
// each held 5000 at 13 ticks above the market: 100 shares more at the market's price move its average
// by less than half a tick.
TEST_F(BrokerKeepingTest, TheSameSharesCostTheSameHoweverManyOrdersBoughtThem) {
    market = peers::MarketFixture::whole();
    market.setMinute(peers::MarketFixture::CloseMinute);
    struct Split {
        const char *name;
        std::vector<int> before, after; // the buys' shares, before and after the sell
        bool restarts;                  // a new start after each order
    } splits[] = {
        {"one order each side", {1000}, {1000}, false},
        {"orders of 100", std::vector<int>(10, 100), std::vector<int>(10, 100), false},
        {"uneven orders", {300, 200, 500}, {700, 100, 200}, false},
        {"one order each side, restarted", {1000}, {1000}, true},
        {"orders of 100, restarted", std::vector<int>(10, 100), std::vector<int>(10, 100), true},
    };
    constexpr long kHeld = 5000, kSold = 1500;
    for (const char *code : {"600000", "510050"}) {
        const peers::Security &security = *market.find(std::string("SH") + code);
        const int32_t last = market.quote(security).last;
        const peers::MarketFixture::PriceLimits limits = market.limits(security);
        const long tick = peers::bookfields::thousandthsPer(security.decimal);
        auto text = [&](int32_t scaled) { return peers::bookfields::decimalText(scaled, security.decimal); };
        // The holding's cost and its currency's available funds, 浮动盈亏 and 总资产, as shown.
        auto shown = [&] {
            std::string cost = "none";
            for (const std::string &held : costs())
                if (held.rfind(std::string(code) + " ", 0) == 0)
                    cost = held.substr(7);
            available();
            const base::Value &funds = (*recorder->funds)[0];
            return cost + ", funds " + funds["1078"].stringValue() + ", 浮动盈亏 " +
                   funds["1064"].stringValue() + ", 总资产 " + funds["1087"].stringValue();
        };
        // What the holding costs a share after the buys and the sell, the sold shares taking their part
        // of its cost at its average then.
        auto average = [&](const Split &split) {
            long double shares = kHeld, paid = kHeld * (last + 13) * tick;
            for (const std::vector<int> *buys : {&split.before, &split.after}) {
                for (int volume : *buys) {
                    shares += volume;
                    paid += (long double)volume * last * tick;
                }
                if (buys == &split.before) {
                    paid -= paid * kSold / shares;
                    shares -= kSold;
                }
            }
            return text(int32_t(std::floor(paid / shares / tick + 0.5L)));
        };
        std::string first;
        for (const Split &split : splits) {
            SCOPED_TRACE(std::string(code) + ", " + split.name);
            openFresh();
            book->setHolding(std::string("A880001"), code,
                             {security.name, kHeld, 0, kHeld * (last + 13) * tick});
            auto placed = [&](int32_t price, long volume, int side) {
                std::string answer = order(code, text(price), std::to_string(volume), side);
                if (split.restarts)
                    reopen();
                return answer;
            };
            for (int volume : split.before)
                ASSERT_EQ(placed(limits.up, volume, 0).rfind("taken", 0), 0u);
            ASSERT_EQ(placed(limits.down, kSold, 1).rfind("taken", 0), 0u);
            for (int volume : split.after)
                ASSERT_EQ(placed(limits.up, volume, 0).rfind("taken", 0), 0u);
            ASSERT_EQ(book->holding(code)->volume, kHeld + 2000 - kSold) << "every order dealt";
            std::string figures = shown();
            EXPECT_EQ(figures.substr(0, figures.find(',')), "5500 at " + average(split));
            if (first.empty())
                first = figures;
            EXPECT_EQ(figures, first);
        }
        first.clear();
    }
}

// A book kept before holdings kept their whole cost has the average a share: in thousandths under
// "costThousandths" or, kept earlier still, in cents under "cost". It reads as the shares times that
// average, each holding showing the cost it showed.
TEST_F(BrokerKeepingTest, ABookKeptWithAnAverageCostReads) {
    const std::vector<std::string> shown = costs();
    ASSERT_FALSE(shown.empty());
    struct Format {
        const char *key;
        long perThousandth;
    } formats[] = {{"costThousandths", 1}, {"cost", 10}};
    for (const Format &format : formats) {
        SCOPED_TRACE(format.key);
        openFresh();
        std::optional<base::Value> kept = base::PropertyList::read(path);
        ASSERT_TRUE(kept && kept->dict());
        base::Value *held = kept->dict()->find("holdings");
        ASSERT_TRUE(held && held->array() && !held->array()->empty());
        std::map<std::string, long> paid;
        for (base::Value &holding : *held->array()) {
            base::Dict &entry = *holding.dict();
            long average = *entry.find("costThousandths")->integer() / format.perThousandth;
            paid[entry.find("code")->string()->c_str()] =
                average * format.perThousandth * *entry.find("volume")->integer();
            entry.remove("paidThousandths");
            entry.remove("costThousandths");
            entry.set(format.key, average);
        }
        ASSERT_TRUE(base::PropertyList::write(*kept, path, 0600));
        auto [read, said] = readBack();
        EXPECT_EQ(said, "");
        for (const auto &[code, thousandths] : paid)
            EXPECT_EQ(book->holding(code)->paidThousandths, thousandths) << code;
        EXPECT_EQ(costs(), shown);
    }
}

// A file that does not read is kept aside as it was and said so on standard error; that start opens
// a fresh account and keeps it in a new file.
TEST_F(BrokerKeepingTest, AFileThatDoesNotReadIsKeptAsideAndAFreshAccountOpens) {
    ASSERT_EQ(order("600000", price(last() - 10), "1000", 0), "taken E0");
    book.reset();
    std::optional<base::Value> kept = base::PropertyList::read(path);
    ASSERT_TRUE(kept);
    base::Value good = *kept;
    // The file with one value changed.
    auto with = [&](const std::function<void(base::Dict &)> &change) {
        base::Value file = good.deepCopy();
        change(*file.dict());
        return *base::PropertyList::xml(file);
    };
    auto first = [](base::Dict &file, const char *list) -> base::Dict & {
        return *(*file.find(list)->array())[0].dict();
    };
    struct Case {
        const char *name;
        base::Data bytes;
    } cases[] = {
        {"not a property list", base::Data::fromString("funds 100000")},
        {"a file cut short", base::PropertyList::xml(good)->subdata(0, 400)},
        {"another version", with([](base::Dict &file) { file.set("version", 2); })},
        {"no funds", with([](base::Dict &file) { file.remove("funds"); })},
        {"funds as text", with([](base::Dict &file) { file.find("funds")->dict()->set("0", "100000"); })},
        {"negative funds", with([](base::Dict &file) { file.find("funds")->dict()->set("0", -1); })},
        {"a day that is no date", with([](base::Dict &file) { file.set("day", "20121399"); })},
        {"more frozen shares than held",
         with([&](base::Dict &file) { first(file, "holdings").set("frozen", 999999); })},
        {"an order without its price", with([&](base::Dict &file) { first(file, "orders").remove("1041"); })},
        {"an order of no shares", with([&](base::Dict &file) { first(file, "orders").set("1040", "0"); })},
        {"an order in an unknown state",
         with([&](base::Dict &file) { first(file, "orders").set("1044", "?"); })},
        {"a past order still open",
         with([&](base::Dict &file) { first(file, "pastOrders").set("1044", "已报"); })},
        {"a deal at no time",
         with([&](base::Dict &file) { first(file, "pastDeals").set("1046", "25:00:00"); })},
        {"a transfer of no amount",
         with([&](base::Dict &file) { first(file, "transfers").set("1192", "x"); })},
        {"a row field under a name",
         with([&](base::Dict &file) { first(file, "orders").set("price", "1"); })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::FileManager::remove(path + ".damaged");
        ASSERT_TRUE(base::FileManager::writeAtomically(path, c.bytes));
        ::testing::internal::CaptureStderr();
        reopen();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path + " does not read; kept aside as " + path + ".damaged"), std::string::npos)
            << said;
        EXPECT_EQ(base::FileManager::read(path + ".damaged"), c.bytes) << "kept as it was";
        EXPECT_EQ(book->funds(0), 10000000) << "a fresh account";
        EXPECT_FALSE(book->order("E0"));
        EXPECT_EQ(book->holding("600000")->volume, 5000);
        book.reset();
        std::optional<base::Value> fresh = base::PropertyList::read(path);
        EXPECT_TRUE(fresh && fresh->dict() && fresh->dict()->has("funds")) << "the fresh account is kept";
    }
    ::testing::internal::CaptureStderr();
    reopen();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the fresh file reads";
}

// The market turned while the gateway was down: the next start ends the day it left once, as the
// close would have (open orders 已撤 with what they froze released, the day's buys sellable, the day's
// orders and deals in the history of their date), and a later start does not end it again.
TEST_F(BrokerKeepingTest, ADayThatTurnedWhileTheGatewayWasDownEndsOnceAtTheNextStart) {
    int32_t waiting = last() - 10;
    ASSERT_EQ(order("600000", price(waiting), "1000", 0), "taken E0");
    ASSERT_EQ(order("600000", price(limits().up), "1000", 0), "taken E1");
    ASSERT_EQ(order("600000", price(last() + 10), "1000", 1), "taken E2");
    long funds = book->funds(0);
    std::string closed = std::to_string(market.quotesDate());
    ASSERT_EQ(holdings(), (std::vector<std::string>{"000001:3000:0:3000", "000858:1000:0:1000",
                                                    "600000:6000:1000:4000", "600519:200:0:200"}));
    book.reset();

    market.step(); // to the next weekday's opening minute
    ASSERT_NE(std::to_string(market.quotesDate()), closed);
    reopen();
    EXPECT_EQ(book->today(), std::to_string(market.quotesDate()));
    EXPECT_EQ(book->funds(0), funds + waiting * 1000) << "the open buy's money is released";
    EXPECT_EQ(holdings(), (std::vector<std::string>{"000001:3000:0:3000", "000858:1000:0:1000",
                                                    "600000:6000:0:6000", "600519:200:0:200"}))
        << "the sell's shares released, the day's buy sellable";
    EXPECT_TRUE(book->rows(11134).empty());
    EXPECT_TRUE(book->rows(11140).empty());
    std::vector<std::string> ended;
    for (const auto &row : book->rows(11136))
        if (row.at(TradeAccountBook::kOrderDate) == closed)
            ended.push_back(row.at(1042) + ":" + row.at(TradeAccountBook::kOrderState));
    EXPECT_EQ(ended, (std::vector<std::string>{"E0:已撤", "E1:已成", "E2:已撤"}));

    // The new day's first order, still open when the gateway stops again on the same day.
    ASSERT_EQ(order("600000", price(market.limits(spdb()).down), "100", 0), "taken E3");
    std::vector<std::string> account = accountOf(*book);
    reopen();
    EXPECT_EQ(accountOf(*book), account) << "no second turn";
    EXPECT_EQ(state("E3"), "已报:0:-");
}

// A market that starts behind the day the book was kept on (its day file lost) turns nothing back:
// the book stays on its day with its orders, the open one still open, and a new order is dated on
// that day, never before its history. The book tells the day the market never starts before.
TEST_F(BrokerKeepingTest, AMarketBehindTheBooksDayNeverTurnsItBack) {
    market.step(); // the next weekday's open
    book->setMarket(market);
    book->keepIn(path);
    std::string day = std::to_string(market.quotesDate());
    ASSERT_EQ(book->today(), day);
    ASSERT_EQ(order("600000", price(limits().down), "1000", 0), "taken E0");
    ASSERT_EQ(order("600000", price(limits().up), "1000", 0), "taken E1");
    std::vector<std::string> account = accountOf(*book);
    book.reset();
    EXPECT_EQ(TradeAccountBook::keptDay(path).quotesDate, std::stoi(day));

    market.setQuotesDate(market.weekdaysBefore(market.quotesDate(), 1).front());
    reopen();
    EXPECT_EQ(book->today(), day);
    EXPECT_EQ(accountOf(*book), account) << "no day ended";
    EXPECT_EQ(state("E0"), "已报:0:-");
    ASSERT_EQ(order("600000", price(market.limits(spdb()).down), "100", 0), "taken E2");
    EXPECT_EQ(book->order("E2")->at(TradeAccountBook::kOrderDate), day);
    book.reset();
    EXPECT_EQ(TradeAccountBook::keptDay(path).quotesDate, std::stoi(day)) << "kept on its day";
}

// The book keeps the latest minute it saw on its day, so that the market beside it never starts
// behind it: a start on an earlier minute of that day leaves it as kept. A file written before minutes
// were kept still reads, its minute unknown until the next change keeps one.
TEST_F(BrokerKeepingTest, TheBookKeepsTheLatestMinuteItSawOnItsDay) {
    const int32_t day = market.quotesDate();
    market.setMinute(150);
    openFresh();
    ASSERT_EQ(order("600000", price(limits().down), "100", 0), "taken E0");
    EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 150}));
    market.setMinute(100);
    reopen();
    ASSERT_EQ(order("600000", price(limits().down), "100", 0), "taken E1");
    EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 150})) << "never back";

    book.reset();
    std::optional<base::Value> kept = base::PropertyList::read(path);
    ASSERT_TRUE(kept && kept->dict()->has("minute"));
    kept->dict()->remove("minute");
    ASSERT_TRUE(base::PropertyList::write(*kept, path, 0600));
    EXPECT_EQ(TradeAccountBook::keptDay(path), peers::MarketMoment{day}) << "the date alone";
    auto [account, said] = readBack();
    EXPECT_EQ(said, "") << "it reads";
    EXPECT_EQ(state("E1"), "已报:0:-");
    ASSERT_EQ(order("600000", price(limits().down), "100", 0), "taken E2");
    EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 100}));
}

// The servers left running with no order: the book keeps each minute its live market reaches as it
// catches up with its clock (the stand-alone gateway has it do so once a minute), so that with the day
// file lost the next start opens there, not at the minute of the book's last change. A minute costs a
// line beside the book, never the book written again: an idle live gateway writes its book only when
// what it holds changes. A catch-up within the same minute writes nothing; the next change writes the
// book with its minute and empties the lines.
TEST_F(BrokerKeepingTest, TheMinuteIsKeptAsItPassesWithNoOrder) {
    const int32_t day = market.quotesDate();
    const std::string minutes = path + ".minutes";
    market.setMinute(peers::DayClock::LiveStartMinute);
    openFresh();
    book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
    ASSERT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 60}));
    // The book's file as written: its bytes and the file itself (a write puts a new one in its place).
    auto written = [&] {
        struct stat file {};
        EXPECT_EQ(::stat(path.c_str(), &file), 0);
        return std::pair(base::FileManager::read(path), file.st_ino);
    };
    const auto kept = written();
    for (int minute = 61; minute <= 76; ++minute) {
        clock.advance(peers::DayClock::LiveSecondsPerMinute);
        book->today();
    }
    EXPECT_EQ(written(), kept) << "the book not written again";
    std::optional<base::Data> lines = base::FileManager::read(minutes);
    ASSERT_TRUE(lines);
    EXPECT_EQ(std::count(lines->view().begin(), lines->view().end(), '\n'), 16) << "a line a minute";
    EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 76}));
    peers::KeptDay next = peers::startingDay(std::nullopt, peers::MarketFixture::DefaultQuotesDate,
                                             std::nullopt, true, TradeAccountBook::keptDay(path));
    EXPECT_EQ(next.quotesDate, day);
    EXPECT_EQ(next.minute, 76) << "the day file lost";

    clock.advance(peers::DayClock::LiveSecondsPerMinute / 2);
    book->today();
    EXPECT_EQ(base::FileManager::read(minutes), lines) << "no minute passed, nothing written";
    clock.advance(peers::DayClock::LiveSecondsPerMinute / 2);
    book->today();
    EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 77}));
    EXPECT_EQ(written(), kept);

    ASSERT_EQ(order("600000", price(market.limits(spdb()).down), "100", 0), "taken E0");
    EXPECT_FALSE(base::FileManager::exists(minutes)) << "the book holds the minute";
    EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, 77}));
}

// Only whole lines of the book's day count: a gateway stopped while adding one may leave it cut short,
// and lines of another day say nothing of this one. A new start reads the latest minute there.
TEST_F(BrokerKeepingTest, TheMinutesBesideTheBookCountOnlyWholeLinesOfItsDay) {
    const int32_t day = market.quotesDate();
    market.setMinute(100);
    openFresh();
    const std::string today = std::to_string(day), minutes = path + ".minutes";
    struct Case {
        const char *name, *lines;
        std::optional<int> minute;
    } cases[] = {
        {"the latest whole line", "101\n102\n", 102},
        {"a line cut short", "101\n10", 101},
        {"a minute past the close", "101\n241\n", 101},
        {"nothing but a line cut short", "1", 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = book->daysBefore(1) + " 200\n";
        for (std::string_view line(c.lines); !line.empty();) {
            size_t end = line.find('\n');
            text += today + " " + std::string(line.substr(0, end)) + (end == line.npos ? "" : "\n");
            line.remove_prefix(end == line.npos ? line.size() : end + 1);
        }
        ASSERT_TRUE(base::FileManager::writeAtomically(minutes, base::Data::fromString(text)));
        EXPECT_EQ(TradeAccountBook::keptDay(path), (peers::MarketMoment{day, c.minute}));
    }
}

// The book writes only a day its reader reads: a book on a day that is no trading date keeps nothing
// and takes no change, and says why, so that no start after it sets the account aside.
TEST_F(BrokerKeepingTest, ABookOnNoTradingDayWritesNothing) {
    for (const char *day : {"20121232", "20121240", "20120230", "20121208"}) {
        SCOPED_TRACE(day);
        std::string file = base::Paths::join(folder, std::string(day) + ".plist");
        book.reset();
        auto odd = std::make_unique<TradeAccountBook>(*gateway, day);
        odd->trade();
        ::testing::internal::CaptureStderr();
        odd->keepIn(file);
        book = std::move(odd);
        std::string answer = order("600000", "8.00", "100", 0);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, std::string("refused ") + TradeAccountBook::kNotKept);
        EXPECT_FALSE(base::FileManager::exists(file));
        EXPECT_NE(said.find(std::string("its day ") + day + " is no trading day"), std::string::npos) << said;
    }
}

// A change that cannot be written is not answered as done: the order is refused and the account
// stands as it was, in the book and in the file (the last good one); the failure is said on standard
// error. When writing works again, so does trading.
TEST_F(BrokerKeepingTest, AChangeThatCannotBeKeptIsRefusedAndTheFileStaysWhole) {
    ASSERT_EQ(order("600000", price(last() - 10), "1000", 0), "taken E0");
    std::optional<base::Data> kept = base::FileManager::read(path);
    std::vector<std::string> account = accountOf(*book);

    std::string buy, sell, moved;
    std::string said = withWritesBlocked([&] {
        buy = order("600000", price(last() - 10), "100", 0);
        sell = order("600000", price(last() + 10), "100", 1);
        cancel("E0");
        moved = transfer(0, "10.00");
    });

    for (const std::string &answer : {buy, sell, moved})
        EXPECT_EQ(answer, std::string("refused ") + TradeAccountBook::kNotKept);
    EXPECT_EQ(state("E0"), "已报:0:-") << "the cancel is not done";
    EXPECT_EQ(accountOf(*book), account);
    EXPECT_EQ(base::FileManager::read(path), kept) << "the last good file";
    EXPECT_NE(said.find("cannot write " + path), std::string::npos) << said;

    EXPECT_EQ(order("600000", price(last() - 10), "100", 0), "taken E1");
    reopen();
    EXPECT_EQ(state("E1"), "已报:0:-");
}

// A gateway whose home cannot be written tries again each minute its live market moves: its standard
// error says when writing starts to fail and when it works again, not at every try. Changes stay
// refused meanwhile.
TEST_F(BrokerKeepingTest, AFailingWriteIsSaidWhenItStartsAndWhenItEnds) {
    market.setMinute(peers::DayClock::LiveStartMinute);
    openFresh();
    book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
    auto minutesPass = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(peers::DayClock::LiveSecondsPerMinute);
            book->today();
        }
    };
    auto times = [](const std::string &said, const std::string &what) {
        int count = 0;
        for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1))
            ++count;
        return count;
    };

    std::string failing;
    {
        qvtest::UnwritableFolder home(folder);
        ::testing::internal::CaptureStderr();
        minutesPass(5);
        EXPECT_EQ(order("600000", price(last() - 10), "100", 0),
                  std::string("refused ") + TradeAccountBook::kNotKept);
        minutesPass(5);
        failing = ::testing::internal::GetCapturedStderr();
    }
    ::testing::internal::CaptureStderr();
    minutesPass(5);
    std::string recovered = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(times(failing, "cannot write " + path), 1) << failing;
    EXPECT_EQ(times(failing, "written again"), 0) << failing;
    EXPECT_EQ(recovered, "trade account book: " + path + " is written again\n");
    EXPECT_EQ(order("600000", price(last() - 10), "100", 0), "taken E0");
}

// Each field of an order or a transfer is read once, as a broker reads a form: what it does not take
// is refused with its reason, the account unchanged; what it takes it keeps as it read it. Either
// way the next start reads the book back whole (a value kept as typed once made it set the whole
// book aside).
TEST_F(BrokerKeepingTest, EachFieldOfARequestIsReadOnceAndTheBookReadsBack) {
    std::string below = price(last() - 10), tenth = price(last() - last() % 10 - 10); // "8.10"
    auto buy = [&](const std::string &price, const std::string &volume) {
        return placed(3, "", 1, "600000", price, volume, 0);
    };
    auto refused = [](const char *reason) { return std::string("refused ") + reason; };
    // The last order's volume and price as kept, or the last transfer's amount.
    auto keptAs = [&] {
        if (std::optional<std::map<int, std::string>> row = book->order("E0"))
            return row->at(1040) + " at " + row->at(1041);
        return book->rows(11124).front().at(1192);
    };
    struct Case {
        const char *name;
        std::function<std::string()> request;
        std::string reply, kept; // `kept` for a request taken
    } cases[] = {
        {"a volume of leading zeros", [&] { return buy(below, "0000000100"); }, "taken E0",
         "100 at " + below},
        {"a price of leading zeros", [&] { return buy("00" + below, "100"); }, "taken E0", "100 at " + below},
        {"a price of one decimal", [&] { return buy(tenth.substr(0, tenth.size() - 1), "100"); }, "taken E0",
         "100 at " + tenth},
        {"a signed volume", [&] { return buy(below, "+100"); }, refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a volume with a point", [&] { return buy(below, "100.0"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a volume in exponent form", [&] { return buy(below, "1e2"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"no volume", [&] { return buy(below, ""); }, refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a volume of ten digits", [&] { return buy(below, "1000000000"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a signed price", [&] { return buy("+8.00", "100"); }, refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a price in exponent form", [&] { return buy("8.0e0", "100"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a price of nine decimals", [&] { return buy("8.000000001", "100"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a price ending in its point", [&] { return buy("8.", "100"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"no price", [&] { return buy("", "100"); }, refused(TradeAccountBook::kBadPriceOrVolume)},
        {"a price of zero", [&] { return buy("0.00", "100"); }, refused(TradeAccountBook::kBadPriceOrVolume)},
        // 4294968110 cents wrap to 8.14 in 32 bits.
        {"a price past what a price holds", [&] { return buy("42949681.10", "100"); },
         refused(TradeAccountBook::kBadPriceOrVolume)},
        {"exchange 3", [&] { return placed(3, "", 3, "600000", below, "100", 0); },
         refused(TradeAccountBook::kBadExchange)},
        {"exchange 0", [&] { return placed(3, "", 0, "600000", below, "100", 0); },
         refused(TradeAccountBook::kBadExchange)},
        {"no shareholder code", [&] { return placed(9, "", 1, "600000", below, "100", 0); },
         refused(TradeAccountBook::kBadHolder)},
        {"a shareholder code with a space",
         [&] { return placed(3, "A88 0001", 1, "600000", below, "100", 0); },
         refused(TradeAccountBook::kBadHolder)},
        {"side 2", [&] { return placed(3, "", 1, "600000", below, "100", 2); },
         refused(TradeAccountBook::kBadSide)},
        {"a code of five digits", [&] { return placed(3, "", 1, "60000", below, "100", 0); },
         refused(TradeAccountBook::kUnknownCode)},
        {"a transfer of leading zeros and one decimal", [&] { return transfer(0, "0001000.5"); }, "taken ",
         "1000.50"},
        {"a signed transfer", [&] { return transfer(0, "+1000"); }, "refused 转账金额无效"},
        {"a transfer in exponent form", [&] { return transfer(0, "1e3"); }, "refused 转账金额无效"},
        {"a transfer of thousandths", [&] { return transfer(0, "1000.001"); }, "refused 转账金额无效"},
        {"a transfer of no amount", [&] { return transfer(0, ""); }, "refused 转账金额无效"},
        {"a transfer in direction 2", [&] { return transfer(2, "1000.00"); }, "refused 转账方向无效"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFresh();
        std::vector<std::string> before = accountOf(*book);
        EXPECT_EQ(c.request(), c.reply);
        std::vector<std::string> after = accountOf(*book);
        if (c.kept.empty())
            EXPECT_EQ(after, before) << "nothing taken";
        else
            EXPECT_EQ(keptAs(), c.kept) << "kept as read";
        auto [account, said] = readBack();
        EXPECT_EQ(said, "") << "the book reads";
        EXPECT_EQ(account, after);
    }
}

// A change that cannot be written is undone from the account as it stood before it, whatever the
// account holds: even a holding the file's reader would not take back (frozen beyond the shares).
TEST_F(BrokerKeepingTest, AChangeThatCannotBeKeptIsUndoneFromTheAccountAsItStood) {
    ASSERT_EQ(order("600000", price(last() - 10), "1000", 0), "taken E0");
    book->setHolding("A880001", "600036", {"招商银行", 100, 200, 100 * 11630});
    std::vector<std::string> account = accountOf(*book);
    struct Case {
        const char *name;
        std::function<std::string()> request;
    } cases[] = {
        {"a buy", [&] { return order("600000", price(last() - 10), "100", 0); }},
        {"a sell", [&] { return order("600000", price(last() + 10), "100", 1); }},
        {"a cancel",
         [&] {
             db->IO_TradeNetData()->RequestDisentrust(replies, "600000", "", "0", "E0", "", "1");
             settle();
             return replies->heard.back();
         }},
        {"a transfer", [&] { return transfer(0, "1000.00"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply;
        withWritesBlocked([&] { reply = c.request(); });
        EXPECT_EQ(reply, std::string("refused ") + TradeAccountBook::kNotKept);
        EXPECT_EQ(accountOf(*book), account);
    }
}

// While the book cannot be written no fill is made: the order the market reached stays 已报 with its
// money frozen and the holdings as they were; once a write succeeds it fills, and is kept.
TEST_F(BrokerKeepingTest, WhileTheBookCannotBeWrittenOrdersWaitUnfilled) {
    // The day's lowest minute, below its close: a buy at its price waits at the close.
    peers::MarketFixture low = market;
    for (int minute = 0; minute < peers::MarketFixture::CloseMinute; ++minute) {
        peers::MarketFixture at = market;
        at.setMinute(minute);
        if (at.quote(spdb()).last < low.quote(spdb()).last)
            low = at;
    }
    int32_t own = low.quote(spdb()).last;
    ASSERT_LT(own, last());
    ASSERT_EQ(order("600000", price(own), "1000", 0), "taken E0");
    std::vector<std::string> account = accountOf(*book);
    book->setMarket(low);

    int filled = -1;
    std::string shown;
    withWritesBlocked([&] {
        filled = book->fillOpenOrders();
        shown = state("E0");
    });
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(shown, "已报:0:-");
    EXPECT_EQ(accountOf(*book), account) << "money frozen, holdings unchanged";

    EXPECT_EQ(book->fillOpenOrders(), 1);
    reopen();
    EXPECT_EQ(state("E0"), "已成:1000:" + price(own));
}

// A book that can neither be read nor set aside (here its name leaves no room for the suffix) is left
// as it is, and the gateway keeps nothing: as in a home that cannot be written, orders and transfers
// are refused.
TEST_F(BrokerKeepingTest, ABookThatCanNeitherBeReadNorSetAsideIsLeftAndNothingIsTaken) {
    std::string untouchable = base::Paths::join(folder, std::string(250, 'b'));
    base::Data bytes = base::Data::fromString("funds 100000");
    {
        std::ofstream file(untouchable, std::ios::binary);
        file << "funds 100000";
    }
    ::testing::internal::CaptureStderr();
    book = open(untouchable);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be moved aside"), std::string::npos) << said;

    EXPECT_EQ(order("600000", price(last() - 10), "100", 0),
              std::string("refused ") + TradeAccountBook::kNotKept);
    EXPECT_EQ(transfer(0, "1000.00"), std::string("refused ") + TradeAccountBook::kNotKept);
    EXPECT_FALSE(book->order("E0"));
    EXPECT_EQ(base::FileManager::read(untouchable), bytes) << "left as it was";
}

// Nor does it show an account it does not keep: every request of the account, query or change, is
// answered with the reason the orders get and no figure of the fresh account the book holds.
TEST_F(BrokerKeepingTest, ABookThatCanNeitherBeReadNorSetAsideShowsNoAccount) {
    std::string untouchable = base::Paths::join(folder, std::string(250, 'b'));
    {
        std::ofstream file(untouchable, std::ios::binary);
        file << "funds 100000";
    }
    ::testing::internal::CaptureStderr();
    book = open(untouchable);
    ::testing::internal::GetCapturedStderr();
    std::string from = book->daysBefore(40), to = book->daysBefore(0);
    TradeNetDataCenter &center = *db->IO_TradeNetData();
    struct Case {
        const char *name;
        std::function<void()> ask;
    } cases[] = {
        {"funds", [&] { center.RequestMoneyList(replies); }},
        {"holdings", [&] { center.RequestHoldList(replies, 0, 15); }},
        {"the holdings of a security", [&] { center.RequestHoldList(replies, "A880001", "600000"); }},
        {"可买", [&] { center.RequestCanBuySellVol(replies, 3, "", 1, "600000", price(last()), "", 0); }},
        {"today's orders", [&] { center.RequestEntrustList(replies, false, 0, 15); }},
        {"the cancelable orders", [&] { center.RequestEntrustList(replies, true, 0, 15); }},
        {"past orders", [&] { center.RequestHistoryEntrustList(replies, from, to, 0, 15); }},
        {"today's deals", [&] { center.RequestDealList(replies, 0, 15); }},
        {"past deals", [&] { center.RequestHistoryDealList(replies, from, to, 0, 15); }},
        {"transfers", [&] { center.RequestTransferList(replies, from, to, 0, 15, "1001", "0"); }},
        {"a bank's balance", [&] { center.RequestBankBalance(replies, "1001", "pw", "pw", 0); }},
        {"a cancel", [&] { center.RequestDisentrust(replies, "600000", "", "0", "E0", "", "1"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t heard = replies->heard.size();
        c.ask();
        settle();
        ASSERT_EQ(replies->heard.size(), heard + 1);
        EXPECT_EQ(replies->heard.back(), std::string("refused ") + TradeAccountBook::kNotKept);
    }
}

// A transfer is taken only in its bank's currency: between a bank and the funds of that currency, in
// either direction. One that names another currency is refused with the broker's reason and moves
// nothing, neither the funds nor the bank's balance; either way the book reads back as it stands.
TEST_F(BrokerKeepingTest, ATransferIsTakenOnlyInItsBanksCurrency) {
    banks = {
        {"1001", "工商银行", 0, 1, 2, 1}, {"1002", "中国银行", 1, 0, 2, 1}, {"1003", "汇丰银行", 2, 0, 2, 1}};
    const std::string wrong = std::string("refused ") + TradeAccountBook::kWrongCurrency;
    for (const TradeAccountBook::BankRow &bank : banks)
        for (int currency : {0, 1, 2})
            for (int toBank : {0, 1}) {
                SCOPED_TRACE(bank.name + " " + std::to_string(currency) + (toBank ? " to the bank" : " in"));
                openFresh();
                std::vector<std::string> before = accountOf(*book);
                long funds = book->funds(currency), balance = book->bankBalance(bank.code);
                bool taken = currency == *bank.currency;
                EXPECT_EQ(transfer(toBank, "100.00", bank.code, currency), taken ? "taken " : wrong);
                long moved = !taken ? 0 : toBank ? -10000 : 10000;
                EXPECT_EQ(book->funds(currency), funds + moved);
                EXPECT_EQ(book->bankBalance(bank.code), balance - moved);
                if (!taken)
                    EXPECT_EQ(accountOf(*book), before) << "nothing moved";
                std::vector<std::string> after = accountOf(*book);
                auto [account, said] = readBack();
                EXPECT_EQ(said, "") << "the book reads";
                EXPECT_EQ(account, after);
            }
}

} // namespace
} // namespace tradequery
