#pragma once

#include "loopback/broker/TradeGateway.h"
#include "loopback/market/DayFile.h"
#include "loopback/market/MarketFixture.h"

#include "base/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace peers {

// One consistent account behind the loopback trade gateway: funds in three currencies, holdings,
// today's and past orders and deals, linked banks with their balances and the transfer history.
// It scripts the gateway's replies to the account functions: the lists answer the rows from 1206
// on, at most 1277 of them, with the total in "1289" unless turned off; past lists keep the rows
// whose date lies within 1022..1023; the transfer history (11124) only those of the bank and currency
// asked. Orders (11116) add to today's orders, cancels (11114) mark an order cancelled, transfers
// (11122) move money between a bank and the funds of the bank's currency (refused in any other:
// kWrongCurrency) and add a history row; a bank's balance (11126) asked in another currency than the
// bank's is refused so too.
// Any function can be made to fail on its next request.
//
// Given a market, it also answers the security query (11102) for every Shanghai and Shenzhen code
// of it: name, exchange ("1003": 1 Shanghai, 2 Shenzhen), account type ("1021": 3 Shanghai A, 2
// Shenzhen A; 5 Shanghai B, 4 Shenzhen B), the last price, the previous close of the quotes date and the
// day's limits around it (the quote server's), and a five-level book a tick apart, prices as decimal text
// ("2.01"); and the volume the funds can buy (11110, "1061", the most lots of 100 whose frozen money the
// available funds cover at the price asked: one rule with what a buy freezes and a deal charges). It values
// the holdings at the market's last prices (without a market, or for a security the market does not quote, at
// their cost): the holdings' "1181", and the market value "1065", floating profit "1064" and total assets
// "1087" of the funds of their currency. A holding's price and cost keep the decimals its security is
// quoted in ("1.659" for a fund), and its value is counted from them, rounded to the cent once a currency. A
// market that moves with a clock moves these with it, minute by minute, as the quote server's day moves.
//
// The book's day is then the market's: today is its quotes date, and its time the market's minute
// (with the seconds of the live clock's minute). It never runs back: a market behind the day the
// book was kept on turns nothing until it passes it. When the market turns to the next day, the orders
// still open at the close are cancelled (已撤) and release what they froze, the shares bought on the
// day become sellable, and today's orders and deals become the history of their date; today's lists
// start empty. Without a market the book's day is the one it was made with, its time the clock's.
//
// Every reply of the gateway tells the book's day (TradeGateway::setTradingDay), as a broker tells
// its trading day, so that the client's default query dates are the days the book dates by.
//
// A trading book on a market starts with the trades a broker recorded before it (seedHistory): the
// holdings are what those trades add up to.
//
// Kept in memory only until `keepIn` names a file; from then on the account (funds, banks'
// balances, holdings, today's and past orders and deals, transfers, the next order and transfer
// numbers, the day the book last turned to and the latest trading minute it saw on that day) is
// written there whole and atomically at every change, before the change is answered, so that a
// gateway killed at any moment loses nothing. The minute is also kept as the market reaches it, at
// most once a trading minute, whenever the book catches up with its clock (today(), any request): a
// gateway that asks today() as the minutes pass keeps the market's minute with no order placed. A
// minute that changes nothing else costs a line added to a file beside the book (`path` + ".minutes",
// "yyyyMMdd minute"), not the whole book written again; the next write of the book holds the minute
// and empties that file.
// Its day is always a trading date (MarketFixture::isTradingDate), as the reader wants it: a book on
// any other day writes nothing and takes no change.
class TradeAccountBook {
public:
    // Field tags of the rows beyond those the client reads by name: an order's date and time as
    // placed, a deal's date and time as filled (a transfer's as made), an order's state.
    static constexpr int kOrderDate = 1038;
    static constexpr int kOrderTime = 1039;
    static constexpr int kDealDate = 1045;
    static constexpr int kDealTime = 1046;
    static constexpr int kOrderState = 1044;
    static constexpr const char *kCancelled = "已撤";
    static constexpr const char *kReported = "已报";
    static constexpr const char *kCancelAccepted = "撤单成功";
    // Orders a broker refuses while trading.
    static constexpr const char *kAboveUpLimit = "委托价格超过涨停价格";
    static constexpr const char *kBelowDownLimit = "委托价格低于跌停价格";
    static constexpr const char *kOddLotBuy = "买入数量必须为100股的整数倍";
    static constexpr const char *kUnknownCode = "证券代码不存在";
    // A price off the security's tick: this text for a stock's 0.01, the same words for another tick.
    static constexpr const char *kOffTick = "委托价格不是最小价位0.01元的整数倍";
    static constexpr const char *kSuspended = "该股票停牌，暂停交易";
    // A sell that leaves an odd lot: the odd shares of a holding go in one order (all 5050 of 5050,
    // or 150 of them), never part of them (150 of 5800).
    static constexpr const char *kOddLotSell = "零股须一次性卖出";
    // A sell beyond the sellable shares: those held before today, less what open sells froze.
    static constexpr const char *kNotSellable = "可卖数量不足";
    static constexpr const char *kNoFunds = "可用资金不足";
    // A sell refused for an account that does not hold the shares (trading book).
    static constexpr const char *kNotHeldThere = "该股东账号无此持仓";
    // Orders whose fields the broker does not read: an exchange other than 1 or 2, a shareholder code
    // other than letters and digits, a side other than 0 or 1, a volume or price that is no plain
    // figure above zero (or a price past what a price holds).
    static constexpr const char *kBadExchange = "交易市场代码无效";
    static constexpr const char *kBadHolder = "股东代码无效";
    static constexpr const char *kBadSide = "买卖方向无效";
    static constexpr const char *kBadPriceOrVolume = "委托价格或数量无效";
    // Orders the broker reads but the account cannot place: a security sent with another exchange
    // than its own, a shareholder code that is not the customer's for the security's exchange and
    // board (A or B shares).
    static constexpr const char *kWrongExchange = "证券代码与交易市场不符";
    static constexpr const char *kWrongHolder = "股东代码不正确";
    // A transfer in another currency than its bank's.
    static constexpr const char *kWrongCurrency = "转账币种与银行币种不符";
    // An order, cancel or transfer whose change could not be written to the book's file: refused, the
    // account as it was before it. Every request of the account is refused so while its file can be
    // neither read nor set aside.
    static constexpr const char *kNotKept = "系统记账失败，本次请求未受理";
    // The account's banks, each in currency 0, with their balances.
    static constexpr const char *kBanks[] = {"1001", "1002", "1003"};

