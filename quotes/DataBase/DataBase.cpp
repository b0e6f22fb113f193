// The connection half of the coordinator: server choice, login, request sets, progress, the
// reconnect keeper, lost connections and the account-error push.
#include "DataBase/DataBase.h"

#include "Common/Util.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "base/Str.h"
#include "net/Reachability.h"
#include "ui/Alert.h"

#include <cmath>
#include <mutex>
#include <random>
#include <utility>

namespace {

// Used with DefaultNavServerPort when the navigation list is empty, or when the chosen entry has
// no usable host or port.
constexpr const char *DefaultNavServerHost = "127.0.0.1";
// Message types that advanceLogin and abandonLoginStep tell apart; the pending first-login set
// keys its entries on ProdClassType and CodeTableType.
constexpr int NavigationType = 1000;
constexpr int MarketIndexType = 2207;
constexpr int RealInformationType = 2600;
constexpr int UserInfType = 2936;
constexpr int ProdClassType = 2937;
constexpr int CodeTableType = 2956;
// Marks m_progress_ as not in an initial load: reportProgress then passes the marker through
// without a percentage, and advanceLogin and progressStep stop counting.
constexpr float ProgressDone = -1;

// Copied in this order into the message layer's market table by createMarketEntries.
struct MarketEntry {
    const char *title;
    const char *name;
};
// In market-id order: the position plus one is the id the code-table request carries.
constexpr MarketEntry Markets[] = {
    {"SH", "上海市场"}, {"SZ", "深圳市场"}, {"HK", "香港市场"}, {"IX", "全球指数"},
    {"OF", "开发基金"}, {"BI", "板块指数"}, {"SF", "股指期货"}, {"SC", "上海商品"},
    {"ZC", "郑州商品"}, {"DC", "大连商品"}, {"SG", "上海黄金"},
};
// Eleven entries, so reqDataOnConnectHQSuccessFirst awaits code tables for market ids 1 to 11, and
// each table moves progress by 0.5 / 11.
constexpr int MarketCount = int(std::size(Markets));

// "host:port" with a port of 1 to 65,535; nothing for anything else.
std::optional<std::pair<std::string, uint16_t>> splitAddress(const std::string &address) {
    // Exactly one colon, not at the start: "a:80" splits into "a" and 80, while ":80" and "a:b:80"
    // give nothing.
    size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || address.find(':', colon + 1) != std::string::npos)
        return std::nullopt;
    std::string port = address.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // The port has at most five digits here, so stol cannot overflow; "a:99999" and "a:0" still
    // fail the range check below.
    long number = std::stol(port);
    if (number < 1 || number > 65535)
        return std::nullopt;
    return std::make_pair(address.substr(0, colon), uint16_t(number));
}

} // namespace

// What the message layer needs of its coordinator, kept apart so that the coordinator's own
// isHQConnected answers a plain boolean.
class DataBase::LayerLink : public NetDataCenterDelegate {
public:
    // The owner is held weakly, so the message layer's delegate does not keep the coordinator
    // alive.
    explicit LayerLink(base::Weak<DataBase> owner) : owner_(std::move(owner)) {}
    base::Opt<void> MakeRequestGroup(const QuoteRequestRecord &record) override {
        if (auto owner = owner_.lock())
            owner->MakeRequestGroup(record);
        return {};
    }
    // Answers false once the coordinator is gone, instead of reaching a dead object.
    base::Opt<bool> isHQConnected() override {
        auto owner = owner_.lock();
        return owner && owner->isHQConnected();
    }
    base::Opt<void> ShowTipBox(const std::string &text) override {
        Util::ShowTipBox(text);
        return {};
    }

private:
    base::Weak<DataBase> owner_;
};

// Relays the dismissal of alerts made by showAlert to alertView with the button index, holding the
// coordinator weakly.
class DataBase::AlertLink : public ui::AlertDelegate {
public:
    explicit AlertLink(base::Weak<DataBase> owner) : owner_(std::move(owner)) {}
    base::Opt<void> willDismiss(ui::Alert &alert, int index) override {
        if (auto owner = owner_.lock())
            owner->alertView(alert, index);
        return {};
    }

private:
    base::Weak<DataBase> owner_;
};

