/*
 * Exercises TradeTransferData against the loopback account book, with a QueryRecorder as its
 * delegate. It covers the funds query and the available money it leaves, the bank list and its
 * lookups, and transfers with their effect on funds and bank balance. It also covers bank balance
 * queries per currency and the transfer history search with its paging. Each request is followed
 * by settle() so that the reply has arrived before the recorder's log, its rows or the sent
 * requests are checked. By default the book answers with three funds rows and three banks; some
 * tests replace the banks or the row counts to shape the answers.
 */
#include "QueryRecorder.h"

namespace tradequery {
namespace {

class TransferDataTest : public TradeQueryTest {
protected:
    // The recorder is attached before any request, so no reply is missed.
    TransferDataTest() { data->setDelegate(recorder); }

    base::Ref<QueryRecorder> recorder = base::make<QueryRecorder>();
    // Made with the notification name that observerName() later hands back to reqTransfer.
    base::Ref<TradeTransferData> data =
        TradeDataLayerBase::create<TradeTransferData>("TransAccountViewNotify");
};

TEST_F(TransferDataTest, AvailableMoneyFollowsTheLatestFundsReply) {
    // Before any reply, every index reads the waiting text.
    EXPECT_EQ(data->getAvailableMoney(0), "查询中...");
    data->reqMoneyList();
    EXPECT_EQ(data->getAvailableMoney(0), "查询中...") << "no reply yet";
    settle();
    EXPECT_TRUE(data->isGetQueryMoneyRsp());
    EXPECT_EQ(recorder->log.last(), "funds:3:ok:");
    EXPECT_EQ(data->getAvailableMoney(0), "100000.00");
    EXPECT_EQ(data->getAvailableMoney(2), "3800.00");
    // An index past the three rows reads "--".
    EXPECT_EQ(data->getAvailableMoney(5), "--");

    book->failNext(11104, "资金查询失败");
    data->reqMoneyList();
    // Starting a new query clears the received flag at once, before any reply.
    EXPECT_FALSE(data->isGetQueryMoneyRsp());
    settle();
    EXPECT_EQ(recorder->log.last(), "funds:none:err:资金查询失败");
    // The failed reply drops the earlier funds, so index 0 goes back to the waiting text rather
    // than the old 100000.00.
    EXPECT_EQ(data->getAvailableMoney(0), "查询中...");
    EXPECT_FALSE(data->isGetQueryMoneyRsp());

    // Rows without a currency are skipped; a currency's row without funds shows "--".
    gateway->setReply(11104, std::string("21004=11105\x01"
                                         "21000=0\x01"
                                         "21002=\x01"
                                         "1078=9.00\x01"
                                         "21003=\x01"
                                         "21002=\x01"
                                         "1028=1\x01"
                                         "21003=\x01"));
    data->reqMoneyList();
    settle();
    EXPECT_EQ(data->getAvailableMoney(0), "--");
    EXPECT_EQ(data->getAvailableMoney(1), "--");
    EXPECT_EQ(recorder->log.count("start"), 0) << "single replies start no waiting";
}

TEST_F(TransferDataTest, CurrencyAndBankLookups) {
    // Returns the matching currency's position in the array, or -1 when none matches.
    EXPECT_EQ(TradeTransferData::getSelectedCurrencyIndex(data->currencyArray(), 2), 2);
    EXPECT_EQ(TradeTransferData::getSelectedCurrencyIndex(data->currencyArray(), 9), -1);
    EXPECT_EQ(data->currencyArray()[1]["KeyName"].stringValue(), "美元");

    data->reqBankList();
    settle();
    EXPECT_EQ(recorder->log.last(), "banks:3:ok:");
    // Bank 1002 sits at index 1 of the three-bank reply.
    EXPECT_EQ(TradeTransferData::getSelectedBankIndex(recorder->banks, "1002"), 1);
    EXPECT_EQ(TradeTransferData::getSelectedBankIndex(recorder->banks, "9999"), -1);
}

TEST_F(TransferDataTest, AFailedBankListAlertsAndReportsNoBanks) {
    book->failNext(11130, "银行信息查询失败");
    data->reqBankList();
    settle();
    // An error still reaches UpdateBankArray, with an empty array, and the alert puts a prefix
    // before the book's reason.
    EXPECT_EQ(recorder->log.last(), "banks:0:err:银行信息查询失败") << "so that the tab ends its wait";
    ASSERT_FALSE(app.alerts().empty());
    EXPECT_EQ(app.alerts().back().message, "银行列表查询失败：银行信息查询失败");
}

TEST_F(TransferDataTest, ATransferMovesMoneyThatTheNextFundsQueryShows) {
    // The single request sent carries the 0, the amount and the two passwords each in its own
    // field.
    data->reqTransfer(data->observerName(), 0, "1002", "fundpw", "bankpw", "500.50", 0);
    settle();
    EXPECT_EQ(recorder->log.last(), "transfer:ok:");
    std::vector<peers::TradeRequest> requests = sentRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value(1193), "0");
    EXPECT_EQ(requests[0].value(1192), "500.50");
    EXPECT_EQ(requests[0].value(1031), "fundpw");
    EXPECT_EQ(requests[0].value(1189), "bankpw");
    data->reqMoneyList();
    settle();
    // Funds grow from 100000.00 by 500.50, and the book's bank balance, kept in hundredths, falls
    // by 50050 from 5000000.
    EXPECT_EQ(data->getAvailableMoney(0), "100500.50");
    EXPECT_EQ(book->bankBalance("1002"), 5000000 - 50050);