    // A linked bank as the bank list (11130) shows it: code "1186", name "1187", currency "1028"
    // and the password rules of the transfer to securities "1303", to the bank "1339" and of the
    // balance query "1340". A field without a value is left out of the row.
    struct BankRow {
        std::string code, name;
        std::optional<int> currency = 0, toSecurities, toBank, balance;
    };
    // The bank list as made: "1001" to "1003" in renminbi, their rules 0–3 in turn.
    static std::vector<BankRow> standardBanks();
    // The banks the stand-alone gateway's account has linked, named as a broker names them, each with
    // its own password rules: two in renminbi, one in US dollars and one in Hong Kong dollars, so that
    // the money of either board of B shares comes in and goes out through a bank of its currency.
    static std::vector<BankRow> linkedBanks();

    // `today` as yyyyMMdd: past rows are dated from the day before it back.
    TradeAccountBook(TradeGateway &gateway, std::string today);
    TradeAccountBook(const TradeAccountBook &) = delete;
    TradeAccountBook &operator=(const TradeAccountBook &) = delete;

    // The securities the security query answers for and orders trade at; today becomes its quotes
    // date.
    void setMarket(MarketFixture market);
    // Reads the account kept in the file at `path` in place of the one the book holds, or writes the
    // one it holds there when there is no file, and keeps every change there from now on. A file
    // kept on a day before the market's (the market turned while the gateway was down) has the
    // day's turn applied once, and kept: what was open ends 已撤 releasing what it froze, the day's
    // buys become sellable, its orders and deals go to the history. A file that does not read is kept aside
    // (`path` + ".damaged") and the book goes on with the account it holds (a fresh one); one that
    // cannot be set aside either is left as it is and the book keeps nothing: every order, cancel and
    // transfer is refused (kNotKept), as in a home that cannot be written, and every query of the account
    // with it: the book shows no figure it does not keep. That is said on standard error, and so is
    // a write that fails after one that worked, and the next that works again. A market behind the
    // day the file was kept on turns nothing: the book stays on its day, never dating an order before
    // its history.
    void keepIn(const std::string &path);
    // The day the book kept at `path` stands on, with the latest minute it saw on it, in the book or in
    // the minutes beside it (none in a file written before minutes were kept): the market beside it
    // never starts before it (startingDay).
    // A date of 0 without a file or a trading date in it.
    static MarketMoment keptDay(const std::string &path);
    // From now on the market moves one trading minute per `secondsPerMinute` of `clock`, caught up
    // before each reply.
    void moveWith(const base::Clock *clock, double secondsPerMinute);

