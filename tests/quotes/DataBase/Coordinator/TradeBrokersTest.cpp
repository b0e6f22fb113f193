/*
 * Checks that a trade connection finds a local TradeGateway through the quote server's broker
 * table. The broker table names the gateway's port, and the flag marking a table reply as received
 * is cleared, so the first ConnectAndCheckPhone call must ask for the table again. Each later call
 * moves one stage on: requesting brokers, connecting, checking the phone, ready. Between calls the
 * test pumps until the reply for the stage arrives; connect, phone check and disconnect each post
 * one trade notification.
 */
#include "CoordinatorFixture.h"

#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "loopback/broker/TradeGateway.h"

namespace coordinator {
namespace {

// The broker table of the quote server leads the trade connection to the broker's gateway.
TEST_F(CoordinatorTest, TradeConnectionFindsTheGatewayThroughTheBrokerTable) {
    readyWithoutAccount();
    auto served = std::make_shared<peers::TradeGateway>();
    peers::TradeGateway &gateway = *served;
    // Held weakly so the driver's watch does not keep the gateway alive; once the gateway is gone
    // it counts as quiet.
    driver.watch([weak = std::weak_ptr<peers::TradeGateway>(served)] {
        auto alive = weak.lock();
        return !alive || alive->quiet();
    });
    gateway.addAccount({"本地券商", "13800138000", "123456", "880001", "123456"});
    quotes.setBrokers({{"本地券商", 'B', {gateway.port()}}});
    // Whatever table came with the login is asked for again.
    db->IO_NetDataCenter()->IO_GetSecuritiesAddressRsp = false;

    std::vector<base::Dict> heard;
    // The requester's name also hears the quote layer's broker-table reply; only trade results count.
    base::NotificationCenter::shared().addObserver(
        observer, "TradeBrokerTest", [&](const base::Notification &n) {
            if (n.userInfo.has("TradeConnectNotify") || n.userInfo.has("TradeNetDataNotify"))
                heard.push_back(n.userInfo);
        });
    auto trade = TradeDataBase::sharedTradeDataBase();
    std::string msg;
    auto step = [&] {
        return trade->ConnectAndCheckPhone(std::string("TradeBrokerTest"), "本地券商", nullptr, "13800138000",
                                           "123456", msg);
    };
    // Each call returns the stage it has reached, and msg carries the reason when a stage fails.
    EXPECT_EQ(step(), TradeDataBase::kRequestingBrokers);
    EXPECT_TRUE(pumpUntil([&] { return db->IO_NetDataCenter()->IO_GetSecuritiesAddressRsp; }));
    EXPECT_EQ(step(), TradeDataBase::kConnecting) << msg;
    EXPECT_TRUE(pumpUntil([&] { return heard.size() == 1; }));
    EXPECT_TRUE(heard.size() == 1 && heard[0].get("IsConnectSuccess").boolValue());
    EXPECT_EQ(step(), TradeDataBase::kCheckingPhone);
    EXPECT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(step(), TradeDataBase::kReady);
    EXPECT_TRUE(gateway.violations().empty());

    // Disconnecting posts the third trade notification.
    trade->disconnectTradeServer(std::string("TradeBrokerTest"));
    EXPECT_TRUE(pumpUntil([&] { return heard.size() == 3; }));
    base::NotificationCenter::shared().removeObserver(observer.get(), "TradeBrokerTest");
}

} // namespace
} // namespace coordinator
