/*
 * Exercises the payment manager from the card check to the finished transaction, and also its
 * choice of checkout reader and its fetching of icons. Direct checkouts go through the real web
 * service class to a back-end double, whose recorded calls show what was sent, how often and under
 * which identifier. Completions run from the loop, except where a request is refused before
 * sending and completes at once. The reader tests swap the back end for a reader manager and a
 * headless window, and the icon tests for a resource cache on disk.
 */
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace payment;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

// The two numbers differ only in the last digit. The Luhn sum of the first is 30 and passes; that
// of the second is 31 and fails.
constexpr const char* kGoodNumber = "4111111111111111";
constexpr const char* kBadNumber = "4111111111111112";

// Builds the card from track 2 data: the number, an equals sign, the expiry as year then month,
// and the service code 101. For example, 3012 is month 12 of year 30. The other arguments stay
// empty.
std::shared_ptr<NRVJSCard> readerCard(const std::string& number, const std::string& yymm) {
    return NRVJSCard::cardWithTrack1("", number + "=" + yymm + "101", "", "");
}

// A card typed in by hand, with month 12 and the security code fixed, so only the number and the
// two-digit year decide the result of the check.
std::shared_ptr<NRVJSCard> manualCard(const std::string& number, const std::string& yy) {
    return NRVJSCard::cardWithCardNumber(number, "12", yy, "123");
}