    // The same call with 1 and an amount beyond the balance is refused with the book's reason.
    data->reqTransfer(data->observerName(), 1, "1002", "fundpw", "bankpw", "999999999", 0);
    settle();
    EXPECT_EQ(recorder->log.last(), "transfer:err:余额不足");
}

// A bank holds its own currency: its balance asked in another is refused with the reason a transfer
// in that currency is; one whose row names no currency answers in any.
TEST_F(TransferDataTest, ABankBalanceIsAnsweredOnlyInTheBanksCurrency) {
    book->setBanks({{"1001", "工商银行", 0, 0, 0, 0},
                    {"1003", "中国银行", 1, 0, 0, 0},
                    {"1004", "汇丰银行", 2, 0, 0, 0},
                    {"1005", "无币种", {}, 0, 0, 0}});
    // The expected tail of a refused balance: the book's wrong-currency reason, then the bank and
    // currency that were asked.
    const std::string wrong = std::string(":err:") + peers::TradeAccountBook::kWrongCurrency + ":";
    struct Case {
        std::string bank;
        std::optional<int> currency;
    } banks[] = {{"1001", 0}, {"1003", 1}, {"1004", 2}, {"1005", std::nullopt}};
    for (const Case &bank : banks)
        for (int currency : {0, 1, 2}) {
            std::string asked = bank.bank + "/" + std::to_string(currency);
            SCOPED_TRACE(asked);
            data->reqBankBalance(bank.bank, "fundpw", "bankpw", currency);
            settle();
            // A bank with no currency answers in all three; the others answer only in their own.
            bool held = !bank.currency || *bank.currency == currency;
            EXPECT_EQ(recorder->log.last(), "balance:" + (held ? "50000.00:ok::" : "none" + wrong) + asked);
        }
}

TEST_F(TransferDataTest, BankBalanceWithAndWithoutItsField) {
    for (bool field : {true, false}) {
        // Toggles whether the book's balance reply includes the balance field; without it, the
        // answer is still ok but carries no balance.
        book->setBalanceField(field);
        data->reqBankBalance("1001", "fundpw", "bankpw", 0);
        settle();
        EXPECT_EQ(recorder->log.last(), field ? "balance:50000.00:ok::1001/0" : "balance:none:ok::1001/0");
    }
    // Unknown bank 0000 is refused, and the line still ends with 0000/2.
    data->reqBankBalance("0000", "fundpw", "bankpw", 2);
    settle();
    EXPECT_EQ(recorder->log.last(), "balance:none:err:银行无效:0000/2") << "the answer names what was asked";
}

TEST_F(TransferDataTest, HistorySearchesAlwaysAskTheTransferList) {
    base::Dict params{{"bankCode", "1001"}, {"currency", "0"}};
    // Three searches: today alone, then the same five-day range twice; none is answered without a
    // request.
    data->SearchTransfer(shownDay(0), shownDay(0), params);
    settle();
    data->SearchTransfer(shownDay(5), shownDay(0), params);
    settle();
    data->SearchTransfer(shownDay(5), shownDay(0), params);
    settle();
    std::vector<peers::TradeRequest> requests = sentRequests();
    ASSERT_EQ(requests.size(), 3u) << "the repeated range goes again";
    for (const auto &request : requests) {
        EXPECT_EQ(request.funcID, 11124);
        EXPECT_EQ(request.value(1186), "1001");
        EXPECT_EQ(request.value(1028), "0");
        // The shared end date is today in every request, and the first one's start, field 1022, is
        // today as well.
        EXPECT_EQ(request.value(1023), today);
    }
    EXPECT_EQ(requests[0].value(1022), today);
    EXPECT_EQ(data->currentPageInfo(), "从1到1条(共1条)") << "the bank's one transfer of the three";

    // A transfer adds today's row to the history.
    data->reqTransfer(data->observerName(), 1, "1001", "fundpw", "bankpw", "10", 0);
    settle();
    data->SearchTransfer(shownDay(0), shownDay(0), params);
    settle();
    // After the transfer, today's search gives one page of one row with request type 0.
    EXPECT_EQ(recorder->pages().back(), "rows:从1到1条(共1条):1:0");
    EXPECT_EQ((*recorder->lastRows)[0]["1192"].stringValue(), "10.00");
}

TEST_F(TransferDataTest, AHistorySearchKeepsItsBankAndCurrencyForLaterPages) {
    book->setBanks({{"1001", "工商银行", 0, 0, 0, 0},
                    {"1002", "招商银行", 0, 0, 0, 0},
                    {"1003", "中国银行", 1, 0, 0, 0}});
    // 60 history rows, enough for several 15-row pages.
    book->setRows(11124, 60);
    base::Dict first{{"bankCode", "1001"}, {"currency", "0"}};
    // SearchTransfer returns 2 when a request goes out, 0 when an identical one is still
    // unanswered, and -1 when the dates are refused.
    ASSERT_EQ(data->SearchTransfer(shownDay(5), shownDay(0), first), 2);
    settle();
    // The pickers moved on; the next page still belongs to the search shown.
    ASSERT_EQ(data->GotoNextTransferPage(), 2);
    settle();
    // Another bank over the same dates is a new search; the same bank and dates go again once
    // answered, and not while out.
    base::Dict other{{"bankCode", "1002"}, {"currency", "0"}};
    EXPECT_EQ(data->SearchTransfer(shownDay(5), shownDay(0), other), 2);
    settle();
    EXPECT_EQ(data->SearchTransfer(shownDay(5), shownDay(0), other), 2);
    // Asked again before the identical search above is answered, so nothing is sent.
    EXPECT_EQ(data->SearchTransfer(shownDay(5), shownDay(0), other), 0);
    settle();
    base::Dict dollars{{"bankCode", "1003"}, {"currency", "1"}};
    EXPECT_EQ(data->SearchTransfer(shownDay(5), shownDay(0), dollars), 2);
    settle();
    // A refused search leaves the one shown, and its pages, as they were.
    EXPECT_EQ(data->SearchTransfer("2012-13-45x", shownDay(0), first), -1);
    ASSERT_EQ(data->GotoNextTransferPage(), 2);
    settle();

    // Each request reduced to its bank/currency and its field 1206, which is 0 on a first page and
    // 15 on the next.
    std::vector<std::pair<std::string, std::string>> sent;
    for (const peers::TradeRequest &request : sentRequests())
        sent.emplace_back(request.value(1186).value_or("") + "/" + request.value(1028).value_or(""),
                          request.value(1206).value_or(""));
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"1001/0", "0"},
                                                                      {"1001/0", "15"},
                                                                      {"1002/0", "0"},
                                                                      {"1002/0", "0"},
                                                                      {"1003/1", "0"},
                                                                      {"1003/1", "15"}}));
    for (const peers::TradeRequest &request : sentRequests())
        EXPECT_EQ(request.value(1022), book->daysBefore(5));
}

