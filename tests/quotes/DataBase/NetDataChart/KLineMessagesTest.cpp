/*
 * Drives the layer's candle (K-line) messages: the request body and attribute, how a reply's
 * candles join the ones a pack already holds, paging back to fill a gap, coded and failed replies,
 * and the quotes date taken from the index candle. Replies are built with kLineBody or the
 * loopback coded writer and go through parse, which passes the pack and a RecordingManager in the
 * parameters; the manager's calls show when the layer treats a request as done. hold fills the
 * pack with candles whose close is 1, so tests can tell kept candles from replaced ones.
 */
#include "ChartMessagesFixture.h"

namespace {

using chartframes::Candle;

// A plain reply body: a hold-flag byte, a candle count (the real size unless count overrides it),
// then for each candle its time, open, high, low, close, volume and amount as ints, plus the hold
// when the flag is set.
base::Data kLineBody(const std::vector<Candle> &candles, bool hold = false, int count = -1) {
    base::Data body;
    ComAPI::WriteByte(body, hold ? 1 : 0);
    ComAPI::WriteShort(body, count < 0 ? int(candles.size()) : count);
    for (const Candle &c : candles) {
        for (int32_t field : {c.time, c.open, c.high, c.low, c.close, c.vol, c.amount})
            ComAPI::WriteInt(body, field);
        if (hold)
            ComAPI::WriteInt(body, c.hold);
    }
    return body;
}

Candle day(int32_t time, int32_t close = 1000) {
    // Open close-5, high close+10, low close-10, volume 100, amount 2000, hold 0.
    return {time, close - 5, close + 10, close - 10, close, 100, 2000, 0};
}

std::vector<int32_t> timesOf(const KLinePack &pack) {
    std::vector<int32_t> times;
    for (const auto &item : pack.rspArray)
        times.push_back(std::dynamic_pointer_cast<KLineItem>(item)->time);
    return times;
}

class RecordingManager : public base::Object, public NetDataCenter::KLineManager {
public:
    base::Opt<void> OnRspKLine(const base::Ref<ReqParams> &reqParams) override {
        calls.push_back(reqParams.get());
        return {};
    }
    // The parameters it was told about; not kept alive, as they hold the manager.
    std::vector<const ReqParams *> calls;
};

class KLineMessages : public ChartMessages {
protected:
    // Code SH600000 with ktype 7.
    base::Ref<KLinePack> pack = base::make<KLinePack>("SH600000", 7);
    base::Ref<RecordingManager> manager = base::make<RecordingManager>();

