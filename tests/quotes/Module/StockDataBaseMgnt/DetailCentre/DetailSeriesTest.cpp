// The series of the detail screen end to end: what the loopback server made is what the records
// of the data centre hold once the replies are parsed.
#include "DetailCentreFixture.h"

#include "DataBase/NetData/IndexGXItem.h"
#include "DataBase/NetData/OpenFundStockItem.h"
#include "DataBase/NetData/SeriesNumber.h"
#include "DataBase/NetData/StkMinLineItem.h"
#include "DataBase/NetData/StockBoardInf.h"

#include <sstream>

namespace detailcentre {
namespace {

using Rows = std::vector<std::string>;
using Series = peers::MarketSeries;

// Streams each field followed by '|', so row(1, "a") gives "1|a|". Both the parsed and the made
// side go through it, so two rows differ only where a field differs.
template <class... Fields> std::string row(const Fields &...fields) {
    std::ostringstream out;
    ((out << fields << '|'), ...);
    return out.str();
}

// The rows of a reply list, each as `render` writes its record.
template <class Item, class Render>
Rows rowsOf(const std::vector<base::Ref<base::Object>> *list, Render &&render) {
    Rows rows;
    // A missing list becomes the single row "no list", which no made series renders. A reply that
    // never arrived therefore fails the comparison instead of dereferencing null.
    if (!list)
        return {"no list"};
    for (const auto &object : *list) {
        // A record of another type still yields a row ("another record"), so the row count always
        // equals the list's size.
        auto item = std::dynamic_pointer_cast<Item>(object);
        rows.push_back(item ? render(*item) : "another record");
    }
    return rows;
}

// Unlike rowsOf, the writer also gets each element's index; madeTick uses it as the position a
// parsed tick carries.
template <class Made, class Render> Rows render(const std::vector<Made> &made, Render &&write) {
    Rows rows;
    for (size_t i = 0; i < made.size(); ++i)
        rows.push_back(write(made[i], i));
    return rows;
}

template <class T> std::vector<T> slice(const std::vector<T> &all, size_t first, size_t end) {
    // Both ends are clamped: end to the size, first to end. An out-of-range or reversed range
    // gives an empty vector. For example, with size 5, first 7 and end 9, end becomes 5, first
    // becomes 5, and the result is empty.
    end = std::min(end, all.size());
    return {all.begin() + std::ptrdiff_t(std::min(first, end)), all.begin() + std::ptrdiff_t(end)};
}

// The newest `count` of the day's rows, as a list that keeps no more holds them.
template <class T> std::vector<T> newest(const std::vector<T> &all, size_t count) {
    // The count is capped at the size, so the start never goes below zero. With 250 rows and a
    // count of 100 this keeps rows 150 to 249; with 30 rows it keeps all 30.
    return slice(all, all.size() - std::min(count, all.size()), all.size());
}
// How many rows the tick, deal and market big-order lists keep.
constexpr size_t KeptRows = 100;

// The parsed and made renderings of a tick or deal give the same fields in the same order, so
// matching records give equal rows.
std::string tickRow(const StkStrikeDetailItem &d) {
    return row(d.pos, d.time, d.dealPrice, d.dealVol, d.isOuterPan);
}
std::string madeTick(const Series::Deal &d, size_t pos) {
    return row(pos, d.time, d.price, d.volume, d.outer);
}
// The stock's parsed order has no code or name, unlike the market's. Its kind is cast to int so it
// streams as a number.
std::string stockOrderRow(const StockDDDetailItem &o) {
    return row(int(o.type), o.time, o.vol);
}
std::string marketOrderRow(const IndexDDDetailItem &o) {
    return row(o.code, o.name, int(o.type), o.time, o.vol);
}
// Same field order as marketOrderRow.
std::string madeOrder(const Series::BigOrder &o) {
    return row(o.code, o.name, o.type, o.time, o.volume);
}

// A share some of whose trades are big orders (of over 100万元) through the day, a few pages of them.
constexpr const char *BigOrderShare = "SH601318";

// Big orders of a stock newest first, as the client keeps them: kinds it knows only.
Rows madeStockOrders(const std::vector<Series::BigOrder> &orders) {
    Rows rows;
    // Orders of UnknownOrderKind are dropped. Each known one is inserted at the front, so the rows
    // come out in the reverse of the made sequence.
    for (const Series::BigOrder &o : orders)
        if (o.type != Series::UnknownOrderKind)
            rows.insert(rows.begin(), row(o.type, o.time, o.volume));
    return rows;
}

// The expected side is `series`, built from quotes.series() once in the constructor after the
// centre is readied without an account. The parsed side is the detail centres opened through
// centreOf.
class DetailSeriesTest : public DetailCentreTest {
protected:
    DetailSeriesTest() {
        readyWithoutAccount();
        series = std::make_unique<Series>(quotes.series());
    }
    // Opens each code once: the index series are kept per market by the one message layer.
    StockDetailData &centreOf(const std::string &code) {
        // operator[] adds a null entry for a new code. So only the first call for a code opens the
        // centre, asks with reqData(true) and settles; later calls return the same centre without
        // asking again.
        auto &centre = opened[code];
        if (!centre) {
            centre = open(code);
            centre->reqData(true);
            settle();
        }
        return *centre;
    }
    const peers::Security &security(const std::string &code) const {
        // A code the made series lacks is reported with the code in the failure message.
        const peers::Security *found = series->find(code);
        EXPECT_TRUE(found) << code;
        return *found;
    }
    // Index lists are read from the net data centre's index library, not from a centre's own stock
    // detail library.
    IndexNetData &indexLib() { return *db->IO_NetDataCenter()->IO_IndexLib; }

