/*
 * Implements the security-news fixture: idle watches, request recording, and control of the quote
 * server and database that decide whether a server date is known. A request with a TodayNumDate
 * key records as "mines <code> <date>", another with a code as "news <code>", and an article as
 * its address relative to this server. loggedInOn starts a quote server, points the config at it
 * and logs in until the server date arrives; notLoggedIn gives a fresh database with no login; the
 * destructor disconnects and stops both.
 */
#include "SecurityNewsFixture.h"

#include "base/Str.h"
#include "net/Reachability.h"
#include "peers/TcpPeer.h"

namespace newsbus {

SecurityNewsTest::SecurityNewsTest() {
    driver.watch(peers::FrameServer::everyServerQuiet);
    // screenQuiet is optional; while unset, this watch is always satisfied.
    driver.watch([this] { return !screenQuiet || screenQuiet(); });
    base::NotificationCenter::shared().addObserver(
        observer_, DLDataManagement::MsgCenterNotify, [this](const base::Notification &n) {
            const base::Value req = n.userInfo.get(DLMsgData::ReqData);
            std::string code = req[QVNNewsDataInterface::StockCode].stringValue();
            std::string article = req[QVNNewsDataInterface::NewsContentUrl].stringValue();
            std::string host = url("");
            if (article.rfind(host, 0) == 0)
                article = article.substr(host.size());
            // The date key is checked first, so a mine request carrying a code never records as
            // news.
            if (req.dict() && req.dict()->has(QVNNewsDataInterface::TodayNumDate))
                asked.push_back(base::str::format("mines %@ %d", code,
                                                  int(req[QVNNewsDataInterface::TodayNumDate].intValue())));
            else if (!code.empty())
                asked.push_back("news " + code);
            else if (!article.empty())
                asked.push_back(article);
        });
}

SecurityNewsTest::~SecurityNewsTest() {
    runUntilIdle();
    app.window().setRootViewController(nullptr);
    app.runPending();
    leaveQuoteServer();
    net::ReachabilityTarget::overrideFlags(std::nullopt);
}

void SecurityNewsTest::leaveQuoteServer() {
    // Disconnects and waits before clearing the shared database; each part is skipped when absent,
    // so a second call does nothing.
    if (db_) {
        db_->Disconnect();
        runUntilIdle();
        DataBase::setSharedDataBase(nullptr);
        db_.reset();
    }
    if (quotes_) {
        quotes_->stop();
        quotes_.reset();
    }
}

void SecurityNewsTest::notLoggedIn() {
    if (db_) {
        db_->Disconnect();
        runUntilIdle();
    }
    // Reachability is forced to reachable here, and the destructor clears the override.
    net::ReachabilityTarget::overrideFlags(net::Reachable);
    db_ = base::make<DataBase>();
    db_->initialize({});
    DataBase::setSharedDataBase(db_);
}

void SecurityNewsTest::loggedInOn(int32_t date) {
    // Any earlier server and database are torn down before a new quote server starts.
    leaveQuoteServer();
    quotes_ = std::make_unique<peers::QuoteServer>();
    quotes_->setServerTime(date, 100000);
    base::Array servers;
    servers.add(base::Dict{{"host", "127.0.0.1"}, {"port", int(quotes_->port())}});
    // NavServers lists the new quote server's local port beside the news server.
    ASSERT_TRUE(qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}, {"NavServers", servers}}));
    notLoggedIn();
    // Login must return 1, and the server date must turn nonzero within the runUntil limit of 30.
    ASSERT_EQ(db_->ConnectAndLoginWithoutAccount(nullptr, false), 1);
    ASSERT_TRUE(driver.runUntil([this] { return db_->IO_NetDataCenter()->IO_ServerDate != 0; }, 30));
    runUntilIdle();
}

void SecurityNewsTest::newsHostDown() {
    // NewsServer at TcpPeer::closedPort, so news requests fail, as the host-down case expects.
    ASSERT_TRUE(qvtest::ScratchBundle::writeServerConfig(
        {{"NewsServer", "http://127.0.0.1:" + std::to_string(peers::TcpPeer::closedPort())}}));
}

void SecurityNewsTest::tap(ui::View &view, gfx::Rect area) {
    gfx::Rect shown = view.convert(area, nullptr);
    app.tap({shown.midX(), shown.midY()});
    runUntilIdle();
}

std::vector<std::string> SecurityNewsTest::since(size_t from) const {
    // from is clamped to the size, so a start past the end gives an empty list.
    return std::vector<std::string>(asked.begin() + long(std::min(from, asked.size())), asked.end());
}

} // namespace newsbus