namespace {

// A function-local static, so the slot exists on first use from either sharedDataBase or
// setSharedDataBase.
base::Ref<DataBase> &sharedSlot() {
    static base::Ref<DataBase> instance;
    return instance;
}

} // namespace

base::Ref<DataBase> DataBase::sharedDataBase() {
    // The mutex makes concurrent first calls create a single coordinator.
    static std::mutex lock;
    std::lock_guard guard(lock);
    base::Ref<DataBase> &instance = sharedSlot();
    if (!instance)
        instance = base::make<DataBase>();
    return instance;
}

void DataBase::setSharedDataBase(base::Ref<DataBase> dataBase) {
    sharedSlot() = std::move(dataBase);
}

DataBase::DataBase() = default;

// Every timer is stopped before the members go, so none fires into a coordinator being destroyed.
DataBase::~DataBase() {
    stopKeeper();
    stopReplyTimer();
    stopDeadline();
    if (m_newsTimer)
        m_newsTimer->invalidate();
    if (m_TimerCenter)
        m_TimerCenter->closeTimer();
    base::NotificationCenter::shared().removeObserver(this);
}

void DataBase::initialize(base::Weak<DataBaseDelegate> delegate) {
    // The optional config list is kept only when the file reads as an array; otherwise the field
    // keeps its earlier value.
    if (auto path = base::Bundle::main().pathFor("configfile", "plist"))
        if (auto list = base::PropertyList::read(*path); list && list->array())
            m_nlMobileConfigFileArray = *list->array();

    // The links must exist before the message layer gets its delegate, and the layer must exist
    // before the trade connection and createMarketEntries use it.
    m_layerLink = base::make<LayerLink>(self<DataBase>());
    m_alertLink = base::make<AlertLink>(self<DataBase>());
    m_NetDataCenter = NetDataCenter::create();
    m_NetDataCenter->theDelegate = m_layerLink;
    // The trade connection finds the brokers' gateways in this layer's broker table.
    TradeDataBase::sharedTradeDataBase()->setQuoteLayer(m_NetDataCenter);
    m_StockDetailStatus = base::make<StockDetailStatus>();
    // A TimerCenter already present from an earlier call is kept.
    if (!m_TimerCenter)
        m_TimerCenter = TimerCenter::create();
    m_Delegate = std::move(delegate);

    m_HQServerIndex = 0;
    m_progress_ = 0;
    m_connectTimes = 0;
    m_inFlight.reset();
    IO_SendBytes = IO_RecvBytes = 0;

    // Neither timer keeps the coordinator alive.
    base::Weak<DataBase> weak = self<DataBase>();
    m_newsTimer =
        base::Timer::scheduled(NewsPollInterval, true, base::Action("OnNewsTimer", [weak](base::Object *) {
                                   if (auto alive = weak.lock())
                                       alive->OnNewsTimer();
                               }));
    base::NotificationCenter::shared().addObserver(weak, CommonNotify, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            alive->CommonNotifyReceived(n);
    });
    // Comes after m_Delegate is set, since reportProgress does nothing without a delegate.
    reportProgress(0, "[正在加载配置文件]");

    m_isConnectingNavServer = m_isInitLogining = m_isConnectingHQServer = m_isKeepingConnect = false;
    m_HQServerIsConnected = m_isLoginingAccount = m_isReloginAccount = false;
    m_loginAccountType = 0;
    m_RunLoopSocket = base::make<RunLoopSocket>(base::Weak<RunLoopSocketDelegate>(self<DataBase>()));

    // -1 makes the first navigation connect pick a random entry instead of rotating.
    m_navServerIndex = -1;
    loadNavServers();
    createMarketEntries();
    IO_TempBool = m_isWillDisconnect = false;

    newsData = NewsData::create();
    newsData->setDelegate(base::Weak<NewsDataDelegate>(self<DataBase>()));
    m_isDownloadMyStock = false;
    m_myStockDownloadArray = base::Array();
}

void DataBase::loadNavServers() {
    // Starts empty, so a missing or unreadable file, or one without a NavServers array, leaves
    // connectToNavServer on the default address.
    m_navServerArray = base::Array();
    auto path = base::Bundle::main().pathFor("ServerConfig", "plist");
    std::optional<base::Value> config = path ? base::PropertyList::read(*path) : std::nullopt;
    if (!config)
        return;
    base::Value servers = (*config)["NavServers"];
    if (const base::Array *list = servers.array())
        for (const base::Value &entry : *list)
            m_navServerArray.add(entry);
}