// The history of a bank and a currency lists that bank's transfers in that currency alone, counted
// and paged as such, whatever the account's other banks and currencies moved the same day.
TEST_F(TransferDataTest, TheHistoryListsTheAskedBanksTransfersInTheAskedCurrencyAlone) {
    struct Bank {
        std::string code;
        int currency, transfers;
    } banks[] = {{"1001", 0, 17}, {"1002", 0, 2}, {"1003", 1, 3}, {"1004", 2, 1}};
    std::vector<peers::TradeAccountBook::BankRow> rows;
    for (const Bank &bank : banks)
        rows.push_back({bank.code, "银行" + bank.code, bank.currency, 0, 0, 0});
    book->setBanks(rows);
    // No preset history rows, so only the transfers made here appear.
    book->setRows(11124, 0);
    for (const Bank &bank : banks)
        for (int i = 0; i < bank.transfers; ++i) {
            // Each bank makes its count of transfers in its own currency, alternating 0 and 1 in
            // the first argument.
            data->reqTransfer(data->observerName(), i % 2, bank.code, "fundpw", "bankpw",
                              std::to_string(i + 1), bank.currency);
            settle();
            ASSERT_EQ(recorder->log.last(), "transfer:ok:");
        }
    // Returns the page text followed by any row of another bank or currency, so a correct page is
    // just the text and a colon.
    auto pageOf = [&](const std::string &bank, int currency) {
        std::string page = data->currentPageInfo() + ":";
        for (const base::Value &row : recorder->lastRows.value_or(base::Array()))
            if (row["1186"].stringValue() != bank || row["1028"].stringValue() != std::to_string(currency))
                page += " " + row["1186"].stringValue() + "/" + row["1028"].stringValue();
        return page;
    };
    for (const Bank &bank : banks)
        for (int currency : {0, 1, 2}) {
            SCOPED_TRACE(bank.code + "/" + std::to_string(currency));
            // Cleared so an empty answer cannot show the previous search's rows.
            recorder->lastRows.reset();
            // Only the bank's own currency has rows: 1001 in currency 0 has 17, so its first page
            // reads 从1到15条(共17条) and the second 从16到17条(共17条).
            int count = currency == bank.currency ? bank.transfers : 0;
            std::string total = "条(共" + std::to_string(count) + "条):";
            data->SearchTransfer(shownDay(0), shownDay(0),
                                 base::Dict{{"bankCode", bank.code}, {"currency", std::to_string(currency)}});
            settle();
            EXPECT_EQ(pageOf(bank.code, currency),
                      count == 0 ? "未查询到数据:" : "从1到" + std::to_string(std::min(count, 15)) + total)
                << "no row of another bank or currency";
            // Only 1001's 17 transfers exceed one 15-row page, so only it asks for a second page.
            if (count <= 15)
                continue;
            ASSERT_GT(data->GotoNextTransferPage(), 0) << "a page to ask";
            settle();
            EXPECT_EQ(pageOf(bank.code, currency), "从16到" + std::to_string(count) + total);
        }
}

} // namespace
} // namespace tradequery
