/*
 * Drives the payment controller against a scripted backend and records what it sends and shows. A
 * flow asks for a checkout, sends "start" to the endpoint of its payment kind, and hands the
 * returned screens to the step controller; decisions made on those screens go back through the
 * handler the controller attached there. Replies arrive while the loop runs, so checks made before
 * a wait see the state right after the call. Failures lead to a local failed screen, and leaving
 * the screens ends the checkout. After each test the captured log is searched for card data.
 */
#include "payment/checkout/KLVPaymentTxGwController.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/GatewayTestKey.h"
#include "payment/checkout/tests/RecordingCheckoutUserInterface.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Base64.h"
#include "platform/net/HttpsClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace payment;
using nlohmann::json;

namespace {

// Track-2 style manual card: number, expiry and CVV2 as the manual-entry screen joins them.
constexpr const char* kManualCardNumber = "4111111111111111";
constexpr const char* kManualCardDetails = "4111111111111111=3012;123";
// Sent unchanged in "card_detail" and searched for in the log afterwards, so a replacement should
// be text that cannot turn up there by chance.
constexpr const char* kEcomPacket = "AQIDBAUGBwgJCgsMDQ4PEA==";
// The controller uses this ref both for the failed screen itself and as the key of the screen to
// show first.
constexpr const char* kFailedScreenRef = "failed_transaction_screen";

// Used both in the scripted answer and in the expectation, so the screens must reach the step
// controller unaltered.
json signatureScreens() {
    return json::array({{{"ref", "sign"}, {"type", "signature"}, {"title", "Sign here"}}});
}

// A "start" answer with one screen to show.
json screensAnswer() {
    return {{"tx_id", "TX-9"},
            {"screens", signatureScreens()},
            {"show_screen", "sign"},
            {"transaction", {{"tx_code", "TC-1"}}}};
}

// The controller looks for the checkout inside the result, under its own "checkout" member, hence
// the double wrapping.
json checkoutRule(const json& checkout) {
    return {
        {"rpc", "checkout"}, {"path", "/api/checkout/v0"}, {"result", {{"checkout", checkout}}}};
}

// The endpoint includes its version: "ecom/v0" gives the path "/api/payment/ecom/v0". The method
// is what tells "start" from "cancel" on that same path.
json gatewayRule(const std::string& method, const std::string& endpoint, const json& result) {
    return {{"rpc", method}, {"path", "/api/payment/" + endpoint}, {"result", result}};
}

} // namespace

