/*
 * Tests the watch-list sync that db->syncMyStock runs against the loopback quote server: type 1
 * replaces the local group with the server list, type 2 appends what the group lacks, and type 3
 * uploads the group's codes. SyncTest gives account u1 the server list {A, B}, logs in, and keeps
 * the userInfo of every MyStockSwitchCenter notification in announcements. Each test writes
 * MyStockList.plist, starts a sync, pumps until the sync box appears, then checks its text, the
 * file, the server list and the announcements. Faults on type 2912 cover refusals, lost links and
 * cut replies; damaged or unwritable files are also covered. UpgradeTest checks the prompt
 * AlertUpgrade shows for the navigation server's version.
 */
#include "CoordinatorFixture.h"

#include "base/PropertyList.h"

#include <optional>

using coordinator::CoordinatorTest;
using coordinator::navigation;
using peers::Fault;

namespace {

// A and B form u1's server list after SetUp, while C starts only in local files, so a result shows
// which side each row came from.
constexpr const char *A = "SH600000";
constexpr const char *B = "SZ000001";
constexpr const char *C = "SH600036";

// Builds one group entry with the two keys that myStockEntries reads back.
base::Dict stock(const std::string &code, const std::string &name) {
    return {{"StockName", name}, {"MarketCode", code}};
}

class SyncTest : public CoordinatorTest {
protected:
    // The account and its list must exist before readyWithAccount logs in. The observer is added
    // after login, so only notifications posted from here on reach announcements.
    void SetUp() override {
        quotes.addAccount("u1", "pw");
        quotes.setWatchList("u1", {A, B});
        readyWithAccount();
        base::NotificationCenter::shared().addObserver(
            observer, DataManager::MyStockSwitchCenter,
            [this](const base::Notification &n) { announcements.push_back(n.userInfo); });
    }

    void writeMyStocks(const base::Array &stocks) {
        ASSERT_TRUE(base::PropertyList::write(stocks, documentsFile("MyStockList.plist")));
    }
    std::optional<base::Value> myStocks() const {
        return base::PropertyList::read(documentsFile("MyStockList.plist"));
    }
    // Pairs each entry's code with its name in file order, so tests check order and kept names
    // together; an unreadable file or a non-array top level gives an empty vector.
    std::vector<std::pair<std::string, std::string>> myStockEntries() const {
        std::vector<std::pair<std::string, std::string>> entries;
        if (auto stocks = myStocks(); stocks && stocks->array())
            for (const base::Value &entry : *stocks->array())
                entries.emplace_back(entry["MarketCode"].stringValue(), entry["StockName"].stringValue());
        return entries;
    }
    // The message of the latest sync information box, once one is shown.
    std::optional<std::string> syncBox() {
        auto shown = [&] {
            return std::any_of(app.alerts().begin(), app.alerts().end(),
                               [](const host::AlertRecord &a) { return a.title == "自选股同步"; });
        };
        // pumpUntil gives up if no box with this title appears, and the result is then nullopt.
        if (!pumpUntil(shown))
            return std::nullopt;
        // Searched from the back so that, after several syncs in one test, the latest box wins.
        for (auto alert = app.alerts().rbegin(); alert != app.alerts().rend(); ++alert)
            if (alert->title == "自选股同步")
                return alert->message;
        return std::nullopt;
    }
    // Runs the sync and answers the one sync box it shows.
    std::optional<std::string> syncAndWait(int type) {
        // Counting first makes the wait end only on a new alert; syncBox alone would find an
        // earlier sync box at once and return its message.
        size_t shown = app.alerts().size();
        db->syncMyStock(type);
        if (!pumpUntil([&] { return app.alerts().size() > shown; }))
            return std::nullopt;
        return syncBox();
    }
    // Back on the quote server after the link was lost.
    void reconnect() {
        // Advances the test clock by db->m_ConnectTimes() so the client's next connect is due,
        // then waits until the link is up.
        advance(db->m_ConnectTimes());
        ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }));
        settle();
    }

    // userInfo of each MyStockSwitchCenter notification, in the order posted.
    std::vector<base::Dict> announcements;
};

