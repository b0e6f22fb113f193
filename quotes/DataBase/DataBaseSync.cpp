// The coordinator's own replies (breaking news, watch-list sync), the upgrade notice and its alerts.
#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/PropertyList.h"
#include "base/Str.h"
#include "ui/Alert.h"
#include "ui/Application.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int RealInformationType = 2600;
// DataPoolCallBack and DataPoolFailed route by these request types: SyncType replies go to the
// watch-list sync handlers, RealInformationType replies show breaking news, and any other type is
// ignored on success or treated as a login step on failure.
constexpr int SyncType = 2912;
constexpr const char *SyncTitle = "自选股同步";
constexpr const char *MyStockFile = "MyStockList";
constexpr const char *ConfirmTitle = "确 定";

constexpr const char *IncompleteListText = "服务器返回的自选股列表不完整，本地自选股未作改动，请稍后再试。";
constexpr const char *NoServerListText = "服务器上没有您保存的自选股，本地自选股未作改动。";
constexpr const char *NoLocalListText = "本地自选股为空，未上传，服务器上保存的自选股未作改动。";
constexpr const char *LostDownloadText = "连接已断开，自选股未下载，本地自选股未作改动。";
constexpr const char *LostUploadText =
    "连接已断开，无法确认自选股是否已上传到服务器，请重新连接后再上传一次。";
constexpr const char *FailedDownloadText = "服务器未返回自选股，本地自选股未作改动，请稍后再试。";
constexpr const char *FailedUploadText =
    "未收到服务器的确认，无法确认自选股是否已上传到服务器，请稍后再上传一次。";

// The kind is sent with the request and comes back as the reply's "tag"; m_syncMyStockTag keeps
// the one in flight so abandonSyncMyStock can pick the upload or download message.
enum SyncKind { DownloadAndReplace = 1, DownloadAndMerge = 2, Upload = 3 };

base::Dict stockEntry(const std::string &code) {
    return {{"StockName", ""}, {"MarketCode", code}};
}

// A linear scan comparing the MarketCode strings, so addStock costs a pass over the list for each
// code it adds.
bool holdsCode(const base::Array &stocks, const std::string &code) {
    return std::any_of(stocks.begin(), stocks.end(),
                       [&](const base::Value &stock) { return stock["MarketCode"].stringValue() == code; });
}

// Only a code that is there and not yet in the list makes a row.
void addStock(base::Array &stocks, const std::string &code) {
    if (!code.empty() && !holdsCode(stocks, code))
        stocks.add(stockEntry(code));
}

// The codes `codeOf` finds in the values, in order, without empty or repeated ones.
template <class CodeOf> base::Array distinctCodes(const base::Array &values, CodeOf codeOf) {
    // Order of first appearance is kept: codes "A", "", "B", "A" give ["A", "B"].
    base::Array codes;
    for (const base::Value &value : values)
        if (base::Value code = codeOf(value);
            !code.stringValue().empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.add(code);
    return codes;
}

bool isWebAddress(const std::string &address) {
    std::string lower = base::str::lower(address);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

} // namespace

void DataBase::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (reqType == SyncType) {
        procSyncMyStock(params);
        return;
    }
    if (reqType != RealInformationType)
        return;
    RealNews &news = *m_NetDataCenter->IO_RealNewsJP;
    // The flag is cleared below once the news is shown, so the same news is not shown again on a
    // later reply.
    if (!news.hasNewData)
        return;
    // While the popover is up, the news goes to it through processRsp; otherwise DataManager
    // raises its own breaking-news display.
    if (news.isShowingPopover)
        processRsp(std::string(BreakNewsViewControllerNotify), reqType, params);
    else
        DataManager::sharedDataManager().ShowBreakingNews("实时解盘", "", news.content);
    news.hasNewData = false;
}