class TxGwControllerTest : public payment::test::CashierFixture {
protected:
    // The base fixture comes first because it supplies webService. The request is set on the
    // manager before the controller is created over both.
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
        manager = ZUDPaymentManager::create({nullptr, webService.get(), nullptr});
        auto request = std::make_shared<KLVCheckoutRequest>();
        request->setTotalAmount(Decimal::parse("12.5"));
        request->setTitle("Lunch");
        manager->setCheckoutRequest(request);
        controller = KLVPaymentTxGwController::create(*manager, *webService);
        setCheckoutUserInterface(ui);
    }
    // The user interface is registered through a free function and so outlives the fixture unless
    // it is withdrawn here.
    void TearDown() override {
        setCheckoutUserInterface(nullptr);
        // Runs after every test of this fixture, failures included. The bare card number is
        // searched for, which also finds it inside the joined card details.
        for (const auto& line : payment::testing::CapturedLog::lines()) {
            EXPECT_EQ(line.find(kManualCardNumber), std::string::npos) << line;
            EXPECT_EQ(line.find(kEcomPacket), std::string::npos) << line;
        }
        // The controller was built on the base fixture's web service, so it is let go before the
        // base tears down.
        controller.reset();
        CashierFixture::TearDown();
    }

    // No key leaves the member out, while an empty key is sent as an empty string; the failure
    // cases rely on the difference.
    json checkoutWithKey(const std::optional<std::string>& key) const {
        json checkout = {{"app", "A-1"}, {"id", "C-7"}};
        if (key) {
            checkout["public_key"] = *key;
        }
        return checkout;
    }
    // The gateway's usual answers for a kind: its checkout (with a 2048-bit key) and its start.
    std::vector<json> usualRules(const std::string& endpoint, const json& startAnswer) const {
        // The start test decrypts with this same 2048-bit key, so both places have to name the
        // same size.
        return {checkoutRule(checkoutWithKey(payment::test::GatewayTestKey::rsa(2048).publicPem())),
                gatewayRule("start", endpoint, startAnswer)};
    }

    bool waitForInsertions(size_t count) {
        // Insertions add up over the whole test, so a second flow waits for 2. More than the count
        // also satisfies the wait; a test that needs an exact number checks it separately.
        return loop.runUntil([&] { return step->insertions.size() >= count; });
    }
    // The recorded requests with their decoded bodies, in order.
    std::vector<json> requestsTo(const std::string& path) const {
        std::vector<json> found;
        for (const auto& request : backend().requests()) {
            if (request.value("path", "") == path) {
                // The last argument turns exceptions off: a body that is not JSON becomes a
                // discarded value and fails the caller's comparison.
                found.push_back(json::parse(request.value("body", ""), nullptr, false));
            }
        }
        return found;
    }
    // Covers requests to any path, so comparing the whole list also proves that nothing else was
    // sent.
    std::vector<std::string> paths() const {
        std::vector<std::string> all;
        for (const auto& request : backend().requests()) {
            all.push_back(request.value("path", ""));
        }
        return all;
    }
    void startEcom(uint64_t readerType = ZUDReaderManagerReaderTypeAudioSCR_A) {
        controller->startEcomTxGwFlowWithCardDetails(kEcomPacket, readerType, step);
    }

    // Built with the fixture, before SetUp runs, so lines logged while the objects are being made
    // are searched too.
    payment::testing::CapturedLog log;
    std::shared_ptr<ZUDPaymentManager> manager;
    std::shared_ptr<KLVPaymentTxGwController> controller;
    std::shared_ptr<payment::test::RecordingStepController> step =
        std::make_shared<payment::test::RecordingStepController>();
    std::shared_ptr<payment::testing::RecordingCheckoutUserInterface> ui =
        std::make_shared<payment::testing::RecordingCheckoutUserInterface>();
};

// One row for each way to start a payment, with what its two requests must carry. The rest of the
// flow is the same and is checked by a single test.
struct StartCase {
    const char* name;
    std::function<void(KLVPaymentTxGwController&, std::shared_ptr<KLVCheckoutStepController>)>
        start;
    // Serves three times: as the path of the scripted answer, as the path where the request is
    // looked for, and as the endpoint name the controller must report.
    const char* endpoint;
    // Expected as "requires_key" in the checkout request, by which the gateway learns whether card
    // details will need encrypting.
    bool requiresKey;
    // The "card_reader_type" sent; none when the member must be absent.
    std::optional<std::string> cardReaderType;
    // "card_detail" as sent, "encrypted" for the manual card under the key, none when absent.
    std::optional<std::string> cardDetail;
};

class TxGwStartTest : public TxGwControllerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TxGwStartTest, SendsTheCheckoutAndTheKindsStartThenShowsTheGatewaysScreens) {
    const auto& param = GetParam();
    answer(usualRules(param.endpoint, screensAnswer()));
    // These extra parameters travel with the checkout request and are then cleared on the step
    // controller, so they are not sent again with a later one.
    step->passThroughParams = {{"tip_choice", "none"}};
    param.start(*controller, step);
    // Already true before the loop has run, which is what lets a second start be turned away at
    // once.
    EXPECT_TRUE(controller->transactionInProgress());
    ASSERT_TRUE(waitForInsertions(1));