    std::unique_ptr<Series> series;
    // Keeps every centre opened by centreOf for the life of the test, keyed by code.
    std::map<std::string, base::Ref<StockDetailData>> opened;
};

TEST_F(DetailSeriesTest, EachReplyReadsBackAsTheServerMadeIt) {
    // Each case pairs a reader of one list of the parsed records with a renderer of the matching
    // made series for one code. Both return Rows, so one EXPECT_EQ compares them.
    struct Case {
        const char *name;
        const char *code;
        std::function<Rows(StockDetailData &)> parsed;
        std::function<Rows(const peers::Security &)> made;
    };
    // Turns a list type into a reader of that type's reply array from a centre's stock detail
    // library.
    auto list = [](int type) {
        return [type](StockDetailData &centre) { return centre.stockDetailLib()->getStockRspArray(type); };
    };
    const Case cases[] = {
        {"fund values", "OF110022",
         [&](StockDetailData &c) {
             // A made fund value fills all four prices of the parsed candle, and its second figure
             // fills the hold volume. The made row therefore repeats value four times.
             return rowsOf<KLineItem>(list(2311)(c), [](const KLineItem &k) {
                 return row(k.time, k.openprice, k.highprice, k.lowprice, k.closeprice, k.holdVol);
             });
         },
         [&](const peers::Security &s) {
             return render(series->fundValues(s), [](const Series::FundValue &v, size_t) {
                 return row(v.date, v.value, v.value, v.value, v.value, v.second);
             });
         }},
        {"money fund income and yield", "OF000009",
         [&](StockDetailData &c) {
             // For this fund only the close and the hold volume are compared against the made
             // value and second figure.
             return rowsOf<KLineItem>(
                 list(2311)(c), [](const KLineItem &k) { return row(k.time, k.closeprice, k.holdVol); });
         },
         [&](const peers::Security &s) {
             return render(series->fundValues(s),
                           [](const Series::FundValue &v, size_t) { return row(v.date, v.value, v.second); });
         }},
        {"fund holdings", "OF110022",
         [&](StockDetailData &c) {
             return rowsOf<OpenFundStockItem>(list(2312)(c), [](const OpenFundStockItem &h) {
                 return row(h.code, h.name, h.priorHoldVol, h.holdVol, h.inFundRate, h.inCapitalRate);
             });
         },
         [&](const peers::Security &s) {
             return render(series->fundHoldings(s), [](const Series::FundHolding &h, size_t) {
                 return row(h.code, h.name, h.priorHoldVol, h.holdVol, h.inFundRate, h.inCapitalRate);
             });
         }},
        {"fund shares", "OF000009",
         [&](StockDetailData &c) {
             return rowsOf<OpenFundSharesItem>(list(2313)(c), [](const OpenFundSharesItem &f) {
                 return row(f.date, f.beginningShares, f.buyShares, f.sellShares);
             });
         },
         [&](const peers::Security &s) {
             return render(series->fundShares(s), [](const Series::FundShares &f, size_t) {
                 return row(f.date, f.beginning, f.bought, f.sold);
             });
         }},
        {"fund holders", "OF110022",
         [&](StockDetailData &c) {
             return rowsOf<OpenFundOwnerItem>(list(2314)(c), [](const OpenFundOwnerItem &o) {
                 return row(o.date, o.ownerCount, o.ownerAvgShares, o.institutionShares, o.individualShares);
             });
         },
         [&](const peers::Security &s) {
             return render(series->fundOwners(s), [](const Series::FundOwners &o, size_t) {
                 return row(o.date, o.count, o.averageShares, o.institutions, o.individuals);
             });
         }},
        {"index member counts", "SH000001",
         [&](StockDetailData &c) {
             // A single row built from the centre's basic info. The made side gives no rows when
             // riseFallCount is empty, which the empty check in the loop then fails.
             const StockBasicInf &inf = *c.stockDetailLib()->IO_StockBasicInf();
             return Rows{row(inf.riseCount, inf.planeCount, inf.fallCount, inf.avePrice,
                             inf.weightingAvePrice, inf.circulatedMarketValue, inf.totalMarketValue)};
         },
         [&](const peers::Security &s) {
             auto n = series->riseFallCount(s);
             return n ? Rows{row(n->rise, n->plane, n->fall, n->avePrice, n->weightingAvePrice,
                                 n->circulatedValue, n->totalValue)}
                      : Rows{};
         }},
        {"index rise/fall line", "SH000001",
         [&](StockDetailData &) {
             // The rise/fall line is read from the index library by index code, not from the
             // centre passed in.
             return rowsOf<SeriesNumber>(indexLib().getIndexRiseFallLineRspArray("SH000001"),
                                         [](const SeriesNumber &v) { return row(v.value); });
         },
         [&](const peers::Security &s) {
             // The made points are int8_t, which would stream as characters, so they are cast to
             // int first.
             return render(series->riseFallLine(s), [](int8_t v, size_t) { return row(int(v)); });
         }},
        {"contributions, the best then the worst", "SH000001",
         [&](StockDetailData &) {
             return rowsOf<IndexGXItem>(indexLib().getIndexGXRspArray("SH000001"), [](const IndexGXItem &g) {
                 return row(g.code, g.name, g.digit, g.risefall);
             });
         },
         [&](const peers::Security &) {
             // The parsed array holds the best half and then the worst. The expected rows are the
             // first GXReqCount of the best list followed by the first GXReqCount of the worst
             // list reversed. If GXReqCount were 20, that would be 40 rows.
             auto best = slice(series->contributions("SH", 1), 0, IndexNetData::GXReqCount);
             auto worst = slice(series->contributions("SH", 0), 0, IndexNetData::GXReqCount);
             best.insert(best.end(), worst.rbegin(), worst.rend());
             return render(best, [](const Series::Contribution &g, size_t) {
                 return row(g.code, g.name, g.points, g.rise);
             });
         }},
        {"the market's newest big orders", "SH000001",
         [&](StockDetailData &) {
             return rowsOf<IndexDDDetailItem>(indexLib().getIndexBigInfoRspArray("SH000001"), marketOrderRow);
         },
         [&](const peers::Security &) {
             // Only the newest KeptRows of the market's orders are expected, since the list keeps
             // no more.
             return render(newest(series->marketBigOrders("SH"), KeptRows),
                           [](const Series::BigOrder &o, size_t) { return madeOrder(o); });
         }},
        {"the latest ticks", "SH600000",
         [&](StockDetailData &c) { return rowsOf<StkStrikeDetailItem>(list(2970)(c), tickRow); },
         [&](const peers::Security &s) {
             auto ticks = series->ticks(s);
             Rows rows = render(ticks, madeTick);
             // Only the last 30 ticks are expected. Because slice clamps the start, a day of fewer
             // than 30 ticks yields no rows, which the empty check then fails.
             return slice(rows, rows.size() - 30, rows.size());
         }},
        {"the day's big orders of a stock and its ratios", BigOrderShare,
         [&](StockDetailData &c) {
             const StockBasicInf &inf = *c.stockDetailLib()->IO_StockBasicInf();
             // The ten ratio and volume fields of the basic info, in the order of day.ratios[0] to
             // [9], make the first row; the order rows follow it.
             Rows rows{row(inf.buyZDRate, inf.buyDDRate, inf.buyTDDRate, inf.sellZDRate, inf.sellDDRate,
                           inf.sellTDDRate, inf.organBuyDDVol, inf.organSellDDVol, inf.buyDDVol,
                           inf.sellDDVol)};
             Rows orders = rowsOf<StockDDDetailItem>(list(2976)(c), stockOrderRow);
             rows.insert(rows.end(), orders.begin(), orders.end());
             return rows;
         },
         [&](const peers::Security &s) {
             Series::StockBigOrders day = series->stockBigOrders(s);
             const auto &r = day.ratios;
             Rows rows{row(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9])};
             Rows orders = madeStockOrders(day.orders);
             rows.insert(rows.end(), orders.begin(), orders.end());
             return rows;
         }},
        {"boards of a bank", "SH600000",
         [&](StockDetailData &c) {
             return rowsOf<StockBoardInf>(list(2969)(c), [](const StockBoardInf &b) {
                 return row(b.code, b.name, b.decimal, b.lastPrice, b.range, b.boardID);
             });
         },
         [&](const peers::Security &s) {
             return render(series->stockBoards(s), [](const Series::BoardRow &b, size_t) {
                 // The board's full code is compared with the parsed code.
                 return row(b.board.fullCode(), b.board.name, b.board.decimal, b.last, b.range, b.id);
             });
         }},
    };
    // The made rows are computed before the centre is read, so an empty made series stops the test
    // before anything is parsed. ASSERT_FALSE returns from the whole test body, skipping the
    // remaining cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rows made = c.made(security(c.code));
        ASSERT_FALSE(made.empty());
        // Cases that share a code read the same centre, opened once by centreOf.
        EXPECT_EQ(c.parsed(centreOf(c.code)), made);
    }
}

