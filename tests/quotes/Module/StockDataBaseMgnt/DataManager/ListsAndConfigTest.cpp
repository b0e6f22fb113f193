/*
 * Tests DataManager's user files through the UserFiles fixture. These are the recently browsed and
 * viewed security lists, help-tip flags, and the configuration with its enciphered saved login.
 * The tests also cover recovery from a damaged configuration, owner-only permissions, and a
 * one-time import of the watch list from the older program's configuration. Each test acts on dm,
 * then compares its in-memory arrays and dictionary or the files read back through stored and
 * contents, together with what was posted, toasted or reported as a reset. A call to initData
 * plays a new start that rereads the files.
 */
#include "UserFilesFixture.h"

#include "EncryptorAES.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

using base::Array;
using base::Dict;
using base::Value;

// A second visit to SH600000 replaces its entry, name included, and moves it to the front instead
// of adding a duplicate. Each call posts one notice, the last carrying the name and code just
// given.
TEST_F(UserFiles, BrowsingMovesTheSecurityToTheTopAndAnnouncesIt) {
    dm.AddLatestBrowseViewed("浦发银行", "SH600000");
    dm.AddLatestBrowseViewed("平安银行", "SZ000001");
    dm.AddLatestBrowseViewed("浦发", "SH600000");

    const Array expected{stock("SH600000", "浦发"), stock("SZ000001", "平安银行")};
    EXPECT_EQ(dm.gLatestBrowseViewedArray, expected);
    EXPECT_EQ(dm.GetLatestBrowseViewed(), expected);
    ASSERT_EQ(posts().size(), 3u);
    EXPECT_EQ(posts()[2], (Dict{{"MSG_ID", "AddedLatestBrowse"},
                                {"Data", Dict{{"StockName", "浦发"}, {"MarketCode", "SH600000"}}}}));
}

// Of 21 additions the newest 20 stay, newest first: SZ300020 leads, SZ300001 ends and SZ300000 is
// dropped. Unlike browsing, recent views post nothing.
TEST_F(UserFiles, RecentListsKeepTheTwentyNewest) {
    for (int i = 0; i < 21; ++i)
        dm.AddLatestRecentViewed("股" + std::to_string(i), "SZ" + std::to_string(300000 + i));
    Array recent = dm.GetLatestRecentViewed();
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent[0], Value(stock("SZ300020", "股20")));
    EXPECT_EQ(recent[19], Value(stock("SZ300001", "股1")));
    EXPECT_EQ(dm.gLatestRecentViewedArray, recent);
    EXPECT_TRUE(posts().empty());

    // Emptying the array and starting again restores it, which shows the list was saved to disk.
    dm.gLatestRecentViewedArray = Array();
    dm.initData();
    EXPECT_EQ(dm.gLatestRecentViewedArray, recent);
}

TEST_F(UserFiles, AFailedListWriteKeepsTheListAndAnnouncesNothing) {
    dm.AddLatestBrowseViewed("浦发银行", "SH600000");
    breakDocuments();
    // This write fails, so the list keeps only the first entry, no second notice is posted, and
    // one toast carries the write-failure text.
    dm.AddLatestBrowseViewed("平安银行", "SZ000001");
    EXPECT_EQ(dm.gLatestBrowseViewedArray, (Array{stock("SH600000", "浦发银行")}));
    EXPECT_EQ(posts().size(), 1u);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{DataManager::WriteFailedText});
}

