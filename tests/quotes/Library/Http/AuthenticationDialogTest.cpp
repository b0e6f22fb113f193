/*
 * Drives AuthenticationDialog in the offscreen host. Requests pass through a FaultPeer proxy that
 * demands a login, or are presented to the dialog directly. The fixture waits for the sheet that
 * shows one request with others of the same host queued behind it in requestsWaiting. It types
 * into the sheet's fields and presses its bar buttons, then checks what the proxy received or
 * which error each request ended with. The sheet's slide-in and slide-out take
 * CoverVerticalDuration on a virtual clock that the tests advance by hand. TearDown removes any
 * sheet still showing and restores landscape, so each test starts from the same screen.
 */
#include "AuthenticationDialog.h"
#include "Golden.h"
#include "HttpTestSupport.h"
#include "peers/FaultPeer.h"

#include "host/Offscreen.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

namespace {

using peers::FaultPeer;

// The sheet in the offscreen host, over requests sent through a proxy that wants a login.
class AuthenticationDialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A sheet left by a failed test would otherwise be the one the next test finds on screen.
        if (AuthenticationDialog::dialogOnScreen()) {
            AuthenticationDialog::dismissDialogOnScreen();
            app.advance(ui::ViewController::CoverVerticalDuration);
        }
        // Landscape is the orientation in which the sheet shows no prompt; tests that want the
        // prompt switch to portrait themselves.
        ui::Application::shared().setStatusBarOrientation(ui::Orientation::LandscapeLeft);
    }

    // Keeps the request and its recording delegate together for the test's whole run.
    struct Sent {
        base::Ref<HTTPRequest> request;
        std::shared_ptr<RecordingDelegate> delegate;
    };
    // Points the request at the local proxy's port and starts it without waiting; the proxy's
    // login demand is what brings up the sheet.
    Sent viaProxy(const FaultPeer &proxy, const std::string &address) {
        Sent sent{HTTPRequest::requestWithURL(url(address)), std::make_shared<RecordingDelegate>()};
        sent.request->setProxyHost("127.0.0.1");
        sent.request->setProxyPort(proxy.port());
        sent.request->setDelegate(sent.delegate);
        sent.request->startAsynchronous();
        return sent;
    }
    // Waits until a sheet is on screen with `waiting` requests queued behind it, and lets it slide in.
    base::Ref<AuthenticationDialog> sheetWith(size_t waiting) {
        // An EXPECT rather than an ASSERT, so a timeout still returns whatever is on screen,
        // possibly null, and the callers assert on that.
        EXPECT_TRUE(runMainUntil([&] {
            return AuthenticationDialog::dialogOnScreen() &&
                   AuthenticationDialog::requestsWaiting().size() == waiting;
        }));
        app.advance(ui::ViewController::CoverVerticalDuration);
        return AuthenticationDialog::dialogOnScreen();
    }
    void type(ui::TextField *field, const std::string &text) {
        ASSERT_TRUE(field);
        // The field must be focused first, since typed text goes to the first responder.
        field->becomeFirstResponder();
        app.typeText(text);
    }
    // Closes the sheet and runs the step that shows the next one.
    void letItGo() {
        app.advance(ui::ViewController::CoverVerticalDuration);
        app.runPending();
    }
    // True once every listed delegate has ended before runMainUntil gives up.
    static bool ended(std::initializer_list<const Sent *> all) {
        return runMainUntil([&] {
            for (auto *s : all)
                if (!s->delegate->ended())
                    return false;
            return true;
        });
    }

    // The network thread reads the clock in use at any moment: the virtual one must outlive every test.
    static base::VirtualClock &sharedClock() {
        // Allocated and never freed, so it lives through static destruction at exit as well.
        static auto *clock = new base::VirtualClock;
        return *clock;
    }
    host::TestApp app{&sharedClock()};
};

