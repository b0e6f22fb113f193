/*
 * Tests the stock-pool and stock-alarm data sources against the simulated quote server of the
 * fixture. The pool tests compare the pool ids sent with the order in which lists reach a
 * recording delegate. The alarm tests drive StockAlarmData's request methods, decode the frames
 * the server received, and compare the ordered "operation:detail" log that AlarmScreen builds.
 * Faults set on the server (cut bodies, wrong types or results, held or silent replies, dropped
 * links) check that each request ends in its own delegate call. They also check that an add whose
 * answer was lost is reconciled against the server's list before the next add. Replies arrive
 * asynchronously, so each test calls settle or a pump helper before reading results.
 */
#include "DataSourcesFixture.h"

#include "Module/StockDataBaseMgnt/StockAlarmData.h"
#include "Module/StockDataBaseMgnt/StockPoolData.h"

#include <algorithm>
#include <functional>
#include <map>

namespace datasources {
namespace {

// Records, for each pool id, the size of its last list, plus the order in which lists arrived, so
// a test can compare that order with the order of the requests.
struct PoolPage : StockPoolDataDelegate {
    void UpdateStockPoolArray(const base::Ref<NetDataCenter::StockPoolList> &list, int poolID) override {
        // A second list for the same id overwrites its size, while order keeps every arrival.
        pools[poolID] = list->items.size();
        order.push_back(poolID);
    }
    std::map<int, size_t> pools;
    std::vector<int> order;
};

class StockPoolDataTest : public DataSourcesTest {};

TEST_F(StockPoolDataTest, EachSetAsksItsPoolsInOrderAndHandsEveryListOver) {
    readyWithoutAccount();
    auto page = std::make_shared<PoolPage>();
    auto pools = StockPoolData::create("StockPoolDataTest");
    pools->setDelegate(page);
    // Drops the frames sent while getting ready, so that only the three set requests below are
    // read.
    quotes.clearReceived();
    pools->reqSuperPool1();
    pools->reqSuperPool2();
    pools->reqNewStockPool();
    settle();

    std::vector<int> asked;
    // Each pool request begins with its pool id, followed by two shorts that the test expects to
    // be 0 and 50 on every request.
    for (const peers::ReceivedFrame &frame : quotes.received(2950)) {
        uint32_t pos = 0;
        asked.push_back(ComAPI::ReadShort(frame.bytes(), pos));
        EXPECT_EQ(ComAPI::ReadShort(frame.bytes(), pos), 0);
        EXPECT_EQ(ComAPI::ReadShort(frame.bytes(), pos), 50);
    }
    // The order is fixed by the data source, not sorted: the first set asks 104 before 101, then
    // the second and third sets follow in call order.
    const std::vector<int> expected{104, 101, 102, 103, 105, 106, 107, 108, 201, 202,
                                    203, 204, 205, 206, 301, 302, 303, 304, 305, 306};
    EXPECT_EQ(asked, expected);
    // The delegate hears the lists in the same order they were asked, so replies are handed over
    // in request order.
    EXPECT_EQ(page->order, expected);
    // Every list must be non-empty; the id is printed if one is not.
    for (const auto &[id, size] : page->pools)
        EXPECT_GT(size, 0u) << id;
}

TEST_F(StockPoolDataTest, AnEmptyReplyAndAReleasedPageAreIgnored) {
    readyWithoutAccount();
    auto page = std::make_shared<PoolPage>();
    auto pools = StockPoolData::create("StockPoolDataTest");
    pools->setDelegate(page);
    pools->reqStockPoolList(999);
    settle();
    // The reply for 999 brought no list, so the delegate was never called.
    EXPECT_TRUE(page->order.empty());
    // Releases the only strong reference to the delegate; the next reply must find no page and
    // call nothing.
    page.reset();
    pools->reqStockPoolList(101);
    settle();
    // Both requests still went out, the second one after the delegate was gone.
    EXPECT_EQ(quotes.receivedCount(2950), 2u);
}

// What the alarm screens hear, in order, as "operation:detail".
struct AlarmScreen : StockAlarmDataDelegate {
    base::Opt<void> updateCurrentAlarmArray(const base::Array &alarms) override {
        current = alarms;
        return log("current", std::to_string(alarms.size()));
    }
    base::Opt<void> updateCurrentAlarmFail(const Message &m) override { return log("currentFail", m); }
    base::Opt<void> updateHistoryAlarmArray(const base::Array &alarms) override {
        history = alarms;
        return log("history", std::to_string(alarms.size()));
    }
    base::Opt<void> updateHistoryAlarmFail(const Message &m) override { return log("historyFail", m); }
    base::Opt<void> updateAddAlarmSuccess() override { return log("add", std::nullopt); }
    base::Opt<void> updateAddAlarmFail(const Message &m) override { return log("addFail", m); }
    base::Opt<void> updateModifyAlarmSuccess() override { return log("modify", std::nullopt); }
    base::Opt<void> updateModifyAlarmFail(const Message &m) override { return log("modifyFail", m); }
    base::Opt<void> updateDeleteAlarmSuccess() override { return log("delete", std::nullopt); }
    base::Opt<void> updateDeleteAlarmFail(const Message &m) override { return log("deleteFail", m); }
    base::Opt<void> updateStockQuoteDict(const base::Dict &quote) override {
        quotes.push_back(quote);
        return log("quote", quote.get("STOCKCODE").stringValue());
    }
    // The names are indexed by int(request), so their order must follow the enumerators of
    // AlarmRequest.
    base::Opt<void> updateAlarmUnanswered(AlarmRequest request, AlarmUnanswered why) override {
        const char *names[] = {"add", "delete", "history", "current", "modify"};
        // Any reason other than NotSent is logged as "lost".
        return log(why == AlarmUnanswered::NotSent ? "notSent" : "lost", names[int(request)]);
    }

