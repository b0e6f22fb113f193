// An index's and a board's figures as its members make them: its long history summed without
// walking every member once per date, and its volume moving with the market's days.
#include "ServerReply.h"
#include "loopback/market/MarketModel.h"
#include "loopback/quote/QuoteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using peers::Candle;
using peers::MarketFixture;
using peers::MarketModel;
using peers::Security;

namespace {

// The client's month chart of an index over a history from 2008 to 2025 asks the server for every
// day, a page of a thousand at a time back to the first: the members' sums behind those 4,500 days
// are made in a few passes over the members, each for a block of weekdays, not once per day.
TEST(IndexHistoryTest, AnIndexsLongHistoryIsSummedInAFewPassesOverItsMembers) {
    MarketFixture market = MarketFixture::standard(0);
    market.setQuotesDate(20251203);
    peers::QuoteServer server(0, market);
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    const int64_t passesBefore = MarketModel::memberPasses();
    int days = 0;
    int32_t oldest = 0;
    for (int page = 0; page < 10; ++page) {
        base::Data body;
        ComAPI::WriteString(body, "SH000001");
        ComAPI::WriteByte(body, 7);
        ComAPI::WriteInt(body, oldest);
        ComAPI::WriteShort(body, 1000);
        Body reply = ask(client, peers::QuoteServer::CandleType, body);
        reply.num(1);
        int count = reply.num(2);
        for (int i = 0; i < count; ++i) {
            int32_t time = reply.i32();
            oldest = i == 0 ? time : oldest;
            for (int field = 0; field < 6; ++field)
                reply.i32();
        }
        days += count;
        if (count < 1000)
            break;
    }
    EXPECT_GT(days, 4500);
    EXPECT_LE(MarketModel::memberPasses() - passesBefore, days / 64 + 2);
}

double mean(const std::vector<double> &values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

double correlation(const std::vector<double> &a, const std::vector<double> &b) {
    double ma = mean(a), mb = mean(b), ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// A market's volume swings with its days: busy on days of big moves, quiet on still ones, with
// weeks of more and of less trading. So a main index's day volume spans at least a quarter either
// side of its mean over a quarter and over a year, and follows the size of its day's move.
TEST(IndexVolumeTest, AnIndexsVolumeSwingsWithTheSizeOfItsDaysMoves) {
    MarketFixture market = MarketFixture::standard(0);
    for (const char *code : {"SH000001", "SZ399001", "SH000300"}) {
        for (int count : {60, 250}) {
            SCOPED_TRACE(std::string(code) + " over " + std::to_string(count) + " days");
            std::vector<Candle> days = market.dayCandles(*market.find(code), 0, count + 1);
            ASSERT_EQ(days.size(), size_t(count + 1));
            std::vector<double> volumes, moves;
            for (size_t d = 1; d < days.size(); ++d) {
                volumes.push_back(days[d].volume);
                moves.push_back(std::abs(double(days[d].close) / days[d - 1].close - 1));
            }
            double average = mean(volumes);
            auto [low, high] = std::minmax_element(volumes.begin(), volumes.end());
            EXPECT_LT(*low, 0.75 * average);
            EXPECT_GT(*high, 1.25 * average);
            EXPECT_GT(correlation(volumes, moves), 0.3);
        }
    }
}

} // namespace