    // The number of rows of a list function (11146, 11134, 11136, 11140, 11142, 11124), made anew; the
    // transfers go through the linked banks in turn, each in its bank's currency.
    void setRows(int funcID, int count);
    // Whether list replies carry their total ("1289").
    void setTotals(bool totals) { totals_ = totals; }
    // The next request of the function is answered with a failure: with its function number (even,
    // as a refusal) or without any.
    void failNext(int funcID, std::string errMsg, bool withFuncID = true);
    // How an accepted cancel answers: a row with "1208" (the default), a row without it, no row.
    enum class CancelReply { WithText, WithoutText, NoRow };
    void setCancelReply(CancelReply reply) { cancelReply_ = reply; }
    // Whether an accepted cancel is carried out at once; when not (the exchange's no-cancel window),
    // the order stays open and can be cancelled again.
    void setCancelsCarriedOut(bool carried) { cancelsCarriedOut_ = carried; }
    // The funds of a second, secondary money account come first in the funds reply.
    void setSecondaryFundsFirst(bool first) { secondaryFirst_ = first; }
    // The bank list answered from now on (empty: a list without rows); a new code gets a balance
    // of 50000.00, and a bank left out refuses transfers and balance queries.
    void setBanks(std::vector<BankRow> banks);
    // Whether the balance reply holds "1194".
    void setBalanceField(bool present) { balanceField_ = present; }
    // Makes the book trade like a broker: the holdings list shows the account's holdings, a buy
    // freezes its money and a sell its shares, a cancel releases them, and a fill moves them: money
    // into holdings, shares into money. Shares bought on a day are sellable from the next trading
    // day on (T+1): until the market turns, the sellable shares ("1061") leave them out.
    //
    // An order the broker or its exchange would not take is refused with the broker's reason and
    // freezes nothing (refusal()): a security sent with another exchange than its own, a shareholder
    // code other than the account's own of the security's exchange and board (or of another account of
    // the customer's the book holds shares in, of that exchange and board), a buy of other than whole lots of
    // 100 shares, a buy beyond the available funds, a sell beyond the sellable shares or from another account
    // than the one the shares are held in, a sell that leaves an odd lot. With a market, also an order for a
    // code the market does not trade or that is suspended today, priced off its tick, or above the day's 涨停
    // or below its 跌停. A buy fills once the market's price is at or below its price, a sell once it
    // is at or above: at once at the market's price when it crosses as it is placed, else at its own
    // price in the minute the moving market reaches it. Until then it is open (已报) and can be
    // cancelled. An order carries the book's time when it was placed, a deal the time it filled.
    //
    // A B share is bought and sold in its own currency (currencyOf): its money is frozen, paid and
    // brought in in that currency's funds, 可买 counts from them, and its holdings' value and cost add
    // to that currency's funds row.
    //
    // With a market (set before), the account holds what the trades seeded before it add up to
    // (seedHistory); without one, four holdings of a made-up cost beside the made-up history.
    void trade();
    // A round of the matching engine: the open orders the market's price has reached fill at their
    // own price (without a market, every open order does). Answers how many filled. Fills are kept
    // before they are shown: while the book cannot be written none is made, and the orders wait.
    int fillOpenOrders();
    // Shares of a holding in the trading book: all of them, those open sells froze, what they cost in
    // thousandths of their currency, and those bought today (not sellable before the next trading day).
    // The cost is kept whole, not as an average rounded at each buy, so that the same shares bought in
    // one order or in many cost the same; the holdings list shows its average to the security's tick.
    struct Holding {
        std::string name;
        long volume = 0, frozen = 0, paidThousandths = 0;
        long boughtToday = 0;
        long sellable() const { return volume - frozen - boughtToday; }
        // `shares` more, bought for `cents`.
        void buy(long shares, long cents);
        // `shares` fewer, taking their part of the cost with them (to the nearest thousandth): what
        // is left keeps its average cost.
        void sell(long shares);
        bool operator==(const Holding &) const = default;
    };
    std::optional<Holding> holding(const std::string &code) const;
    // Sets the shares of a security held in a shareholder account: the account's own (ownHolder) or another
    // account of the same customer, which the holdings list shows under that account and whose shares only a
    // sell from that account can sell. While trading, a holdings query naming an account ("1019") answers
    // only that account's holdings, as a broker does.
    void setHolding(const std::string &holder, const std::string &code, Holding held);

