#include "TradeQueryFixture.h"

#include "DataBase/TradeQuery/TradeRequestWatch.h"

#include <functional>

namespace tradequery {
namespace {

// Records how its request ended.
class EndRecorder : public TradeRequestWatch {
public:
    std::vector<std::string> ends;

protected:
    void answered(const TradeRspData &) override { ends.push_back("answered"); }
    void refused(const std::string &reason) override { ends.push_back("refused:" + reason); }
    // Why it was lost, and the advice "A" as it would be shown.
    void lost() override {
        ends.push_back(
            std::string(loss() == TradeRspData::Loss::NoReply ? "lost:no reply:" : "lost:unreadable:") +
            withUnprovenReason("A"));
    }
};

// Orders, cancels and transfers end through the same watch: once each, and a lost answer is the
// connection's mark, never told by the reason's text (none, or one that reads like ours) nor by a
// reply of another function. A plain reply is not the answer: the one behind it is. The connection
// also marks why an answer was lost: no reply came, or one came that could not be read or prove
// itself the answer, whose reason then goes beside the advice.
TEST_F(TradeQueryTest, AWatchedRequestEndsOnceAnsweredRefusedOrLost) {
    using peers::TradeFault;
    struct Case {
        const char *name;
        std::function<void()> setUp;
        std::string end;
        bool leaves = true;
    } cases[] = {
        {"answered", [] {}, "answered"},
        {"refused with a reason", [&] { book->failNext(11104, "资金不足"); }, "refused:资金不足"},
        {"refused without one", [&] { book->failNext(11104, ""); }, "refused:"},
        {"refused in the connection's words",
         [&] { book->failNext(11104, TradeDataBase::kDisconnectedText); },
         std::string("refused:") + TradeDataBase::kDisconnectedText},
        {"refused in the unreadable reply's words", [&] { book->failNext(11104, "密钥验证失败"); },
         "refused:密钥验证失败"},
        {"unreadable", [&] { gateway->addFault(TradeFault::on(11104).withWrongKey()); }, "lost:unreadable:A"},
        {"of an unknown kind", [&] { gateway->addFault(TradeFault::on(11104).withPacktype(14)); },
         "lost:unreadable:A"},
        {"without a function", [&] { book->failNext(11104, "资金不足", false); },
         "lost:unreadable:A\n未经验证的应答：资金不足"},
        {"answered by another function", [&] { gateway->addFault(TradeFault::on(11104).answeringAs(11130)); },
         "lost:unreadable:A"},
        {"refused under another function",
         [&] {
             book->failNext(11126, "资金不足");
             gateway->addFault(TradeFault::on(11104).answeringAs(11126));
         },
         "lost:unreadable:A"},
        {"refused in plain ahead of the answer",
         [&] {
             gateway->addFault(TradeFault::on(11104).withPlainAhead("21004=11104\x01"
                                                                    "21009=资金不足\x01"));
         },
         "answered"},
        {"answered in plain ahead of the refusal",
         [&] {
             book->failNext(11104, "系统忙");
             gateway->addFault(TradeFault::on(11104).withPlainAhead("21004=11105\x01"));
         },
         "refused:系统忙"},
        {"cut off by the link's end", [&] { gateway->addFault(TradeFault::on(11104).closingAfter(30)); },
         "lost:no reply:A"},
        {"made while the link is down", [] {}, std::string("refused:") + TradeDataBase::kDisconnectedText,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        auto watch = base::make<EndRecorder>();
        EXPECT_EQ(watch->send([&](const TradeRequester &requester) {
            db->IO_TradeNetData()->RequestMoneyList(requester);
        }),
                  c.leaves);
        ASSERT_TRUE(pumpUntil([&] { return !watch->ends.empty(); }));
        settle();
        EXPECT_EQ(watch->ends, std::vector<std::string>{c.end});
    }
}

} // namespace
} // namespace tradequery