// A detail screen opened early in the day lists the big orders so far, an index's those of its
// market, a stock's its own; refreshes after the day moved on bring the orders of the minutes since,
// after the ones held.
TEST_F(DetailSeriesTest, BigOrdersGoOnAsTheDayMoves) {
    using Orders = std::vector<Series::BigOrder>;
    // held reads the client's list. made reads the server's current orders through quotes.series()
    // on each call, so the stepped day shows. render turns orders into the client's rows.
    struct Case {
        const char *name;
        const char *code;
        std::function<Rows()> held;
        std::function<Orders()> made;
        std::function<Rows(const Orders &)> render;
    };
    const Case cases[] = {
        {"a market's", "SH000001",
         [&] {
             return rowsOf<IndexDDDetailItem>(indexLib().getIndexBigInfoRspArray("SH000001"), marketOrderRow);
         },
         [&] { return quotes.series().marketBigOrders("SH"); },
         [](const Orders &orders) {
             return render(orders, [](const Series::BigOrder &o, size_t) { return madeOrder(o); });
         }},
        {"a stock's, newest first", BigOrderShare,
         [&] {
             return rowsOf<StockDDDetailItem>(
                 centreOf(BigOrderShare).stockDetailLib()->getStockRspArray(2976), stockOrderRow);
         },
         [&] { return quotes.series().stockBigOrders(security(BigOrderShare)).orders; }, madeStockOrders},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The market minute is set before the centre is opened, so the first reply can only carry
        // the early orders.
        quotes.setMarketMinute(peers::DayClock::LiveStartMinute);
        StockDetailData &centre = centreOf(c.code);
        const Orders early = c.made();
        ASSERT_FALSE(early.empty());
        EXPECT_EQ(c.held(), c.render(early));

        // Moves the server's day on by 100 while the client still holds the early orders.
        quotes.stepDay(100);
        const Orders later = c.made();
        ASSERT_GT(later.size(), early.size()) << "the minutes since have orders of their own";
        // The orders made before the step must be a prefix of the later ones. That way the new
        // orders are the only difference, and they are expected after the held ones.
        EXPECT_EQ(c.render(Orders(later.begin(), later.begin() + std::ptrdiff_t(early.size()))),
                  c.render(early))
            << "the orders of the minutes gone stay as they were";
        // Asks three times, settling after each, so that the new orders can arrive over successive
        // replies before the lists are compared.
        for (int refresh = 0; refresh < 3; ++refresh) {
            centre.reqData(false);
            settle();
        }
        EXPECT_EQ(c.held(), c.render(later));
    }
}

