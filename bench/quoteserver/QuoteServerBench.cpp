// A page of 50 rows of a market list, asked of the loopback quote server serving the whole market,
// over a loopback socket as the client asks: sorted by rise from the class of all A-shares (about
// 5,000 rows to rank) and from the Shanghai B-shares (50 rows), each with its ranking kept and with
// the ranking made anew after the market moved. The 5,000-row runs report their time per page as a
// multiple of the 50-row run of the same kind measured just before them ("vs_50_rows"); the aim is
// that a page takes under 1 ms either way.
//
// Also the first month chart of an index and of a share after a start: each asked of a server just
// made in a process of its own (forked before any other benchmark warms the model's kept days), as
// the client asks them: an index's 3,000 days, which it adds up to months itself, and a share's
// month candles. The index's time is reported as a multiple of the share's ("vs_share").
//
// Also the first answers a client waits for after a start of a server that draws its history ahead
// (a share's and an index's first 60-minute chart, the index's beside a board fund-flow list, a cold
// 60-day DDX page), against a share's first day chart ("*_vs_day").
//
// Also the first lists that read the days before today after a start and after a day turn (the
// 60-day DDX list and the boards' fund-flow list), against a plain page asked at the same time on
// a connection of its own: the plain page should not wait for them.
#include "DataBase/ComAPI.h"
#include "loopback/quote/QuoteServer.h"
#include "peers/QuoteListRequest.h"
#include "peers/RawClient.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int AllShares = 0;
constexpr int ShanghaiB = 12;
constexpr int RiseField = 1;
constexpr int PageRows = 50;
// The field groups a list screen asks for.
constexpr int ListFlags = 511;

bool serverMade = false;

peers::QuoteServer &server() {
    static peers::QuoteServer instance(0, peers::MarketFixture::whole());
    serverMade = true;
    return instance;
}

// Seconds per page of the 50-row runs, by whether the market moves before each page.
std::map<bool, double> smallClassSeconds;
// Seconds per step within the day, measured before the steps across the turn.
double withinDaySeconds = 0;

// Sends one page request on `client` and reads the whole reply; answers its frame's length.
size_t page(RawClient &client, int classID) {
    client.send(1, 2955, quoteListRequest(classID, ListFlags, RiseField, PageRows));
    auto reply = client.frame();
    return reply ? reply->size() : 0;
}

void BM_Page(benchmark::State &state) {
    int classID = int(state.range(0));
    bool moving = state.range(1) != 0;
    RawClient client(server().port());
    page(client, classID);
    double seconds = 0;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            server().stepDay();
            state.ResumeTiming();
        }
        auto start = std::chrono::steady_clock::now();
        if (page(client, classID) == 0)
            state.SkipWithError("no reply");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double perPage = seconds / double(state.iterations());
    state.counters["ms_per_page"] = perPage * 1000;
    if (classID == ShanghaiB)
        smallClassSeconds[moving] = perPage;
    else if (smallClassSeconds.count(moving))
        state.counters["vs_50_rows"] = perPage / smallClassSeconds[moving];
}

// The market moving one trading minute: every security's quote of the minute made anew, as the live
// server does before its first reply of each minute. Within the day, or across the day's turn from
// the close to the next day's open, where every security's day is made anew; the turn reports its
// time as a multiple of a step within the day measured just before it ("vs_within_day").
void BM_Step(benchmark::State &state) {
    constexpr int Close = peers::MarketFixture::CloseMinute;
    bool turn = state.range(0) != 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (turn)
            server().setMarketMinute(Close);
        while (!turn && server().market().minute() >= Close - 1)
            server().stepDay();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        server().stepDay();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double perStep = seconds / double(state.iterations());
    state.counters["ms_per_step"] = perStep * 1000;
    if (!turn)
        withinDaySeconds = perStep;
    else if (withinDaySeconds > 0)
        state.counters["vs_within_day"] = perStep / withinDaySeconds;
}