    // Available funds of a currency, in cents.
    long funds(int currency) const { return funds_.at(currency); }
    long bankBalance(const std::string &bank) const { return banks_.at(bank); }
    // Today's order with that number; none when there is none.
    std::optional<std::map<int, std::string>> order(const std::string &number) const;
    // The rows of a list as the book keeps them (not as a reply shows them), in list order.
    std::vector<std::map<int, std::string>> rows(int funcID) const;
    // Dates of the rows of a list, in list order.
    std::vector<std::string> dates(int funcID) const;
    // A day `days` before today, yyyyMMdd.
    std::string daysBefore(int days) const;
    // The book's day (yyyyMMdd) and time ("HH:mm:ss") now, the market caught up to the clock.
    std::string today();
    std::string timeNow();

private:
    using Row = std::map<int, std::string>;

    std::optional<std::string> reply(const TradeRequest &request);
    // An order, cancel or transfer: its change is kept before it is answered; when it cannot be, the
    // account is put back as it was and the request refused (kNotKept).
    std::string kept(const TradeRequest &request,
                     std::string (TradeAccountBook::*change)(const TradeRequest &));
    // The account as it stands in memory, all that the file keeps of it: a change that cannot be
    // kept is undone by putting back the one that stood before it, a step that cannot fail.
    struct Account {
        std::string today;
        std::map<int, long> funds;
        std::map<std::string, long> banks;
        std::map<std::string, Holding> holdings;
        std::map<std::pair<std::string, std::string>, Holding> heldElsewhere;
        std::map<int, std::vector<Row>> lists;
        int nextOrder = 0, nextSerial = 0;
        bool operator==(const Account &) const = default;
    };
    Account standing() const;
    void putBack(Account account);
    // The account as the file holds it, and read back from it; false (the book unchanged) for one
    // that does not read: a missing or ill-typed field, a value out of its range.
    base::Value account() const;
    bool readAccount(const base::Value &account);
    // Writes the account to the book's file when it has one; false when that fails (said as writing
    // starts to fail), and then it is written again at the next chance. Always false for a file that
    // can be neither read nor set aside: that one is left as it is.
    bool keep();
    // Says on standard error when writing the file starts to fail and when it works again, not at
    // every try: a book that cannot be written tries again each minute its market moves.
    void sayWhetherWritten(bool written);
    // The trades a broker recorded of the account before the book: on weekdays before the market's
    // day, whole lots of the holdings' securities at prices within each day's range, newest day
    // first as the turn keeps them; the holdings are set to what they add up to, at their average
    // cost. And the transfers with the linked banks that brought in the funds (seedTransfers).
    void seedHistory();
    // The transfers before the book on the seeded `days` (oldest first), given what the seeded
    // trades paid less what they brought: each currency's history adds up to its funds.
    void seedTransfers(const std::vector<int32_t> &days, long tradedCents);
    // A holding's average cost in thousandths, to the nearest tick of its security's price (half a
    // tick up): what its holdings row shows.
    long costThousandths(const std::string &code, const Holding &held) const;
    // Moves the market to the clock minute by minute: each minute matches the open orders, a turn
    // of the day ends it. A minute later than the one kept on the book's day is kept.
    void catchUp();
    // Adds the market's minute to the minutes beside the book's file; false when it cannot (the book
    // itself is then to be written). Nothing to add without a file.
    bool keepMinute();
    // The latest minute of `day` in the minutes beside the book kept at `path`: whole lines only, as a
    // gateway stopped while adding one may leave the last one cut short.
    static std::optional<int> loggedMinute(const std::string &path, const std::string &day);
    // Fills the open orders the market's price has reached; answers how many.
    int matchOpenOrders();
    void endDay();
    std::string listReply(const TradeRequest &request, const std::vector<Row> &rows, bool dated);
    // A list row as the broker shows it in the list `funcID`: orders and deals with the texts of direction
    // and state, whether it can be cancelled, and the deal volume, amount and price (their dates and times
    // are the row's own).
    static Row shownRow(int funcID, const Row &row);
    // The exchange a security trades on ("1" Shanghai, "2" Shenzhen): the market's, else by its code.
    std::string exchangeOf(const std::string &code) const;
    // The shareholder account type ("1021") of a security's exchange and board: 3 Shanghai A, 2
    // Shenzhen A, 5 Shanghai B, 4 Shenzhen B.
    int accountType(const std::string &code) const;
    // The account's own shareholder code of a security's exchange and board: A880001 (Shanghai A),
    // 0880001 (Shenzhen A), C880001 (Shanghai B), 2880001 (Shenzhen B).
    std::string ownHolder(const std::string &code) const;
    // Whether a shareholder code is one of the account's own, whatever the security.
    static bool isOwnHolder(const std::string &holder);
    // Whether an order of `code` may name `holder`: the account's own code for it, or another account
    // of the customer's the book holds shares in, of the same exchange and board.
    bool mayTradeIn(const std::string &holder, const std::string &code) const;
    // The holding an order of the account's changes: its own, or the other account's it names.
    Holding &holdingFor(const Row &order);
    // Available funds of a currency in cents, 0 for one the account holds none of.
    long available(int currency) const;
    std::string fundsReply() const;
    std::string placeOrder(const TradeRequest &request);
    // Reads the order's fields into `row`, each once and as the book writes them back: the exchange,
    // the shareholder code, the side, the code (six digits), the volume (a plain run of digits:
    // "0000000100" is 100) and the price (on its security's tick, its units within 32 bits: at most
    // 21474836.47 in cents); the broker's reason when it does not take one.
    std::optional<std::string> readOrder(const TradeRequest &request, Row &row) const;
    // Why the broker or the exchange refuses an order of `volume` shares of a valid price; nothing
    // when it takes it.
    std::optional<std::string> refusal(const Row &order, long volume) const;
    // The time of the market's minute (or the clock's without a market), "HH:mm:ss": the seconds
    // into the live minute when `seconds`, else its start.
    std::string marketTime(bool seconds) const;
    // An order's price in units of its security's decimals, and the market's price of the security
    // now (0 when the market quotes none).
    struct Pricing {
        int decimal = 2;
        int32_t own = 0, last = 0;
    };
    Pricing pricing(const Row &order) const;
    // Whether the market's price has reached the order's: at or below a buy's, at or above a sell's.
    static bool reached(const Row &order, const Pricing &pricing);
    // Fills an open order at `price` (in units of `decimal` decimals) at a time of the day: the buy's
    // frozen money is released, the deal's amount paid and the shares held as bought today; the
    // sell's shares go and its amount comes in.
    void fill(Row &order, int32_t price, int decimal, const std::string &time);
    // Releases what an open order froze: a buy's money, a sell's shares.
    void release(const Row &order);
    std::string cancel(const TradeRequest &request);
    std::string transfer(const TradeRequest &request);
    std::string balance(const TradeRequest &request) const;
    // The transfer history of the bank ("1186") and the currency ("1028") a request asks for, each when
    // it asks.
    std::vector<Row> transfersAsked(const TradeRequest &request) const;
    // The currency a linked bank's row names; none for a row that names none (a transfer through it is
    // taken in the currency it names).
    std::optional<int> bankCurrency(const std::string &bank) const;
    std::string banks() const;
    Row transferRow(int n, const std::string &bank, int currency, long cents, bool toSecurities,
                    const std::string &date) const;
    // The field a dated list keeps its date in: an order's, or a deal's and a transfer's.
    static int dateField(int funcID) { return funcID == 11124 || funcID == 11142 ? kDealDate : kOrderDate; }
    std::string securityInfo(const TradeRequest &request) const;
    std::string canBuyVolume(const TradeRequest &request) const;
    std::vector<Row> &list(int funcID);
    Row orderRow(int n, const std::string &date) const;
    std::vector<Row> holdingRows() const;
    // The holding of a code in a shareholder account; none when that account holds none.
    Holding *heldIn(const std::string &holder, const std::string &code);
    const Holding *heldIn(const std::string &holder, const std::string &code) const;
    // The money an order freezes, in cents: its amount at its own price rounded up to the cent, which
    // covers what its deal charges (amountCents, at that price or a better one).
    long orderCents(const Row &order) const;
    // The security of a code that can be traded: Shanghai's, else Shenzhen's, never an index.
    const Security *tradedSecurity(const std::string &code) const;
    // The decimals a security's prices are written with: the market's, else a stock's two.
    int decimalOf(const std::string &code) const;
    // The market's last price of a security in thousandths; none when it quotes none (a holding of it
    // is then valued at its cost).
    std::optional<long> lastThousandths(const std::string &code) const;
    // The money today's open buys of a currency froze, and the holdings' value in it at the market and
    // at cost, in cents.
    long frozenCents(int currency) const;
    long holdingsValueCents(int currency) const;
    long holdingsCostCents(int currency) const;