// Local {B, C} merged with server {A, B}: local rows and names stay first, and only A is appended,
// with an empty name. One AddedNewStock notice names the group's model and file.
TEST_F(SyncTest, DownloadAndMergeAppendsWhatIsMissing) {
    base::Array file;
    file.add(stock(B, "平安银行"));
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    db->syncMyStock(2);
    EXPECT_EQ(syncBox(), "自选股同步成功");
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{B, "平安银行"}, {C, "招商银行"}, {A, ""}}));
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].get("MSG_ID").stringValue(), "AddedNewStock");
    base::Value data = announcements[0].get("Data");
    EXPECT_EQ(data["ModelName"].stringValue(), "我的自选");
    EXPECT_EQ(data["ModelFileName"].stringValue(), "MyStockList");
    EXPECT_FALSE(db->isDownloadingMyStock());
}

// The local C is dropped and the server's order {A, B} is written without names; one notice is
// still posted.
TEST_F(SyncTest, DownloadAndReplaceWritesExactlyTheDownloadedCodes) {
    base::Array file;
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    db->syncMyStock(1);
    EXPECT_EQ(syncBox(), "自选股下载成功");
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{A, ""}, {B, ""}}));
    EXPECT_EQ(announcements.size(), 1u);
}

// The entry with an empty code is skipped, so the server gets {B, C} in file order; an upload
// changes no local group and posts nothing.
TEST_F(SyncTest, UploadSendsTheCodesOfTheDefaultGroup) {
    base::Array file;
    file.add(stock(B, "平安银行"));
    file.add(stock("", "空"));
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    db->syncMyStock(3);
    EXPECT_EQ(syncBox(), "自选股已成功上传到服务器");
    EXPECT_EQ(quotes.watchList("u1"), (std::vector<std::string>{B, C}));
    EXPECT_TRUE(announcements.empty());
}

// Every failure leaves the file as it was and announces nothing.
TEST_F(SyncTest, FailuresAreShownAndLeaveTheFile) {
    // result is what the server puts in its sync reply; emptyReply sends a reply cut to no body,
    // so no result can be read at all.
    struct Case {
        const char *name;
        std::optional<int> result;
        bool emptyReply;
        const char *text;
    };
    // Results 1 and 2 have their own texts, while any other result, such as 9, and a missing
    // result share the generic text.
    const Case cases[] = {
        {"no such user", 1, false, "不存在该用户"},
        {"wrong password", 2, false, "密码错误"},
        {"other result", 9, false, "未知错误"},
        {"no result at all", std::nullopt, true, "未知错误"},
    };
    base::Array file;
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    for (const Case &c : cases) {
        // Every case runs for all three types, so twelve failing syncs run against the same file.
        for (int type : {1, 2, 3}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(type));
            quotes.setSyncResult(c.result);
            if (c.emptyReply)
                quotes.addFault(Fault::on(2912).cutBody(0));
            size_t shown = app.alerts().size();
            db->syncMyStock(type);
            // Waiting for exactly one more alert checks that a failure shows a single box.
            ASSERT_TRUE(pumpUntil([&] { return app.alerts().size() == shown + 1; }));
            EXPECT_EQ(app.alerts().back().title, "自选股同步");
            EXPECT_EQ(app.alerts().back().message, c.text);
            EXPECT_FALSE(db->isDownloadingMyStock());
        }
    }
    using Entry = std::pair<std::string, std::string>;
    // After all twelve failures the file still holds only C with its name.
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{C, "招商银行"}}));
    EXPECT_TRUE(announcements.empty());
}

TEST_F(SyncTest, SecondSyncWhileOneIsInFlightIsIgnored) {
    // split(3, -1) sends three bytes of the reply and holds the rest until quotes.resume(),
    // keeping the first sync in flight.
    quotes.addFault(Fault::on(2912).split(3, -1));
    db->syncMyStock(1);
    db->syncMyStock(2);
    settle();
    // The type 2 call arrived while the flag was set, and the count below shows it was dropped,
    // not queued: the server saw one 2912 request.
    EXPECT_TRUE(db->isDownloadingMyStock());
    quotes.resume();
    EXPECT_EQ(syncBox(), "自选股下载成功");
    settle();
    EXPECT_EQ(quotes.receivedCount(2912), 1u);
}