    void SetUp() override {
        ChartMessages::SetUp();
        pack->manager = manager;
    }
    base::Ref<ReqParams> parse(const base::Data &frame) {
        auto params = paramsWith(pack);
        params->setObject("manager", manager);
        center->ParseKLine(frame.span(), params);
        return params;
    }
    void hold(std::initializer_list<int32_t> times) {
        for (int32_t time : times) {
            auto candle = base::make<KLineItem>();
            candle->time = time;
            candle->closeprice = 1;
            pack->rspArray.push_back(candle);
        }
    }
    base::Ref<KLineItem> candleAt(size_t index) const {
        return std::dynamic_pointer_cast<KLineItem>(pack->rspArray.at(index));
    }
};

TEST_F(KLineMessages, RequestBodyAndAttribute) {
    auto requester = base::make<ChartRequester>();
    pack->pos = 20120105;
    pack->reqCount = 10;
    pack->isRealForwardReq = true;
    ASSERT_TRUE(center->RequestKLine(requester, pack));
    base::Data expected;
    ComAPI::WriteString(expected, "SH600000");
    ComAPI::WriteByte(expected, 7);
    ComAPI::WriteInt(expected, 20120105);
    ComAPI::WriteShort(expected, 10);
    // Body: the code string, the ktype byte, the position, then the count.
    EXPECT_EQ(onlyRequestBody(), expected);
    // Attribute 0 for this 10-candle request; the SZ000002 request below, with 11, gets 2.
    EXPECT_EQ(onlyRequestAttribute(), 0);
    const QuoteRequestRecord &record = coordinator->records.back();
    EXPECT_EQ(record.reqType, 2944);
    EXPECT_EQ(record.reqParams->object("pack"), pack);
    EXPECT_EQ(record.reqParams->object("manager"), manager);
    EXPECT_EQ(record.reqParams->get("isForwardReq"), base::Value(true));
    // A request in flight marks the pack busy, and a second request for it is refused.
    EXPECT_FALSE(pack->isIdle);
    EXPECT_FALSE(center->RequestKLine(requester, pack));

    auto larger = base::make<KLinePack>("SZ000002", 2);
    larger->reqCount = 11;
    ASSERT_TRUE(center->RequestKLine(requester, larger));
    EXPECT_EQ(onlyRequestAttribute(), 2);
    // This pack has no manager, so its parameters carry none.
    EXPECT_FALSE(coordinator->records.back().reqParams->has("manager"));
}

TEST_F(KLineMessages, OlderCandlesGoInFrontAndAShortReplyMarksTheOldest) {
    hold({20120110, 20120111});
    pack->isForwardReq = true;
    pack->reqCount = 5;
    // Three of the five asked for: a short page back means the server has no older candles.
    parse(reply(2944, kLineBody({day(20120105), day(20120106), day(20120109)})));
    // Older candles go in front of the held ones.
    EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106, 20120109, 20120110, 20120111}));
    EXPECT_EQ(pack->rspCount, 3);
    EXPECT_EQ(pack->rspFirstTime, 20120105);
    EXPECT_EQ(pack->rspLastTime, 20120109);
    EXPECT_TRUE(pack->isGetFirstKLine);
    EXPECT_TRUE(pack->isIdle);
    // Once the oldest is reached, another request is refused and nothing is recorded.
    EXPECT_FALSE(center->RequestKLine(std::monostate(), pack));
    EXPECT_TRUE(coordinator->records.empty());
}

TEST_F(KLineMessages, RefreshReplacesTheNewestCandleAndKeepsWhatItCarried) {
    hold({20120105, 20120106, 20120107});
    auto replaced = candleAt(2);
    replaced->exrightFlag = 2;
    replaced->exrightDate = 20120107;
    replaced->bsItem = base::make<Level2BSItem>();
    replaced->addStockInfo = base::make<base::Object>();
    pack->isForwardReq = false;
    // A refresh: 20120106 is already held and keeps its close of 1, 20120107 takes the reply's
    // 1234, and 20120108 is appended.
    parse(reply(2944, kLineBody({day(20120106), day(20120107, 1234), day(20120108)})));
    EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106, 20120107, 20120108}));
    EXPECT_EQ(candleAt(1)->closeprice, 1);
    EXPECT_EQ(candleAt(2)->closeprice, 1234);
    EXPECT_EQ(candleAt(2)->exrightFlag, 0);

    pack->rspArray.pop_back();
    // A reply holding only the newest held candle's time replaces that candle in place.
    parse(reply(2944, kLineBody({day(20120107, 1300)})));
    ASSERT_EQ(pack->rspArray.size(), 3u);
    EXPECT_EQ(candleAt(2)->closeprice, 1300);
    EXPECT_EQ(candleAt(2)->exrightFlag, 0);

    auto again = candleAt(2);
    again->exrightFlag = 3;
    again->exrightDate = 20120107;
    again->bsItem = replaced->bsItem;
    again->addStockInfo = replaced->addStockInfo;
    // Here the replacement keeps the ex-right fields, the bsItem and the addStockInfo of the
    // candle it replaces.
    parse(reply(2944, kLineBody({day(20120107, 1310)})));
    EXPECT_EQ(candleAt(2)->closeprice, 1310);
    EXPECT_EQ(candleAt(2)->exrightFlag, 3);
    EXPECT_EQ(candleAt(2)->exrightDate, 20120107);
    EXPECT_EQ(candleAt(2)->bsItem, replaced->bsItem);
    EXPECT_EQ(candleAt(2)->addStockInfo, replaced->addStockInfo);
}