void DataBase::createMarketEntries() {
    // Replaces the table, so a second call does not duplicate the markets; position plus one stays
    // the market id.
    m_NetDataCenter->IO_MktStockCodeLib = base::Array();
    for (const MarketEntry &market : Markets)
        m_NetDataCenter->IO_MktStockCodeLib.add(base::Dict{{"title", market.title}, {"name", market.name}});
}

// ---------------------------------------------------------------------------------------------
// Login entry points

int32_t DataBase::ConnectAndLoginWithoutAccount(const base::Ref<base::Object> &, bool isRelogin) {
    // The login without account (type 3) clears the level-2 account and keeps no username or
    // password.
    m_NetDataCenter->ClearLevel2Account();
    return startLogin(3, {}, {}, false, isRelogin);
}

int32_t DataBase::ConnectAndLoginLevel2Account(const base::Ref<base::Object> &, const std::string &username,
                                               const std::string &password, bool isRelogin) {
    return startLogin(2, username, password, true, isRelogin);
}

int32_t DataBase::ConnectAndLoginFreeAccount(const base::Ref<base::Object> &, const std::string &username,
                                             const std::string &password, bool isRelogin) {
    return startLogin(1, username, password, true, isRelogin);
}

int32_t DataBase::startLogin(int accountType, const std::string &username, const std::string &password,
                             bool hasAccount, bool isRelogin) {
    // Kept for onSocket and advanceLogin, which choose the request set by it: 3 without account, 2
    // for the level-2 account, 1 for the free account.
    m_loginAccountType = accountType;
    // A login always runs to a terminating status: one that finds a connection under way or
    // standing joins it instead of leaving the caller without an answer.
    bool sendAtOnce = false;
    int32_t result;
    // A standing quote link sends the login now (100); a navigation link still awaiting its list
    // is joined (1); any other standing link gives -100 and no login is tracked.
    if (m_RunLoopSocket->isConnected()) {
        sendAtOnce = m_HQServerIsConnected;
        result = sendAtOnce ? LoginSent : m_isInitLogining ? 1 : AlreadyConnected;
    } else if (m_isConnectingNavServer) {
        result = 1;
    } else if (m_isConnectingHQServer) {
        result = 2;
    } else {
        result = connectToServer();
    }
    // Only a positive result leaves a login tracked; its outcome then arrives through
    // postLoginStatus.
    m_isLoginingAccount = result > 0;
    m_isReloginAccount = isRelogin;
    // Each login gets its own count of failed navigation servers.
    m_navFailures = 0;
    if (result <= 0)
        return result;
    m_isWillDisconnect = false;
    m_progress_ = 0;
    if (hasAccount) {
        m_loginAccount = username;
        m_loginPassword = password;
    }
    // Over a standing quote link onSocket will not run again, so the first request set or the
    // account query goes out here; otherwise onSocket sends it once connected.
    if (sendAtOnce) {
        if (accountType == 3)
            reqDataOnConnectHQSuccessFirst();
        else
            m_NetDataCenter->RequestUserInf(self<DataBase>(), username, password);
    }
    return result;
}

bool DataBase::isHQConnected() const {
    return m_RunLoopSocket && m_RunLoopSocket->isConnected() && m_HQServerIsConnected;
}

void DataBase::Disconnect() {
    m_isWillDisconnect = true;
    stopKeeper();
    m_RunLoopSocket->disconnect();
}

// ---------------------------------------------------------------------------------------------
// Server choice

int32_t DataBase::connectToServer() {
    // A known quote server list skips navigation; an empty one asks a navigation server for it.
    if (!m_NetDataCenter->IO_IndexServerINF->serverAddrlist.empty())
        return connectToHQServer();
    return connectToNavServer();
}

