/*
 * Checks NewsData: each req call sends a request and answers through the delegate method of its
 * kind, success or error, on a later pass of the event loop. Owner records every callback's name
 * in order, with the last array size, list, article and failure text. A test therefore compares
 * one vector of names. The fixture builds one facade over a shared Owner, and facade() builds
 * more. heldList gives a peer that keeps its reply back until released, to test reply order and
 * cancellation.
 */
#include "NewsBusFixture.h"

#include "Module/NewsDataBaseMgnt/NewsData/NewsData.h"

#include "peers/FaultPeer.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace newsbus {
namespace {

// An owner that hears every callback: its name, and the result or failure text.
class Owner : public NewsDataDelegate {
public:
    // Callback names in the order they arrived.
    std::vector<std::string> calls;
    // Size from the last array callback, kept until the next one.
    size_t arraySize = 0;
    base::Ref<NewsListInfo> list;
    base::Ref<NewsContentInfo> article;
    std::string failMsg;
    // Set when a content callback arrives with no article, as distinct from no content callback at
    // all.
    bool articleWasNone = false;

    // Every override records through note, directly or through array or error, and returns an
    // empty Opt.
    base::Opt<void> updateNewsTopLineArray(const Headlines &a) override {
        return array("topLines", a.size());
    }
    base::Opt<void> updateNewsTopLineArrayError(const std::string &m) override {
        return error("topLinesError", m);
    }
    base::Opt<void> updateNewsColumnArray(const Columns &a) override { return array("columns", a.size()); }
    base::Opt<void> updateNewsColumnArrayError(const std::string &m) override {
        return error("columnsError", m);
    }
    base::Opt<void> updateNewsList(const base::Ref<NewsListInfo> &l) override {
        list = l;
        return note("list");
    }
    base::Opt<void> updateNewsListError(const std::string &m) override { return error("listError", m); }
    base::Opt<void> updateNewsContent(const base::Ref<NewsContentInfo> &a) override {
        article = a;
        articleWasNone = !a;
        return note("content");
    }
    base::Opt<void> updateNewsContentError(const std::string &m) override { return error("contentError", m); }
    base::Opt<void> updateTodayInfoBombArray(const Headlines &a) override { return array("mines", a.size()); }
    base::Opt<void> updateTodayInfoBombArrayError(const std::string &m) override {
        return error("minesError", m);
    }
    base::Opt<void> updateStockNewsList(const base::Array &a) override {
        return array("stockNews", a.size());
    }
    base::Opt<void> updateStockNewsListError(const std::string &m) override {
        return error("stockNewsError", m);
    }

private:
    base::Opt<void> note(std::string what) {
        calls.push_back(std::move(what));
        return {};
    }
    // The size is stored before the name is recorded.
    base::Opt<void> array(std::string what, size_t size) {
        arraySize = size;
        return note(std::move(what));
    }
    base::Opt<void> error(std::string what, const std::string &message) {
        failMsg = message;
        return note(std::move(what));
    }
};

class NewsDataTest : public NewsBusTest {
protected:
    base::Ref<NewsData> facade(const std::shared_ptr<Owner> &owner) {
        auto news = NewsData::create();
        news->setDelegate(owner);
        return news;
    }
    // Members initialise in declaration order, so owner exists before news's initialiser passes it
    // to facade.
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    base::Ref<NewsData> news = facade(owner);
};

// First each request must answer with its own success callback, and only after runUntilIdle. The
// array kinds report 3, 5, 2 and 4 items. List and content have size 0, so the checks after the
// loop look at their results instead. Then every kind must fail through its error callback with a
// message.
TEST_F(NewsDataTest, EachRequestReachesItsOwnCallbacks) {
    struct Case {
        const char *success, *failure;
        std::function<void(NewsData &)> ask;
        size_t size;
    };
    const Case cases[] = {
        {"topLines", "topLinesError", [](NewsData &n) { n.reqNewsTopLineArray(); }, 3},
        {"columns", "columnsError", [](NewsData &n) { n.reqNewsColumnArray(); }, 5},
        {"mines", "minesError", [](NewsData &n) { n.reqTodayInfoBomb("SH600000", 20120508); }, 2},
        {"stockNews", "stockNewsError", [](NewsData &n) { n.reqStockNewsList("SH600000"); }, 4},
        {"list", "listError", [this](NewsData &n) { n.reqNewsList(url("/wap/news/list/gongsi/index.json")); },
         0},
        {"content", "contentError",
         [this](NewsData &n) { n.reqNewsContent(url("/wap/news/article/gongsi_0.json")); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.success);
        owner->calls.clear();
        c.ask(*news);
        EXPECT_TRUE(owner->calls.empty()) << "replies come on a later pass";
        runUntilIdle();
        ASSERT_EQ(owner->calls, std::vector<std::string>{c.success});
        // A size of 0 skips the check for kinds that deliver no array.
        if (c.size) {
            EXPECT_EQ(owner->arraySize, c.size);
        }
    }
    EXPECT_EQ(owner->list->items().size(), 4u);
    EXPECT_EQ(owner->article->title, "浦发银行发布季度业绩快报");

    // With the news host on a scheme the fetcher refuses, every request fails.
    qvtest::ScratchBundle::writeServerConfig({{"NewsServer", "ftp://127.0.0.1"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failure);
        owner->calls.clear();
        // List and content take full addresses rather than the configured host, so each is failed
        // in its own way: the list through an address on the refused scheme, the content through
        // an article the host lacks.
        if (std::string(c.success) == "list")
            news->reqNewsList("ftp://127.0.0.1/index.json");
        else if (std::string(c.success) == "content")
            news->reqNewsContent(url("/wap/news/article/none.json"));
        else
            c.ask(*news);
        runUntilIdle();
        ASSERT_EQ(owner->calls, std::vector<std::string>{c.failure});
        EXPECT_FALSE(owner->failMsg.empty());
    }
}

// Two facades have different tags. Both ask for columns, and each owner hears exactly one answer,
// its own.
TEST_F(NewsDataTest, TwoFacadesAskingAtOnceEachHearOnce) {
    auto other = std::make_shared<Owner>();
    auto second = facade(other);
    EXPECT_NE(news->vcTag(), second->vcTag());
    news->reqNewsColumnArray();
    second->reqNewsColumnArray();
    runUntilIdle();
    EXPECT_EQ(owner->calls, std::vector<std::string>{"columns"});
    EXPECT_EQ(other->calls, std::vector<std::string>{"columns"});
}

TEST_F(NewsDataTest, BoardListsAndUnreadableArticlesAndReleasedFacades) {
    // A board request ends without any callback.
    news->reqMarketBoard();
    runUntilIdle();
    EXPECT_TRUE(owner->calls.empty()) << "the board lists never call back";

    // A reply that is not JSON still reaches the content callback, with no article.
    news->reqNewsContent(url("/wap/news/bad/notjson.json"));
    runUntilIdle();
    ASSERT_EQ(owner->calls, std::vector<std::string>{"content"});
    EXPECT_TRUE(owner->articleWasNone);

    auto gone = std::make_shared<Owner>();
    auto released = facade(gone);
    const std::string tag = released->vcTag();
    released->reqNewsList(url("/wap/news/list/gongsi/index.json"));
    // The facade is dropped while its list request is still open, so no reply and no direct post
    // under its tag reaches its owner.
    released.reset();
    runUntilIdle();
    EXPECT_TRUE(gone->calls.empty());
    base::NotificationCenter::shared().post(tag, nullptr, base::Dict{{"FuncID", "400"}});
    EXPECT_TRUE(gone->calls.empty()) << "no observer is left under the released facade's name";
}

// A list page held by the host until released, with the links "held.json".
peers::FaultPeer heldList() {
    // The peer holds the connection until released, then sends a 200 reply whose Content-Length is
    // the page's size.
    const std::string page = R"([{"header":{"next":"held.json","last":"held.json"}}])";
    return peers::FaultPeer({peers::FaultPeer::hold(),
                             peers::FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                    "Content-Length: " +
                                                    std::to_string(page.size()) + "\r\n\r\n" + page)});
}

// Replies come in the order the transfers end; one that does not answer the newest request of its
// kind is dropped, whatever it brings, and requests of other kinds are answered beside it.
TEST_F(NewsDataTest, OnlyTheNewestRequestOfAKindIsAnswered) {
    // An older list request goes to the held peer, then a content request and a newer list
    // request. The wait stops once two callbacks have come. They are sorted because their order is
    // not fixed. After the release the older reply ends last and is dropped, so the newer list,
    // with 4 items, stays.
    peers::FaultPeer held = heldList();
    news->reqNewsList(held.url("/old.json"));
    news->reqNewsContent(url("/wap/news/article/gongsi_0.json"));
    news->reqNewsList(url("/wap/news/list/gongsi/index.json"));
    ASSERT_TRUE(runUntilIdle([&] { return owner->calls.size() == 2; }));
    std::vector<std::string> calls = owner->calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"content", "list"}));
    held.release();
    runUntilIdle();
    EXPECT_EQ(owner->calls.size(), 2u) << "the older list, answered last, is dropped";
    ASSERT_TRUE(owner->list);
    EXPECT_EQ(owner->list->items().size(), 4u);
    EXPECT_NE(owner->list->next, "held.json");
}

// An owner whose subject changed forgets what it asked: nothing asked before reaches it.
TEST_F(NewsDataTest, CancelledRequestsAreNeverAnswered) {
    // Two requests are held, then cancelled, then a column request is made. After its answer the
    // held replies are released, yet only the columns callback is recorded.
    peers::FaultPeer held = heldList();
    news->reqNewsList(held.url("/list.json"));
    news->reqNewsContent(held.url("/article.json"));
    news->cancelRequests();
    news->reqNewsColumnArray();
    ASSERT_TRUE(runUntilIdle([&] { return !owner->calls.empty(); }));
    held.release();
    runUntilIdle();
    EXPECT_EQ(owner->calls, std::vector<std::string>{"columns"});
}

} // namespace
} // namespace newsbus
