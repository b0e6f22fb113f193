/*
 * Reads and writes the user's property lists in the documents directory through one process-wide
 * DataManager. Reads fall back to the bundle copy of the same name while the user's file is
 * missing, and a group file that exists but is not an array counts as damaged, so changes to it
 * are refused rather than written over it. Every write goes through write(), and the notifications
 * sent by post() come only after a successful write. Message boxes without a parent go to
 * hostView(), and whenHostIsUp() defers them by one pass of the main run loop while there is none.
 * initData must run first: it loads the configuration that the import and every configuration save
 * depend on.
 */
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "Common/FileFunc.h"
#include "Components/CMAlertView.h"
#include "EncryptorAES.h"
#include "Module/NewsViewController/BreakingNewsTipView.h"
#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/NotificationCenter.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "base/Str.h"
#include "ui/Alert.h"
#include "ui/Application.h"
#include "ui/Window.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

constexpr const char *ModuleListName = "MyStockModuleList";
constexpr const char *TipHelpName = "TipHelpSettings";
constexpr const char *UserConfigName = "UserConfig";
constexpr const char *RecentFile = "LatestRecentViewed.plist";
constexpr const char *BrowseFile = "LatestBrowseViewed.plist";
constexpr const char *ImportedGroupFile = "MyStockList.plist";
// The older program's file, which importOldVersionConfig reads once; ImportFlag is the
// configuration key that stops that import once it is false.
constexpr const char *OldConfigFile = "UserConfig2012.stk";
constexpr const char *ImportFlag = "needReadOldVersionConfig";
// The configuration holds the enciphered market password: readable by the owner only.
constexpr unsigned PrivateFileMode = 0600;

std::string plistName(std::string_view name) {
    return std::string(name) + ".plist";
}

// A group's file name comes from a file itself, so it must not lead out of the documents directory.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The user's copy: nothing when it is missing, null when it is there but unreadable.
std::optional<base::Value> readUserCopy(const std::string &path) {
    if (!base::FileManager::exists(path))
        return std::nullopt;
    // A file that exists but cannot be parsed gives an engaged optional holding a null Value, so
    // callers can tell damage (engaged but not an array or dict) from absence (nullopt).
    return base::PropertyList::read(path).value_or(base::Value());
}

base::Value readBundleCopy(std::string_view name) {
    std::optional<std::string> path = base::Bundle::main().pathFor(name, "plist");
    // Null when the bundle has no such property list or it cannot be parsed.
    return path ? base::PropertyList::read(*path).value_or(base::Value()) : base::Value();
}

base::Array arrayIn(const base::Value &value) {
    // Any value that is not an array, null included, becomes an empty array.
    return value.array() ? *value.array() : base::Array();
}

bool hasCode(const base::Value &entry, std::string_view code) {
    const base::Value stored = entry["MarketCode"];
    return stored.string() && *stored.string() == code;
}

bool isHelp(const base::Value &entry, int helpId) {
    const base::Value id = entry["TIP_HELP_ID"];
    return id.isNumber() && id.intValue() == helpId;
}

base::Dict entry(const std::string &stockName, const std::string &marketCode) {
    return {{"MarketCode", marketCode}, {"StockName", stockName}};
}

} // namespace

namespace {

base::Ref<DataManager> &sharedManagerSlot() {
    // Kept apart from sharedDataManager so that resetSharedDataManager can replace the instance in
    // the same slot.
    static base::Ref<DataManager> instance;
    return instance;
}

} // namespace

DataManager &DataManager::sharedDataManager() {
    // The lock makes concurrent first calls create one instance; later calls return it until
    // resetSharedDataManager puts another in its place.
    static std::mutex lock;
    std::lock_guard guard(lock);
    base::Ref<DataManager> &instance = sharedManagerSlot();
    if (!instance)
        instance.reset(new DataManager);
    return *instance;
}

void DataManager::resetSharedDataManager() {
    sharedManagerSlot().reset(new DataManager);
}

std::string DataManager::dataFilePath(std::string_view fileName) const {
    return FileFunc::getFilePath(fileName);
}