TEST_F(SyncTest, NoSyncWhileDisconnectedAndALostSyncIsAbandoned) {
    // silence means the server never answers, so the sync is still in flight when the link is
    // closed.
    quotes.addFault(Fault::on(2912).silence());
    db->syncMyStock(1);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(2912) == 1; }));
    size_t lost = losses();
    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return losses() == lost + 1; }));
    // Losing the link clears the in-flight flag.
    EXPECT_FALSE(db->isDownloadingMyStock());
    // A sync asked while disconnected never starts: the flag stays clear.
    db->syncMyStock(3);
    EXPECT_FALSE(db->isDownloadingMyStock());
    // Once connected again, a sync starts.
    reconnect();
    EXPECT_EQ(syncAndWait(1), "自选股下载成功");
}

// An answer lost with the link is never taken for success, nor silently forgotten: the user learns
// what it leaves, and the file stays as it was.
TEST_F(SyncTest, ALostAnswerIsReportedForWhatItLeaves) {
    // Types 1 and 2 share a text because neither touched the file. Type 3 has its own text because
    // the server may already have stored the upload.
    const std::pair<int, const char *> cases[] = {
        {1, "连接已断开，自选股未下载，本地自选股未作改动。"},
        {2, "连接已断开，自选股未下载，本地自选股未作改动。"},
        {3, "连接已断开，无法确认自选股是否已上传到服务器，请重新连接后再上传一次。"},
    };
    base::Array file;
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    for (const auto &[type, text] : cases) {
        SCOPED_TRACE(type);
        // A fresh silence fault for each type, with baselines taken just before, so each wait
        // counts only this round.
        quotes.addFault(Fault::on(2912).silence());
        size_t asked = quotes.receivedCount(2912), lost = losses();
        db->syncMyStock(type);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(2912) == asked + 1; }));
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return losses() == lost + 1; }));
        EXPECT_EQ(syncBox(), text);
        EXPECT_FALSE(db->isDownloadingMyStock());
        // The next case needs the link up to send its request.
        reconnect();
    }
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{C, "招商银行"}}));
    EXPECT_TRUE(announcements.empty());
}

// A sync the server refuses or leaves unanswered while the link stays up is reported, never left
// marked under way: the next sync runs.
TEST_F(SyncTest, ASyncWhoseRequestFailsWithTheLinkUpIsReportedAndTheNextRuns) {
    constexpr const char *Download = "服务器未返回自选股，本地自选股未作改动，请稍后再试。";
    constexpr const char *Upload = "未收到服务器的确认，无法确认自选股是否已上传到服务器，请稍后再上传一次。";
    struct Case {
        const char *name;
        Fault fault;
        int type;
        double failsAfter;
        const char *text;
    };
    // failsAfter is how far the clock moves after the request. A reply of type 0 fails at once (0
    // s). A reply under id 77 matches no request, so the merge fails only when DataBase::IOTimeout
    // runs out.
    const Case cases[] = {
        {"download refused", Fault::on(2912).withType(0), 1, 0, Download},
        {"merge answered under another id", Fault::on(2912).withSeqID(77), 2, DataBase::IOTimeout, Download},
        {"upload refused", Fault::on(2912).withType(0), 3, 0, Upload},
    };
    base::Array file;
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quotes.addFault(c.fault);
        size_t shown = app.alerts().size();
        db->syncMyStock(c.type);
        settle();
        advance(c.failsAfter);
        ASSERT_TRUE(pumpUntil([&] { return app.alerts().size() > shown; }));
        EXPECT_EQ(syncBox(), c.text);
        EXPECT_FALSE(db->isDownloadingMyStock());
        // These failures are handled without dropping the link.
        EXPECT_TRUE(db->isHQConnected());
    }
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{C, "招商银行"}}));
    // The flag was not left set, so a later sync runs and succeeds.
    EXPECT_EQ(syncAndWait(1), "自选股下载成功");
}

