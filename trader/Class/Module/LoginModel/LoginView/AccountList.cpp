/*
 * Reads, writes and merges the saved broker-account list. kKeys pairs each plist key with a
 * SavedBrokerAccount member, so fromDict and toDict share one table. readFile tells a missing file
 * apart from one that cannot be read; load sets an unreadable file aside and save refuses to write
 * over one. store decides which entry a successful login fills, takes into use or adds in front.
 */
#include "Class/Module/LoginModel/LoginView/AccountList.h"

#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"

#include <array>
#include <optional>
#include <utility>

namespace {

using Field = std::string SavedBrokerAccount::*;

// A member with no row here is neither read nor written.
constexpr std::array<std::pair<const char *, Field>, 9> kKeys{{
    {"SecuritiesName", &SavedBrokerAccount::securitiesName},
    {"Mobile", &SavedBrokerAccount::mobile},
    {"MobileCheckNum", &SavedBrokerAccount::mobileCheckNum},
    {"AreaName", &SavedBrokerAccount::areaName},
    {"DepartmentName", &SavedBrokerAccount::departmentName},
    {"DepartmentCode", &SavedBrokerAccount::departmentCode},
    {"AccountType", &SavedBrokerAccount::accountType},
    {"Account", &SavedBrokerAccount::account},
    {"NeedSelectDep", &SavedBrokerAccount::needSelectDep},
}};

} // namespace

SavedBrokerAccount SavedBrokerAccount::fromDict(const base::Dict &dict) {
    SavedBrokerAccount entry;
    for (const auto &[key, field] : kKeys) {
        const base::Value *value = dict.find(key);
        const std::string *text = value ? value->string() : nullptr;
        // A key that is missing, or holds something other than a string, reads as empty.
        entry.*field = text ? *text : std::string();
    }
    return entry;
}

base::Dict SavedBrokerAccount::toDict() const {
    base::Dict dict;
    for (const auto &[key, field] : kKeys)
        dict.set(key, this->*field);
    return dict;
}

bool SavedBrokerAccount::sameBranch(const SavedBrokerAccount &other) const {
    return securitiesName == other.securitiesName && mobile == other.mobile &&
           mobileCheckNum == other.mobileCheckNum && areaName == other.areaName &&
           departmentName == other.departmentName && departmentCode == other.departmentCode &&
           needSelectDep == other.needSelectDep;
}

namespace AccountList {

std::string path() {
    return base::Paths::documents() + "/" + kFileName;
}

namespace {

// The file's list: none when there is no file, nothing when it is there but no list.
std::optional<SavedBrokerAccounts> readFile() {
    SavedBrokerAccounts accounts;
    // No file means an empty list rather than a failure, so a first save goes ahead.
    if (!base::FileManager::exists(path()))
        return accounts;
    std::optional<base::Value> file = base::PropertyList::read(path());
    const base::Array *array = file ? file->array() : nullptr;
    // A file that is present but not a readable array yields nullopt. load treats that as damage,
    // and save treats it as a reason not to write.
    if (!array)
        return std::nullopt;
    // Items that are not dictionaries are skipped; they do not fail the whole file.
    for (const base::Value &item : *array)
        if (const base::Dict *dict = item.dict())
            accounts.push_back(SavedBrokerAccount::fromDict(*dict));
    return accounts;
}

} // namespace

SavedBrokerAccounts load() {
    if (std::optional<SavedBrokerAccounts> accounts = readFile())
        return *accounts;
    DataManager::sharedDataManager().keepDamagedFileAside(
        kName, {kDamagedTitle, kDamagedText, kDamagedKeptText, kDamagedNotKeptText});
    return {};
}

bool save(const SavedBrokerAccounts &accounts) {
    // An unreadable file still in place blocks the write, so its contents are never lost to an
    // overwrite.
    if (!readFile())
        return false;
    base::Array array;
    for (const SavedBrokerAccount &entry : accounts)
        array.add(entry.toDict());
    // Mode 0600 gives read and write to the file's owner only.
    return base::PropertyList::write(array, path(), 0600);
}

StoreResult store(SavedBrokerAccounts &accounts, int inUse, const SavedBrokerAccount &current) {
    const int count = int(accounts.size());
    // First pass: an entry equal in branch and account is only taken into use, and the list is
    // unchanged.
    for (int i = 0; i < count; ++i)
        if (accounts[size_t(i)].sameBranch(current) && accounts[size_t(i)].account == current.account)
            return {i, false};
    // Second: the entry in use takes the current account when either side's is empty. For example,
    // "" in use and "123" current gives "123"; "123" in use and "" current leaves the entry with
    // "". Both report a change.
    if (inUse >= 0 && inUse < count) {
        SavedBrokerAccount &used = accounts[size_t(inUse)];
        if (used.sameBranch(current) && (current.account.empty() || used.account.empty())) {
            used.account = current.account;
            return {inUse, true};
        }
    }
    // Third: only the first entry of the same branch is weighed. Without an account, it takes the
    // current one. With one while the login has none, the list and index stay. With both set, the
    // loop breaks to insert.
    for (int i = 0; i < count; ++i) {
        SavedBrokerAccount &entry = accounts[size_t(i)];
        if (!entry.sameBranch(current))
            continue;
        if (entry.account.empty()) {
            entry.account = current.account;
            return {i, !current.account.empty()};
        }
        if (current.account.empty())
            return {inUse, false};
        break;
    }
    // The newest entry goes in at index 0, and every other entry's index rises by one.
    accounts.insert(accounts.begin(), current);
    return {0, true};
}

// For example, stored 3 and deleted 1 give 2; deleted 3 gives -1; deleted 5 leaves 3. Stored -1
// stays -1 for any deleted index of 0 or more.
int indexAfterDeletion(int stored, int deleted) {
    if (deleted < stored)
        return stored - 1;
    return deleted == stored ? -1 : stored;
}

} // namespace AccountList