void DataManager::initData() {
    reloadUserFiles();
    gSettingsPopoverVC = nullptr;
    gBreakingNewsPopoverVC = nullptr;
    // Runs after reloadUserFiles, because it looks up the flag in gUserConfigDict and its save is
    // refused when damagedConfigHeld_ is set.
    importOldVersionConfig();
    // On a repeated initData this dismisses the earlier alert before alertTipInfo_ is replaced.
    removeShowAlertTipInfo();
    alertTipInfo_ =
        base::make<ui::Alert>("提示", "网络连接已断开，请检查本地网络是否畅通...",
                              base::Weak<ui::AlertDelegate>(), "关闭", std::vector<std::string>{});
}

void DataManager::reloadUserFiles() {
    gMyStockModelArray = GetCurrentModelsArray();
    gLatestRecentViewedArray = GetLatestRecentViewed();
    gLatestBrowseViewedArray = GetLatestBrowseViewed();
    // Left empty here; IsFirstShowHelp and SetHelpShowState read the flags afresh on each call.
    gTipHelpArray = base::Array();
    gUserConfigDict = base::Dict();
    const std::string configPath = dataFilePath(plistName(UserConfigName));
    std::optional<base::Value> userConfig = readUserCopy(configPath);
    // Set only when the user's copy exists, is not a dict and could not be moved aside; a missing
    // file, a readable dict or a successful move leaves saves allowed.
    damagedConfigHeld_ = userConfig && !userConfig->dict() &&
                         !keepDamagedFileAside(UserConfigName, {ConfigResetTitle, ConfigResetText,
                                                                ConfigKeptText, ConfigNotKeptText});
    // A missing or unreadable user copy gives way to the bundle defaults; when the bundle has none
    // either, gUserConfigDict stays empty.
    base::Value config = userConfig && userConfig->dict() ? *userConfig : readBundleCopy(UserConfigName);
    if (const base::Dict *entries = config.dict())
        for (const auto &[key, value] : *entries)
            gUserConfigDict.set(key, value);
}

void DataManager::importOldVersionConfig() {
    // Only a flag that is present and false skips the import; on the first start after an upgrade
    // the key is absent and the import goes on.
    if (const base::Value *flag = gUserConfigDict.find(ImportFlag); flag && !flag->boolValue())
        return;
    // The flag is cleared and saved before importing, so a missing or malformed old file is not
    // retried at the next start.
    gUserConfigDict.set(ImportFlag, false);
    SaveUserConfigFile();
    // The flag alone is not enough: when it could not be saved, the import would run again at the
    // next start and replace whatever the user collected since.
    if (base::FileManager::exists(dataFilePath(ImportedGroupFile)))
        return;
    std::optional<base::Value> old = base::PropertyList::read(dataFilePath(OldConfigFile));
    const base::Value stocks = old ? (*old)["SelfSelectStock"] : base::Value();
    if (!old || !old->dict() || !stocks.array())
        return;
    base::Array imported;
    // Items that are not dicts are skipped; the old "name" and "code" become StockName and
    // MarketCode.
    for (const base::Value &item : *stocks.array())
        if (item.dict())
            imported.add(entry(item["name"].stringValue(), item["code"].stringValue()));
    write(imported, ImportedGroupFile);
}

bool DataManager::keepDamagedFileAside(std::string_view name, const DamagedFileTexts &texts) {
    namespace fs = std::filesystem;
    // Still a property list by name, so that clearing the user's data clears it with the rest.
    auto asideName = [name](int n) {
        // For the configuration, n = 1 gives "UserConfig.damaged.plist" and n = 2 gives
        // "UserConfig.damaged-2.plist".
        return std::string(name) + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "") + ".plist";
    };
    int n = 1;
    while (base::FileManager::exists(dataFilePath(asideName(n))))
        ++n;
    std::error_code error;
    // The error_code overload reports a failed move without throwing.
    fs::rename(dataFilePath(plistName(name)), dataFilePath(asideName(n)), error);
    // It may hold a saved password or account.
    std::error_code ignored;
    // A failure to narrow the permissions is ignored; the file counts as moved.
    if (!error)
        fs::permissions(dataFilePath(asideName(n)), fs::perms::owner_read | fs::perms::owner_write, ignored);
    // A successful move forgets an earlier failure, so a later failure is told again; a failure
    // for a name already held returns at once without a second alert.
    if (!error)
        heldDamagedFiles_.erase(std::string(name));
    else if (!heldDamagedFiles_.emplace(name).second)
        return false;
    std::string message = texts.reset;
    message += error ? std::string(texts.notKept) : base::str::format(texts.kept, asideName(n));
    // Deferred through whenHostIsUp because this runs at start-up, before any window exists.
    whenHostIsUp("showDamagedFile", [title = std::string(texts.title), message](ui::View &) {
        base::make<ui::Alert>(title, message, base::Weak<ui::AlertDelegate>(), "关闭",
                              std::vector<std::string>{})
            ->show();
    });
    return !error;
}