// The server's day moved on past the held candles: a refresh of the newest ones does not join on.
// The held ones stay and the candles between are asked for, 200 at a time before the newest not yet
// placed, until they reach the held ones or the server has no more; only then is the manager told.
TEST_F(KLineMessages, ARefreshPastTheHeldCandlesAsksForTheCandlesBetween) {
    std::vector<Candle> tenDays;
    for (int32_t time = 20120201; time <= 20120210; ++time)
        tenDays.push_back(day(time));
    std::vector<Candle> fullPage, samePage;
    // fullPage holds MaxKLineCount candles from 20120301 on; samePage has the same count starting
    // 1000 later, so none of it is older than 20121203.
    for (int32_t time = 20120301; fullPage.size() < size_t(NetDataCenter::MaxKLineCount); ++time) {
        fullPage.push_back(day(time));
        samePage.push_back(day(time + 1000));
    }
    std::vector<Candle> reaching = {day(20120106), day(20120107, 1234)};
    reaching.insert(reaching.end(), tenDays.begin(), tenDays.end());
    struct Case {
        const char *name;
        std::vector<Candle> between;
        // The candles held once the gap is closed; none while it is still open, or when the server
        // pages no further.
        std::vector<int32_t> held;
        bool firstHeld;
    };
    std::vector<int32_t> joined = {20120105, 20120106, 20120107};
    for (const Candle &c : tenDays)
        joined.push_back(c.time);
    joined.push_back(20121203);
    std::vector<int32_t> alone;
    for (const Candle &c : tenDays)
        alone.push_back(c.time);
    alone.push_back(20121203);
    const Case cases[] = {
        {"they reach the held ones", reaching, joined, false},
        {"the server's history starts after the held ones", tenDays, alone, true},
        {"the server has nothing between", {}, {20121203}, true},
        {"a full page that still falls short", fullPage, {}, false},
        // A server that ignores the position is not asked without end.
        {"a full page no older than the newer candles", samePage, {}, false},
    };
    auto requester = base::make<ChartRequester>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        coordinator->records.clear();
        manager->calls.clear();
        pack->rspArray.clear();
        hold({20120105, 20120106, 20120107});
        pack->setDelegate(requester);
        pack->isForwardReq = false;
        pack->isRealForwardReq = false;
        pack->isGetFirstKLine = false;
        pack->reqCount = 1;
        // A one-candle refresh at 20121203, far past the held 20120107, does not join: it is held
        // back while a page before it is requested.
        parse(reply(2944, kLineBody({day(20121203)})));
        EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106, 20120107}));
        EXPECT_TRUE(manager->calls.empty());
        ASSERT_EQ(coordinator->records.size(), 1u);
        QuoteRequestRecord asked = coordinator->records.back();
        base::Data body = onlyRequestBody();
        uint32_t pos = 0;
        EXPECT_EQ(ComAPI::ReadString(body.span(), pos), "SH600000");
        EXPECT_EQ(ComAPI::ReadByte(body.span(), pos), 7);
        // The page ends at the time of the unplaced candle and asks for the full count.
        EXPECT_EQ(ComAPI::ReadInt(body.span(), pos), 20121203);
        EXPECT_EQ(ComAPI::ReadShort(body.span(), pos), NetDataCenter::MaxKLineCount);
        EXPECT_EQ(std::get<base::Ref<DataPoolDelegate>>(asked.delegate).get(),
                  static_cast<DataPoolDelegate *>(requester.get()));
        EXPECT_EQ(asked.reqParams->get("isForwardReq"), base::Value(false));
        EXPECT_FALSE(pack->isIdle);

        coordinator->records.clear();
        // Answers the gap request with this case's candles.
        center->ParseKLine(reply(2944, kLineBody(c.between)).span(), asked.reqParams);
        EXPECT_EQ(pack->isGetFirstKLine, c.firstHeld);
        // Still open means nothing was placed and the page's oldest candle lies before 20121203,
        // so another page is due; the empty case has a non-empty c.held, which keeps front() from
        // being called on its empty vector.
        const bool open = c.held.empty() && c.between.front().time < 20121203;
        EXPECT_EQ(pack->isIdle, !open);
        if (open) {
            EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106, 20120107}));
            EXPECT_TRUE(manager->calls.empty());
            ASSERT_EQ(coordinator->records.size(), 1u) << "the next page before the first one";
            body = onlyRequestBody();
            pos = 0;
            ComAPI::ReadString(body.span(), pos);
            ComAPI::ReadByte(body.span(), pos);
            // The next page ends at the oldest candle of the page just received.
            EXPECT_EQ(ComAPI::ReadInt(body.span(), pos), 20120301);
            continue;
        }
        if (!c.held.empty()) {
            EXPECT_EQ(timesOf(*pack), c.held);
        }
        // Closed: no further request, and the manager is told once, with the gap request's
        // parameters.
        EXPECT_TRUE(coordinator->records.empty());
        ASSERT_EQ(manager->calls.size(), 1u);
        EXPECT_EQ(manager->calls[0], asked.reqParams.get());
        if (!c.held.empty() && c.held.front() == 20120105) {
            EXPECT_EQ(candleAt(2)->closeprice, 1234) << "the newest held candle sent again replaces it";
        }
    }
}