    const auto checkouts = requestsTo("/api/checkout/v0");
    const auto starts = requestsTo(std::string("/api/payment/") + param.endpoint);
    ASSERT_EQ(checkouts.size(), 1u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(paths().size(), 2u);
    EXPECT_EQ(checkouts[0]["params"]["requires_key"], param.requiresKey);
    EXPECT_EQ(checkouts[0]["params"]["tip_choice"], "none");
    EXPECT_EQ(step->passThroughParams, json::object());

    EXPECT_EQ(starts[0]["method"], "start");
    const json& params = starts[0]["params"];
    // The checkout goes back with its app and id but without the public key it came with.
    EXPECT_EQ(params["checkout"], (json{{"app", "A-1"}, {"id", "C-7"}}));
    EXPECT_EQ(params.contains("card_reader_type"), param.cardReaderType.has_value());
    if (param.cardReaderType) {
        EXPECT_EQ(params["card_reader_type"], *param.cardReaderType);
    }
    EXPECT_EQ(params.contains("card_detail"), param.cardDetail.has_value());
    // An absent card detail compares unequal to the text, so Adyen skips both branches. For manual
    // entry the value is decoded and decrypted, as the test must see that the gateway can recover
    // the exact details.
    if (param.cardDetail == "encrypted") {
        const auto sealed = platform::base64Decode(params["card_detail"].get<std::string>());
        ASSERT_TRUE(sealed);
        EXPECT_EQ(payment::test::GatewayTestKey::rsa(2048).decrypt(*sealed), kManualCardDetails);
    } else if (param.cardDetail) {
        EXPECT_EQ(params["card_detail"], *param.cardDetail);
    }
    // The two requests share one checkout identifier in their header, and neither body shows the
    // card number in the clear.
    for (const auto& request : backend().requests()) {
        EXPECT_EQ(request["body"].get<std::string>().find(kManualCardNumber), std::string::npos);
        EXPECT_EQ(request["headers"]["X-Transaction-Id"], manager->uniqueCheckoutIdentifier());
    }

    EXPECT_EQ(step->insertions[0].screens, signatureScreens());
    EXPECT_EQ(step->insertions[0].firstScreenKey, "sign");
    EXPECT_TRUE(step->hasHandler());
    EXPECT_EQ(controller->txId(), "TX-9");
    EXPECT_EQ(controller->endpointName(), param.endpoint);
    ASSERT_TRUE(manager->checkoutTransaction());
    EXPECT_EQ(manager->checkoutTransaction()->transactionCode(), "TC-1");
    // One overlay spans both requests and is dismissed once, instead of one for each request.
    ASSERT_EQ(ui->overlays.size(), 1u);
    EXPECT_EQ(ui->overlays[0]->dismissals, 1);
    EXPECT_TRUE(ui->alerts.empty());
}

// An empty reader type and none are different expectations: reader type 3 must send the member
// with an empty string, while manual entry and Adyen must leave it out. The row names become test
// names, for which GoogleTest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TxGwStartTest,
    ::testing::Values(
        StartCase{"ManualEntry",
                  [](auto& c, auto s) {
                      c.startManualEntryTxGwFlowWithCardDetails(kManualCardDetails, 0, s);
                  },
                  "manual_entry/v0", true, std::nullopt, "encrypted"},
        StartCase{"EcomAudioReaderA",
                  [](auto& c, auto s) { c.startEcomTxGwFlowWithCardDetails(kEcomPacket, 2, s); },
                  "ecom/v0", false, "ecom_chip", kEcomPacket},
        StartCase{"EcomAudioReaderB",
                  [](auto& c, auto s) { c.startEcomTxGwFlowWithCardDetails(kEcomPacket, 3, s); },
                  "ecom/v0", false, "", kEcomPacket},
        StartCase{"Adyen",
                  [](auto& c, auto s) {
                      c.startAdyenCheckoutWithPaymentStepController(
                          s, [](bool, const auto&, const std::string&) {});
                  },
                  "miura-adyen/v0", false, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TxGwControllerTest, AdyenStartWithoutScreensCallsBackOnceWithTheTransactionCode) {
    // The answer has no "screens", which in the Adyen flow means the caller carries on by itself,
    // so its callback gets the code and nothing is inserted.
    answer(usualRules("miura-adyen/v0", {{"tx_id", "TX-3"},
                                         {"action", "start_transaction"},
                                         {"transaction", {{"tx_code", "TC-42"}}}}));
    struct Call {
        bool success;
        bool error;
        std::string code;
    };
    std::vector<Call> calls;
    controller->startAdyenCheckoutWithPaymentStepController(
        step,
        [&](bool success, const std::optional<platform::Error>& error, const std::string& code) {
            calls.push_back({success, error.has_value(), code});
        });
    ASSERT_TRUE(loop.runUntil([&] { return !calls.empty(); }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].success);
    EXPECT_FALSE(calls[0].error);
    EXPECT_EQ(calls[0].code, "TC-42");
    EXPECT_TRUE(step->insertions.empty());

    // A later failure presents the failed screen but no longer reaches the forgotten callback.
    answer({{{"rpc", "cancel"}, {"status", 500}, {"body", "down"}}});
    // The handler is attached even though no screen was inserted, so a decision can still be sent.
    // The 500 reply then makes it fail.
    ASSERT_TRUE(step->direct(false, json{{"reason", "cancellation_by_user"}}, "cancel"));
    ASSERT_TRUE(waitForInsertions(1));
    EXPECT_EQ(step->insertions[0].firstScreenKey, kFailedScreenRef);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TxGwControllerTest, AStartWhileACheckoutRunsChangesNothingAndSendsNothing) {
    answer(usualRules("ecom/v0", screensAnswer()));
    startEcom();
    // Both calls come before the first reply. They must return without touching the endpoint, the
    // card details or the overlay of the running flow.
    controller->startManualEntryTxGwFlowWithCardDetails(kManualCardDetails, 0, step);
    controller->startTxGwFlow();
    EXPECT_EQ(controller->endpointName(), "ecom/v0");
    ASSERT_TRUE(waitForInsertions(1));
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/checkout/v0", "/api/payment/ecom/v0"}));
    EXPECT_EQ(requestsTo("/api/payment/ecom/v0")[0]["params"]["card_detail"], kEcomPacket);
    EXPECT_EQ(ui->overlays.size(), 1u);
}

TEST_F(TxGwControllerTest, LeavingTheScreensSendsNothingAndEndsTheCheckout) {
    answer(usualRules("ecom/v0", screensAnswer()));
    startEcom();
    ASSERT_TRUE(waitForInsertions(1));
    // The flag set to true means the user left the screens; this is handled locally, with no
    // request. The handler is removed as well, so nothing more can be directed through this
    // checkout.
    ASSERT_TRUE(step->direct(true));
    EXPECT_FALSE(controller->transactionInProgress());
    EXPECT_FALSE(step->hasHandler());

    // The next checkout runs at once, and nothing went to the gateway in between.
    startEcom();
    ASSERT_TRUE(waitForInsertions(2));
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/checkout/v0", "/api/payment/ecom/v0",
                                                 "/api/checkout/v0", "/api/payment/ecom/v0"}));
}