base::Opt<void> DataBase::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &) {
    if (reqType == SyncType)
        abandonSyncMyStock();
    else
        abandonLoginStep(reqType);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Upgrade notice

void DataBase::AlertUpgrade(bool quiet) {
    // Versions compare as decimal numbers: server "3.2" against bundle "3.15" counts as newer
    // because 3.2 > 3.15.
    double bundleVersion = base::str::toDouble(base::Bundle::main().info("CFBundleVersion").stringValue());
    const std::string &serverVersion = m_NetDataCenter->IO_IndexServerINF->newverno;
    if (base::str::toDouble(serverVersion) > bundleVersion)
        showAlert("系统提示", base::str::format("有最新版本%@,是否现在升级？", serverVersion), ConfirmTitle,
                  {"取 消"}, UpgradeAlertTag);
    else if (!quiet)
        showAlert("系统提示", "没有发现新的版本，软件不需要升级。", ConfirmTitle, {}, 0);
}

void DataBase::alertView(ui::Alert &alert, int buttonIndex) {
    // Only the confirm button acts, matched by its title; cancel and any other button do nothing
    // for either alert.
    if (alert.buttonTitle(buttonIndex) != ConfirmTitle)
        return;
    if (alert.tag == UpgradeAlertTag) {
        // Only a web address is handed to the system.
        const std::string &address = m_NetDataCenter->IO_IndexServerINF->downloadaddrs;
        if (isWebAddress(address))
            ui::Application::shared().openUrl(address);
    } else if (alert.tag == AccountErrorAlertTag) {
        base::NotificationCenter::shared().post(AppNotify, nullptr,
                                                {{"MSG_ID", "Stock_MSG"}, {"Data", "MainLogin"}});
    }
}

// ---------------------------------------------------------------------------------------------
// Watch-list sync

// The default group as the user has it: the bundle default while the user has no file of their
// own, nothing when their file is damaged.
std::optional<base::Array> DataBase::readMyStockList() const {
    DataManager &manager = DataManager::sharedDataManager();
    std::string path = manager.dataFilePath(std::string(MyStockFile) + ".plist");
    // An existing file must parse as an array or the list counts as damaged; a missing file falls
    // through to the manager's list.
    if (base::FileManager::exists(path)) {
        std::optional<base::Value> stocks = base::PropertyList::read(path);
        if (!stocks || !stocks->array())
            return std::nullopt;
    }
    return manager.GetCurrentMyStockArrayByModelName(MyStockFile);
}

void DataBase::syncMyStock(int type) {
    // One sync at a time: a request already in flight, or no quote connection, makes this a silent
    // no-op.
    if (m_isDownloadMyStock || !isHQConnected())
        return;
    NetDataCenter &center = *m_NetDataCenter;
    if (type == DownloadAndReplace || type == DownloadAndMerge) {
        // The buffer is emptied before the request; procSyncMyStock reads it when the reply
        // arrives.
        m_myStockDownloadArray.clear();
        m_isDownloadMyStock = true;
        m_syncMyStockTag = type;
        center.RequestUpDownMyStocksByUserName(self<DataBase>(), center.IO_L2UserName, center.IO_L2Password,
                                               true, m_myStockDownloadArray, type);
    } else if (type == Upload) {
        std::optional<base::Array> stocks = readMyStockList();
        if (!stocks) {
            Util::ShowInfoBox(DataManager::DamagedGroupText, SyncTitle);
            return;
        }
        base::Array codes =
            distinctCodes(*stocks, [](const base::Value &stock) { return stock["MarketCode"]; });
        // An empty upload would wipe the list the server keeps for the user.
        if (codes.size() == 0) {
            Util::ShowInfoBox(NoLocalListText, SyncTitle);
            return;
        }
        m_isDownloadMyStock = true;
        m_syncMyStockTag = Upload;
        center.RequestUpDownMyStocksByUserName(self<DataBase>(), center.IO_L2UserName, center.IO_L2Password,
                                               false, codes, Upload);
    }
}

void DataBase::procSyncMyStock(const base::Ref<ReqParams> &reqParams) {
    // Cleared before anything else, so every reply, failed or not, permits a new sync, and a later
    // abandonSyncMyStock shows nothing.
    m_isDownloadMyStock = false;
    // Only an explicit 0 is success; a reply without a result is an unknown error.
    base::Value result = reqParams ? reqParams->get("resultFlag") : base::Value();
    if (!result.isNumber() || result.intValue() != 0) {
        int64_t code = result.isNumber() ? result.intValue() : -1;
        // resultFlag 2 shows the wrong-password text, 1 the no-such-user text; any other value, or
        // a missing flag (taken as -1), shows unknown error.
        Util::ShowInfoBox(code == 2 ? "密码错误" : code == 1 ? "不存在该用户" : "未知错误", SyncTitle);
        return;
    }
    int tag = int(reqParams->get("tag").intValue());
    if (tag == Upload) {
        Util::ShowInfoBox("自选股已成功上传到服务器", SyncTitle);
        return;
    }
    // A tag of no known kind is dropped without a message.
    if (tag != DownloadAndReplace && tag != DownloadAndMerge)
        return;
    // A partial list is never written, so the local list is not replaced by part of the server's.
    if (!reqParams->get("isWhole").boolValue()) {
        Util::ShowInfoBox(IncompleteListText, SyncTitle);
        return;
    }
    // The download buffer holds bare code values, so each value is its own code.
    base::Array downloaded =
        distinctCodes(m_myStockDownloadArray, [](const base::Value &code) { return code; });
    if (downloaded.size() == 0) {
        Util::ShowInfoBox(NoServerListText, SyncTitle);
        return;
    }
    // writeDownloadedStocks shows its own messages on failure, so no success message or switch
    // notice follows.
    if (!writeDownloadedStocks(tag, downloaded))
        return;
    Util::ShowInfoBox(tag == DownloadAndReplace ? "自选股下载成功" : "自选股同步成功", SyncTitle);
    // Listeners are told that the default group changed so they reload it.
    base::NotificationCenter::shared().post(
        DataManager::MyStockSwitchCenter, self(),
        {{"MSG_ID", "AddedNewStock"},
         {"Data", base::Dict{{"ModelName", "我的自选"}, {"ModelFileName", MyStockFile}}}});
}

// Writes the downloaded codes into the default group; false when nothing was written (a damaged
// file is kept, a failed write is reported by the keeper of the files).
bool DataBase::writeDownloadedStocks(int tag, const base::Array &downloaded) {
    base::Array stocks;
    // Replace starts from an empty list; merge starts from the current one, so local [A, B] with
    // downloaded [B, C] becomes [A, B, C], while replace gives [B, C].
    if (tag == DownloadAndMerge) {
        std::optional<base::Array> current = readMyStockList();
        if (!current) {
            Util::ShowInfoBox(DataManager::DamagedGroupText, SyncTitle);
            return false;
        }
        stocks = current->copy();
    }
    for (const base::Value &code : downloaded)
        addStock(stocks, code.stringValue());
    return DataManager::sharedDataManager().SaveMyStockArray(stocks, MyStockFile);
}

void DataBase::abandonSyncMyStock() {
    // Returns the old flag and clears it: only a sync still in flight gets a failure message, and
    // a repeated failure report stays silent.
    if (!std::exchange(m_isDownloadMyStock, false))
        return;
    bool upload = m_syncMyStockTag == Upload;
    // With the connection up, the server failed to answer; with it down, the link was lost, which
    // for an upload leaves its outcome unknown.
    if (isHQConnected())
        Util::ShowInfoBox(upload ? FailedUploadText : FailedDownloadText, SyncTitle);
    else
        Util::ShowInfoBox(upload ? LostUploadText : LostDownloadText, SyncTitle);
}