    // A message with no value logs as "nil", while an empty one logs as nothing, so "addFail:" and
    // "addFail:nil" stay distinct.
    base::Opt<void> log(const std::string &op, const Message &detail) {
        events.push_back(op + ":" + detail.value_or("nil"));
        return {};
    }
    std::vector<std::string> events;
    base::Array current, history;
    std::vector<base::Dict> quotes;
};

class StockAlarmDataTest : public DataSourcesTest {
protected:
    // Connects with an account, attaches the screen and clears earlier frames, so that received
    // counts cover only the test body.
    void SetUp() override {
        readyWithAccount();
        alarms->setDelegate(screen);
        quotes.clearReceived();
    }
    // Builds the dictionary the edit screen would hand over; the rise and fall rates stay blank
    // unless a test sets them.
    static base::Dict edit(const std::string &high, const std::string &low, const std::string &limit,
                           const std::string &code = "SH600000") {
        return {{"STOCKCODE", code}, {"STOCKNAME", "浦发银行"}, {"HIGH", high},  {"LOW", low},
                {"UPRATE", ""},      {"DOWNRATE", ""},          {"LIMIT", limit}};
    }
    // Returns an empty string when nothing has been heard yet, so comparisons need no size check.
    std::string last() const { return screen->events.empty() ? "" : screen->events.back(); }