base::Array DataManager::GetCurrentModelsArray() const {
    base::Value groups = readUserCopy(dataFilePath(plistName(ModuleListName))).value_or(base::Value());
    // Unlike a group, an unreadable group list falls back to the bundle copy.
    return arrayIn(groups.array() ? groups : readBundleCopy(ModuleListName));
}

std::optional<base::Array> DataManager::readGroup(std::string_view modelFileName) const {
    // A name that would leave the documents directory is treated like a damaged file.
    if (!isPlainName(modelFileName))
        return std::nullopt;
    std::optional<base::Value> stocks = readUserCopy(dataFilePath(plistName(modelFileName)));
    if (!stocks)
        return arrayIn(readBundleCopy(modelFileName));
    if (!stocks->array())
        return std::nullopt;
    return *stocks->array();
}

base::Array DataManager::GetCurrentMyStockArrayByModelName(std::string_view modelFileName) const {
    return readGroup(modelFileName).value_or(base::Array());
}

bool DataManager::IsMyStockFileDamaged(std::string_view modelFileName) const {
    // True also for a name that isPlainName rejects.
    return !readGroup(modelFileName);
}

bool DataManager::IsStockInMyStock(std::string_view code, std::string_view modelFileName) const {
    // A damaged group reads as empty, so the answer is false.
    base::Array stocks = GetCurrentMyStockArrayByModelName(modelFileName);
    return std::any_of(stocks.begin(), stocks.end(), [&](const base::Value &e) { return hasCode(e, code); });
}

bool DataManager::AddNewStockToModel(const std::string &modelName, const std::string &modelFileName,
                                     const std::string &stockName, const std::string &marketCode) {
    return changeGroup(modelName, modelFileName, stockName, marketCode, true);
}

bool DataManager::DelNewStockToModel(const std::string &modelName, const std::string &modelFileName,
                                     const std::string &stockName, const std::string &marketCode) {
    return changeGroup(modelName, modelFileName, stockName, marketCode, false);
}

bool DataManager::changeGroup(const std::string &modelName, const std::string &modelFileName,
                              const std::string &stockName, const std::string &marketCode, bool add) {
    std::optional<base::Array> stocks = readGroup(modelFileName);
    if (!stocks) {
        ShowAlertView(DamagedGroupText);
        return false;
    }
    // Edits a local copy; the stored file changes only through SaveMyStockArray below.
    auto &items = stocks->items();
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const base::Value &e) { return hasCode(e, marketCode); });
    if (add && found != items.end()) {
        ShowAlertView(ExistsText);
        return false;
    }
    // Removing a code that is not in the group returns false with neither a message nor a
    // notification.
    if (!add && found == items.end())
        return false;
    // An added stock goes to the top; a removal takes only the first entry that find_if matched.
    if (add)
        items.insert(items.begin(), entry(stockName, marketCode));
    else
        items.erase(found);
    if (!SaveMyStockArray(*stocks, modelFileName))
        return false;
    // The same message id serves both adding and removing.
    post("AddedNewStock", {{"ModelName", modelName},
                           {"ModelFileName", modelFileName},
                           {"StockName", stockName},
                           {"MarketCode", marketCode}});
    return true;
}

bool DataManager::SaveMyStockArray(const base::Array &array, std::string_view modelFileName) {
    // Checked here too because SaveMyStockArray is public and is called with names that did not
    // pass through readGroup.
    if (!isPlainName(modelFileName)) {
        ShowAlertView(WriteFailedText);
        return false;
    }
    return write(array, plistName(modelFileName));
}