int32_t DataBase::connectToNavServer() {
    Endpoint endpoint{DefaultNavServerHost, DefaultNavServerPort};
    // With three entries the first pick is random; after index 2 the next is (2 + 1) % 3 = 0.
    int count = int(m_navServerArray.size());
    int index = -1;
    if (count > 0) {
        if (m_navServerIndex < 0) {
            std::minstd_rand random(uint32_t(base::Clock::current().now()));
            index = int(random() % uint32_t(count));
        } else {
            index = (m_navServerIndex + 1) % count;
        }
        const base::Value &entry = m_navServerArray[size_t(index)];
        std::string host = entry["host"].stringValue();
        int64_t port = entry["port"].intValue();
        // An unusable entry falls back to the default address and sets the index to -1, so the
        // next try picks at random again.
        if (host.empty() || port <= 0 || port > 65535)
            index = -1;
        else
            endpoint = {host, uint16_t(port)};
    }
    m_navServerIndex = index;
    reportProgress(m_progress_, base::str::format("正在连接导航服务器[序号:%d] %@:%d", index, endpoint.host,
                                                  int(endpoint.port)));
    // Requests of the old link are failed before a new one starts.
    ClearRequestGroups();
    // Cleared first so that a connect that fails at once leaves the flag clear and returns -1.
    m_isConnectingNavServer = false;
    if (!m_RunLoopSocket->connectToHost(endpoint.host, endpoint.port))
        return -1;
    m_isConnectingNavServer = true;
    m_connecting = endpoint;
    IO_NavServerHost = endpoint.host;
    IO_NavServerPort = endpoint.port;
    return 1;
}

std::optional<DataBase::Endpoint> DataBase::nextHQServer() {
    // Starts at m_HQServerIndex, wrapping a stale index to 0, and tries each address at most once:
    // with ["bad", "a:80"] and index 0 it steps to 1, returns a:80 and leaves the index at 1.
    std::vector<std::string> &list = m_NetDataCenter->IO_IndexServerINF->serverAddrlist;
    int count = int(list.size());
    if (m_HQServerIndex < 0 || m_HQServerIndex >= count)
        m_HQServerIndex = 0;
    // Malformed addresses are passed over.
    for (int step = 0; step < count; ++step) {
        if (auto address = splitAddress(list[size_t(m_HQServerIndex)]))
            return Endpoint{address->first, address->second};
        m_HQServerIndex = (m_HQServerIndex + 1) % count;
    }
    // The list is empty or holds no well-formed address.
    return std::nullopt;
}

// After a failed connect the next attempt goes to the next quote server; after a full round,
// back to navigation for a fresh list.
void DataBase::moveToNextHQServer() {
    // Counts failures against the whole list: with three addresses the third in a row clears the
    // list, so connectToServer goes back to navigation.
    auto &list = m_NetDataCenter->IO_IndexServerINF->serverAddrlist;
    ++m_HQServerIndex;
    m_silentTries = 0;
    if (++m_HQServersTried >= int(list.size())) {
        list.clear();
        m_HQServerIndex = m_HQServersTried = 0;
    }
}

int32_t DataBase::connectToHQServer() {
    std::optional<Endpoint> endpoint = nextHQServer();
    // The list is cleared so that the navigation reply fills it afresh.
    if (!endpoint) {
        // Nothing usable in the list: ask the navigation server again.
        m_NetDataCenter->IO_IndexServerINF->serverAddrlist.clear();
        return connectToNavServer();
    }
    // -1 equals ProgressDone, so this marker goes out without a percentage.
    reportProgress(-1, base::str::format("正在连接行情服务器[%@:%d]", endpoint->host, int(endpoint->port)));
    ClearRequestGroups();
    m_isConnectingHQServer = false;
    if (!m_RunLoopSocket->connectToHost(endpoint->host, endpoint->port)) {
        // A connect that cannot start counts against this server at once; the next attempt tries
        // the next address.
        moveToNextHQServer();
        return -2;
    }
    m_isConnectingHQServer = true;
    m_connecting = *endpoint;
    return 2;
}

// ---------------------------------------------------------------------------------------------
// Connected and lost