// Checks the made series against each other, with no request or parsing involved.
TEST_F(DetailSeriesTest, MadeSeriesHoldTogether) {
    const peers::Security &stock = security("SH600000");
    peers::Quote quote = series->market().quote(stock);
    auto ticks = series->ticks(stock);
    auto deals = series->deals(stock);
    ASSERT_GE(ticks.size(), deals.size()) << "each minute's deal is one or more ticks";
    EXPECT_EQ(ticks.back().price, quote.last) << "the day ends at its last price";
    EXPECT_EQ(deals.back().price, quote.last);
    // The total volume of the ticks must equal that of the deals, since both split the same day's
    // trading.
    int64_t tickVolume = 0, dealVolume = 0;
    for (const auto &t : ticks)
        tickVolume += t.volume;
    for (const auto &d : deals)
        dealVolume += d.volume;
    EXPECT_EQ(tickVolume, dealVolume);

    auto count = series->riseFallCount(security("SH000001"));
    ASSERT_TRUE(count);
    // Every member of the SH market is counted exactly once as rising, unchanged or falling.
    EXPECT_EQ(count->rise + count->plane + count->fall, int(series->members("SH").size()));
    EXPECT_LE(count->circulatedValue, count->totalValue);

    // Each quarter starts with the shares the one before ended with.
    auto shares = series->fundShares(security("OF110022"));
    // Entry i's beginning equals entry i + 1's beginning plus bought minus sold, so the list runs
    // newest first. For example, a next entry of 1000 beginning, 200 bought and 50 sold requires
    // 1150 here.
    for (size_t i = 0; i + 1 < shares.size(); ++i)
        EXPECT_EQ(shares[i].beginning, shares[i + 1].beginning + shares[i + 1].bought - shares[i + 1].sold);
    for (const auto &owners : series->fundOwners(security("OF110022")))
        EXPECT_GT(owners.institutions + owners.individuals, 0);

    auto boards = series->stockBoards(stock);
    ASSERT_EQ(boards.size(), 1u) << "one board, its industry's";
    EXPECT_EQ(boards[0].id, peers::QuoteServer::BoardID) << "a bank is on the bank board";
}