TEST_F(UserFiles, HelpIsShownUntilTheLastEntryForItsIdSaysOtherwise) {
    // The bundle default lists ids 0 to 3, all still to be shown.
    EXPECT_TRUE(dm.IsFirstShowHelp(2));
    // An id with no entry in the file, such as 42, still counts as to be shown.
    EXPECT_TRUE(dm.IsFirstShowHelp(42));
    dm.SetHelpShowState(false, 2);
    EXPECT_FALSE(dm.IsFirstShowHelp(2));
    EXPECT_TRUE(dm.IsFirstShowHelp(1));
    // The flag is written into the existing entry for id 2, the third of four, and no entry is
    // added.
    EXPECT_EQ(stored("TipHelpSettings.plist")[2], Value(Dict{{"TIP_HELP_ID", 2}, {"IsShow", false}}));
    EXPECT_EQ(stored("TipHelpSettings.plist").array()->size(), 4u);

    auto flag = [](int id, bool show) { return Dict{{"TIP_HELP_ID", id}, {"IsShow", show}}; };
    // With duplicates and a stray non-dictionary entry, the last entry for an id decides, so 5
    // shows. Setting a flag then rewrites every entry with that id and leaves the stray string in
    // place.
    store("TipHelpSettings.plist", Array{flag(5, false), "stray", flag(5, true), flag(6, false)});
    EXPECT_TRUE(dm.IsFirstShowHelp(5));
    EXPECT_FALSE(dm.IsFirstShowHelp(6));
    dm.SetHelpShowState(false, 5);
    EXPECT_EQ(stored("TipHelpSettings.plist"),
              Value(Array{flag(5, false), "stray", flag(5, false), flag(6, false)}));

    store("TipHelpSettings.plist", Array());
    // An empty list shows every id.
    EXPECT_TRUE(dm.IsFirstShowHelp(6));
}

TEST_F(UserFiles, ConfigurationStartsFromTheBundleCopyAndIsSavedOnChange) {
    // The start-up copy of the bundle's configuration has auto login on, the old-version import
    // marked done and account index 0; each setter saves the file at once.
    EXPECT_TRUE(dm.gUserConfigDict.find("IsAutoMainLogin")->boolValue());
    EXPECT_FALSE(dm.gUserConfigDict.find("needReadOldVersionConfig")->boolValue());
    EXPECT_EQ(dm.GetTradeAddedAccountIndex(), 0);

    dm.SetAutoLogin(false);
    dm.SetTradeAddedAccountIndex(3);
    EXPECT_EQ(stored("UserConfig.plist")["IsAutoMainLogin"], Value(false));
    EXPECT_EQ(stored("UserConfig.plist")["TradeAddedAccountIndex"], Value(3));

    // An unchanged index is not written again.
    ASSERT_TRUE(base::FileManager::remove(path("UserConfig.plist")));
    dm.SetTradeAddedAccountIndex(3);
    EXPECT_FALSE(base::FileManager::exists(path("UserConfig.plist")));

    // A stored file replaces the whole in-memory configuration instead of merging with the bundle
    // copy, so IsAutoMainLogin, which it lacks, is then missing.
    store("UserConfig.plist", Dict{{"TradeAddedAccountIndex", 2}, {"needReadOldVersionConfig", false}});
    dm.initData();
    EXPECT_EQ(dm.GetTradeAddedAccountIndex(), 2);
    EXPECT_EQ(dm.gUserConfigDict.find("IsAutoMainLogin"), nullptr);

    // A file that does not parse falls back to the bundle copy, whose IsShowNoticeAnnounce is
    // true.
    storeBytes("UserConfig.plist", "damaged");
    dm.initData();
    EXPECT_TRUE(dm.gUserConfigDict.find("IsShowNoticeAnnounce")->boolValue());
}

// Name and password are stored enciphered as base64 text, and an empty value as an empty string.
// The password is kept only when save is true, and the save flag is stored in every case. clear()
// deciphers with the same key and maps undecipherable text to "?" so it fails the comparison.
TEST_F(UserFiles, SavedLoginIsEncipheredAndThePasswordKeptOnlyWhenAsked) {
    struct Case {
        std::string name, password;
        bool save;
        std::string storedName, storedPassword;
    };
    for (const Case &c : std::vector<Case>{{"13800138000", "secret", true, "13800138000", "secret"},
                                           {"13800138000", "secret", false, "13800138000", ""},
                                           {"", "secret", true, "", "secret"},
                                           {"用户", "", true, "用户", ""}}) {
        SCOPED_TRACE(c.name + "/" + c.password);
        dm.SaveLoginNamePwd(c.name, c.password, c.save);
        Value config = stored("UserConfig.plist");
        auto clear = [](const Value &text) {
            const std::string cipher = text.stringValue();
            return cipher.empty()
                       ? std::string()
                       : EncryptorAES::decryptBase64String(cipher, "WbK53mt_ZP814QC").value_or("?");
        };
        EXPECT_EQ(clear(config["MainLoginName"]), c.storedName);
        EXPECT_EQ(clear(config["MainLoginPwd"]), c.storedPassword);
        // Checks the raw text too: it is empty exactly when the name is, since clear() would turn
        // empty text into an empty name either way.
        EXPECT_EQ(config["MainLoginName"].stringValue().empty(), c.storedName.empty());
        EXPECT_EQ(config["IsSaveMainLoginPwd"], Value(c.save));
    }
}

