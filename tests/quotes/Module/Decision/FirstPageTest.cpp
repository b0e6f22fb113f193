#include "DecisionFixture.h"

#include <ostream>

namespace decision {

namespace {

// A list of the home or the decision page, as its page makes and refreshes it.
struct ListCase {
    const char *name;
    bool onHome;
    // The page's tab (on the home page its tag) and the page's refresh id of the list.
    int tab, timerID;
    // The class and field flag of the list's first page.
    int classID, flag;
};

void PrintTo(const ListCase &c, std::ostream *os) {
    *os << c.name;
}

using Home = FrontPageViewController;
using Decision = DecisionViewController;

const ListCase lists[] = {
    {"home big orders", true, Home::DDETab, Home::TimerBase + Home::DDEIndex, 0, 2048},
    {"home stage statistics", true, Home::SectionTab, Home::TimerBase + Home::SectionIndex, 0, 1024},
    {"decision stage statistics", false, Decision::SectionTab, Decision::TimerBase + Decision::SectionIndex,
     0, 1024},
    {"decision big orders", false, Decision::DDETab, Decision::TimerBase + Decision::DDEIndex, 0, 2048},
    {"decision fund flow", false, Decision::SVFundTab, Decision::TimerBase + Decision::SVFundIndex, 105,
     5136},
};

// The line an empty list shows in place of its rows; empty while it shows none.
std::string emptyLine(const MarketTableBaseView &list) {
    const ui::Label *line = list.pageStateLabel();
    return line && !line->isHidden() ? line->text() : "";
}

class FirstPageTest : public DecisionTest, public ::testing::WithParamInterface<ListCase> {
protected:
    // Both pages loaded, the list not yet made: what they ask for at first is answered.
    void loadPages() {
        show();
        home = base::make<FrontPageViewController>();
        home->view();
        settle();
        app.runPending();
    }
    MarketTableBaseView &open() {
        const ListCase &c = GetParam();
        ui::View *view = nullptr;
        if (c.onHome) {
            view = homeWithTab(c.tab).tabView(c.tab);
        } else {
            chooseTab(c.tab);
            view = screen->tabView(c.tab);
        }
        return dynamic_cast<MarketTableBaseView &>(*view);
    }
    // The page's refresh tick for the list, as the page gets it while the link is up.
    void tick() {
        const ListCase &c = GetParam();
        if (c.onHome)
            home->OnTimerCenterNotify(c.timerID);
        else
            screen->OnTimerCenterNotify(c.timerID);
        settle();
    }
    size_t firstPageRequests() {
        const ListCase &c = GetParam();
        std::vector<ListRequest> asked = listRequests();
        return size_t(std::count_if(asked.begin(), asked.end(), [&](const ListRequest &r) {
            return r.classID == c.classID && r.flag == c.flag && r.start == 0;
        }));
    }
    bool linkUp() const { return db->isHQConnected(); }
};

// A new login announces the link's return: the list asks for its missing page then.
TEST_P(FirstPageTest, AListOpenedWhileTheLinkIsDownSaysSoAndAsksOnceANewLoginEnds) {
    loadPages();
    db->Disconnect();
    settle();
    forgetRequests();
    MarketTableBaseView &list = open();
    EXPECT_EQ(emptyLine(list), FirstPageState::OfflineText);
    EXPECT_EQ(list.rowCount(), 0);
    statuses.clear();
    ASSERT_GT(db->ConnectAndLoginWithoutAccount(nullptr, false), 0);
    ASSERT_TRUE(waitForEnd());
    settle();
    EXPECT_EQ(firstPageRequests(), 1u);
    EXPECT_GT(list.rowCount(), 0);
    EXPECT_EQ(emptyLine(list), "");
}

TEST_P(FirstPageTest, AListWhoseAnswerNeverComesSaysItIsLoadingThenThatTheLinkIsDownAndAsksAgainOnItsReturn) {
    loadPages();
    quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType).delayed(-1));
    forgetRequests();
    MarketTableBaseView &list = open();
    EXPECT_EQ(emptyLine(list), FirstPageState::LoadingText);
    tick();
    EXPECT_EQ(firstPageRequests(), 1u);
    ASSERT_TRUE(runUntil([&] { return !linkUp(); }, DataBase::IOTimeout + 1));
    EXPECT_EQ(emptyLine(list), FirstPageState::OfflineText);
    ASSERT_TRUE(runUntil([&] { return linkUp(); }, 60));
    settle();
    EXPECT_EQ(firstPageRequests(), 2u);
    EXPECT_GT(list.rowCount(), 0);
    EXPECT_EQ(emptyLine(list), "");
}

INSTANTIATE_TEST_SUITE_P(Lists, FirstPageTest, ::testing::ValuesIn(lists));

} // namespace

} // namespace decision