base::Opt<void> DataBase::onSocket(RunLoopSocket &, const std::string &, uint16_t) {
    // The keeper stops while a link stands; a read starts at once so that pushes are handled from
    // the first byte.
    stopKeeper();
    startRead(0);
    m_answeredOnLink = false;
    // Status posts go only to a tracked login.
    if (m_isLoginingAccount) {
        if (m_isConnectingNavServer)
            postLoginStatus(NavServerConnected);
        if (m_isConnectingHQServer) {
            m_HQServerIsConnected = true;
            postLoginStatus(HQServerConnected);
        }
    }
    if (m_isConnectingNavServer) {
        m_isConnectingNavServer = false;
        DataManager::sharedDataManager().removeShowAlertTipInfo();
        reportProgress(m_progress_, "[导航服务器连接成功,正在获取行情服务器地址...]");
        // Stays set until the server list arrives; a loss meanwhile counts as a navigation
        // failure.
        m_isInitLogining = true;
        m_NetDataCenter->RequestServerAddress(self<DataBase>());
    } else if (m_isConnectingHQServer) {
        m_isConnectingHQServer = false;
        m_HQServerIsConnected = true;
        // The link returns after the initial load finished: only the short refresh or the account
        // query goes out, and listeners hear that the link is back.
        if (m_progress_ == ProgressDone) {
            if (m_loginAccountType == 3)
                reqDataOnConnectHQSuccessAgain();
            else if (m_loginAccountType == 2)
                m_NetDataCenter->RequestUserInf(self<DataBase>(), m_NetDataCenter->IO_L2UserName,
                                                m_NetDataCenter->IO_L2Password);
            announceLink(true);
        } else {
            // A first load: the full first request set or the account query follows.
            reportProgress(m_progress_, base::str::format("[行情服务器连接成功:%@:%d]", m_connecting.host,
                                                          int(m_connecting.port)));
            if (m_loginAccountType == 3)
                reqDataOnConnectHQSuccessFirst();
            else if (m_loginAccountType == 2)
                m_NetDataCenter->RequestUserInf(self<DataBase>(), m_loginAccount, m_loginPassword);
        }
    }
    return {};
}

base::Opt<void> DataBase::onSocket(RunLoopSocket &, const base::Ref<base::Error> &) {
    std::string tip;
    if (checkNetworkStatus()) {
        tip = "网络连接已断开，正在重连服务器...";
        // When the network is reachable the alert appears only once the reconnect delay has grown
        // to the ceiling; when it is not, always.
        if (m_connectTimes >= ReconnectCeiling)
            DataManager::sharedDataManager().ShowAlertView(tip);
    } else {
        tip = "网络连接已断开，请检查本地网络是否畅通...";
        DataManager::sharedDataManager().ShowAlertView(tip);
    }
    // The delegate gets a null first argument and the same tip.
    if (auto delegate = m_Delegate.lock())
        delegate->showTipMessage(base::Value(), tip);
    return {};
}

bool DataBase::checkNetworkStatus() const {
    uint32_t flags = 0;
    // A failed reachability query counts as no network.
    if (!net::ReachabilityTarget::forInternet()->flags(flags))
        return false;
    return (flags & net::Reachable) && !(flags & net::ConnectionRequired);
}

base::Opt<void> DataBase::onSocketDidDisconnect(RunLoopSocket &) {
    // Captured before the flags are cleared below, since each decides a later step.
    bool hqConnectFailed = m_isConnectingHQServer;
    bool hqLost = m_HQServerIsConnected;
    // A navigation server that could not be reached, or that was and gave no list.
    bool navFailed = m_isConnectingNavServer || m_isInitLogining;
    if (m_isLoginingAccount) {
        if (navFailed)
            navigationFailed();
        if (m_isConnectingHQServer)
            postLoginStatus(HQServerConnectFailed);
    }
    // All connect state is reset before the request failures and the progress report, so their
    // receivers see no link.
    m_isConnectingNavServer = m_isInitLogining = m_isConnectingHQServer = m_HQServerIsConnected = false;
    ClearRequestGroups();
    m_NetDataCenter->OnDisConnect();
    stopKeeper();
    reportProgress(-1, "网络连接已经中断!!!");
    // Requesters whose requests went with the link learn it here, as they learn of its return.
    if (hqLost)
        announceLink(false);
    if (hqConnectFailed)
        moveToNextHQServer();
    // Disconnect and ProcAccountError set this first, so a link closed on purpose is not
    // reconnected.
    if (m_isWillDisconnect)
        return {};
    // std::exchange reads and clears the hand-over in one step, so it applies to this one loss
    // only.
    if (std::exchange(m_handingOver, false)) {
        // The navigation server's list is in and its link was closed on purpose: a login goes on
        // to a quote server on the next pass instead of waiting out a reconnect delay. The keeper
        // runs meanwhile, so that a quote server that cannot be reached at once is not the end.
        startKeeper(m_connectTimes);
        base::Weak<DataBase> weak = self<DataBase>();
        // A zero delay runs the keeper's event on the next run-loop pass, after this callback has
        // returned.
        base::RunLoop::main().performAfter(0, base::Action("handOver", [weak](base::Object *) {
                                               if (auto alive = weak.lock())
                                                   alive->OnConnectKeeperEvent();
                                           }));
        return {};
    }
    // The delay grows by 3.3 s per loss, 3.3, 6.6 and so on to 29.7, then 33.0, where it stays
    // because the check runs before the add.
    if (m_connectTimes < ReconnectCeiling)
        m_connectTimes += ReconnectStep;
    startKeeper(m_connectTimes);
    reportProgress(-1, base::str::format("重新启动连接[服务器id:%d,重连延时:%.2f]", m_HQServerIndex + 1,
                                         m_connectTimes));
    return {};
}