// The group is replaced only by a whole, non-empty server list: an empty one, or one whose count
// does not match what the reply holds, leaves the file and says why.
TEST_F(SyncTest, DownloadsWithoutAWholeListKeepTheGroup) {
    constexpr const char *NoList = "服务器上没有您保存的自选股，本地自选股未作改动。";
    constexpr const char *Incomplete = "服务器返回的自选股列表不完整，本地自选股未作改动，请稍后再试。";
    // The reply to the list {A, B}: result (1 byte), count (2), A (2 + 8), B (2 + 8).
    struct Case {
        const char *name;
        std::vector<std::string> serverList;
        std::optional<Fault> fault;
        const char *text;
    };
    // With the layout above, the full reply is 1 + 2 + 10 + 10 = 23 bytes. cutBody(13) leaves
    // result, count and A; cutBody(3) leaves result and count; cutBody(18) leaves five bytes of B;
    // cutBody(1) leaves only the result. announcing(26) with "xyz" makes the length cover three
    // bytes past the codes. A list of only empty codes counts as no list.
    const Case cases[] = {
        {"empty server list", {}, std::nullopt, NoList},
        {"only empty codes", {"", ""}, std::nullopt, NoList},
        {"count of two, one code", {A, B}, Fault::on(2912).cutBody(13), Incomplete},
        {"count of two, no code", {A, B}, Fault::on(2912).cutBody(3), Incomplete},
        {"second code cut short", {A, B}, Fault::on(2912).cutBody(18), Incomplete},
        {"no count at all", {A, B}, Fault::on(2912).cutBody(1), Incomplete},
        {"garbage after the codes", {A, B}, Fault::on(2912).announcing(26).withAfter("xyz"), Incomplete},
    };
    base::Array file;
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    for (const Case &c : cases) {
        // Both download types are tried, and each round sets the server list and adds its own
        // fault.
        for (int type : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(type));
            quotes.setWatchList("u1", c.serverList);
            if (c.fault)
                quotes.addFault(*c.fault);
            EXPECT_EQ(syncAndWait(type), c.text);
            EXPECT_FALSE(db->isDownloadingMyStock());
        }
    }
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{C, "招商银行"}}));
    EXPECT_TRUE(announcements.empty());
}

// Server list {A, "", A, B, B}: merging into {B} appends A once and adds no row for the empty code
// or the repeated B. Replacing then writes {A, B} with no names.
TEST_F(SyncTest, EmptyAndRepeatedCodesMakeNoRows) {
    quotes.setWatchList("u1", {A, "", A, B, B});
    base::Array file;
    file.add(stock(B, "平安银行"));
    writeMyStocks(file);
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(syncAndWait(2), "自选股同步成功");
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{B, "平安银行"}, {A, ""}}));
    EXPECT_EQ(syncAndWait(1), "自选股下载成功");
    EXPECT_EQ(myStockEntries(), (std::vector<Entry>{{A, ""}, {B, ""}}));
}

// The server's list is replaced only by codes: never by an empty group, and each code once.
TEST_F(SyncTest, UploadSendsEachCodeOnceAndNeverAnEmptyList) {
    base::Array file;
    file.add(stock(B, "平安银行"));
    file.add(stock(B, "平安银行"));
    file.add(stock(C, "招商银行"));
    writeMyStocks(file);
    // The duplicated B is uploaded once.
    EXPECT_EQ(syncAndWait(3), "自选股已成功上传到服务器");
    EXPECT_EQ(quotes.watchList("u1"), (std::vector<std::string>{B, C}));

    // Both an empty group and one holding only an empty code count as empty.
    for (const base::Array &empty : {base::Array(), base::Array{stock("", "空")}}) {
        writeMyStocks(empty);
        size_t asked = quotes.receivedCount(2912);
        EXPECT_EQ(syncAndWait(3), "本地自选股为空，未上传，服务器上保存的自选股未作改动。");
        // Settling before the count check lets a late request show; the count staying the same
        // proves the refusal is local and nothing was sent.
        settle();
        EXPECT_EQ(quotes.receivedCount(2912), asked);
        EXPECT_FALSE(db->isDownloadingMyStock());
    }
    EXPECT_EQ(quotes.watchList("u1"), (std::vector<std::string>{B, C}));
}

// Merge and upload must read the group, so a damaged file stops both with DamagedGroupText. Its
// bytes stay unchanged, and the server list stays {A, B}.
TEST_F(SyncTest, DamagedFileIsKeptByMergeAndUpload) {
    const std::string damaged = "<plist><array><dict>";
    ASSERT_TRUE(base::FileManager::writeAtomically(documentsFile("MyStockList.plist"),
                                                   base::Data::fromString(damaged)));
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        size_t shown = app.alerts().size();
        db->syncMyStock(type);
        ASSERT_TRUE(pumpUntil([&] { return app.alerts().size() == shown + 1; }));
        EXPECT_EQ(app.alerts().back().message, DataManager::DamagedGroupText);
        EXPECT_FALSE(db->isDownloadingMyStock());
    }
    EXPECT_EQ(base::FileManager::read(documentsFile("MyStockList.plist"))->toString(), damaged);
    EXPECT_EQ(quotes.watchList("u1"), (std::vector<std::string>{A, B}));
    EXPECT_TRUE(announcements.empty());
}