// Digit runs of card-number length that pass the Luhn check.
bool holdsCardNumber(const std::string& line) {
    // The match is greedy, so a run of up to 19 digits is tested whole. The expression is static
    // and compiled only once, although the function runs for every captured line.
    static const std::regex digits("[0-9]{13,19}");
    for (std::sregex_iterator it(line.begin(), line.end(), digits), end; it != end; ++it) {
        const std::string run = it->str();
        int sum = 0;
        bool doubled = false;
        // Walks from the last digit to the first and doubles every second one. A doubled value
        // above 9 loses 9, so 6 becomes 12 and then 3, while 4 becomes 8 and stays.
        for (auto c = run.rbegin(); c != run.rend(); ++c, doubled = !doubled) {
            int d = *c - '0';
            sum += doubled ? (d * 2 > 9 ? d * 2 - 9 : d * 2) : d;
        }
        if (sum % 10 == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

struct CardCheckCase {
    const char* name;
    // A function rather than a card, so that the card is built inside the test and not while the
    // parameters are being set up.
    std::function<std::shared_ptr<NRVJSCard>()> card;
    long code;
};

class CardCheckTest : public ::testing::TestWithParam<CardCheckCase> {};

TEST_P(CardCheckTest, GivesTheCodeOfTheFirstFailingCheck) {
    const auto& param = GetParam();
    const auto checked = ZUDPaymentManager::checkCard(param.card());
    // Code 0 stands for a card that passes, and for such a card there is no error to look at.
    if (param.code == 0) {
        EXPECT_TRUE(checked.ok());
        return;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().domain, "ZUDPaymentManagerErrorDomain");
    EXPECT_EQ(checked.error().code, param.code);
    EXPECT_TRUE(checked.error().userInfo.empty());
}

// The last digit tells how the card was entered: 400 and 410 for a reader, 401 and 411 for manual
// entry. The number is checked before the expiry, so a card that fails both gets 400 or 401. A
// missing card is reported like a reader card with a bad number.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardCheckTest,
    ::testing::Values(
        CardCheckCase{"ReaderCardGood", [] { return readerCard(kGoodNumber, "3012"); }, 0},
        CardCheckCase{"ManualCardGood", [] { return manualCard(kGoodNumber, "30"); }, 0},
        CardCheckCase{"ReaderLuhn", [] { return readerCard(kBadNumber, "3012"); }, 400},
        CardCheckCase{"ManualLuhn", [] { return manualCard(kBadNumber, "30"); }, 401},
        CardCheckCase{"ReaderExpired", [] { return readerCard(kGoodNumber, "1912"); }, 410},
        CardCheckCase{"ManualExpired", [] { return manualCard(kGoodNumber, "19"); }, 411},
        CardCheckCase{"ReaderBoth", [] { return readerCard(kBadNumber, "1912"); }, 400},
        CardCheckCase{"ManualBoth", [] { return manualCard(kBadNumber, "19"); }, 401},
        CardCheckCase{"NoCard", [] { return std::shared_ptr<NRVJSCard>(); }, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// Direct checkouts against the back-end double.
class DirectCheckoutTest : public payment::test::CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
        // The three slots are the reader manager, the web service and the resource cache. Only the
        // web service is needed here, and it is passed as a plain pointer, so the fixture has to
        // keep it alive.
        manager = ZUDPaymentManager::create({nullptr, webService.get(), nullptr});
        request = std::make_shared<KLVCheckoutRequest>();
        request->setTotalAmount(Decimal::parse("10"));
        request->setTitle("Coffee");
        manager->setCheckoutRequest(request);
    }
    // Runs after each direct checkout test, so a card number written to the log on any of their
    // paths fails that test, whatever else it checks.
    void TearDown() override {
        for (const auto& line : payment::testing::CapturedLog::lines()) {
            EXPECT_FALSE(holdsCardNumber(line)) << line;
        }
        CashierFixture::TearDown();
    }

    // The checkout is answered with status 20 and no transaction, which leads the manager on to
    // confirmCheckout. Only the second answer, with status 10, carries the transaction that the
    // tests look for.
    void answerCheckout(const json& transaction) {
        answer({BackendDouble::resultRule(
                    "checkout",
                    {{"transaction_id", 4711}, {"status", "20"}, {"transaction_code", "TX-1"}}),
                BackendDouble::resultRule(
                    "confirmCheckout",
                    {{"transaction_id", 4711}, {"status", "10"}, {"transaction", transaction}})});
    }

    payment::testing::CapturedLog log;
    std::shared_ptr<ZUDPaymentManager> manager;
    std::shared_ptr<KLVCheckoutRequest> request;
};

// A null JSON value in the last fields means that the key must be missing from the request,
// because the test reads each one with null as its default.
struct DirectCheckoutCase {
    const char* name;
    std::function<void(ZUDPaymentManager&, ZUDPaymentManager::CheckoutCompletion)> start;
    json paymentType;
    bool sendsCard;
    json phone;
    json signature;
};

// The signature record as the signature screen builds it: it travels as an object.
const json kSignatureRecord = {{"gesture", {{{10, 10}, {20, 20}}}}, {"tries", 1}, {"version", 2}};

class DirectCheckoutKindTest : public DirectCheckoutTest,
                               public ::testing::WithParamInterface<DirectCheckoutCase> {};

TEST_P(DirectCheckoutKindTest, RunsCheckoutAndConfirmationAndKeepsTheTransaction) {
    const auto& param = GetParam();
    answerCheckout({{"tx_result", true}, {"tx_code", "TX-1"}});
    payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    param.start(*manager, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.error);
    ASSERT_TRUE(received.result);
    EXPECT_EQ(received.result->status(), "10");
    ASSERT_TRUE(manager->checkoutTransaction());
    EXPECT_EQ(manager->checkoutTransaction()->status(), KLVCheckoutTransactionStatusSuccess);
    // Both sides compare as pointers: the request must hold the very transaction object that the
    // manager keeps, not an equal copy.
    EXPECT_EQ(request->checkoutTransaction(), manager->checkoutTransaction());

    const auto seen = calls();
    ASSERT_EQ(seen.size(), 2u);
    const json checkout = seen[0]["params"];
    EXPECT_EQ(seen[0]["method"], "checkout");
    // The identifier the manager shows must be the one that was sent, since a later status
    // question is asked by it.
    EXPECT_EQ(checkout["client_transaction_id"], manager->uniqueCheckoutIdentifier());
    EXPECT_EQ(checkout.value("payment_type", json()), param.paymentType);
    EXPECT_EQ(checkout.contains("card"), param.sendsCard);
    EXPECT_EQ(checkout.value("customer_mobile_phone", json()), param.phone);
    EXPECT_EQ(checkout.value("signature", json()), param.signature);
    EXPECT_EQ(checkout["reader"], "till-7") << "the caller's parameters ride along";
    EXPECT_EQ(seen[1]["method"], "confirmCheckout");
}

// The payment type is 1 for cash and 8 for a customer's phone; a card checkout sends no type but a
// card and a signature. Each kind passes the same extra parameter, which has to reach the checkout
// call unchanged.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DirectCheckoutKindTest,
    ::testing::Values(
        DirectCheckoutCase{"Card",
                           [](ZUDPaymentManager& m, ZUDPaymentManager::CheckoutCompletion done) {
                               m.checkoutWithCard(readerCard(kGoodNumber, "3012"), kSignatureRecord,
                                                  {{"reader", Value("till-7")}}, done);
                           },
                           json(), true, json(), kSignatureRecord},
        DirectCheckoutCase{"Cash",
                           [](ZUDPaymentManager& m, ZUDPaymentManager::CheckoutCompletion done) {
                               m.checkoutCashWithParams({{"reader", Value("till-7")}}, done);
                           },
                           json(1), false, json()},
        DirectCheckoutCase{
            "CustomerPhone",
            [](ZUDPaymentManager& m, ZUDPaymentManager::CheckoutCompletion done) {
                m.checkoutWithCustomerPhone("+4915112345678", {{"reader", Value("till-7")}}, done);
            },
            json(8), false, json("+4915112345678")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectCheckoutTest, EveryAttemptCarriesAFreshIdentifier) {
    answerCheckout({{"tx_result", false}});
    std::set<std::string> sent;
    for (int attempt = 0; attempt < 2; ++attempt) {
        payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> received;
        manager->checkoutCashWithParams({}, keep(received));
        ASSERT_TRUE(waitFor(received));
        // Each attempt makes two calls, checkout and confirmCheckout, so the checkouts sit at
        // positions 0 and 2. The set would drop a repeated identifier, so a size of two proves
        // that they differ.
        sent.insert(calls()[size_t(attempt) * 2]["params"]["client_transaction_id"]);
    }
    EXPECT_EQ(sent.size(), 2u);
    // A transaction with a false result still completes the checkout; the failure shows only in
    // the status of the transaction.
    EXPECT_EQ(manager->checkoutTransaction()->status(), KLVCheckoutTransactionStatusFailure);
}

// A host keeping the checkout on disk hears the identifier before the request carries it, and
// each transaction the back end reports.
TEST_F(DirectCheckoutTest, TheWatchHearsTheIdentifierBeforeItIsSentAndEachTransaction) {
    answerCheckout({{"tx_result", true}, {"tx_code", "TX-1"}});
    std::vector<std::string> identifiers;
    std::vector<KLVCheckoutTransactionStatus> transactions;
    size_t callsWhenIdentified = 0;
    manager->setCheckoutWatch({[&](const std::string& identifier) {
                                   identifiers.push_back(identifier);
                                   // Counts the calls at the very moment the identifier is
                                   // announced. A host that stores it then can still ask about a
                                   // checkout whose answer never arrives.
                                   callsWhenIdentified = calls().size();
                               },
                               [&](const KLVJSCheckoutTransaction& transaction) {
                                   transactions.push_back(transaction.status());
                               }});
    payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    manager->checkoutCashWithParams({}, keep(received));
    ASSERT_TRUE(waitFor(received));
    ASSERT_EQ(identifiers.size(), 1u);
    EXPECT_EQ(identifiers[0], manager->uniqueCheckoutIdentifier());
    EXPECT_EQ(callsWhenIdentified, 0u) << "nothing had been sent under it yet";
    EXPECT_EQ(calls()[0]["params"]["client_transaction_id"], identifiers[0]);
    // There is one entry, not two: the checkout's own answer has no transaction, so only the
    // confirmation reports one.
    EXPECT_EQ(transactions,
              std::vector<KLVCheckoutTransactionStatus>{KLVCheckoutTransactionStatusSuccess});
}

TEST_F(DirectCheckoutTest, AFailingCardOrAMissingCompletionSendsNothing) {
    // Without a completion nobody could learn the outcome, so even a good card is not charged. The
    // same holds for cash and for a customer's phone.
    manager->checkoutWithCard(readerCard(kGoodNumber, "3012"), "sig", {}, nullptr);
    manager->checkoutCashWithParams({}, nullptr);
    manager->checkoutWithCustomerPhone("+4915112345678", {}, nullptr);
    payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    manager->checkoutWithCard(manualCard(kBadNumber, "30"), "sig", {}, keep(received));
    // The loop has not run since the call, so the completion must have come from within
    // checkoutWithCard. Code 401 is the failed number check of a manual card.
    ASSERT_TRUE(received.done) << "a refused card completes at once";
    EXPECT_FALSE(received.result);
    EXPECT_TRUE(received.error->is("ZUDPaymentManagerErrorDomain", 401));
    // Gives a request that was queued by mistake the chance to go out, so that the empty list
    // means something.
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(DirectCheckoutTest, AServerErrorPassesThroughAndKeepsTheLastTransaction) {
    auto earlier = std::make_shared<KLVJSCheckoutTransaction>();
    earlier->setSuccess(true);
    manager->updateForCheckoutTransaction(earlier);
    // Passing null must not clear the transaction kept so far. The final check covers both this
    // call and the failed checkout after it.
    manager->updateForCheckoutTransaction(nullptr);
    answer({BackendDouble::errorRule("checkout", {{"code", 4}, {"message", "declined"}})});
    payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    manager->checkoutCashWithParams({}, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result);
    ASSERT_TRUE(received.error);
    EXPECT_EQ(calls().size(), 1u) << "no confirmation without a checkout";
    EXPECT_EQ(manager->checkoutTransaction(), earlier);
}

// A checkout whose answer is lost, or says neither what happened nor what failed, may have
// charged: the caller hears an unknown outcome, and the status call, asked by the checkout's
// client transaction id, tells what became of it.
TEST_F(DirectCheckoutTest, AnUnknownOutcomeIsSentOnceAndTheStatusCallTellsWhatBecameOfIt) {
    // The first three cases lose the answer to the checkout itself. In the last one the checkout
    // is answered and only the confirmation is lost, which leaves the outcome just as open.
    const struct {
        const char* name;
        json lost;
    } cases[] = {
        {"lost connection", {{"rpc", "checkout"}, {"drop", true}}},
        {"neither result nor error", {{"rpc", "checkout"}}},
        {"a null result", {{"rpc", "checkout"}, {"result", nullptr}}},
        {"lost confirmation", {{"rpc", "confirmCheckout"}, {"drop", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        // The losing rule stands ahead of the normal checkout rule so that it decides the first
        // three cases. In the last it matches only the confirmation, and the checkout gets its
        // usual status 20.
        answer({c.lost,
                BackendDouble::resultRule("checkout", {{"transaction_id", 4711}, {"status", "20"}}),
                BackendDouble::resultRule("getTransactionStatus",
                                          {{"transaction_id", 4711},
                                           {"status", "11"},
                                           {"transaction", {{"tx_result", true}}}})});
        payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> charged;
        manager->checkoutCashWithParams({}, keep(charged));
        ASSERT_TRUE(waitFor(charged));
        ASSERT_TRUE(charged.error);
        EXPECT_TRUE(cashierWebService::isOutcomeUnknownError(*charged.error));
        // Kept so that the status call can be compared with what was really sent, not with what
        // the manager says afterwards.
        const std::string sent = calls()[0]["params"]["client_transaction_id"];
        // Two calls are right only where the confirmation was lost, one for each step. One more
        // would mean a repeated request, which could charge the customer twice.
        EXPECT_EQ(calls().size(), std::string(c.name) == "lost confirmation" ? 2u : 1u)
            << "nothing is sent again";

        payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> status;
        manager->askCheckoutStatus(keep(status));
        ASSERT_TRUE(waitFor(status));
        EXPECT_FALSE(status.error);
        ASSERT_TRUE(status.result);
        EXPECT_EQ(status.result->checkoutStatus(), NRVJSCheckoutStatusSuccess);
        EXPECT_EQ(calls().back()["method"], "getTransactionStatus");
        EXPECT_EQ(calls().back()["params"]["client_transaction_id"], sent);
        // The status answer also updates the manager: the transaction it carries is kept as if the
        // confirmation had brought it.
        ASSERT_TRUE(manager->checkoutTransaction());
        EXPECT_EQ(manager->checkoutTransaction()->status(), KLVCheckoutTransactionStatusSuccess);
    }
}

// No identifier has been sent yet, so there is nothing to ask by. The completion gets an
// invalid-parameters error at once, and no request goes out.
TEST_F(DirectCheckoutTest, WithoutACheckoutSentThereIsNoStatusToAskFor) {
    payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> status;
    manager->askCheckoutStatus(keep(status));
    ASSERT_TRUE(status.done);
    EXPECT_TRUE(status.error->is(NRVJSONWebServiceErrorDomain,
                                 NRVJSONWebServiceErrorCodeInvalidParameters));
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(DirectCheckoutTest, WithoutACheckoutRequestNothingIsCharged) {
    // Takes away the request that SetUp installed. Without it there is no amount to charge, and
    // the call fails before anything is sent.
    manager->setCheckoutRequest(nullptr);
    payment::test::Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    manager->checkoutCashWithParams({}, keep(received));
    ASSERT_TRUE(received.done);
    EXPECT_TRUE(received.error->is(NRVJSONWebServiceErrorDomain,
                                   NRVJSONWebServiceErrorCodeInvalidParameters));
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

struct DismissCase {
    bool skippable;
    // Empty means that no transaction has been reported, which counts the same as a failed one.
    std::optional<bool> transactionResult;
    uint64_t skipOptions;
    bool dismiss;
};

class DismissFlowTest : public ::testing::TestWithParam<DismissCase> {};

TEST_P(DismissFlowTest, NeedsASkippableScreenASuccessAndTheSuccessSkipBit) {
    const auto& param = GetParam();
    // The decision needs no reader manager, web service or cache, so all three are left out.
    auto manager = ZUDPaymentManager::create({});
    auto request = std::make_shared<KLVCheckoutRequest>();
    request->setSkipScreenOptions(param.skipOptions);
    manager->setCheckoutRequest(request);
    if (param.transactionResult) {
        auto transaction = std::make_shared<KLVJSCheckoutTransaction>();
        transaction->setSuccess(*param.transactionResult);
        manager->updateForCheckoutTransaction(transaction);
    }
    auto screen = std::make_shared<KLVJSSignupScreen>();
    screen->setSkippableInternalNumber(Json(param.skippable ? 1 : 0));
    EXPECT_EQ(manager->shouldDismissFlowInsteadOfPresentingScreen(screen), param.dismiss);
    // Without a screen the answer is no, even for the parameters under which a real screen would
    // be skipped.
    EXPECT_FALSE(manager->shouldDismissFlowInsteadOfPresentingScreen(nullptr));
}

// Only the lowest bit of the options counts. The value 3 is binary 11 and has it, 2 is binary 10
// and does not, and 0 has no bits at all. The last three cases each break one other condition: the
// screen, the success or the transaction itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DismissFlowTest,
    ::testing::Values(DismissCase{true, true, 1, true}, DismissCase{true, true, 3, true},
                      DismissCase{true, true, 2, false}, DismissCase{true, true, 0, false},
                      DismissCase{false, true, 1, false}, DismissCase{true, false, 1, false},
                      DismissCase{true, std::nullopt, 1, false}));

// Reader matching, with the reader manager and a window for the unmatched-reader alert.
class ReaderMatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.setRootViewController(std::make_shared<platform::ui::ViewController>());
        ZUDReaderManager::Environment environment;
        environment.defaults = &defaults;
        environment.notifications = &notifications;
        readers = ZUDReaderManager::create(environment);
        manager = ZUDPaymentManager::create({readers.get(), nullptr, nullptr});
        auto notification = std::make_shared<KLVJSSignupNotification>();
        notification->setTitle("Reader not supported");
        notification->setMessage("Please update your reader.");
        // The order matters to the tests, which address entries by index. Version 3 is listed by
        // entries 1 and 2, versions 5 and 9 by none, and entry 3 lists no versions.
        manager->setCheckoutReaders({entry("scr", {1, 2}), entry("scr", {3}), entry("scr", {3, 4}),
                                     entry("miura_adyen", {})},
                                    notification);
        // An entry that failed to parse would be null and make later comparisons pass or fail for
        // the wrong reason, so setup stops here.
        for (const auto& allowed : manager->checkoutReaders()) {
            ASSERT_TRUE(allowed);
        }
    }

    static std::shared_ptr<KLVJSCheckoutReader> entry(const std::string& description,
                                                      std::vector<int> versions) {
        return KLVJSCheckoutReader::initWithJson(
            json{{"description", description}, {"api", "txgw"}, {"version_ios", versions}});
    }
    // Sets just the three properties that the matching tests vary: type, firmware identifier and
    // version.
    static std::shared_ptr<ZUDCardReader> reader(ZUDReaderManagerReaderType type,
                                                 const std::string& identifier, int64_t version) {
        auto reader = std::make_shared<ZUDCardReader>();
        reader->setType(type);
        reader->setFirmwareIdentifier(identifier);
        reader->setFirmwareVersion(version);
        return reader;
    }
    std::optional<std::string> visibleAlertTitle() {
        // Lets the window carry out its pending work first, so that an alert still on its way is
        // not taken for no alert.
        host.runPending();
        auto* alert = driver.visibleAlert();
        return alert ? std::optional<std::string>(alert->title()) : std::nullopt;
    }

    // The reader manager and the payment manager are declared last and so destroyed first, while
    // the settings and the notification centre they point to still exist.
    platform::ui::HeadlessHost host;
    platform::ui::test::Driver driver{host};
    platform::test::TempDir folder;
    platform::UserDefaults defaults{folder.path() / "defaults.json"};
    platform::NotificationCenter notifications;
    std::shared_ptr<ZUDReaderManager> readers;
    std::shared_ptr<ZUDPaymentManager> manager;
};

TEST_F(ReaderMatchingTest, TheFirstEntryListingTheReadersVersionWins) {
    const auto matched = manager->checkoutReaderMatchingCardReader(
        reader(ZUDReaderManagerReaderTypeAudioSCR_A, "scr", 3));
    // Entry 2 lists version 3 as well, so getting entry 1 shows that the order of the list
    // decides.
    EXPECT_EQ(matched, manager->checkoutReaders()[1]);
    EXPECT_EQ(visibleAlertTitle(), std::nullopt);
}

TEST_F(ReaderMatchingTest, AnUnmatchedReaderIsAnnouncedAndGetsNoEntry) {
    manager->updateCurrentCheckoutReaderForCardReader(
        reader(ZUDReaderManagerReaderTypeAudioSCR_B, "scr", 5));
    EXPECT_EQ(manager->currentCheckoutReader(), nullptr);
    EXPECT_EQ(visibleAlertTitle(), "Reader not supported");
    // With no current reader there are no card schemes to search, and the null card passed here
    // must not matter either.
    EXPECT_EQ(manager->schemeForCard(nullptr), nullptr);
}

TEST_F(ReaderMatchingTest, ADezReaderNeverMatchesAndIsNotAnnounced) {
    // Version 3 is in the list, so it is the reader's type alone that prevents the match.
    EXPECT_EQ(manager->checkoutReaderMatchingCardReader(
                  reader(ZUDReaderManagerReaderTypePinPlus, "scr", 3)),
              nullptr);
    // From here on the mask decides. The audio reader's version 5 is unmatched and would normally
    // raise the alert, but with these reader kinds supported it stays silent.
    readers->setSupportedReadersMask(ZUDReaderMaskPinPlus | ZUDReaderMaskDatecs);
    EXPECT_EQ(manager->checkoutReaderMatchingCardReader(
                  reader(ZUDReaderManagerReaderTypeAudioSCR_A, "scr", 5)),
              nullptr);
    EXPECT_EQ(visibleAlertTitle(), std::nullopt);
}

TEST_F(ReaderMatchingTest, TheAdyenMaskTakesItsEntryEvenWhenTheReaderIsUnplugged) {
    readers->setSupportedReadersMask(ZUDReaderMaskAdyen);
    // No reader is connected at this point, so the entry comes from the mask and not from a
    // reader's version. After the mask changes, the same event clears the current entry again.
    manager->readerManagerReaderChangedToState(*readers, ZUDReaderManagerReaderStateUnplugged, {});
    EXPECT_EQ(manager->currentCheckoutReader(), manager->checkoutReaders()[3]);
    readers->setSupportedReadersMask(ZUDReaderMaskDatecs);
    manager->readerManagerReaderChangedToState(*readers, ZUDReaderManagerReaderStateUnplugged, {});
    EXPECT_EQ(manager->currentCheckoutReader(), nullptr);
    EXPECT_EQ(visibleAlertTitle(), std::nullopt);
}

TEST_F(ReaderMatchingTest, ANotificationWithoutTitleShowsNoAlert) {
    auto untitled = std::make_shared<KLVJSSignupNotification>();
    untitled->setMessage("Please update your reader.");
    manager->setCheckoutReaders(manager->checkoutReaders(), untitled);
    // Version 9 is in no entry, so the reader is unmatched. The missing title is then the only
    // thing that holds the alert back, although there is a message.
    manager->updateCurrentCheckoutReaderForCardReader(
        reader(ZUDReaderManagerReaderTypeAudioSCR_A, "scr", 9));
    EXPECT_EQ(visibleAlertTitle(), std::nullopt);
}

// Keeps each delivered card in order of arrival, including a null one, so a test can tell no call
// from a call without a card.
class RecordingPaymentDelegate : public ZUDPaymentManagerDelegate {
public:
    void paymentManagerGotCard(ZUDPaymentManager&, std::shared_ptr<NRVJSCard> card) override {
        cards.push_back(std::move(card));
    }
    std::vector<std::shared_ptr<NRVJSCard>> cards;
};

TEST_F(ReaderMatchingTest, AnAudioReadersCardReachesTheDelegateAsADatecsCard) {
    // The test holds its own reference to the listener for as long as cards may arrive, and reads
    // them from it afterwards.
    auto listener = std::make_shared<RecordingPaymentDelegate>();
    manager->setDelegate(listener);
    EXPECT_EQ(readers->delegate(), manager) << "created as the reader manager's delegate";
    ZUDReaderManagerStateInfo info;
    // The card as the reader reports it: the raw packet, then the masked number, the holder's
    // name, and the expiry year and month.
    info.cardDict = ZUDReaderManagerCardDict{
        platform::Bytes{0x01, 0x02, 0x03},
        ZUDReaderManagerCardDict::InfoDict{"411111******1111", "JANE DOE", "30", "03"}};

    // The same state and the same card are reported twice, and only the reader type changes
    // between them. The empty list after the first report shows that the type decides.
    readers->setReaderType(ZUDReaderManagerReaderTypePinPlus);
    manager->readerManagerReaderChangedToState(*readers, ZUDReaderManagerReaderStateGotCard, info);
    EXPECT_TRUE(listener->cards.empty()) << "only the audio reader's cards are taken";

    readers->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_A);
    manager->readerManagerReaderChangedToState(*readers, ZUDReaderManagerReaderStateGotCard, info);
    ASSERT_EQ(listener->cards.size(), 1u);
    ASSERT_TRUE(listener->cards[0]);
    EXPECT_EQ(listener->cards[0]->schema(), "datecs");
    // The packet is handed on unread as Base64: the bytes 01 02 03 become AQID.
    EXPECT_EQ(listener->cards[0]->base64packet(), "AQID");
}

// The disclaimer icons of the allowed readers' card schemes, fetched ahead from the back end.
class DisclaimerIconTest : public payment::test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // The cache is built here and not as a plain member because its client takes the trust
        // settings from the fixture, after the base SetUp has run. The manager keeps a pointer
        // into the optional, so the cache must not be replaced while the manager lives.
        cache.emplace(folder.path() / "ZUDResources", platform::HttpsClient(pinnedTrust()));
        manager = ZUDPaymentManager::create({nullptr, nullptr, &*cache});
    }

    // A real PNG of two by two pixels, left transparent as cairo creates it. The tests care about
    // which files are fetched, not about the picture.
    static platform::Bytes iconPng() {
        auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
        cairo_surface_mark_dirty(surface);
        return platform::ui::Image(surface, 1.0).pngData();
    }
    std::string url(const std::string& name) const { return backend().origin() + "/icons/" + name; }
    static json scheme(const std::string& iconURL) {
        // All three scales name the same URL, so the expected request does not depend on the scale
        // that is picked for the screen.
        return {{"disclaimer_icon", {{"1x", iconURL}, {"2x", iconURL}, {"3x", iconURL}}}};
    }

    platform::test::TempDir folder;
    std::optional<ZUDResourceManager> cache;
    std::shared_ptr<ZUDPaymentManager> manager;
};

TEST_F(DisclaimerIconTest, EachIconNotOnDiskIsFetchedOnce) {
    const auto png = iconPng();
    backend().setRules(json::array({BackendDouble::bytesRule("/icons/*", png, "image/png")}));
    cache->writeImageWithData(png, url("kept.png"));
    // The icon is written in the background. The readers may be set only after it is on disk, or
    // it would be fetched like the others.
    ASSERT_TRUE(
        loop.runUntil([&] { return cache->cachedImageExistsForURLString(url("kept.png")); }));

    // The two readers share a.png, which must be fetched once and not once for each reader. The
    // third scheme has no icon and must simply be passed over.
    auto first = KLVJSCheckoutReader::initWithJson(
        json{{"description", "scr"},
             {"api", "txgw"},
             {"card_schemes", {scheme(url("a.png")), scheme(url("b.png")), json::object()}}});
    auto second = KLVJSCheckoutReader::initWithJson(
        json{{"description", "scr"},
             {"api", "txgw"},
             {"card_schemes", {scheme(url("a.png")), scheme(url("kept.png"))}}});
    manager->setCheckoutReaders({first, second});
    ASSERT_TRUE(loop.runUntil([&] {
        return cache->cachedImageExistsForURLString(url("a.png")) &&
               cache->cachedImageExistsForURLString(url("b.png"));
    }));
    // A multiset keeps repeated paths, so a second fetch of the same icon would show up here where
    // a plain set would hide it. The icon already on disk must not appear at all.
    std::multiset<std::string> fetched;
    for (const auto& request : backend().requests()) {
        fetched.insert(request.value("path", ""));
    }
    EXPECT_EQ(fetched, (std::multiset<std::string>{"/icons/a.png", "/icons/b.png"}));
}