    TradeGateway &gateway_;
    std::string today_;
    std::map<int, long> funds_;
    std::map<std::string, long> banks_;
    std::vector<BankRow> bankRows_ = standardBanks();
    int nextSerial_ = 100;
    std::map<int, std::vector<Row>> lists_;
    std::map<int, std::pair<std::string, bool>> failures_;
    int nextOrder_ = 0;
    bool totals_ = true;
    bool secondaryFirst_ = false;
    bool balanceField_ = true;
    CancelReply cancelReply_ = CancelReply::WithText;
    bool cancelsCarriedOut_ = true;
    bool trading_ = false;
    std::map<std::string, Holding> holdings_;
    // Holdings in the customer's other shareholder accounts, by account and code.
    std::map<std::pair<std::string, std::string>, Holding> heldElsewhere_;
    std::optional<MarketFixture> market_;
    DayClock dayClock_;
    // The live clock the market moves with, its seconds per minute and where the day started on it.
    const base::Clock *liveClock_ = nullptr;
    double secondsPerMinute_ = 0, liveStart_ = 0;
    // The file the account is kept in, whether its last write failed, and whether it is one that
    // could be neither read nor set aside.
    std::optional<std::string> path_;
    // The latest trading minute the book saw on its day, as kept; none until it sees one.
    std::optional<int> minute_;
    bool unkept_ = false;
    bool untouchable_ = false;
    // The last write failed and was said so; unlike unkept_, not put back with a refused change.
    bool writeFailing_ = false;
    // Expires with the book, for the gateway that may outlive it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace peers