TEST_F(AuthenticationDialogTest, OneSheetLogsInEveryRequestForTheSameHostAndRealm) {
    FaultPeer proxy({FaultPeer::proxyAuthentication("Basic realm=\"lan\"")});
    Sent first = viaProxy(proxy, "http://quotes.example/a");
    Sent second = viaProxy(proxy, "http://quotes.example/b");
    // The second request waits behind the first because it shares the host and realm, so one sheet
    // serves both.
    auto sheet = sheetWith(1);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->type(), AuthenticationDialog::ProxyLogin);
    EXPECT_EQ(sheet->presentation, ui::ViewController::Presentation::FormSheet);
    EXPECT_EQ(sheet->navigationBar()->topItem()->title(), "127.0.0.1");
    EXPECT_EQ(sheet->navigationBar()->topItem()->prompt(), "") << "no prompt in landscape";
    EXPECT_EQ(sheet->navigationBar()->topItem()->leftItem()->title(), ui::BarButtonItem::CancelTitle);
    EXPECT_EQ(sheet->navigationBar()->topItem()->rightItem()->title(), "Login");
    EXPECT_EQ(sheet->navigationBar()->topItem()->rightItem()->style(), ui::BarButtonItem::Style::Done);
    EXPECT_TRUE(sheet->usernameField()->isFirstResponder());
    EXPECT_TRUE(sheet->passwordField()->isSecureTextEntry());
    EXPECT_FALSE(sheet->domainField()) << "no Domain row without NTLM";
    ui::TableView &table = *sheet->tableView();
    EXPECT_EQ(*table.dataSource.lock()->titleForHeader(table, 0), "lan") << "the proxy's realm";
    EXPECT_EQ(*table.dataSource.lock()->titleForFooter(table, 0), AuthenticationDialog::ClearTextFooter)
        << "Basic to a proxy travels in the clear";

    type(sheet->usernameField(), "user");
    type(sheet->passwordField(), "pass");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "http/authentication-sheet"));

    // Login is pressed twice, yet the proxy below sees each request only twice: once refused and
    // once retried.
    sheet->navigationBar()->topItem()->rightItem()->press();
    sheet->navigationBar()->topItem()->rightItem()->press();
    ASSERT_TRUE(ended({&first, &second}));
    for (const Sent *s : {&first, &second}) {
        EXPECT_FALSE(s->request->error());
        EXPECT_EQ(s->request->responseString(), "Basic dXNlcjpwYXNz") << "what the proxy received";
    }
    EXPECT_EQ(proxy.requests().size(), 4u) << "one retry each, however often Login is pressed";
    EXPECT_TRUE(AuthenticationDialog::requestsWaiting().empty());
    // The sheet's password field is checked only after it has slid away.
    letItGo();
    EXPECT_FALSE(AuthenticationDialog::dialogOnScreen());
    EXPECT_EQ(sheet->passwordField()->text(), "") << "the sheet keeps no password once closed";
}

TEST_F(AuthenticationDialogTest, CancelFailsTheGroupAndAnotherHostGetsItsOwnSheet) {
    // In portrait, the sheet shows a prompt.
    ui::Application::shared().setStatusBarOrientation(ui::Orientation::Portrait);
    FaultPeer proxy({FaultPeer::proxyAuthentication("Basic realm=\"lan\"")});
    Sent first = viaProxy(proxy, "http://quotes.example/a");
    ASSERT_TRUE(sheetWith(0));
    // Sent while the first sheet shows, these two queue behind it, and sheetWith(2) waits for
    // both.
    Sent other = viaProxy(proxy, "http://news.example/n");
    Sent second = viaProxy(proxy, "http://quotes.example/b");
    auto sheet = sheetWith(2);
    EXPECT_EQ(sheet->request().url().host(), "quotes.example");
    EXPECT_EQ(sheet->navigationBar()->topItem()->prompt(), AuthenticationDialog::ProxyPrompt);

    // Cancel ends only the requests for this sheet's host, each with AuthenticationErrorType; the
    // other host's request keeps waiting.
    sheet->navigationBar()->topItem()->leftItem()->press();
    ASSERT_TRUE(ended({&first, &second}));
    for (const Sent *s : {&first, &second}) {
        ASSERT_TRUE(s->request->error());
        EXPECT_EQ(s->request->error()->code(), AuthenticationErrorType);
    }
    EXPECT_FALSE(other.delegate->ended());

    letItGo();
    // Once the cancelled sheet has gone, the waiting request gets a new sheet of its own.
    auto next = sheetWith(0);
    ASSERT_TRUE(next);
    EXPECT_NE(next, sheet);
    EXPECT_EQ(next->request().url().host(), "news.example");
    // Untouched fields send an empty user name and password, not none.
    next->navigationBar()->topItem()->rightItem()->press();
    ASSERT_TRUE(ended({&other}));
    EXPECT_FALSE(other.request->error());
    EXPECT_EQ(other.request->responseString(), "Basic Og==");
}

