#pragma once

#include "QueryRecorder.h"

#include "DataBase/WT/TradeNetDataCenter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tradequery {

// What the gateway answered to each order: "taken <number>" or "refused <reason>".
class OrderReplies : public base::Object, public TradeDataDelegate {
public:
    base::Opt<void> OnTradeDataRsp(int, const base::Ref<TradeRspData> &rsp,
                                   const std::optional<base::Dict> &) override {
        std::optional<base::Array> rows = rsp->getRspArray();
        heard.push_back(rsp->successRsp() && rows && !rows->empty()
                            ? "taken " + (*rows)[0]["1042"].stringValue()
                            : "refused " + rsp->getRspErrMsg().value_or(""));
        return {};
    }
    std::vector<std::string> heard;
};

// The account book trading as the stand-alone gateway runs it: orders placed through the trade
// connection move funds and holdings as a broker would, read back through the landed query objects.
class BrokerBookTest : public TradeQueryTest {
protected:
    BrokerBookTest() {
        book->trade();
        money->setDelegate(recorder);
    }
    // The gateway's answer to the order, as OrderReplies tells it: an A share's, with the account
    // type and exchange of its market, the login's shareholder code of that type.
    std::string order(const std::string &code, const std::string &price, const std::string &volume,
                      int buySell) {
        bool shanghai = code[0] == '5' || code[0] == '6';
        return placed(shanghai ? 3 : 2, "", shanghai ? 1 : 2, code, price, volume, buySell);
    }
    // The gateway's answer to an order of these fields.
    std::string placed(int accountType, const std::string &holder, int exchange, const std::string &code,
                       const std::string &price, const std::string &volume, int buySell) {
        size_t heard = replies->heard.size();
        db->IO_TradeNetData()->RequestBuySell(replies, accountType, holder, exchange, code, price, volume,
                                              buySell);
        settle();
        return replies->heard.size() > heard ? replies->heard.back() : "unanswered";
    }
    void cancel(const std::string &number) {
        db->IO_TradeNetData()->RequestDisentrust(std::monostate(), "600000", "", "0", number, "", "1");
        settle();
    }
    // The order's state, its dealt volume and deal price.
    std::string state(const std::string &number) {
        std::optional<std::map<int, std::string>> row = book->order(number);
        if (!row)
            return "none";
        auto field = [&](int tag) { return row->count(tag) ? row->at(tag) : std::string("-"); };
        return field(1044) + ":" + field(1047) + ":" + field(1048);
    }
    // The book's market with 浦发银行 at a minute of the day.
    const peers::Security &trade600000(int minute) {
        market.setMinute(minute);
        book->setMarket(market);
        return *market.find("SH600000");
    }
    static std::string price(int32_t cents) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
        return text;
    }

    std::string available() {
        money->reqMoney();
        settle();
        return recorder->funds ? (*recorder->funds)[0]["1078"].stringValue() : "none";
    }
    // Code, shares, frozen and sellable shares of each holding.
    std::vector<std::string> holdings() {
        money->reqHold();
        settle();
        std::vector<std::string> out;
        for (const base::Value &row : money->getDataArrayOfCurrentPage().value_or(base::Array()))
            out.push_back(row["1036"].stringValue() + ":" + row["1060"].stringValue() + ":" +
                          row["1052"].stringValue() + ":" + row["1061"].stringValue());
        return out;
    }

    // Each holding as 持仓 shows it: code, shares and cost ("600000 5100 at 8.13").
    std::vector<std::string> costs() {
        money->reqHold();
        settle();
        std::vector<std::string> out;
        for (const base::Value &row : money->getDataArrayOfCurrentPage().value_or(base::Array()))
            out.push_back(row["1036"].stringValue() + " " + row["1060"].stringValue() + " at " +
                          row["1062"].stringValue());
        return out;
    }

    base::Ref<QueryRecorder> recorder = base::make<QueryRecorder>();
    base::Ref<MoneyHoldData> money = TradeDataLayerBase::create<MoneyHoldData>("MoneyHoldNotify");
    base::Ref<OrderReplies> replies = base::make<OrderReplies>();
    peers::MarketFixture market = peers::MarketFixture::standard();
};

// The first row of each security-data reply.
class SecurityReplies : public base::Object, public TradeDataDelegate {
public:
    base::Opt<void> OnTradeDataRsp(int, const base::Ref<TradeRspData> &rsp,
                                   const std::optional<base::Dict> &) override {
        std::optional<base::Array> rows = rsp->getRspArray();
        heard = rows && !rows->empty() ? (*rows)[0] : base::Value();
        return {};
    }
    base::Value heard;
};

} // namespace tradequery
