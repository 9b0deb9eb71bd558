// Payments an earlier run left open, settled at the next start by the back-end double's status
// call: what the page gets, what stays on disk and what the console says.
#include "app/PaymentBookkeeping.h"
#include "app/tests/TestDoubles.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/net/HttpsClient.h"
#include "tools/backend-double/BackendDouble.h"
#include "tools/backend-double/CheckoutScreenRules.h"

#include <gtest/gtest.h>

#include <fstream>

using json = nlohmann::json;

namespace {

payment::NRVCashierWebService& webService() {
    return payment::NRVCashierWebService::defaultService();
}

// A journal an earlier run left: A17 sent to the back end under its client identifier, B18
// approved but never taken by the page.
// The status call's answer: the back end's status text with the transaction's code.
json statusIs(const std::string& status) {
    // The answer is an array holding one rule, because logIn adds its own login rule to whatever
    // array it gets and installs both together. In the cases below "11" ends as approved, "20" as
    // not approved, and "30" as an outcome not known yet.
    return json::array({backenddouble::BackendDouble::resultRule(
        "getTransactionStatus", backenddouble::CheckoutScreenRules::result(status))});
}

// The journal object is gone when this returns, so a caller gets nothing but the path and has to
// read both payments back from disk. A17 has a client identifier and no outcome, which makes it a
// question for the back end; B18 already carries its transaction code and needs no question.
std::filesystem::path journalLeftBehind(const platform::test::TempDir& dir) {
    auto file = dir / "payments.json";
    PaymentJournal journal(file);
    auto open = journal.add("A17", "12.50", "EUR");
    journal.setCheckout(open, "6f1c-client");
    auto approved = journal.add("B18", "9.90", "EUR");
    journal.setCheckout(approved, "77aa-client");
    journal.setApproved(approved, "KL7Q2M");
    return file;
}

// The web service and the back-end double are shared by the whole test program, so SetUp and
// TearDown have to bring both back to a known state around each test.
class LeftOpenPayments : public ::testing::Test {
protected:
    void SetUp() override {
        payment::test::useBackendDouble(webService(), backend());
        // Rules and recorded requests would otherwise carry over from an earlier test, and
        // statusCalls would count requests this test never made.
        backend().setRules(json::array());
        backend().clearRequests();
    }
    void TearDown() override {
        // The loop is a member and dies after TearDown, so transfers are given the chance to
        // finish while it can still run their callbacks.
        loop.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        // The token stays in the shared service; left there, the test with nobody logged in would
        // start logged in.
        webService().setAccessToken(std::nullopt);
    }

    static backenddouble::BackendDouble& backend() { return payment::test::sharedBackendDouble(); }

    // Installs the status rules and the login answer in one call, since the status question may
    // follow as soon as the login is through. It then runs the loop until the login callback has
    // fired, so the caller goes on with a logged-in service.
    void logIn(json statusRules) {
        auto answer =
            json::parse(std::ifstream(std::string(TILL_SOURCE_DIR) +
                                      "/payment/webservice/tests/fixtures/settings/login.json"));
        statusRules.push_back(backenddouble::BackendDouble::resultRule("login", answer));
        backend().setRules(statusRules);
        bool done = false;
        webService().loginWithToken("tok-1", [&](bool, const auto&) { done = true; });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
        ASSERT_TRUE(webService().isLoggedIn());
        // The login request is forgotten, so that what calls() returns afterwards belongs to the
        // bookkeeping.
        backend().clearRequests();
    }

    // The page as the bookkeeping sees it: it takes each payment it is handed.
    void attachPage(PaymentBookkeeping& bookkeeping) {
        // Calling `taken` at once is the page's receipt for the payment. The tests rely on it to
        // see the entry leave the journal: an approved payment that was handed over must no longer
        // be in the file.
        bookkeeping.attachPage([this](const std::string& reference, std::function<void()> taken) {
            page.push_back(reference);
            taken();
        });
    }

    // The default "" lets a recorded call without a method count as 0 instead of throwing.
    size_t statusCalls() const {
        size_t count = 0;
        for (const auto& call : backend().calls()) {
            count += call.value("method", "") == "getTransactionStatus" ? 1 : 0;
        }
        return count;
    }

    // Declared first and so destroyed last, after the log capture and the folder.
    platform::HeadlessLoop loop;
    apptest::LogCapture log;
    platform::test::TempDir dir;
    std::vector<std::string> page;
};

} // namespace