    // Created when the fixture is built, before SetUp attaches the screen; the fixture's shared
    // pointer keeps the delegate alive for the whole test.
    base::Ref<StockAlarmData> alarms = StockAlarmData::create("StockAlarmDataTest");
    std::shared_ptr<AlarmScreen> screen = std::make_shared<AlarmScreen>();
};

// The thresholds and flags of the alarm fields of an add request, after the pre-data.
struct SentAlarm {
    std::string code;
    // A threshold the edit left blank arrives as -1.
    float high, low, rise;
    std::vector<int> flags;
};

// Skips the 11-byte sub-header and the pre-data (five strings, a byte and a string), then reads
// the alarm's fields in wire order.
SentAlarm sentAlarm(const peers::ReceivedFrame &frame) {
    ByteView bytes = frame.bytes();
    uint32_t pos = 11;
    for (int i = 0; i < 5; ++i)
        ComAPI::ReadString(bytes, pos);
    ComAPI::ReadByte(bytes, pos);
    ComAPI::ReadString(bytes, pos);
    SentAlarm sent;
    sent.code = ComAPI::ReadString(bytes, pos);
    sent.high = ComAPI::ReadFloat(bytes, pos);
    sent.low = ComAPI::ReadFloat(bytes, pos);
    sent.rise = ComAPI::ReadFloat(bytes, pos);
    sent.flags.push_back(ComAPI::ReadByte(bytes, pos));
    // The floats between the flags are read only to move past them and are not checked.
    ComAPI::ReadFloat(bytes, pos);
    sent.flags.push_back(ComAPI::ReadByte(bytes, pos));
    ComAPI::ReadFloat(bytes, pos);
    sent.flags.push_back(ComAPI::ReadByte(bytes, pos));
    sent.flags.push_back(ComAPI::ReadByte(bytes, pos));
    // The whole frame must be consumed, so an extra or missing field fails the test.
    EXPECT_EQ(pos, bytes.size());
    return sent;
}

TEST_F(StockAlarmDataTest, EditTextsBecomeThresholdsAndFlags) {
    // A blank high and a blank rise are sent as -1, and 9.5 is sent as given. The permanent limit
    // sets all four flags to 1, and the once limit sets them all to 0.
    alarms->reqAddAlarm(edit("", "9.5", "永久"));
    alarms->reqAddAlarm(edit("12", "", "一次"));
    settle();
    auto sent = quotes.received(3001);
    ASSERT_EQ(sent.size(), 2u);
    SentAlarm permanent = sentAlarm(sent[0]), once = sentAlarm(sent[1]);
    EXPECT_EQ(permanent.code, "SH600000");
    EXPECT_EQ(permanent.high, -1.0f);
    EXPECT_EQ(permanent.low, 9.5f);
    EXPECT_EQ(permanent.rise, -1.0f);
    EXPECT_EQ(permanent.flags, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(once.high, 12.0f);
    EXPECT_EQ(once.flags, (std::vector<int>{0, 0, 0, 0}));
    // Each accepted add is answered with a success that carries no message.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"add:nil", "add:nil"}));
}

// What the server would misread is refused, with its reason, and nothing goes out: -1 reads as
// "not set", a value beyond a 32-bit real has no meaning on the wire.
TEST_F(StockAlarmDataTest, AnEditTheServerWouldMisreadIsRefusedBeforeSending) {
    struct Case {
        base::Dict edit;
        const char *reason;
    };
    // Starts from a blank once-only edit and sets just one field, so each case fails for that
    // field alone.
    auto with = [](const char *key, const char *text) {
        base::Dict dict = edit("", "", "一次");
        dict.set(key, text);
        return dict;
    };
    // Trailing text after a number, a lone space and "nan" are all refused as not a number.
    // "-1e400" is reported as negative, not too large. "3.5e38" is refused because it is just
    // above the largest 32-bit real.
    const Case cases[] = {
        {with("HIGH", "abc"), StockAlarmData::NotANumber},
        {with("LOW", "9.5元"), StockAlarmData::NotANumber},
        {with("HIGH", " "), StockAlarmData::NotANumber},
        {with("UPRATE", "nan"), StockAlarmData::NotANumber},
        {with("HIGH", "-1"), StockAlarmData::Negative},
        {with("DOWNRATE", "-0.5"), StockAlarmData::Negative},
        {with("TURNOVER", "-1e400"), StockAlarmData::Negative},
        {with("HIGH", "1e39"), StockAlarmData::TooLarge},
        {with("LOW", "3.5e38"), StockAlarmData::TooLarge},
        {with("UPRATE", "1e999"), StockAlarmData::TooLarge},
        {edit("9", "9.01", "一次"), StockAlarmData::HighBelowLow},
        {edit("", "", "永久"), StockAlarmData::NoCondition},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        screen->events.clear();
        alarms->reqAddAlarm(c.edit);
        // Modify runs the same checks and gives the same reason, and both answers are heard before
        // settle, so validation happens synchronously.
        alarms->reqModifyAlarm(c.edit, 1);
        EXPECT_EQ(screen->events, (std::vector<std::string>{std::string("addFail:") + c.reason,
                                                            std::string("modifyFail:") + c.reason}));
    }
    settle();
    // None of the refused edits reached the server.
    EXPECT_EQ(quotes.receivedCount(3001), 0u);

    // At the edges: the largest 32-bit real, a price band of one point, zero.
    alarms->reqAddAlarm(with("HIGH", "3.4028234e38"));
    // Equal high and low thresholds pass, so only a high strictly below the low is refused.
    alarms->reqAddAlarm(edit("9", "9", "一次"));
    alarms->reqAddAlarm(with("TURNOVER", "0"));
    settle();
    // All three edge values were accepted and sent.
    EXPECT_EQ(quotes.receivedCount(3001), 3u);
}

TEST_F(StockAlarmDataTest, FailuresReachTheirOperationWithTheServersMessage) {
    // Sub-type 307 is the one the current-list cases use; the server's reason "x" is passed
    // through unchanged.
    quotes.failNextAlarm(307, 1, "x");
    alarms->reqCurrentAlarmArray();
    settle();
    EXPECT_EQ(last(), "currentFail:x");
    // A refusal without a reason carries an empty one.
    quotes.failNextAlarm(300, 1);
    alarms->reqAddAlarm(edit("12", "", "一次"));
    settle();
    EXPECT_EQ(last(), "addFail:");
    alarms->reqDeleteAlarmArray({77});
    settle();
    // Alarm 77 does not exist on the server, and the server's own reason reaches the delete screen
    // verbatim.
    EXPECT_EQ(last(), "deleteFail:预警不存在");
}

TEST_F(StockAlarmDataTest, AddListModifyDeleteAndHistoryRoundTrip) {
    alarms->reqHistoryAlarmArray();
    alarms->reqAddAlarm(edit("", "0.5", "永久"));
    alarms->reqAddAlarm(edit("0.01", "", "一次", "SZ000001"));
    // The 9999 threshold stays pending, while the 0.01 one is already passed.
    alarms->reqAddAlarm(edit("9999", "", "一次", "SZ000002"));
    alarms->reqCurrentAlarmArray();
    settle();
    // The alarm above 0.01 fired as soon as it was set, and ended, being once.
    EXPECT_EQ(screen->events,
              (std::vector<std::string>{"history:0", "add:nil", "add:nil", "add:nil", "current:2"}));
    ASSERT_EQ(screen->current.size(), 2u);
    const base::Dict &first = *screen->current[0].dict();
    EXPECT_EQ(first.get("STOCKCODE").stringValue(), "SH600000");
    // An unset threshold comes back as an empty string, and set ones come back with two decimals,
    // so 0.5 reads as "0.50".
    EXPECT_EQ(first.get("HIGH").stringValue(), "");
    EXPECT_EQ(first.get("LOW").stringValue(), "0.50");
    EXPECT_EQ(first.get("LIMIT").stringValue(), "永久");
    EXPECT_EQ(screen->current[1].dict()->get("STOCKCODE").stringValue(), "SZ000002");
    int32_t firstID = int32_t(first.get("ALARMID").intValue());

    // Changes the permanent SH600000 alarm into a once-only alarm with a high of 9000.
    alarms->reqModifyAlarm(edit("9000", "", "一次"), firstID);
    // Deletes the SZ000002 alarm by the id the list reported.
    alarms->reqDeleteAlarmArray({int32_t(screen->current[1].dict()->get("ALARMID").intValue())});
    alarms->reqCurrentAlarmArray();
    alarms->reqHistoryAlarmArray();
    settle();
    ASSERT_EQ(screen->current.size(), 1u);
    EXPECT_EQ(screen->current[0].dict()->get("HIGH").stringValue(), "9000.00");
    EXPECT_EQ(screen->current[0].dict()->get("LIMIT").stringValue(), "一次");
    ASSERT_EQ(screen->history.size(), 1u);
    EXPECT_EQ(screen->history[0].dict()->get("STOCKCODE").stringValue(), "SZ000001");
    // The fired alarm's INFO text carries its threshold as the server wrote it.
    EXPECT_NE(screen->history[0].dict()->get("INFO").stringValue().find("高于预警价0.01"), std::string::npos);
    // The server keeps one alarm for account u1: the modified one.
    EXPECT_EQ(quotes.alarms("u1").size(), 1u);
}

// Replies the parser makes nothing of, or an answer the server gives in place of the one asked
// for, still end their request, and the replies after them reach their own requests.
TEST_F(StockAlarmDataTest, EveryReplyEndsItsRequestWhateverItHolds) {
    using peers::Fault;
    struct Case {
        const char *name;
        std::function<void()> fault;
        std::function<void()> ask;
        const char *heard;
    };
    // Empty body, a body cut inside the 11-byte sub-header, a reply under type 0, a history asked
    // for but answered as an add, and two answers that the client reads as failures without a
    // message.
    const Case cases[] = {
        {"empty reply to an add", [&] { quotes.addFault(Fault::on(3001).cutBody(0)); },
         [&] { alarms->reqAddAlarm(edit("12", "", "一次")); }, "lost:add"},
        {"cut inside the sub-header", [&] { quotes.addFault(Fault::on(3001).cutBody(4)); },
         [&] { alarms->reqDeleteAlarmArray({1}); }, "lost:delete"},
        {"reply under type 0", [&] { quotes.addFault(Fault::on(3001).withType(0)); },
         [&] { alarms->reqHistoryAlarmArray(); }, "lost:history"},
        {"answered as another kind", [&] { quotes.answerNextAlarmAs(302, 300); },
         [&] { alarms->reqHistoryAlarmArray(); }, "lost:history"},
        {"error notice", [&] { quotes.answerNextAlarmAs(302, 313); }, [&] { alarms->reqHistoryAlarmArray(); },
         "historyFail:nil"},
        {"must verify again", [&] { quotes.answerNextAlarmAs(308, 309); },
         [&] { alarms->reqModifyAlarm(edit("12", "", "一次"), 1); }, "modifyFail:nil"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen->events.clear();
        c.fault();
        c.ask();
        // A list request after each fault shows that the next reply is still matched to its own
        // request.
        alarms->reqCurrentAlarmArray();
        settle();
        // The expected count comes from the server itself, since a faulted add may or may not have
        // left an alarm there.
        size_t kept = quotes.alarms("u1").size();
        EXPECT_EQ(screen->events, (std::vector<std::string>{c.heard, "current:" + std::to_string(kept)}));
    }
}

// A reply cut before its result, or with a result the client does not know, says nothing of what
// the server did: its request is lost, and an add so answered is in doubt, so that the next add
// reads the server's list first.
TEST_F(StockAlarmDataTest, AReplyThatDoesNotSayWhatTheServerDidIsALostAnswer) {
    using peers::Fault;
    using Ask = std::function<void(StockAlarmData &)>;
    struct Case {
        const char *name;
        std::function<void()> fault;
        Ask ask;
        const char *heard;
    };
    // Captures the byte count by value, so each case keeps its own cut point after the factory
    // returns.
    auto cutAfter = [&](size_t bytes) {
        return [&, bytes] { quotes.addFault(Fault::on(3001).cutBody(bytes)); };
    };
    // A result of 2 is one the client does not know, so the reply says nothing of what the server
    // did.
    auto unknownResult = [&](int subType) { return [&, subType] { quotes.failNextAlarm(subType, 2); }; };
    const Ask add = [](StockAlarmData &data) { data.reqAddAlarm(edit("12", "", "一次")); };
    const Ask modify = [](StockAlarmData &data) { data.reqModifyAlarm(edit("12", "", "一次"), 1); };
    const Ask remove = [](StockAlarmData &data) { data.reqDeleteAlarmArray({1}); };
    const Ask current = [](StockAlarmData &data) { data.reqCurrentAlarmArray(); };
    const Ask history = [](StockAlarmData &data) { data.reqHistoryAlarmArray(); };
    // The same sub-header length that sentAlarm skips.
    const size_t subHead = 11;
    const Case cases[] = {
        {"add cut after its sub-header", cutAfter(subHead), add, "lost:add"},
        {"added, cut before the new alarm's id", cutAfter(subHead + 3), add, "lost:add"},
        {"add with an unknown result", unknownResult(300), add, "lost:add"},
        {"modify cut after its sub-header", cutAfter(subHead), modify, "lost:modify"},
        {"modify with an unknown result", unknownResult(308), modify, "lost:modify"},
        {"delete cut after its sub-header", cutAfter(subHead), remove, "lost:delete"},
        {"delete with an unknown result", unknownResult(301), remove, "lost:delete"},
        {"list cut before its count", cutAfter(subHead + 1), current, "lost:current"},
        {"list with an unknown result", unknownResult(307), current, "lost:current"},
        {"history cut after its sub-header", cutAfter(subHead), history, "lost:history"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh data source for each case keeps one case's add in doubt from changing the next
        // case.
        base::Ref<StockAlarmData> data = StockAlarmData::create("StockAlarmDataTestLost");
        auto heard = std::make_shared<AlarmScreen>();
        data->setDelegate(heard);
        c.fault();
        c.ask(*data);
        settle();
        EXPECT_EQ(heard->events, std::vector<std::string>{c.heard});
        // Only an add in doubt changes what the next add sends.
        if (std::string(c.heard) != "lost:add")
            continue;
        quotes.clearReceived();
        data->reqAddAlarm(edit("13", "", "一次"));
        settle();
        std::vector<peers::ReceivedFrame> sent = quotes.received(3001);
        ASSERT_FALSE(sent.empty());
        // The sub-type is the short after the first byte of the frame.
        uint32_t pos = 1;
        EXPECT_EQ(ComAPI::ReadShort(sent[0].bytes(), pos), 307) << "the list is read first";
    }
}

// The list read ahead of an add in doubt, cut inside its rows or counting rows below zero, is no
// list: the add stays in doubt and nothing goes out, where a row read as zeros or an empty list
// would have sent the kept alarm a second time.
TEST_F(StockAlarmDataTest, AListThatIsNoListLeavesAnAddInDoubt) {
    // A reply body with a result byte of 0 followed by a count of -1.
    base::Data negativeCount;
    ComAPI::WriteByte(negativeCount, 0);
    ComAPI::WriteShort(negativeCount, -1);
    const std::pair<const char *, std::function<void()>> lists[] = {
        // Sub-header, result, count, then the kept alarm's id and part of its code.
        {"cut inside its rows", [&] { quotes.addFault(peers::Fault::on(3001).cutBody(11 + 1 + 2 + 4 + 5)); }},
        {"a negative count", [&] { quotes.answerNextAlarmWith(307, negativeCount); }},
    };
    for (const auto &[name, misshape] : lists) {
        SCOPED_TRACE(name);
        base::Ref<StockAlarmData> data = StockAlarmData::create("StockAlarmDataTestNoList");
        auto heard = std::make_shared<AlarmScreen>();
        data->setDelegate(heard);
        // The first add is kept by the server, but its reply arrives empty, so that add is in
        // doubt.
        quotes.addFault(peers::Fault::on(3001).cutBody(0));
        data->reqAddAlarm(edit("12", "", "一次"));
        settle();
        quotes.clearReceived();
        // Makes the list that the second add reads first arrive misshapen.
        misshape();
        data->reqAddAlarm(edit("12", "", "一次"));
        settle();
        EXPECT_EQ(heard->events, (std::vector<std::string>{"lost:add", "lost:add"}));
        // The second add was never sent, because the list could not tell whether the kept alarm
        // exists.
        EXPECT_EQ(quotes.receivedCount(3001), 1u) << "the list alone";
        // The server still holds only the alarm from the first add.
        EXPECT_EQ(quotes.alarms("u1").size(), 1u);

        // With an intact list, the kept alarm is found, so this add leaves no duplicate.
        data->reqAddAlarm(edit("12", "", "一次"));
        settle();
        EXPECT_EQ(heard->events.back(), "add:nil");
        ASSERT_EQ(quotes.alarms("u1").size(), 1u);
        // Empties the server, which is shared across iterations, before the next case.
        data->reqDeleteAlarm(quotes.alarms("u1")[0].id);
        settle();
    }
}

// An add whose answer was lost, changed by the user and confirmed again: the alarm the earlier add
// left is changed to the new values, so that the server holds the one alarm the user asked for. A
// change refused or lost in turn leaves that alarm for the next confirmation to change.
TEST_F(StockAlarmDataTest, AnAddChangedAfterItsAnswerWasLostChangesTheAlarmItLeft) {
    using peers::Fault;
    struct Step {
        std::function<void()> fault;
        const char *high;
        // The sub-types the step sends, in order.
        std::vector<int> sent; // the alarm sub-types the step sends
        const char *heard;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<float> kept; // the server's alarms' price-above thresholds, oldest first
    };
    const auto none = [] {};
    // The server keeps the add, but its reply arrives empty, leaving the add in doubt.
    const Step keptAnswerLost{[&] { quotes.addFault(Fault::on(3001).cutBody(0)); }, "12", {300}, "lost:add"};
    // Per its name, the server makes the change, but its answer is lost.
    const auto changeMadeAnswerLost = [&] { quotes.answerNextAlarmWith(308, {}, true); };
    // Per its name, the change is not made and its answer is lost; it is answered under 999
    // instead.
    const auto changeNotMadeAnswerLost = [&] { quotes.answerNextAlarmAs(308, 999); };
    // In "kept, then changed", the 312 confirmation reads the list (307) and then changes the kept
    // alarm (308) instead of adding, so the server ends with one alarm at 312.
    const Case cases[] = {
        {"kept, then changed", {keptAnswerLost, {none, "312", {307, 308}, "add:nil"}}, {312}},
        {"not kept, then changed",
         {{[&] { quotes.answerNextAlarmAs(300, 999); }, "12", {300}, "lost:add"},
          {none, "312", {307, 300}, "add:nil"}},
         {312}},
        // The user had the same alarm already: the one made last is the one the lost add left.
        {"kept beside the same alarm set before",
         {{none, "12", {300}, "add:nil"}, keptAnswerLost, {none, "312", {307, 308}, "add:nil"}},
         {12, 312}},
        {"the change made, its answer lost",
         {keptAnswerLost,
          {changeMadeAnswerLost, "312", {307, 308}, "lost:add"},
          {none, "400", {307, 308}, "add:nil"}},
         {400}},
        {"the change made, its answer lost, confirmed again unchanged",
         {keptAnswerLost,
          {changeMadeAnswerLost, "312", {307, 308}, "lost:add"},
          {none, "312", {307}, "add:nil"}},
         {312}},
        {"the change not made, its answer lost",
         {keptAnswerLost,
          {changeNotMadeAnswerLost, "312", {307, 308}, "lost:add"},
          {none, "400", {307, 308}, "add:nil"}},
         {400}},
        {"the change refused",
         {keptAnswerLost,
          {[&] { quotes.failNextAlarm(308, 1, "预警条件无效"); }, "312", {307, 308}, "addFail:预警条件无效"},
          {none, "400", {307, 308}, "add:nil"}},
         {400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Ref<StockAlarmData> data = StockAlarmData::create("StockAlarmDataTestChanged");
        auto heard = std::make_shared<AlarmScreen>();
        data->setDelegate(heard);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.high);
            // Each step starts with no frames and no events, so its sub-types and its single event
            // are checked on their own.
            quotes.clearReceived();
            heard->events.clear();
            step.fault();
            data->reqAddAlarm(edit(step.high, "", "一次"));
            settle();
            std::vector<int> sent;
            for (const peers::ReceivedFrame &frame : quotes.received(3001)) {
                uint32_t pos = 1;
                sent.push_back(ComAPI::ReadShort(frame.bytes(), pos));
            }
            EXPECT_EQ(sent, step.sent);
            EXPECT_EQ(heard->events, std::vector<std::string>{step.heard});
        }
        std::vector<float> kept;
        std::vector<int32_t> ids;
        for (const peers::QuoteServer::Alarm &alarm : quotes.alarms("u1")) {
            kept.push_back(alarm.high);
            ids.push_back(alarm.id);
        }
        EXPECT_EQ(kept, c.kept);
        // Deletes everything the case left, so the next case starts from an empty server.
        data->reqDeleteAlarmArray(ids);
        settle();
    }
}

// The coordinator reports a queued request failed: that request is lost, the one in flight still
// gets its answer, and the failed one's late reply is no one's.
TEST_F(StockAlarmDataTest, AFailureTheCoordinatorReportsEndsTheRequestItNames) {
    // Holds the reply of the next 3001 request until quotes.resume() is called.
    quotes.addFault(peers::Fault::on(3001).delayed(-1));
    alarms->reqHistoryAlarmArray();
    // Waits until the history request has reached the server, so it is the one in flight.
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(3001) == 1; }));
    alarms->reqDeleteAlarmArray({1});
    // The 3001 request still queued in the coordinator is the delete sent after the held history.
    auto queued = std::find_if(db->m_RequestGroups().begin(), db->m_RequestGroups().end(),
                               [](const QuoteRequestRecord &r) { return r.reqType == 3001; });
    ASSERT_NE(queued, db->m_RequestGroups().end());
    // Reports that queued delete as failed, as the coordinator would.
    DataBase::processFailure(queued->delegate, queued->reqType, queued->reqParams);
    EXPECT_EQ(screen->events, std::vector<std::string>{"lost:delete"});
    EXPECT_FALSE(alarms->isAwaiting(AlarmRequest::Delete));
    EXPECT_TRUE(alarms->isAwaiting(AlarmRequest::History));

    quotes.resume();
    settle();
    // The held history reply still reaches its request, and the failed delete hears nothing more.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"lost:delete", "history:0"}));
}

// A list already on its way is not asked for twice: one request, one answer.
TEST_F(StockAlarmDataTest, AListOnItsWayIsNotAskedForAgain) {
    alarms->reqCurrentAlarmArray();
    // The second call finds the first list still on its way and sends nothing.
    alarms->reqCurrentAlarmArray();
    settle();
    EXPECT_EQ(quotes.receivedCount(3001), 1u);
    EXPECT_EQ(screen->events, std::vector<std::string>{"current:0"});
}

TEST_F(StockAlarmDataTest, NothingIsSentWhileTheLinkIsDownAndEachRequestSaysSo) {
    size_t lost = losses();
    quotes.closeConnection();
    // Waits until the fixture has counted the dropped link.
    ASSERT_TRUE(pumpUntil([&] { return losses() == lost + 1; }));
    alarms->reqAddAlarm(edit("12", "", "一次"));
    alarms->reqModifyAlarm(edit("12", "", "一次"), 1);
    alarms->reqDeleteAlarmArray({1});
    alarms->reqCurrentAlarmArray();
    alarms->reqHistoryAlarmArray();
    // Each request is refused at once, in call order, with NotSent.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"notSent:add", "notSent:modify", "notSent:delete",
                                                        "notSent:current", "notSent:history"}));
    EXPECT_FALSE(alarms->isAwaiting(AlarmRequest::Add));
    // Even once the link is back, none of the refused requests is sent.
    ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }));
    settle();
    EXPECT_EQ(quotes.receivedCount(3001), 0u);
}