// The download succeeds but the write fails. The user gets the WriteFailedText toast, no new alert
// and no notice, and the flag is cleared.
TEST_F(SyncTest, FailedWriteShowsTheTipAndAnnouncesNothing) {
    // A directory where the file goes: the write cannot replace it.
    ASSERT_TRUE(base::FileManager::createDirectory(documentsFile("MyStockList.plist"), true));
    size_t shown = app.alerts().size();
    db->syncMyStock(1);
    ASSERT_TRUE(pumpUntil([&] {
        return std::any_of(app.toasts().begin(), app.toasts().end(),
                           [](const host::ToastRecord &t) { return t.text == DataManager::WriteFailedText; });
    }));
    settle();
    EXPECT_EQ(app.alerts().size(), shown);
    EXPECT_TRUE(announcements.empty());
    EXPECT_FALSE(db->isDownloadingMyStock());
    base::FileManager::remove(documentsFile("MyStockList.plist"));
}

// The upgrade notice compares the bundle's version (the number 3.00) with the navigation server's.
class UpgradeTest : public CoordinatorTest {
protected:
    // The navigation info is set before readyWithoutAccount, so startup reads this version and
    // address.
    void announce(const std::string &version, const std::string &address) {
        peers::NavigationInfo info = peers::NavigationInfo::pointingAt(quotes.port());
        info.version = version;
        info.downloadAddress = address;
        navigation().setInfo(info);
        readyWithoutAccount();
    }
};

// 3.10 is newer than 3.00. Button 1 closes the prompt without opening anything; on a second
// prompt, button 0 opens the announced address.
TEST_F(UpgradeTest, NewerVersionOffersTheDownload) {
    const std::string address = "https://127.0.0.1/qvn/download";
    announce("3.10", address);
    db->AlertUpgrade(true);
    ASSERT_EQ(app.alerts().size(), 1u);
    EXPECT_EQ(app.alerts()[0].title, "系统提示");
    EXPECT_EQ(app.alerts()[0].message, "有最新版本3.10,是否现在升级？");
    EXPECT_EQ(app.alerts()[0].buttons, (std::vector<std::string>{"确 定", "取 消"}));
    EXPECT_EQ(app.visibleAlerts().back()->tag, DataBase::UpgradeAlertTag);
    ASSERT_TRUE(app.pressAlertButton(1));
    EXPECT_TRUE(app.openedUrls().empty());
    db->AlertUpgrade(true);
    ASSERT_TRUE(app.pressAlertButton(0));
    EXPECT_EQ(app.openedUrls(), (std::vector<std::string>{address}));
}

// 3.5 is newer, so the prompt appears, but confirming does not open an address that is not a web
// address.
TEST_F(UpgradeTest, OnlyWebAddressesAreOpened) {
    announce("3.5", "file:///etc/passwd");
    db->AlertUpgrade(false);
    ASSERT_TRUE(app.pressAlertButton(0));
    EXPECT_TRUE(app.openedUrls().empty());
}

// With an equal version, AlertUpgrade(true) stays silent, while AlertUpgrade(false) shows a
// one-button box saying there is nothing to upgrade.
TEST_F(UpgradeTest, SameVersionIsQuietUnlessAsked) {
    announce("3.00", "https://127.0.0.1/qvn/download");
    db->AlertUpgrade(true);
    EXPECT_TRUE(app.alerts().empty());
    db->AlertUpgrade(false);
    ASSERT_EQ(app.alerts().size(), 1u);
    EXPECT_EQ(app.alerts()[0].title, "系统提示");
    EXPECT_EQ(app.alerts()[0].message, "没有发现新的版本，软件不需要升级。");
    EXPECT_EQ(app.alerts()[0].buttons, (std::vector<std::string>{"确 定"}));
}

} // namespace