// The damaged file is not overwritten by the defaults the start-up saves: it is moved next to
// the new one, under a name that says so and readable by the owner only (it may hold the saved
// password), and the user is told once.
TEST_F(UserFiles, ADamagedConfigurationIsKeptAsideAndTheResetSaid) {
    storeBytes("UserConfig.plist", "damaged once");
    dm.initData();
    EXPECT_EQ(contents("UserConfig.damaged.plist"), "damaged once");
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(path("UserConfig.damaged.plist")).permissions() &
                  (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(stored("UserConfig.plist")["needReadOldVersionConfig"], Value(false));
    EXPECT_TRUE(dm.gUserConfigDict.find("IsAutoMainLogin")->boolValue());
    EXPECT_EQ(resets(), std::vector<std::string>{"设置文件已损坏，已恢复为默认设置。原设置文件已另存为"
                                                 "UserConfig.damaged.plist。"});
    // The saved defaults now parse, so a second start reports no further reset.
    dm.initData();
    EXPECT_EQ(resets().size(), 1u);

    // An earlier damaged copy is kept too.
    storeBytes("UserConfig.plist", "damaged twice");
    dm.initData();
    EXPECT_EQ(contents("UserConfig.damaged.plist"), "damaged once");
    // The second damaged copy takes the -2 suffix instead of replacing the first.
    EXPECT_EQ(contents("UserConfig.damaged-2.plist"), "damaged twice");
    ASSERT_EQ(resets().size(), 2u);
    EXPECT_NE(resets()[1].find("UserConfig.damaged-2.plist"), std::string::npos);
}

// Makes the file immutable for its lifetime, so that nobody, root included, can rename, replace or
// remove it; locked() is false where the file system or the process cannot.
class ImmutableFile {
public:
    // Locks at construction, and the destructor unlocks only what this object locked, so a failed
    // lock never clears a flag set elsewhere.
    explicit ImmutableFile(std::string path) : path_(std::move(path)) { locked_ = setImmutable(true); }
    ~ImmutableFile() {
        if (locked_)
            setImmutable(false);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;
    bool locked() const { return locked_; }

private:
    // Reads the current flags and toggles only the immutable bit; the result is true only when the
    // file opens and both ioctls succeed. Setting the bit normally needs CAP_LINUX_IMMUTABLE,
    // hence the skip below.
    bool setImmutable(bool on) const {
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string path_;
    bool locked_ = false;
};

// While the damaged file cannot be moved (here: locked at the start), it stays as it is: the
// defaults serve this run, no save writes over it even once the lock is gone, and the user is told
// so. The next start keeps it aside as usual.
TEST_F(UserFiles, ADamagedConfigurationThatCannotBeKeptAsideIsNotWrittenOver) {
    storeBytes("UserConfig.plist", "damaged, locked");
    {
        // The lock lasts only through initData, so the later saves meet an unlocked file and must
        // still leave it alone.
        ImmutableFile lock(path("UserConfig.plist"));
        if (!lock.locked())
            GTEST_SKIP() << "this file system or process cannot make a file immutable";
        dm.initData();
    }
    EXPECT_EQ(resets(),
              std::vector<std::string>{"设置文件已损坏，已恢复为默认设置。原设置文件无法另存，已原样保留，"
                                       "本次的设置更改不会保存。"});
    EXPECT_TRUE(dm.gUserConfigDict.find("IsAutoMainLogin")->boolValue());

    // Both setters change memory, so IsAutoMainLogin becomes false, but the file stays byte for
    // byte as it was, and each failed save toasts only the write-failure text.
    dm.SetAutoLogin(false);
    dm.SaveLoginNamePwd("13800138000", "secret", true);
    EXPECT_EQ(contents("UserConfig.plist"), "damaged, locked");
    EXPECT_FALSE(base::FileManager::exists(path("UserConfig.damaged.plist")));
    EXPECT_FALSE(dm.gUserConfigDict.find("IsAutoMainLogin")->boolValue());
    const std::vector<std::string> toasts = toastTexts();
    EXPECT_FALSE(toasts.empty());
    EXPECT_TRUE(std::all_of(toasts.begin(), toasts.end(),
                            [](const std::string &text) { return text == DataManager::WriteFailedText; }));

    // The next start can move the file and keeps it aside under the first damaged name, since no
    // copy exists yet; saving then works again.
    dm.initData();
    EXPECT_EQ(contents("UserConfig.damaged.plist"), "damaged, locked");
    dm.SetAutoLogin(false);
    EXPECT_EQ(stored("UserConfig.plist")["IsAutoMainLogin"], Value(false));
    ASSERT_EQ(resets().size(), 2u);
    EXPECT_NE(resets()[1].find("UserConfig.damaged.plist"), std::string::npos);
}

// The configuration holds the enciphered market password: like the broker account list, it is
// readable by its owner only, also when an older copy was not.
TEST_F(UserFiles, TheConfigurationIsReadableByTheOwnerOnly) {
    namespace fs = std::filesystem;
    // needReadOldVersionConfig false keeps this start from importing. Group and other read bits
    // are then added so the file starts wider than owner-only.
    store("UserConfig.plist", Dict{{"needReadOldVersionConfig", false}});
    fs::permissions(path("UserConfig.plist"), fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add);
    dm.initData();
    dm.SaveLoginNamePwd("13800138000", "secret", true);
    // After a save, no group or other bit remains and the owner can still read.
    fs::perms perms = fs::status(path("UserConfig.plist")).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
}

class OldVersionImport : public UserFiles {
protected:
    // Starts again as a first start after an upgrade from the older program.
    void restartWithOldConfig(const Value &old) {
        // Removing the saved configuration before initData is what makes this start read
        // UserConfig2012.stk.
        store("UserConfig2012.stk", old);
        ASSERT_TRUE(base::FileManager::remove(path("UserConfig.plist")));
        dm.initData();
    }
    // One entry in the older program's watch-list format.
    static Dict oldStock(const char *code, const char *name) { return {{"code", code}, {"name", name}}; }
};

TEST_F(OldVersionImport, FirstStartCopiesTheOldWatchListInOrderOnce) {
    // Non-dictionary entries are skipped, an entry without a name imports with an empty name, and
    // the order is kept. Once the import is marked done, a changed old file on the next start
    // imports nothing.
    restartWithOldConfig(
        Dict{{"SelfSelectStock", Array{oldStock("SH600000", "浦发银行"), "skipped",
                                       Dict{{"code", "SZ000002"}}, oldStock("SH601857", "中国石油")}}});
    const Array imported{stock("SH600000", "浦发银行"), stock("SZ000002", ""), stock("SH601857", "中国石油")};
    EXPECT_EQ(stored("MyStockList.plist"), Value(imported));
    EXPECT_EQ(stored("UserConfig.plist")["needReadOldVersionConfig"], Value(false));

    store("UserConfig2012.stk", Dict{{"SelfSelectStock", Array{oldStock("SZ000001", "平安银行")}}});
    dm.initData();
    EXPECT_EQ(stored("MyStockList.plist"), Value(imported));
}

TEST_F(OldVersionImport, AnExistingWatchListIsNeverReplaced) {
    // An existing watch list is kept even on a start that reads the old file.
    store("MyStockList.plist", Array{stock("HKHSI", "恒生指数")});
    restartWithOldConfig(Dict{{"SelfSelectStock", Array{oldStock("SH600000", "浦发银行")}}});
    EXPECT_EQ(stored("MyStockList.plist"), Value(Array{stock("HKHSI", "恒生指数")}));
}

TEST_F(OldVersionImport, AnOldConfigurationWithoutStocksImportsNothing) {
    // A SelfSelectStock that is not an array, or an old file that is not a dictionary, writes no
    // watch list yet marks the import done. An empty array writes an empty list.
    for (const Value &old : {Value(Dict{{"SelfSelectStock", "SH600000"}}), Value(Array{"x"})}) {
        restartWithOldConfig(old);
        EXPECT_FALSE(base::FileManager::exists(path("MyStockList.plist")));
        EXPECT_EQ(stored("UserConfig.plist")["needReadOldVersionConfig"], Value(false));
    }
    restartWithOldConfig(Dict{{"SelfSelectStock", Array()}});
    EXPECT_EQ(stored("MyStockList.plist"), Value(Array()));
}

} // namespace