void DataManager::AddLatestRecentViewed(const std::string &stockName, const std::string &marketCode) {
    addLatest(gLatestRecentViewedArray, RecentFile, stockName, marketCode);
}

void DataManager::AddLatestBrowseViewed(const std::string &stockName, const std::string &marketCode) {
    if (addLatest(gLatestBrowseViewedArray, BrowseFile, stockName, marketCode))
        post("AddedLatestBrowse", {{"StockName", stockName}, {"MarketCode", marketCode}});
}

bool DataManager::addLatest(base::Array &list, const char *fileName, const std::string &stockName,
                            const std::string &marketCode) {
    // Works on a copy so that the list in memory stays as it was when the write fails.
    base::Array changed = list.copy();
    // Every earlier entry with the code goes, so a security appears once.
    std::erase_if(changed.items(), [&](const base::Value &e) { return hasCode(e, marketCode); });
    // Trimmed before the insert: 20 entries without the code lose the last and gain the new one,
    // ending at 20; if the code was there, the erase leaves 19 and nothing is trimmed.
    if (changed.size() >= MaxLatestCount)
        changed.remove(changed.size() - 1);
    changed.insert(0, entry(stockName, marketCode));
    if (!write(changed, fileName))
        return false;
    list.items() = changed.items();
    return true;
}

base::Array DataManager::GetLatestRecentViewed() const {
    // A missing or unreadable file gives an empty list; there is no bundle default.
    return arrayIn(readUserCopy(dataFilePath(RecentFile)).value_or(base::Value()));
}

base::Array DataManager::GetLatestBrowseViewed() const {
    return arrayIn(readUserCopy(dataFilePath(BrowseFile)).value_or(base::Value()));
}

void DataManager::reloadTipHelp() {
    base::Value flags = readUserCopy(dataFilePath(plistName(TipHelpName))).value_or(base::Value());
    // The user's copy when it is a list, otherwise the bundle defaults.
    gTipHelpArray = arrayIn(flags.array() ? flags : readBundleCopy(TipHelpName));
}

bool DataManager::IsFirstShowHelp(int helpId) {
    reloadTipHelp();
    const auto &items = gTipHelpArray.items();
    auto last =
        std::find_if(items.rbegin(), items.rend(), [&](const base::Value &e) { return isHelp(e, helpId); });
    // Searching from the end lets the last entry with the id decide; with no such entry the help
    // is still to be shown.
    return last == items.rend() || (*last)["IsShow"].boolValue();
}

void DataManager::SetHelpShowState(bool isShow, int helpId) {
    reloadTipHelp();
    // Each entry with the id gets the new IsShow, so the last one, which IsFirstShowHelp reads,
    // agrees.
    for (base::Value &item : gTipHelpArray)
        if (isHelp(item, helpId)) {
            base::Dict shown = item.dict()->copy();
            shown.set("IsShow", isShow);
            item = shown;
        }
    // The whole list is written, bundle defaults included; an id without an entry gains none, so
    // IsFirstShowHelp keeps answering true for it.
    write(gTipHelpArray, plistName(TipHelpName));
}

bool DataManager::SaveUserConfigFile() {
    // While the unreadable configuration is held in place, no save may replace it.
    if (damagedConfigHeld_) {
        ShowAlertView(WriteFailedText);
        return false;
    }
    return write(gUserConfigDict, plistName(UserConfigName), PrivateFileMode);
}

int DataManager::GetTradeAddedAccountIndex() const {
    const base::Value *index = gUserConfigDict.find("TradeAddedAccountIndex");
    // 0 when the key is absent.
    return index ? int(index->intValue()) : 0;
}

bool DataManager::SetTradeAddedAccountIndex(int index) {
    constexpr const char *key = "TradeAddedAccountIndex";
    // An unchanged index returns true without writing.
    if (index == GetTradeAddedAccountIndex())
        return true;
    // The earlier value is kept to undo a failed save; a null one means the key was absent, so it
    // is removed again.
    const base::Value before = gUserConfigDict.get(key);
    gUserConfigDict.set(key, index);
    if (SaveUserConfigFile())
        return true;
    if (before.isNull())
        gUserConfigDict.remove(key);
    else
        gUserConfigDict.set(key, before);
    return false;
}

