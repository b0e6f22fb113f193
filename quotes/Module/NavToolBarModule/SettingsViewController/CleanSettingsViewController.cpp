/*
 * A two-section settings page, each section with one row, whose confirm alerts wipe user state.
 * The account path first deletes images and plists under the documents folder and reloads the user
 * files. It then puts every watch-list screen back to its default group, selects the home tab and
 * logs out through the parent settings screen. The history path clears temporary files for the
 * quote date.
 */
#include "Module/NavToolBarModule/SettingsViewController/CleanSettingsViewController.h"

#include "Module/NavToolBarModule/SettingsViewController/SettingsViewController.h"

#include "DataBase/DataBase.h"
#include "Module/MyStock/MyStockViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "Module/StockDataBaseMgnt/LocalFileFunc/LocalFileFunc.h"

#include "base/FileManager.h"
#include "base/Paths.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// Matching is exact and case-sensitive, so both spellings are listed; ".Jpg" would not be removed.
constexpr std::array<const char *, 7> kCleanedExtensions = {".jpg", ".JPG", ".jpeg", ".JPEG",
                                                            ".png", ".PNG", ".plist"};

} // namespace

CleanSettingsViewController::CleanSettingsViewController() {
    setTitle(kTitle);
    sectionArray = {"用户", "数据"};
    itemArray = {"清除账户信息"};
    userArray = {"清除历史数据"};
}

int CleanSettingsViewController::rowCount(int) const {
    return 1;
}

std::string CleanSettingsViewController::rowText(ui::IndexPath path) const {
    // Section 0 reads the item from itemArray; any other section reads it from userArray.
    return path.section == 0 ? itemArray[0] : userArray[0];
}

std::string CleanSettingsViewController::footerText(int section) const {
    return section == 0 ? "清除所有用户的配置信息" : "清除历史查看过得走势和K线数据";
}

void CleanSettingsViewController::rowSelected(ui::IndexPath path) {
    if (path.section == 0)
        showAlert("清除账户信息", "是否清除账户信息，恢复成初始状态", "取消", {"确定"}, kAccountTag);
    else
        showAlert("清除历史数据", "是否清除历史数据", "取消", {"确定"}, kHistoryTag);
}

void CleanSettingsViewController::alertAnswered(ui::Alert &alert, int index) {
    // Only answer index 1 acts; any other index leaves everything untouched.
    if (index != 1)
        return;
    if (alert.tag == kAccountTag) {
        clearAccount();
    } else if (alert.tag == kHistoryTag) {
        const base::Ref<NetDataCenter> &layer = DataBase::sharedDataBase()->IO_NetDataCenter();
        // Without a net data center, the date passed is 0.
        LocalFileFunc::clearTempFiles(layer ? layer->IO_QuotesDate : 0);
    }
}

void CleanSettingsViewController::clearAccount() {
    // The files go first, and the reload then makes memory match them before the screens are
    // reset.
    cleanSettingsDoc();
    // What is still in memory would be written back by the next save: start from the defaults.
    DataManager::sharedDataManager().reloadUserFiles();
    base::Ref<ui::View> host = DataManager::sharedDataManager().msgboxParentHandle.lock();
    ui::Window *window = host ? host->window() : nullptr;
    auto *tabs = dynamic_cast<ui::TabBarController *>(window ? window->rootViewController() : nullptr);
    // Only watch-list screens sitting inside a navigation controller on a tab are reset; without a
    // tab bar root, the reset and the tab switch are skipped and only the logout runs.
    if (tabs) {
        // The watch-list screens return to the default group before the home tab shows.
        for (const auto &tab : tabs->viewControllers())
            if (auto *nav = dynamic_cast<ui::NavigationController *>(tab.get()))
                for (const auto &screen : nav->viewControllers())
                    if (auto *watchList = dynamic_cast<MyStockViewController *>(screen.get()))
                        watchList->ResetMyModuleAndStockArray();
        tabs->setSelectedIndex(0);
    }
    // The logout happens only if the parent settings screen is still alive.
    if (auto settings = parentTarget.lock())
        settings->LogoutCurrentAccount();
}

void CleanSettingsViewController::cleanSettingsDoc() {
    cleanDirectory(base::Paths::documents());
}

void CleanSettingsViewController::cleanDirectory(const std::string &directory) {
    namespace fs = std::filesystem;
    // An error while walking ends the loop, so part of the folder may stay. Folders without
    // permission are skipped, and errors on a single entry or on removal are ignored.
    std::error_code walking;
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, walking),
        end;
    for (; !walking && it != end; it.increment(walking)) {
        // The entry itself, never what a link points to.
        std::error_code error;
        fs::file_status status = it->symlink_status(error);
        if (error || !fs::is_regular_file(status))
            continue;
        // A save cut short leaves its temporary beside the file, with what the file was to hold.
        const std::string name = it->path().filename().string();
        // For a temporary file, its target's name decides the extension, so an unfinished save of
        // a plist is removed with the plists; any other file is judged by its own name.
        std::string extension =
            std::filesystem::path(base::FileManager::atomicWriteTarget(name).value_or(name))
                .extension()
                .string();
        if (std::find(kCleanedExtensions.begin(), kCleanedExtensions.end(), extension) !=
            kCleanedExtensions.end())
            fs::remove(it->path(), error);
    }
}