TEST_F(KLineMessages, RefreshWithoutCandlesKeepsTheNewestHeld) {
    hold({20120105, 20120106});
    pack->isForwardReq = false;
    // An empty body, a count of 3 with no candles behind it, and one candle older than the held
    // ones each leave the pack as it was.
    for (const base::Data &frame : {reply(2944, kLineBody({})), reply(2944, kLineBody({}, false, 3)),
                                    reply(2944, kLineBody({day(20120101)}))}) {
        parse(frame);
        EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106}));
        EXPECT_FALSE(pack->isGetFirstKLine);
    }
}

TEST_F(KLineMessages, MissingPricesComeFromTheClose) {
    // Zero open, high and low all become the close, 1234; in the second candle a high of -1 and a
    // low of 0 become 1100 and 1000, the larger and smaller of its open and close.
    parse(
        reply(2944, kLineBody({{20120105, 0, 0, 0, 1234, 1, 1, 0}, {20120106, 1000, -1, 0, 1100, 1, 1, 0}})));
    auto first = candleAt(0);
    EXPECT_EQ(first->openprice, 1234);
    EXPECT_EQ(first->highprice, 1234);
    EXPECT_EQ(first->lowprice, 1234);
    EXPECT_EQ(first->olowprice, 1234);
    auto second = candleAt(1);
    EXPECT_EQ(second->highprice, 1100);
    EXPECT_EQ(second->lowprice, 1000);
    EXPECT_EQ(second->ohighprice, 1100);
}

TEST_F(KLineMessages, EmptyReplyMarksTheOldestOnlyWhenPagingBack) {
    for (bool forward : {true, false}) {
        pack->isForwardReq = forward;
        pack->isGetFirstKLine = false;
        pack->rspCount = 9;
        pack->rspFirstTime = pack->rspLastTime = 1;
        // An empty body marks the oldest only when paging back, clears the counts either way, and
        // still tells the manager.
        auto params = parse(reply(2944, base::Data()));
        EXPECT_EQ(pack->isGetFirstKLine, forward);
        EXPECT_EQ(pack->rspCount, 0);
        EXPECT_EQ(pack->rspFirstTime, 0);
        EXPECT_EQ(manager->calls.back(), params.get());
    }
}

TEST_F(KLineMessages, HoldAndTheManager) {
    Candle withHold = day(20120105);
    withHold.hold = 4321;
    // With the hold flag set, each candle carries a hold volume.
    auto params = parse(reply(2944, kLineBody({withHold}, true)));
    EXPECT_EQ(candleAt(0)->holdVol, 4321);
    ASSERT_EQ(manager->calls.size(), 1u);
    EXPECT_EQ(manager->calls[0], params.get());

    // A manager that does not implement the continuation is simply not told.
    auto plain = base::make<base::Object>();
    auto quiet = paramsWith(pack);
    quiet->setObject("manager", plain);
    center->ParseKLine(reply(2944, kLineBody({day(20120106)})).span(), quiet);
    EXPECT_EQ(manager->calls.size(), 1u);
}