// A request out when its link goes gets no reply: it is lost, once, and the next link serves anew.
TEST_F(StockAlarmDataTest, ARequestOutWhenItsLinkGoesIsLost) {
    // The server takes the next 3001 request but never answers it.
    quotes.addFault(peers::Fault::on(3001).silence());
    alarms->reqDeleteAlarmArray({1});
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(3001) == 1; }));
    EXPECT_TRUE(alarms->isAwaiting(AlarmRequest::Delete));
    size_t lost = losses();
    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return losses() == lost + 1; }));
    // The lost request is reported once the link-check interval has passed after the drop.
    advance(StockAlarmData::LinkCheckInterval);
    EXPECT_EQ(screen->events, std::vector<std::string>{"lost:delete"});
    EXPECT_FALSE(alarms->isAwaiting(AlarmRequest::Delete));

    ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }));
    alarms->reqCurrentAlarmArray();
    settle();
    // Delete was lost only once, and the new link serves the next request normally.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"lost:delete", "current:0"}));
}

// The link went and came back between two checks: the new link tells.
TEST_F(StockAlarmDataTest, ARequestOutWhenANewLinkComesIsLost) {
    quotes.addFault(peers::Fault::on(3001).silence());
    alarms->reqAddAlarm(edit("12", "", "一次"));
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(3001) == 1; }));
    // A connect-status notice with the request still out marks it lost at once, with no drop seen
    // before it.
    base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr, {{"HQConnectStatus", true}});
    EXPECT_EQ(screen->events, std::vector<std::string>{"lost:add"});
    EXPECT_FALSE(alarms->isAwaiting(AlarmRequest::Add));
}