void DataManager::SaveLoginNamePwd(const std::string &loginName, const std::string &loginPwd,
                                   bool isSavePwd) {
    auto encipher = [](const std::string &text) {
        // A failed encryption stores an empty string.
        return EncryptorAES::encryptBase64String(text, EncryptorAES::LoginKeyString, false).value_or("");
    };
    gUserConfigDict.set("MainLoginName", loginName.empty() ? std::string() : encipher(loginName));
    gUserConfigDict.set("MainLoginPwd", isSavePwd && !loginPwd.empty() ? encipher(loginPwd) : std::string());
    gUserConfigDict.set("IsSaveMainLoginPwd", isSavePwd);
    // The result is ignored: if the save fails, the new values stay in memory for this run only.
    SaveUserConfigFile();
}

void DataManager::SetAutoLogin(bool isAutoLogin) {
    gUserConfigDict.set("IsAutoMainLogin", isAutoLogin);
    SaveUserConfigFile();
}

void DataManager::ShowAlertView(const std::string &text, ui::View *parentView) {
    auto show = [text](ui::View &parent) {
        // A 220 by 100 box centred on the midpoint of the parent's bounds.
        auto box = base::make<CMAlertView>(gfx::Rect{0, 0, 220, 100});
        box->SetAlertInfoText(text);
        box->setCenter({parent.bounds().midX(), parent.bounds().midY()});
        parent.addSubview(box);
    };
    if (parentView)
        show(*parentView);
    else
        whenHostIsUp("ShowAlertView", show);
}

base::Ref<ui::View> DataManager::hostView() const {
    // The tab bar's view first, then the key window; null before either exists.
    if (base::Ref<ui::View> host = msgboxParentHandle.lock())
        return host;
    ui::Window *window = ui::Application::shared().keyWindow();
    return window ? window->self<ui::View>() : nullptr;
}

void DataManager::whenHostIsUp(const char *name, std::function<void(ui::View &)> show) {
    if (base::Ref<ui::View> host = hostView()) {
        show(*host);
        return;
    }
    // The deferred call looks up sharedDataManager() again instead of holding this object, and
    // shows nothing if there is still no host.
    base::RunLoop::main().performAfter(0, base::Action(name, [show](base::Object *) {
                                           if (base::Ref<ui::View> host = sharedDataManager().hostView())
                                               show(*host);
                                       }));
}

void DataManager::ShowAlertTipInfo(const std::string &text) {
    // There is no alert before initData creates it.
    if (!alertTipInfo_)
        return;
    // Dismissed first so that a visible alert is shown again with the new text.
    alertTipInfo_->dismiss(0, false);
    alertTipInfo_->messageLabel().setText(text);
    alertTipInfo_->show();
}

void DataManager::removeShowAlertTipInfo() {
    if (alertTipInfo_)
        alertTipInfo_->dismiss(0, false);
}

void DataManager::ShowBreakingNews(const std::string &title, const std::string &dateTime,
                                   const std::string &news) {
    base::Ref<ui::View> host = msgboxParentHandle.lock();
    // Only the tab bar's view serves here, not the key window; without it the news is dropped.
    if (!host)
        return;
    base::Ref<BreakingNewsTipView> tip = BreakingNewsTipView::create({10, 64, 300, 160});
    tip->titleLabel().setText(title);
    tip->dateTimeLabel().setText(dateTime);
    tip->newsLabel().setText(news);
    host->addSubview(tip);
}

bool DataManager::write(const base::Value &value, const std::string &fileName, unsigned mode) {
    // The mode is 0666 unless given; the configuration passes PrivateFileMode.
    if (base::PropertyList::write(value, dataFilePath(fileName), mode))
        return true;
    ShowAlertView(WriteFailedText);
    return false;
}

void DataManager::post(const char *msgId, base::Dict data) {
    // Observers receive this object as sender and {"MSG_ID", "Data"} as the payload.
    base::NotificationCenter::shared().post(MyStockSwitchCenter, self(),
                                            {{"MSG_ID", msgId}, {"Data", std::move(data)}});
}