TEST_F(KLineMessages, CodedReplies) {
    pack->isForwardReq = true;
    pack->reqCount = 3;
    std::vector<Candle> candles = {{20120105, 1000, 1050, 990, 1020, 5000, 600000, 70},
                                   {20120106, 1020, 1020, 1020, 1020, 0, 0, 70},
                                   {20120109, 0, 2000, 5, 1000, 123456, 7, 100}};
    // A coded reply from the loopback writer for ktype 7.
    parse(chartframes::codedKLineFrame(7, true, candles));
    EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106, 20120109}));
    EXPECT_EQ(candleAt(1)->amount, 0);
    // The third candle's zero open takes its close, 1000.
    EXPECT_EQ(candleAt(2)->openprice, 1000);
    EXPECT_EQ(candleAt(2)->holdVol, 100);
    // All three candles asked for arrived, so the oldest is not marked.
    EXPECT_FALSE(pack->isGetFirstKLine);
    EXPECT_EQ(manager->calls.size(), 1u);
}

TEST_F(KLineMessages, FailedCodedReplyChangesNoCandle) {
    hold({20120105, 20120106});
    base::Data frame = chartframes::codedKLineFrame(7, false, {day(20120107), day(20120108)});
    // Overwriting one byte of the coded frame makes the reply fail.
    frame.mutableBytes()[10] = 9;
    // In both directions a failed reply keeps the held candles, clears the count, frees the pack
    // and does not tell the manager.
    for (bool forward : {true, false}) {
        pack->isForwardReq = forward;
        pack->reqCount = 50;
        pack->isIdle = false;
        parse(frame);
        EXPECT_EQ(timesOf(*pack), (std::vector<int32_t>{20120105, 20120106}));
        EXPECT_FALSE(pack->isGetFirstKLine);
        EXPECT_EQ(pack->rspCount, 0);
        EXPECT_TRUE(pack->isIdle);
    }
    EXPECT_TRUE(manager->calls.empty());
}

TEST_F(KLineMessages, QuotesDateComesFromTheNewestIndexCandle) {
    center->IO_QuotesDate = 0;
    // The quotes-date request asks for one day candle of SH000001 with tag 100001, and the layer
    // is its own requester.
    center->reqQuotesDate();
    ASSERT_EQ(coordinator->records.size(), 1u);
    const QuoteRequestRecord &record = coordinator->records.back();
    EXPECT_EQ(onlyRequestAttribute(), 0);
    EXPECT_EQ(std::get<base::Ref<DataPoolDelegate>>(record.delegate).get(),
              static_cast<DataPoolDelegate *>(center.get()));
    auto quotesPack = KLinePack::getKLinePackFromDict(record.reqParams->object("pack"));
    ASSERT_TRUE(quotesPack);
    EXPECT_EQ(quotesPack->code, "SH000001");
    EXPECT_EQ(quotesPack->ktype, 7);
    EXPECT_EQ(quotesPack->tag, 100001);
    EXPECT_EQ(quotesPack->reqCount, 1);

    center->ParseKLine(reply(2944, kLineBody({day(20120305)})).span(), record.reqParams);
    // The date is taken when the layer's own callback sees the parsed pack.
    center->DataPoolCallBack(2944, record.reqParams);
    EXPECT_EQ(center->IO_QuotesDate, 20120305);
}

// The server date is asked once per login; the quotes date every 30 s. When the quotes date moves on,
// the server's day has turned, and the server date moves with it.
TEST_F(KLineMessages, TheServerDateFollowsTheQuotesDateAsItMovesOn) {
    struct Step {
        int32_t quotesDate, serverDate;
    };
    // Starting from 0, the first quotes date 20120305 leaves the server date at 20120306, and so
    // does the repeat; 20120306 leaves it as it is; when the quotes date moves on to 20120307, the
    // server date follows to 20120307.
    const Step steps[] = {{20120305, 20120306},
                          {20120305, 20120306},
                          {20120306, 20120306},
                          {20120307, 20120307},
                          {20120307, 20120307}};
    center->IO_QuotesDate = 0;
    center->IO_ServerDate = 20120306;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.quotesDate);
        coordinator->records.clear();
        center->reqQuotesDate();
        ASSERT_EQ(coordinator->records.size(), 1u);
        const QuoteRequestRecord &record = coordinator->records.back();
        center->ParseKLine(reply(2944, kLineBody({day(step.quotesDate)})).span(), record.reqParams);
        center->DataPoolCallBack(2944, record.reqParams);
        EXPECT_EQ(center->IO_QuotesDate, step.quotesDate);
        EXPECT_EQ(center->IO_ServerDate, step.serverDate);
    }
}

} // namespace