// What `measure` gives in a child process of its own, so that nothing the model keeps is warm;
// `failed` when the child gives nothing.
template <typename Result> Result inFreshProcess(const std::function<Result()> &measure, Result failed) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return failed;
    pid_t child = fork();
    if (child == 0) {
        Result result = measure();
        ssize_t written = ::write(pipe[1], &result, sizeof result);
        _exit(written == sizeof result ? 0 : 1);
    }
    ::close(pipe[1]);
    Result result = failed;
    if (::read(pipe[0], &result, sizeof result) != sizeof result)
        result = failed;
    ::close(pipe[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// Seconds to answer one candle request (code, period, count) of a fresh server over the whole market
// standing at the close of `quotesDate`, in a child process, so that nothing the model keeps is warm;
// `drawnAhead`: once the indexes' and boards' past member minutes are drawn, as the stand-alone
// server's history keeper does first from its start.
double coldChartSeconds(int32_t quotesDate, const char *code, int period, int count,
                        bool drawnAhead = false) {
    return inFreshProcess<double>(
        [&] {
            peers::MarketFixture market = peers::MarketFixture::whole();
            market.setQuotesDate(quotesDate);
            if (drawnAhead)
                market.drawPastMemberMinutes();
            peers::QuoteServer fresh(0, market);
            RawClient client(fresh.port());
            base::Data body;
            ComAPI::WriteString(body, code);
            ComAPI::WriteByte(body, period);
            ComAPI::WriteInt(body, 0);
            ComAPI::WriteShort(body, count);
            auto start = std::chrono::steady_clock::now();
            client.send(1, peers::QuoteServer::CandleType, body);
            auto reply = client.frame(120);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return reply ? seconds : -1;
        },
        -1);
}

// The first month chart after a start, an index's against a share's in turns. Argument: the quotes
// date, whose history runs from 2008.
void BM_FirstMonthChart(benchmark::State &state) {
    if (serverMade) {
        state.SkipWithError("run before the benchmarks that warm the model");
        return;
    }
    auto quotesDate = int32_t(state.range(0));
    constexpr int DayPeriod = 7, MonthPeriod = 9;
    double index = 0, share = 0, ahead = 0;
    for (auto _ : state) {
        double shareSeconds = coldChartSeconds(quotesDate, "SH600000", MonthPeriod, 300);
        double indexSeconds = coldChartSeconds(quotesDate, "SH000001", DayPeriod, 3000);
        double aheadSeconds = coldChartSeconds(quotesDate, "SH000001", DayPeriod, 3000, true);
        if (shareSeconds < 0 || indexSeconds < 0 || aheadSeconds < 0) {
            state.SkipWithError("no reply");
            return;
        }
        state.SetIterationTime(indexSeconds);
        index += indexSeconds;
        share += shareSeconds;
        ahead += aheadSeconds;
    }
    state.counters["index_ms"] = index / double(state.iterations()) * 1000;
    state.counters["share_ms"] = share / double(state.iterations()) * 1000;
    state.counters["vs_share"] = index / share;
    state.counters["ahead_vs_share"] = ahead / share;
}

// Seconds until each of `requests`, sent at once on connections of their own to a server over the
// whole market just made in a process of its own, is answered (-1: none came). The server draws its
// history ahead from its first connection, as the stand-alone server does.
struct Asked {
    int type;
    base::Data body;
};
constexpr size_t MostAsked = 2;
using AnswerSeconds = std::array<double, MostAsked>;

AnswerSeconds coldAnswerSeconds(const std::vector<Asked> &requests) {
    return inFreshProcess<AnswerSeconds>(
        [&] {
            peers::QuoteServer fresh(0, peers::MarketFixture::whole());
            fresh.prepareHistory();
            std::vector<std::unique_ptr<RawClient>> clients;
            for (size_t i = 0; i < requests.size(); ++i)
                clients.push_back(std::make_unique<RawClient>(fresh.port()));
            auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < requests.size(); ++i)
                clients[i]->send(1, requests[i].type, requests[i].body);
            AnswerSeconds seconds{};
            for (size_t i = 0; i < requests.size(); ++i) {
                auto reply = clients[i]->frame(120);
                seconds[i] =
                    reply ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                          : -1;
            }
            return seconds;
        },
        AnswerSeconds{-1, -1});
}

Asked candles(const char *code, int period, int count) {
    base::Data body;
    ComAPI::WriteString(body, code);
    ComAPI::WriteByte(body, period);
    ComAPI::WriteInt(body, 0);
    ComAPI::WriteShort(body, count);
    return {peers::QuoteServer::CandleType, body};
}

Asked list(int classID, int flags, int field) {
    return {peers::QuoteServer::QuoteListType, quoteListRequest(classID, flags, field, PageRows)};
}

// The first answers a client waits for after a start, each asked of a server just made in a fresh
// process that draws its history ahead from its first connection, against a share's first day
// chart of 200 candles in the same run: the first 60-minute chart (200 candles, fifty days) of a
// share (浦发银行, its trades of those days drawn as it is asked) and of an index (上证指数, its
// members' trades of those days drawn by the history keeper); the index's again while a board
// fund-flow list is asked on another connection, and that list; a cold 60-day DDX page; and the
// index's chart once its members' minutes are drawn ahead.
void BM_FirstHourChart(benchmark::State &state) {
    if (serverMade) {
        state.SkipWithError("run before the benchmarks that warm the model");
        return;
    }
    constexpr int DayPeriod = 7, HourPeriod = 5, Candles = 200;
    constexpr int DDX60Field = 13, DayNetFlowField = 17, FundFlowGroup = 0x1000, Boards = 105;
    constexpr int32_t Date = peers::MarketFixture::DefaultQuotesDate;
    std::map<std::string, double> sums;
    for (auto _ : state) {
        AnswerSeconds day = coldAnswerSeconds({candles("SH600000", DayPeriod, Candles)});
        AnswerSeconds share = coldAnswerSeconds({candles("SH600000", HourPeriod, Candles)});
        AnswerSeconds index = coldAnswerSeconds({candles("SH000001", HourPeriod, Candles)});
        AnswerSeconds beside = coldAnswerSeconds(
            {candles("SH000001", HourPeriod, Candles), list(Boards, FundFlowGroup, DayNetFlowField)});
        AnswerSeconds ddx60 = coldAnswerSeconds({list(AllShares, ListFlags, DDX60Field)});
        double ahead = coldChartSeconds(Date, "SH000001", HourPeriod, Candles, true);
        const std::map<std::string, double> once = {
            {"day", day[0]},     {"share", share[0]}, {"index", index[0]}, {"beside_list", beside[0]},
            {"list", beside[1]}, {"ddx60", ddx60[0]}, {"ahead", ahead}};
        for (const auto &[name, seconds] : once) {
            if (seconds < 0) {
                state.SkipWithError(("no reply: " + name).c_str());
                return;
            }
            sums[name] += seconds;
        }
        state.SetIterationTime(index[0]);
    }
    auto n = double(state.iterations());
    for (const auto &[name, seconds] : sums) {
        state.counters[name + "_ms"] = seconds / n * 1000;
        if (name != "day")
            state.counters[name + "_vs_day"] = seconds / sums["day"];
    }
}

// Seconds until each of three requests sent at once on connections of their own is answered: the
// 60-day DDX list of every A-share, the boards' list by the day's net fund flow with the flows, and
// a plain page (every A-share by rise).
struct ListSeconds {
    double ddx60 = 0, boards = 0, plain = 0;
};

ListSeconds listsAtOnce(uint16_t port) {
    constexpr int DDX60Field = 13, DayNetFlowField = 17, FundFlowGroup = 0x1000, Boards = 105;
    RawClient ddx60(port), boards(port), plain(port);
    auto start = std::chrono::steady_clock::now();
    ddx60.send(1, peers::QuoteServer::QuoteListType,
               quoteListRequest(AllShares, ListFlags, DDX60Field, PageRows));
    boards.send(1, peers::QuoteServer::QuoteListType,
                quoteListRequest(Boards, FundFlowGroup, DayNetFlowField, PageRows));
    plain.send(1, peers::QuoteServer::QuoteListType,
               quoteListRequest(AllShares, ListFlags, RiseField, PageRows));
    auto secondsOf = [start](RawClient &client) {
        auto reply = client.frame(120);
        return reply ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
    };
    ListSeconds out;
    out.plain = secondsOf(plain);
    out.ddx60 = secondsOf(ddx60);
    out.boards = secondsOf(boards);
    return out;
}

// The three lists asked of a fresh server over the whole market at once, in a child process so that
// nothing is warm: right after its start (its history drawn from the start on, as the stand-alone
// server does) and again right after its day turns from the close to the next open.
std::array<ListSeconds, 2> coldListSeconds() {
    return inFreshProcess<std::array<ListSeconds, 2>>(
        [] {
            std::array<ListSeconds, 2> seconds{};
            peers::QuoteServer fresh(0, peers::MarketFixture::whole());
            fresh.prepareHistory();
            seconds[0] = listsAtOnce(fresh.port());
            fresh.setMarketMinute(peers::MarketFixture::CloseMinute);
            fresh.stepDay();
            seconds[1] = listsAtOnce(fresh.port());
            return seconds;
        },
        {});
}

// The first 60-day and board fund-flow lists after a start and after a day turn, against a plain
// page asked at the same time: how long the history lists take, and whether the plain page waits
// behind them.
void BM_ColdHistoryLists(benchmark::State &state) {
    if (serverMade) {
        state.SkipWithError("run before the benchmarks that warm the model");
        return;
    }
    std::array<ListSeconds, 2> sum{};
    for (auto _ : state) {
        std::array<ListSeconds, 2> once = coldListSeconds();
        for (size_t i = 0; i < 2; ++i) {
            if (once[i].plain <= 0 || once[i].ddx60 <= 0 || once[i].boards <= 0) {
                state.SkipWithError("no reply");
                return;
            }
            sum[i].ddx60 += once[i].ddx60;
            sum[i].boards += once[i].boards;
            sum[i].plain += once[i].plain;
        }
        state.SetIterationTime(once[0].ddx60);
    }
    auto n = double(state.iterations());
    for (auto [i, when] : {std::pair{0, "start"}, std::pair{1, "turn"}}) {
        const ListSeconds &s = sum[size_t(i)];
        state.counters[std::string(when) + "_ddx60_ms"] = s.ddx60 / n * 1000;
        state.counters[std::string(when) + "_boards_ms"] = s.boards / n * 1000;
        state.counters[std::string(when) + "_plain_ms"] = s.plain / n * 1000;
    }
}

} // namespace

// Argument: the quotes date (the default day; a history of 2008 to 2025). Registered first: the
// others warm the model in this process.
BENCHMARK(BM_FirstMonthChart)->Arg(20121207)->Arg(20251203)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ColdHistoryLists)->UseManualTime()->Iterations(2);
BENCHMARK(BM_FirstHourChart)->UseManualTime()->Iterations(2);
// Arguments: class id, whether the market moves (and the ranking is made anew) before each page.
BENCHMARK(BM_Page)->Args({ShanghaiB, 0})->Args({AllShares, 0})->Args({ShanghaiB, 1})->Args({AllShares, 1});
// Argument: whether the step turns the day.
BENCHMARK(BM_Step)->Arg(0)->Arg(1);