TEST_F(TxGwControllerTest, EachDecisionSendsOnlyItsOwnParametersWithTheTxId) {
    auto rules = usualRules("ecom/v0", screensAnswer());
    // Fails the signature on purpose, so that the cancel afterwards runs on a transaction that
    // already has a failure behind it.
    rules.push_back({{"rpc", "send_signature"}, {"status", 500}, {"body", "down"}});
    rules.push_back(gatewayRule(
        "cancel", "ecom/v0",
        {{"screens", json::array({{{"ref", "bye"}, {"type", "info"}}})}, {"show_screen", "bye"}}));
    answer(rules);
    startEcom();
    ASSERT_TRUE(waitForInsertions(1));

    ASSERT_TRUE(step->direct(false, json{{"tx", {{"signature", "c2ln"}}}}, "send_signature"));
    // The loop has not run since the decision, so its overlay is still open; the last line of the
    // test checks that it was closed.
    EXPECT_EQ(ui->openOverlays(), 1);
    ASSERT_TRUE(waitForInsertions(2));
    EXPECT_EQ(step->insertions[1].firstScreenKey, kFailedScreenRef);
    EXPECT_EQ(step->insertions[1].screens[0]["type"], "tx_failed");
    // A failed decision ends the checkout, yet the handler and the transaction id stay, which is
    // why the cancel below still goes out with "TX-9".
    EXPECT_FALSE(controller->transactionInProgress());

    ASSERT_TRUE(step->direct(false, json{{"reason", "cancellation_by_user"}}, "cancel"));
    ASSERT_TRUE(waitForInsertions(3));
    EXPECT_EQ(step->insertions[2].firstScreenKey, "bye");

    const auto sent = requestsTo("/api/payment/ecom/v0");
    // The start is the first of the three, so the decisions are at 1 and 2.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["method"], "send_signature");
    EXPECT_EQ(sent[1]["params"]["tx"], (json{{"signature", "c2ln"}}));
    EXPECT_EQ(sent[1]["params"]["tx_id"], "TX-9");
    EXPECT_EQ(sent[2]["method"], "cancel");
    EXPECT_EQ(sent[2]["params"]["reason"], "cancellation_by_user");
    EXPECT_EQ(sent[2]["params"]["tx_id"], "TX-9");
    // The signature and the start's own members must not leak from earlier requests into the
    // cancel.
    for (const char* member : {"tx", "checkout", "card_detail", "card_reader_type"}) {
        EXPECT_FALSE(sent[2]["params"].contains(member)) << member;
    }
    EXPECT_EQ(ui->openOverlays(), 0);
}