TEST_F(StockAlarmDataTest, TheQuoteOfTheCurrentCodeReachesTheEditScreenTwice) {
    alarms->reqStockQuoteInf(std::nullopt);
    settle();
    // Without a code, neither quote request is sent.
    EXPECT_EQ(quotes.receivedCount(2939) + quotes.receivedCount(2940), 0u);

    alarms->reqStockQuoteInf("SH600000");
    settle();
    // One code brings two quote dictionaries to the edit screen.
    ASSERT_EQ(screen->quotes.size(), 2u);
    EXPECT_EQ(screen->quotes[1].get("STOCKNAME").stringValue(), "浦发银行");
    EXPECT_FALSE(screen->quotes[1].get("LAST").stringValue().empty());

    // A second code starts from a cleared record, and late replies of the first are dropped.
    alarms->reqStockQuoteInf("SH600000");
    alarms->reqStockQuoteInf("SZ000001");
    // Switching codes clears the record at once, before any reply arrives.
    EXPECT_EQ(alarms->record()->newprice, 0);
    // Only replies heard after the switch are counted.
    screen->quotes.clear();
    settle();
    for (const base::Dict &quote : screen->quotes)
        EXPECT_EQ(quote.get("STOCKCODE").stringValue(), "SZ000001");
    // The new code still gets its two quotes, and the replies for the first code are dropped.
    EXPECT_EQ(screen->quotes.size(), 2u);
}

} // namespace
} // namespace datasources