// ---------------------------------------------------------------------------------------------
// Keeper, timers and activation

void DataBase::startKeeper(double interval) {
    // Any previous keeper is stopped, so at most one repeating timer runs.
    stopKeeper();
    base::Weak<DataBase> weak = self<DataBase>();
    m_ConnectKeeper =
        base::Timer::scheduled(interval, true, base::Action("OnConnectKeeperEvent", [weak](base::Object *) {
                                   if (auto alive = weak.lock())
                                       alive->OnConnectKeeperEvent();
                               }));
}

void DataBase::stopKeeper() {
    if (m_ConnectKeeper)
        m_ConnectKeeper->invalidate();
    // Clearing m_isKeepingConnect lets the next keeper event connect again.
    m_ConnectKeeper = nullptr;
    m_isKeepingConnect = false;
}

void DataBase::OnConnectKeeperEvent() {
    // An attempt under way, or one the keeper started, waits for the socket's answer; events
    // meanwhile do nothing.
    if (m_isKeepingConnect || m_isConnectingNavServer || m_isConnectingHQServer)
        return;
    if (m_RunLoopSocket->isConnected())
        return;
    int32_t result = connectToServer();
    // 1 and 2 mean a connect started; -2 a quote connect that could not start; -1 a navigation
    // connect that could not start.
    if (result >= 0)
        m_isKeepingConnect = true;
    else if (m_isLoginingAccount && result == -2)
        // A connect that could not even start counts as one that failed later would.
        postLoginStatus(HQServerConnectFailed);
    else if (m_isLoginingAccount)
        navigationFailed();
}

void DataBase::OnNewsTimer() {
    // Polled only over a quote link; a navigation link or no link skips the tick.
    if (isHQConnected())
        m_NetDataCenter->RequestRealInformation(self<DataBase>(), 0);
}

void DataBase::CommonNotifyReceived(const base::Notification &notification) {
    // Only the app becoming active restarts the keeper; other common notifications pass.
    if (notification.userInfo.get("AppActiveState").stringValue() != "AppDidBecomeActive")
        return;
    // Skipped after a deliberate disconnect, over a standing link, or without a level-2 user name.
    if (m_isWillDisconnect || m_RunLoopSocket->isConnected() || m_NetDataCenter->IO_L2UserName.empty())
        return;
    stopKeeper();
    // A short delay, so the reconnect follows the return to the foreground within 0.3 s.
    m_connectTimes = QuickReconnect;
    startKeeper(m_connectTimes);
}

// ---------------------------------------------------------------------------------------------
// Statuses, progress and request sets

void DataBase::postLoginStatus(int status) {
    // Statuses 4, 6, 7 and 9 end the login before the post, so observers already see it ended.
    if (status == HQServerConnectFailed || status == AccountRejected || status == LoginFinished ||
        status == NavigationFailed)
        SetLoginLevel2AccountFinished();
    base::NotificationCenter::shared().post(LoginLevel2AccountNotify, nullptr,
                                            {{LoginLevel2AccountStatus, status}});
}

void DataBase::SetLoginLevel2AccountFinished() {
    // Also clears m_isWillDisconnect, so a later loss is reconnected again.
    m_isLoginingAccount = m_isReloginAccount = m_isWillDisconnect = false;
}