TEST_F(AuthenticationDialogTest, AnNTLMProxyAsksForTheDomainAndStartsTheHandshake) {
    FaultPeer proxy({FaultPeer::proxyAuthentication("NTLM")});
    Sent sent = viaProxy(proxy, "http://quotes.example/a");
    auto sheet = sheetWith(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->type(), AuthenticationDialog::ProxyLogin);
    ASSERT_TRUE(sheet->domainField());
    type(sheet->usernameField(), "user");
    type(sheet->passwordField(), "pass");
    // NTLM needs a domain, so the sheet adds the row that asks for it.
    type(sheet->domainField(), "OFFICE");
    sheet->navigationBar()->topItem()->rightItem()->press();
    ASSERT_TRUE(ended({&sent}));
    EXPECT_FALSE(sent.request->error());
    // A reply starting with "NTLM " shows the first handshake message reached the proxy.
    EXPECT_TRUE(sent.request->responseString().value_or("").starts_with("NTLM "))
        << "the proxy received the negotiation: " << sent.request->responseString().value_or("");
}

TEST_F(AuthenticationDialogTest, TheTableFollowsTheSchemeAndTheConnection) {
    struct Case {
        const char *address, *scheme;
        int sections;
        const char *footer;
    };
    // NTLM adds a second section for the domain. The footer is the clear-text one only for Basic
    // over plain http.
    const Case cases[] = {
        {"http://quotes.example/", "Basic", 1, AuthenticationDialog::ClearTextFooter},
        {"https://quotes.example/", "Basic", 1, AuthenticationDialog::SecureFooter},
        {"http://quotes.example/", "Digest", 1, AuthenticationDialog::SecureFooter},
        {"http://quotes.example/", "NTLM", 2, AuthenticationDialog::SecureFooter},
    };
    ui::Application::shared().setStatusBarOrientation(ui::Orientation::Portrait);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.scheme);
        auto request = HTTPRequest::requestWithURL(url(c.address));
        request->setAuthenticationScheme(c.scheme);
        // Presented directly with no proxy, so the sheet is a server login titled with the
        // request's host.
        AuthenticationDialog::presentAuthenticationDialogForRequest(request);
        auto sheet = sheetWith(0);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->type(), AuthenticationDialog::ServerLogin);
        EXPECT_EQ(sheet->navigationBar()->topItem()->title(), "quotes.example");
        EXPECT_EQ(sheet->navigationBar()->topItem()->prompt(), AuthenticationDialog::ServerPrompt);
        ui::TableView &table = *sheet->tableView();
        ASSERT_EQ(table.numberOfSections(), c.sections);
        EXPECT_EQ(table.rectForHeader(0).height(), AuthenticationDialog::TabletHeaderHeight);
        EXPECT_EQ(bool(sheet->domainField()), c.sections == 2);
        if (auto *domain = sheet->domainField()) {
            EXPECT_EQ(domain->placeholder(), "Domain");
        }
        ui::TableDataSource &source = *table.dataSource.lock();
        for (int section = 0; section < c.sections; ++section)
            EXPECT_EQ(*source.titleForFooter(table, section), section == c.sections - 1 ? c.footer : "");
        // The field sits 10 points inside its cell.
        auto *user = sheet->usernameField();
        auto cell = table.cellForRow({0, 0});
        ASSERT_TRUE(cell);
        EXPECT_EQ(user->convert(user->bounds(), cell.get()), cell->bounds().inset(10, 10));
        // Each case's sheet must be gone before the next case, so that sheetWith(0) finds the new
        // sheet.
        AuthenticationDialog::dismissDialogOnScreen();
        letItGo();
    }
}

} // namespace