// However many rows the day has, a list's first reply holds them up to the newest (as many as the
// list keeps), and later requests go on from its end: while the day stands still, with nothing new.
TEST_F(DetailSeriesTest, LaterRequestsContinueWhereTheLastReplyEnded) {
    // position reads where the client will start its next request. madePosition is the value
    // expected there: the length of the made series, since the first reply already reached the
    // newest row.
    struct Case {
        const char *name;
        std::function<void()> askAgain;
        std::function<Rows()> parsed;
        Rows made;
        // Where the next request starts; none for the rise/fall line, whose pack is the index store's.
        std::function<int32_t()> position;
        size_t madePosition = 0;
    };
    // Both centres are opened, and so have their first replies, before the made series are read.
    StockDetailData &stock = centreOf("SH600000");
    StockDetailData &index = centreOf("SH000001");
    auto lib = stock.stockDetailLib();
    const peers::Security &code = security("SH600000");
    // The made series are taken once. While the day stands still they must keep matching the
    // client after every ask.
    const auto deals = series->deals(code);
    const auto ticks = series->ticks(code);
    const auto stockOrders = series->stockBigOrders(code).orders;
    const auto marketOrders = series->marketBigOrders("SH");
    const auto line = series->riseFallLine(security("SH000001"));
    // Requests to the index library are made under the index centre's observer name.
    const std::string requester = index.observerName();
    const Case cases[] = {
        // Deals are asked for only here; every other list has had its first reply.
        {"deals page on to the newest, keeping 100", [&] { lib->reqStockData(2971); },
         [&] { return rowsOf<StkStrikeDetailItem>(lib->getStockRspArray(2971), tickRow); },
         newest(render(deals, madeTick), KeptRows), [&] { return lib->getRequestPosItem(2971)->pos; },
         deals.size()},
        {"ticks at the end get nothing new", [&] { lib->reqStockData(2970); },
         [&] { return rowsOf<StkStrikeDetailItem>(lib->getStockRspArray(2970), tickRow); },
         newest(render(ticks, madeTick), 30), [&] { return lib->getRequestPosItem(2970)->pos; },
         ticks.size()},
        {"the day's big orders of a stock, newest first", [&] { lib->reqStockData(2976); },
         [&] { return rowsOf<StockDDDetailItem>(lib->getStockRspArray(2976), stockOrderRow); },
         madeStockOrders(stockOrders), [&] { return lib->getRequestPosItem(2976)->pos; }, stockOrders.size()},
        {"the market's newest big orders", [&] { indexLib().reqIndexBigInfo(requester, "SH000001"); },
         [&] {
             return rowsOf<IndexDDDetailItem>(indexLib().getIndexBigInfoRspArray("SH000001"), marketOrderRow);
         },
         render(newest(marketOrders, KeptRows),
                [](const Series::BigOrder &o, size_t) { return madeOrder(o); }),
         [&] { return indexLib().bigInfoItem("SH000001")->pos; }, marketOrders.size()},
        {"the rise/fall line sends its last point again",
         [&] { indexLib().reqIndexRiseFallLine(requester, "SH000001"); },
         [&] {
             return rowsOf<SeriesNumber>(indexLib().getIndexRiseFallLineRspArray("SH000001"),
                                         [](const SeriesNumber &v) { return row(v.value); });
         },
         render(line, [](int8_t v, size_t) { return row(int(v)); }), nullptr},
    };
    // Each case asks four times. The rows and, where given, the position must not change after any
    // ask, so an ask at the end brings nothing that alters the list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 4; ++round) {
            c.askAgain();
            settle();
            EXPECT_EQ(c.parsed(), c.made) << "after ask " << round;
            // The rise/fall line case has a null position, so only its rows are checked.
            if (c.position) {
                EXPECT_EQ(c.position(), int32_t(c.madePosition));
            }
        }
    }
}

} // namespace
} // namespace detailcentre