void DataBase::reportProgress(float progress, const std::string &marker) {
    auto delegate = m_Delegate.lock();
    if (!delegate)
        return;
    // Other values become a percentage with two decimals: 0.45 shows as 45.00 before the marker.
    if (progress == ProgressDone)
        delegate->ReportInitProgress(progress, marker);
    else
        delegate->ReportInitProgress(progress, base::str::format("加载中:%.2f%% %@", progress * 100, marker));
}

void DataBase::reqDataOnConnectHQSuccessFirst() {
    // Progress is at least 0.4 here; twelve replies are awaited, a code table for each of the
    // eleven markets and the product classes.
    m_progress_ = std::max(m_progress_, 0.4f);
    m_firstLoginSent = true;
    m_firstLoginPending.clear();
    for (int market = 1; market <= MarketCount; ++market)
        m_firstLoginPending.insert({CodeTableType, market});
    m_firstLoginPending.insert({ProdClassType, 0});
    m_NetDataCenter->RequestMarketStockList(self<DataBase>());
    m_NetDataCenter->RequestMerchandiseMenu(self<DataBase>());
}

// The reconnect set: no code-table wait, so progressStep does not finish a login from it.
void DataBase::reqDataOnConnectHQSuccessAgain() {
    m_NetDataCenter->reqQuotesDate();
    m_NetDataCenter->RequestServerTime(self<DataBase>());
    m_NetDataCenter->RequestMarketStockList(self<DataBase>());
}

// Sent once, after progressStep sees the first-login set complete.
void DataBase::reqDataOnLoginFinished() {
    m_NetDataCenter->reqQuotesDate();
    m_NetDataCenter->RequestServerTime(self<DataBase>());
    m_NetDataCenter->TestRequest();
    newsData->reqMarketBoard();
}

// Replies that move the login on, right after their parser ran.
void DataBase::advanceLogin(int type, const base::Ref<ReqParams> &params) {
    // Replies still parse and move login state after the load, but only during it do they add
    // progress.
    bool loading = m_progress_ != ProgressDone;
    const char *marker = nullptr;
    float step = 0;
    switch (type) {
    case NavigationType: {
        // A list without quote servers is no answer: the navigation step failed.
        bool listed = !m_NetDataCenter->IO_IndexServerINF->serverAddrlist.empty();
        m_isInitLogining = !listed;
        if (listed)
            m_navFailures = 0;
        // Only a login under way hurries on; a keeper going round failing servers keeps its pace.
        if (loading && m_isLoginingAccount && listed) {
            m_connectTimes = QuickReconnect;
            m_handingOver = true;
        }
        // A fresh list starts again from its first address with no failures counted.
        m_HQServerIndex = m_HQServersTried = 0;
        marker = "[服务器信息加载完毕,正在断开导航服务器]";
        step = 0.1f;
        // Closing the navigation link leads to onSocketDidDisconnect, which with m_handingOver set
        // connects to a quote server on the next pass.
        m_RunLoopSocket->disconnect();
        break;
    }
    case UserInfType:
        // Acceptance under a login loads the full first set; outside one, the short reconnect set.
        if (m_NetDataCenter->IO_L2LoginSuccess) {
            if (m_isLoginingAccount)
                postLoginStatus(AccountAccepted);
            if (m_isLoginingAccount)
                reqDataOnConnectHQSuccessFirst();
            else
                reqDataOnConnectHQSuccessAgain();
        } else if (m_isLoginingAccount) {
            postLoginStatus(AccountRejected);
        }
        return;
    case MarketIndexType:
        marker = "[大盘指数加载完毕]";
        step = 0.1f;
        break;
    case RealInformationType:
        marker = "[实时解盘加载完毕]";
        step = 0.1f;
        break;
    case ProdClassType:
        m_firstLoginPending.erase({ProdClassType, 0});
        marker = "[商品分类加载完毕]";
        step = 0.1f;
        break;
    case CodeTableType: {
        // A missing or unknown market id erases nothing and gives an empty title.
        int market = params ? int(params->get("marketID").intValue()) : 0;
        m_firstLoginPending.erase({CodeTableType, market});
        m_lastMarker = base::str::format(
            "[码表:%@加载完毕]", market >= 1 && market <= MarketCount ? Markets[market - 1].title : "");
        // The eleven tables add 0.5 in all: from 0.4, the product classes' 0.1 and every table
        // reach 1.0.
        step = 0.5f / MarketCount;
        break;
    }
    default:
        return;
    }
    if (!loading)
        return;
    // Progress never goes back and never passes 1, whatever extra replies arrive during the load.
    m_progress_ = std::min(1.0f, m_progress_ + step);
    if (marker)
        m_lastMarker = marker;
}