struct FailureCase {
    const char* name;
    // Manual entry when set, else e-commerce.
    bool manualEntry;
    // A function and not a ready list, so the rules and the keys in them are made when the test
    // runs.
    std::function<std::vector<json>()> rules;
    // Whether "start" reached the gateway, and the code of the error alert shown, if any (a
    // reply that is not JSON fails with the JSON reader's 101).
    bool startSent;
    std::optional<long> alertCode;
};

// One row for each point at which a flow can break; all of them must end on the same screen.
class TxGwFailureTest : public TxGwControllerTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TxGwFailureTest, EndsOnTheFailedScreen) {
    const auto& param = GetParam();
    answer(param.rules());
    if (param.manualEntry) {
        controller->startManualEntryTxGwFlowWithCardDetails(kManualCardDetails, 0, step);
    } else {
        startEcom();
    }
    ASSERT_TRUE(waitForInsertions(1));
    ASSERT_EQ(step->insertions.size(), 1u);
    EXPECT_EQ(step->insertions[0].firstScreenKey, kFailedScreenRef);
    ASSERT_EQ(step->insertions[0].screens.size(), 1u);
    EXPECT_EQ(step->insertions[0].screens[0]["ref"], kFailedScreenRef);
    EXPECT_TRUE(step->hasHandler());

    EXPECT_EQ(paths().size(), param.startSent ? 2u : 1u);
    EXPECT_EQ(paths()[0], "/api/checkout/v0");
    ASSERT_EQ(ui->overlays.size(), 1u);
    EXPECT_EQ(ui->overlays[0]->dismissals, 1);
    // Without a start the checkout itself failed, except in manual entry: there it succeeded and
    // its key was unusable. "ManualEntryWithoutKey" thus gives false here, and its checkout
    // remains in progress.
    const bool checkoutFailed = !param.startSent && !param.manualEntry;
    // A failed checkout shows its failure on the overlay, ends and forgets the kind's endpoint.
    EXPECT_EQ(ui->overlays[0]->success, checkoutFailed ? std::optional<bool>(false) : std::nullopt);
    // Failures after a good checkout keep it in progress until the user leaves the failed screen.
    EXPECT_EQ(controller->transactionInProgress(), !checkoutFailed);
    EXPECT_EQ(controller->endpointName().empty(), checkoutFailed);
    ASSERT_EQ(ui->alerts.size(), param.alertCode ? 1u : 0u);
    if (param.alertCode) {
        EXPECT_EQ(ui->alerts[0].code, *param.alertCode);
    }
    // Leaving the failed screen ends the checkout whatever went wrong.
    ASSERT_TRUE(step->direct(true));
    EXPECT_FALSE(controller->transactionInProgress());
}

// Puts the two answers of a flow in one list, the checkout's first.
std::vector<json> withStart(json checkout, json start) {
    return {std::move(checkout), std::move(start)};
}

// Does the work of the fixture's checkoutWithKey for the parameter rows, which are built outside
// any fixture and cannot call its members.
json keyCheckout(const std::optional<std::string>& key) {
    json checkout = {{"app", "A-1"}, {"id", "C-7"}};
    if (key) {
        checkout["public_key"] = *key;
    }
    return checkoutRule(checkout);
}

// Takes just the outcome of a rule and adds the method and path, so a row states no more than how
// the start fails.
json ecomStart(json rule) {
    rule["rpc"] = "start";
    rule["path"] = "/api/payment/ecom/v0";
    return rule;
}

