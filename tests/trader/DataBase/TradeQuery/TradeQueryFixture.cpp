/*
 * Builds the fixture every trade query test shares. It sets up a loopback gateway with one account
 * and a book over it dated today, plus a quote layer whose broker table points at the gateway's
 * port. The process-wide TradeDataBase is wired to these, then connects and logs in before each
 * test. settle and pumpUntil drive the main run loop together with the loop driver in bounded
 * rounds, and sentRequests tracks which gateway requests a test has already seen. Teardown
 * disconnects and drops the gateway before settling.
 */
#include "TradeQueryFixture.h"

#include "Common/TimeFunc.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "loopback/quote/BrokerTable.h"

#include <algorithm>

namespace tradequery {

namespace {

constexpr const char *kMobile = "13800138000";
constexpr const char *kCode = "246810";
constexpr const char *kPassword = "pw";

// Connects with the requester's status and phone-check replies.
class Connector : public base::Object, public TradeDataDelegate {
public:
    base::Opt<void> OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rsp,
                                   const std::optional<base::Dict> &) override {
        // Keeps each reply's request type and success, so connectAndLogin can check the login's
        // answer.
        replies.emplace_back(reqType, rsp->successRsp());
        return {};
    }
    base::Opt<void> OnTradeConnect(bool success, int) override {
        connects.push_back(success);
        return {};
    }
    std::vector<std::pair<int, bool>> replies;
    std::vector<bool> connects;
};

} // namespace

int Log::count(const std::string &event) const {
    return int(std::count(events.begin(), events.end(), event));
}

TradeQueryTest::TradeQueryTest() {
    DataManager::sharedDataManager().msgboxParentHandle = app.window().weakSelf<ui::View>();
    // The driver treats the gateway as idle once it is quiet or already gone, which teardown
    // relies on after gateway.reset().
    driver.watch([this] { return !gateway || gateway->quiet(); });
    today = TimeFunc::getTodayStr("yyyyMMdd");
    gateway = std::make_unique<peers::TradeGateway>();
    gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
    book = std::make_unique<peers::TradeAccountBook>(*gateway, today);
    quotes = NetDataCenter::create();
    quotes->ReadTradeAddressInfo(peers::brokerTableBody({{kBroker, 'Z', {gateway->port()}}}).span(), 0);
    quotes->IO_GetSecuritiesAddressRsp = true;
    db = TradeDataBase::sharedTradeDataBase();
    db->setQuoteLayer(quotes);
    // Always returns 0, so any random pick the database makes is the same on every run.
    db->setRandomIndex([](int) { return 0; });
    connectAndLogin();
}

TradeQueryTest::~TradeQueryTest() {
    disconnect();
    gateway.reset();
    settle();
    DataManager::sharedDataManager().msgboxParentHandle.reset();
}

void TradeQueryTest::settle() {
    // Up to 200 rounds: each runs the driver until idle and, while something is still pending, one
    // 5 ms pass of the main loop.
    for (int round = 0; round < 200 && !driver.runUntilIdle(); ++round)
        base::RunLoop::main().runOnce(base::RunLoop::Default, 0.005);
}

bool TradeQueryTest::pumpUntil(const std::function<bool()> &done) {
    // Only rounds in which the run loop handled nothing count toward the 200, so a busy loop keeps
    // going until done holds or it has stayed idle long enough.
    for (int round = 0; round < 200 && !driver.runUntilIdle(done);)
        round += base::RunLoop::main().runOnce(base::RunLoop::Default, 0.005) ? 0 : 1;
    return done();
}

void TradeQueryTest::connectAndLogin() {
    auto connector = base::make<Connector>();
    std::string msg;
    // Each call advances the connection a step and reports its status; up to four calls, with
    // settling between them, must reach kReady.
    for (int step = 0; step < 4; ++step) {
        int code = db->ConnectAndCheckPhone(connector, kBroker, nullptr, kMobile, kCode, msg);
        if (code == TradeDataBase::kReady)
            break;
        ASSERT_TRUE(code == TradeDataBase::kConnecting || code == TradeDataBase::kCheckingPhone) << msg;
        settle();
    }
    ASSERT_TRUE(db->isConnected());
    db->IO_TradeNetData()->RequestUserLogin(connector, 1, kAccount, kPassword, "0101");
    settle();
    ASSERT_FALSE(connector->replies.empty());
    // The last reply must be request type 11100 and successful.
    ASSERT_EQ(connector->replies.back(), std::make_pair(11100, true));
    // Consumes the requests sent while logging in, so a test's first sent() shows only its own.
    sent();
}

void TradeQueryTest::disconnect() {
    if (db->isConnected())
        db->disconnectTradeServer({});
    settle();
}

std::vector<peers::TradeRequest> TradeQueryTest::sentRequests() {
    const auto &all = gateway->received();
    // Takes only the requests after the last seen index; min keeps the start within the list if it
    // has shrunk.
    std::vector<peers::TradeRequest> out(all.begin() + long(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    // Requests of function 10 are dropped, so tests never see them.
    out.erase(std::remove_if(out.begin(), out.end(), [](const auto &r) { return r.funcID == 10; }),
              out.end());
    return out;
}

std::vector<int> TradeQueryTest::sent() {
    std::vector<int> out;
    for (const auto &request : sentRequests())
        out.push_back(request.funcID);
    return out;
}

std::vector<std::string> TradeQueryTest::alertTexts() const {
    std::vector<std::string> out;
    for (const auto &alert : app.alerts())
        out.push_back(alert.message);
    return out;
}

std::vector<std::string> TradeQueryTest::tipTexts() const {
    std::vector<std::string> out;
    for (const auto &toast : app.toasts())
        out.push_back(toast.text);
    return out;
}

std::string TradeQueryTest::shownDay(int daysBefore) const {
    std::string day = book->daysBefore(daysBefore);
    // Inserts dashes after the fourth and sixth characters of the book's yyyyMMdd day.
    return day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
}

} // namespace tradequery