void DataBase::progressStep() {
    // Runs only when a reply left a marker, so each marker is reported once.
    if (m_progress_ == ProgressDone || m_lastMarker.empty())
        return;
    std::string marker = std::move(m_lastMarker);
    // The moved-from string is cleared so that the next call sees it empty.
    m_lastMarker.clear();
    // Finished only once the first set was sent and all twelve of its replies came in.
    bool finished = m_firstLoginSent && m_firstLoginPending.empty();
    reportProgress(finished ? 1.0f : m_progress_, marker);
    if (!finished)
        return;
    m_progress_ = ProgressDone;
    m_firstLoginSent = false;
    postLoginStatus(LoginFinished);
    reqDataOnLoginFinished();
    // Screens that recover when the link comes back hear it after a new login that follows a loss.
    announceLink(true);
}

// Listeners take "true" for the link's return and ask again what went with it: it is said only
// after a loss they heard of, never for a login over a link that stayed up.
void DataBase::announceLink(bool up) {
    // True is posted only when a false is outstanding; std::exchange clears that flag in the same
    // test.
    if (up && !std::exchange(m_lossAnnounced, false))
        return;
    m_lossAnnounced = !up;
    base::NotificationCenter::shared().post(CommonNotify, nullptr, {{"HQConnectStatus", up}});
}

// The login under way goes on with the next navigation server; when that one fails too, the login
// ends, as one whose quote server cannot be reached does, and the keeper goes on behind it.
void DataBase::navigationFailed() {
    postLoginStatus(NavServerConnectFailed);
    // With NavServersPerLogin at 2, the first failure posts 2 only; the second posts 2 and then 7,
    // which ends the login.
    if (++m_navFailures < NavServersPerLogin)
        return;
    m_navFailures = 0;
    postLoginStatus(NavigationFailed);
}

void DataBase::abandonLoginStep(int reqType) {
    // A still-open navigation link is closed, so the loss handling moves on to the next server.
    if (reqType == NavigationType) {
        // A navigation server that will not list the quote servers is left as one that cannot be
        // reached: the keeper goes on with the next.
        if (m_RunLoopSocket->isConnected() && !m_HQServerIsConnected)
            m_RunLoopSocket->disconnect();
        return;
    }
    // Other request types do not belong to a login.
    if (reqType != UserInfType && reqType != CodeTableType && reqType != ProdClassType)
        return;
    // Nothing to abandon without a first set sent or a login tracked.
    if (!m_firstLoginSent && !m_isLoginingAccount)
        return;
    m_firstLoginSent = false;
    m_firstLoginPending.clear();
    // The login ends as it would with a lost quote server.
    if (m_isLoginingAccount)
        postLoginStatus(HQServerConnectFailed);
}

// ---------------------------------------------------------------------------------------------
// Account error

void DataBase::ProcAccountError(const std::string &text) {
    // Disconnect sets m_isWillDisconnect, so the coordinator makes no reconnect; auto-login is
    // turned off as well.
    Disconnect();
    TradeDataBase::sharedTradeDataBase()->disconnectTradeServer({});
    DataManager::sharedDataManager().SetAutoLogin(false);
    // The tag lets alertView tell this alert from the upgrade notice.
    showAlert("帐号异常", text, "确 定", {}, AccountErrorAlertTag);
}

void DataBase::showAlert(const std::string &title, const std::string &message,
                         std::optional<std::string> cancel, std::vector<std::string> others, int tag) {
    // m_alertLink becomes the alert's delegate, so dismissals reach alertView while the
    // coordinator lives.
    auto alert = base::make<ui::Alert>(title, message, m_alertLink, std::move(cancel), std::move(others));
    alert->tag = tag;
    alert->show();
}