// The rows follow the flow: first the checkout fails, then the key, then the start. No start
// failure raises an alert, not even one with an error code, whereas a checkout error shows its
// code.
INSTANTIATE_TEST_SUITE_P(
    Paths, TxGwFailureTest,
    ::testing::Values(
        FailureCase{"CheckoutServerError", false,
                    [] {
                        return std::vector<json>{
                            {{"rpc", "checkout"}, {"error", {{"code", 512}, {"message", "no"}}}}};
                    },
                    false, 512},
        FailureCase{
            "CheckoutHttpError", false,
            [] {
                // The alert carries the general bad-response code and not the HTTP status 500.
                return std::vector<json>{{{"rpc", "checkout"}, {"status", 500}, {"body", "down"}}};
            },
            false, NRVURLErrorBadServerResponse},
        FailureCase{"CheckoutConnectionLost", false,
                    [] {
                        // A lost connection still ends on the failed screen, but raises no alert.
                        return std::vector<json>{{{"rpc", "checkout"}, {"drop", true}}};
                    },
                    false, std::nullopt},
        FailureCase{"CheckoutInvalidJson", false,
                    [] {
                        return std::vector<json>{{{"rpc", "checkout"}, {"body", "{\"result\": "}}};
                    },
                    false, 101},
        FailureCase{
            "CheckoutResultNotAnObject", false,
            [] {
                // Valid JSON of the wrong shape: it passes the reader and fails when the result is
                // examined, so there is no alert with code 101.
                return std::vector<json>{{{"rpc", "checkout"}, {"result", json::array({1, 2})}}};
            },
            false, std::nullopt},
        FailureCase{"ManualEntryWithoutKey", true,
                    [] {
                        // The start would succeed if it were sent, so a controller that went on
                        // without a key would show "sign" and fail the test.
                        return withStart(keyCheckout(std::nullopt),
                                         gatewayRule("start", "manual_entry/v0", screensAnswer()));
                    },
                    false, std::nullopt},
        FailureCase{"ManualEntryWithEmptyKey", true,
                    [] {
                        return withStart(keyCheckout(""),
                                         gatewayRule("start", "manual_entry/v0", screensAnswer()));
                    },
                    false, std::nullopt},
        FailureCase{"ManualEntryKeyNotRsa", true,
                    [] {
                        // The key is well formed but of another kind, so checking that some key is
                        // present is not enough.
                        return withStart(
                            keyCheckout(payment::test::GatewayTestKey::ellipticCurve().publicPem()),
                            gatewayRule("start", "manual_entry/v0", screensAnswer()));
                    },
                    false, std::nullopt},
        FailureCase{"StartHttpError", false,
                    [] {
                        return withStart(keyCheckout(std::nullopt),
                                         ecomStart({{"status", 502}, {"body", "down"}}));
                    },
                    true, std::nullopt},
        FailureCase{
            "StartInvalidJson", false,
            [] {
                return withStart(keyCheckout(std::nullopt), ecomStart({{"body", "not json"}}));
            },
            true, std::nullopt},
        FailureCase{
            "StartResultNotAnObject", false,
            [] {
                return withStart(keyCheckout(std::nullopt), ecomStart({{"result", "started"}}));
            },
            true, std::nullopt},
        FailureCase{"StartServerError", false,
                    [] {
                        return withStart(keyCheckout(std::nullopt),
                                         ecomStart({{"error", {{"code", 7}, {"message", "no"}}}}));
                    },
                    true, std::nullopt},
        FailureCase{"StartWithoutScreens", false,
                    [] {
                        // A transaction id without screens is a failure for e-commerce, though an
                        // answer without screens is accepted in the Adyen flow.
                        return withStart(keyCheckout(std::nullopt),
                                         ecomStart({{"result", {{"tx_id", "TX-1"}}}}));
                    },
                    true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TxGwControllerTest, RefusedScreensEndOnTheFailedScreenOnce) {
    answer(usualRules("ecom/v0", screensAnswer()));
    // The step controller turns down the failed screen too, so a controller that answered every
    // refusal with another failed screen would go on without end. The extra turn of the loop would
    // bring a third attempt to light.
    step->acceptsScreens = false;
    startEcom();
    ASSERT_TRUE(waitForInsertions(2));
    loop.runPending();
    EXPECT_EQ(step->firstScreenKeys(), (std::vector<std::string>{"sign", kFailedScreenRef}));
}