TEST_F(LeftOpenPayments, TheStatusCallSettlesWhatTheKilledRunLeftOpen) {
    struct Case {
        json rules;
        // The order matters: B18 is handed over from the journal alone, while A17 has to wait for
        // the back end's answer, so B18 comes first.
        std::vector<std::string> page;
        // Whether A17 must still be in the file afterwards. An unknown outcome or a failed
        // question keeps it for a later start; a definite yes or no removes it.
        bool keptOpen;
        const char* line;
    };
    const Case cases[] = {
        {statusIs("11"), {"B18", "A17"}, false, "payment A17 approved, transaction TC-4711"},
        {statusIs("20"), {"B18"}, false, "payment A17 not approved, transaction TC-4711"},
        {statusIs("30"),
         {"B18"},
         true,
         "payment A17: the payment service does not know its outcome yet; it is asked again "
         "later"},
        {json::array({backenddouble::BackendDouble::errorRule(
             "getTransactionStatus", {{"code", 500}, {"message", "down"}})}),
         {"B18"},
         true,
         "payment A17: its outcome could not be asked: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        platform::test::TempDir caseDir;
        auto file = journalLeftBehind(caseDir);
        // The login comes before the bookkeeping is created, so the question can go out without a
        // call to askAboutLeftOpen.
        logIn(c.rules);
        page.clear();
        // The "found open" and "found approved" lines are the same in each case; without clearing,
        // those of the case before would satisfy the checks.
        log.clear();
        auto bookkeeping = std::make_shared<PaymentBookkeeping>(file);
        EXPECT_TRUE(log.contains("payment A17 found open from an earlier run: its outcome is "
                                 "asked of the payment service"));
        EXPECT_TRUE(log.contains("payment B18 found approved from an earlier run: it goes to the "
                                 "page"));
        attachPage(*bookkeeping);
        // The outcome line is the signal that A17 has been dealt with, so the page and the file
        // are looked at after it.
        ASSERT_TRUE(loop.runUntil([&] { return log.contains(c.line); }))
            << testing::PrintToString(log.lines());
        EXPECT_EQ(page, c.page);
        EXPECT_GE(statusCalls(), 1u);
        // The question must name the payment by the identifier that setCheckout stored in the
        // earlier run, since no transaction code is known for A17.
        EXPECT_EQ(backend().calls().back()["params"].value("client_transaction_id", ""),
                  "6f1c-client");
        // A second journal on the same file shows what a next start would read, not what the
        // bookkeeping holds in memory.
        PaymentJournal onDisk(file);
        ASSERT_EQ(onDisk.payments().size(), c.keptOpen ? 1u : 0u);
        if (c.keptOpen) {
            EXPECT_EQ(onDisk.payments()[0].reference, "A17");
        }
        loop.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        webService().setAccessToken(std::nullopt);
    }
}

TEST_F(LeftOpenPayments, WithNobodyLoggedInTheQuestionWaitsForTheLogin) {
    auto file = journalLeftBehind(dir);
    auto bookkeeping = std::make_shared<PaymentBookkeeping>(file);
    attachPage(*bookkeeping);
    EXPECT_TRUE(log.contains("payment A17: its outcome is asked once the merchant logs in"));
    EXPECT_EQ(page, std::vector<std::string>{"B18"}) << "an approval needs no back end";
    EXPECT_EQ(statusCalls(), 0u);

    logIn(statusIs("11"));
    // logIn goes straight to the web service, so the test itself tells the bookkeeping that the
    // question can be asked now.
    bookkeeping->askAboutLeftOpen();
    ASSERT_TRUE(loop.runUntil([&] { return page.size() == 2; }));
    EXPECT_EQ(page[1], "A17");
    EXPECT_TRUE(PaymentJournal(file).payments().empty());
}

// Without setCheckout the entry has no client identifier. There is nothing to ask about, so it is
// dropped with no login and no status call.
TEST_F(LeftOpenPayments, APaymentThatNeverReachedTheBackEndIsDropped) {
    auto file = dir / "payments.json";
    PaymentJournal(file).add("A17", "12.50", "EUR");
    auto bookkeeping = std::make_shared<PaymentBookkeeping>(file);
    attachPage(*bookkeeping);
    EXPECT_TRUE(log.contains("payment A17 never reached the payment service before the till "
                             "stopped: nothing was charged"));
    EXPECT_TRUE(page.empty());
    EXPECT_EQ(statusCalls(), 0u);
    EXPECT_TRUE(PaymentJournal(file).payments().empty());
}
