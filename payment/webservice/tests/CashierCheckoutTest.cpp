/*
 * Runs the cashier web service against a scripted backend double and checks both what it sends and
 * what it reports back. A typical test scripts the replies with answer(), starts a call whose
 * completion is stored by keep(received), runs the loop with waitFor() until it has completed,
 * then reads the recorded requests through calls(), lastParams() or backend().requests(). Calls
 * refused before sending are recognised by an empty request list. Timeouts are tested by advancing
 * the loop's clock by hand, which must wait until the request has reached the double.
 */
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"

#include <regex>

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

// Amounts are parsed from text, so tests can pass "12.5" or "7" and check that the service sends
// them with two decimals, as "12.50" and "7.00".
KLVCheckoutRequest requestFor(const char* total) {
    KLVCheckoutRequest request;
    request.setTotalAmount(Decimal::parse(total));
    request.setTitle("Coffee");
    return request;
}

// The status "20" differs from the "10" that the confirmation answers, and only this answer holds
// the two codes. A test can therefore tell which of the two replies each value of the final result
// came from.
const json checkoutAnswer = {{"transaction_id", 4711},
                             {"status", "20"},
                             {"transaction_code", "TX-1"},
                             {"merchant_code", "M-1"}};

} // namespace

// Starts each test with a merchant logged in as "token-1"; tests of the logged-out state clear the
// token themselves. The base SetUp must run first because it creates webService.
class CashierCheckoutTest : public CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
    }

    payment::testing::CapturedLog log;
    // A reference rather than a copy, so it also shows the lines logged after the fixture was
    // built.
    const std::vector<std::string>& logLines = payment::testing::CapturedLog::lines();
};

TEST_F(CashierCheckoutTest, CheckoutFlowWithoutATotalFailsAtOnceAndSendsNothing) {
    Received<std::shared_ptr<KLVJSCheckoutObject>> received;
    // A default request has no total. There is no waitFor() here on purpose: the completion has to
    // run before the call returns.
    webService->checkoutFlowWithCheckoutRequest(KLVCheckoutRequest(), keep(received));
    ASSERT_TRUE(received.done);
    EXPECT_TRUE(received.error->is(NRVJSONWebServiceErrorDomain, 100));
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierCheckoutTest, CheckoutFlowCarriesTheRequestAndKeepsComputedParameters) {
    // Unlike checkoutForPaymentType, this call is not stopped by a missing token; it goes out with
    // an empty accesstoken.
    webService->setAccessToken(std::nullopt);
    answer({BackendDouble::resultRule("checkoutFlow",
                                      {{"screens", json::array()}, {"show_screen", "s1"}})});
    auto request = requestFor("12.5");
    request.setPaymentOptions(KLVCheckoutPaymentOptionCardReader |
                              KLVCheckoutPaymentOptionMobilePayment);
    auto affiliate = std::make_shared<NRVJSAffiliate>();
    affiliate->setSourceApplication("partner-7");
    request.setAffiliate(affiliate);
    // This extra uses the name of a parameter the service computes itself. The computed value must
    // win, and the collision must leave one line in the log.
    request.addAdditionalParametersFromDictionary(
        NamedParameters{{"accesstoken", Value("forged")}});
    Received<std::shared_ptr<KLVJSCheckoutObject>> received;
    webService->checkoutFlowWithCheckoutRequest(request, keep(received));
    ASSERT_TRUE(waitFor(received));
    ASSERT_TRUE(received.result);
    EXPECT_EQ(received.result->firstScreenRef(), "s1");
    auto params = lastParams();
    EXPECT_EQ(calls().back()["method"], "checkoutFlow");
    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/payment");
    EXPECT_EQ(params["accesstoken"], "") << "a logged-out merchant still asks for the flow";
    EXPECT_EQ(params["transaction_value"], "12.50");
    EXPECT_EQ(params["terminal_mode"], false);
    // The two option flags combined with | are sent as an array of names. JSON arrays compare in
    // order, so the order is part of the expectation.
    EXPECT_EQ(params["payment_options"], json({"cardreader", "mobilepayment"}));
    EXPECT_EQ(params["affiliate"], json({{"app_id", "partner-7"}}));
    for (const char* key : {"location", "app", "host_app", "device"}) {
        EXPECT_TRUE(params.contains(key)) << key;
    }
    ASSERT_EQ(logLines.size(), 1u);
    // The log line names the dropped key but must not reveal its value.
    EXPECT_NE(logLines[0].find("\"accesstoken\" dropped"), std::string::npos);
    EXPECT_EQ(logLines[0].find("forged"), std::string::npos);
}

// A null expectedType means that no payment type is expected in the request, and an empty phone
// means the same for the customer's number.
struct PaymentTypeCase {
    NRVCheckoutPaymentType type;
    std::optional<std::string> phone;
    json expectedType;
};

class CheckoutPaymentTypeTest : public CashierCheckoutTest,
                                public ::testing::WithParamInterface<PaymentTypeCase> {};

// Follows one payment through its two calls, checkout and then confirmCheckout. The total of 10
// plus the tip of 1.5 gives the amount "11.50"; the VAT of 1.9 is reported separately and not
// added, and the custom item keeps its own "10.00".
TEST_P(CheckoutPaymentTypeTest, CheckoutThenConfirmationCarryTheBodiesAndTheCheckoutsValues) {
    const auto& param = GetParam();
    answer({BackendDouble::resultRule("checkout", checkoutAnswer),
            BackendDouble::resultRule("confirmCheckout",
                                      {{"transaction_id", 4711}, {"status", "10"}})});
    auto request = requestFor("10");
    request.setTipAmount(Decimal::parse("1.5"));
    request.setVatAmount(Decimal::parse("1.9"));
    // If extras could override computed values, this one would turn the charge of 11.50 into 0.01.
    request.addAdditionalParametersFromDictionary(NamedParameters{{"amount", Value("0.01")}});
    Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    webService->checkoutForPaymentType(param.type, request, "client-42", nullptr, std::nullopt,
                                       param.phone, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.error);
    ASSERT_TRUE(received.result);
    // The status comes from the confirmation, while the two codes below are missing from that
    // reply and must be carried over from the checkout's.
    EXPECT_EQ(received.result->status(), "10");
    EXPECT_EQ(received.result->transactionCode(), "TX-1") << "taken from the checkout";
    EXPECT_EQ(received.result->merchantCode(), "M-1");

    auto seen = calls();
    ASSERT_EQ(seen.size(), 2u);
    json checkout = seen[0]["params"];
    EXPECT_EQ(seen[0]["method"], "checkout");
    EXPECT_EQ(checkout["amount"], "11.50") << "an extra never replaces the computed amount";
    EXPECT_EQ(checkout["vat_amount"], "1.90");
    EXPECT_EQ(checkout["tip_amount"], "1.50");
    EXPECT_EQ(checkout["client_transaction_id"], "client-42");
    EXPECT_EQ(checkout["accesstoken"], "token-1");
    EXPECT_EQ(checkout["custom_items"][0]["amount"], "10.00");
    EXPECT_EQ(checkout["price_items"], json::array());
    // regex_match has to cover the whole string, so "GMT" and "GMT+05:30" pass but "GMT+5" does
    // not.
    EXPECT_TRUE(std::regex_match(checkout["tz"].get<std::string>(),
                                 std::regex("GMT|GMT[+-][0-9]{2}:[0-9]{2}")));
    // value() falls back to null when the key is absent, which lets one comparison serve the cases
    // with and without a payment type.
    EXPECT_EQ(checkout.value("payment_type", json()), param.expectedType);
    EXPECT_EQ(checkout.value("customer_mobile_phone", json()),
              param.phone ? json(*param.phone) : json());
    EXPECT_EQ(seen[1]["method"], "confirmCheckout");
    // The confirmation sends back the status and id that the checkout answered, not values of the
    // caller's.
    EXPECT_EQ(seen[1]["params"]["status"], "20");
    EXPECT_EQ(seen[1]["params"]["transaction_id"], 4711);
}

// Card sends no payment type, cash sends 1, and SMS sends 8 together with the phone number.
INSTANTIATE_TEST_SUITE_P(
    Types, CheckoutPaymentTypeTest,
    ::testing::Values(PaymentTypeCase{NRVCheckoutPaymentTypeCard, std::nullopt, json()},
                      PaymentTypeCase{NRVCheckoutPaymentTypeCash, std::nullopt, json(1)},
                      PaymentTypeCase{NRVCheckoutPaymentTypeSMS, "+4915112345678", json(8)}));

// Once the checkout has been answered, a failing confirmation must deliver the error and the
// checkout's result together. Dropping the result would make a payment that was made look like one
// that never happened.
TEST_F(CashierCheckoutTest, AFailedConfirmationStillReportsTheAnsweredCheckout) {
    answer({BackendDouble::resultRule("checkout", checkoutAnswer),
            BackendDouble::errorRule("confirmCheckout", {{"code", 30}, {"message", "busy"}})});
    Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    webService->checkoutForPaymentType(NRVCheckoutPaymentTypeCard, requestFor("10"), "client-42",
                                       nullptr, std::nullopt, std::nullopt, keep(received));
    ASSERT_TRUE(waitFor(received));
    ASSERT_TRUE(received.error);
    EXPECT_EQ(received.error->code, 30);
    ASSERT_TRUE(received.result) << "the merchant must see the payment went through";
    EXPECT_EQ(received.result->transactionCode(), "TX-1");
    EXPECT_EQ(*received.result->uniqueId(), 4711);
}

TEST_F(CashierCheckoutTest, TheCheckoutWaits160SecondsAndIsNeverSentTwice) {
    // The delay holds the answer back so that the timeout decides the outcome.
    answer({{{"rpc", "checkout"}, {"delay", 1}, {"result", checkoutAnswer}}});
    Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    webService->checkoutForPaymentType(NRVCheckoutPaymentTypeCard, requestFor("10"), "client-42",
                                       nullptr, std::nullopt, std::nullopt, keep(received));
    // The clock may only move once the request is out. 159.9 seconds must leave the call open, and
    // the next 0.1 completes the 160 and ends it.
    ASSERT_TRUE(waitForRequests(1));
    loop.advance(platform::seconds(159.9));
    EXPECT_FALSE(received.done);
    loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
    EXPECT_FALSE(received.result);
    // The extra five seconds give a repeated request time to show up. A second checkout could
    // charge the customer twice, so the count must stay at one.
    loop.advance(platform::seconds(5));
    EXPECT_EQ(backend().requests().size(), 1u);
}

// Without a token the call completes before it returns, with an error that isTokenExpiredError
// recognises. The fixture's observer must count exactly one notification.
TEST_F(CashierCheckoutTest, TheLoginGuardFailsAtOnceAndPostsTheNotification) {
    webService->setAccessToken(std::nullopt);
    Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    webService->checkoutForPaymentType(NRVCheckoutPaymentTypeCash, requestFor("10"), "client-42",
                                       nullptr, std::nullopt, std::nullopt, keep(received));
    ASSERT_TRUE(received.done);
    EXPECT_TRUE(cashierWebService::isTokenExpiredError(*received.error));
    EXPECT_EQ(tokenInvalidatedPosts, 1);
    EXPECT_TRUE(backend().requests().empty());
}

// A result with status "11" cannot be cancelled, so the error arises locally. It is still
// delivered later through the loop, unlike the login guard's, so callers must not expect it before
// the call returns.
TEST_F(CashierCheckoutTest, CancellingAResultThatIsNotPendingSendsNothing) {
    auto result = NRVJSCheckoutResult::initWithJson(json{{"transaction_id", 5}, {"status", "11"}});
    Received<std::shared_ptr<NRVJSCheckoutResult>> received;
    webService->cancelCheckoutWithCheckoutResult(result, keep(received));
    EXPECT_FALSE(received.done) << "completes through the main queue";
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.error->is(NRVJSONWebServiceErrorDomain, 100));
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierCheckoutTest, GatewayCheckoutCarriesItsHeaderStartTimeAndZone) {
    json gatewayAnswer = {{"checkout", {{"app", "A"}, {"id", "G-1"}, {"public_key", "PK"}}}};
    // Gateway calls are matched by path here, because their method is also named "checkout", like
    // the ordinary one.
    answer({{{"path", "/api/checkout/v0"}, {"result", gatewayAnswer}}});
    auto request = requestFor("7");
    // The id passed as an argument must win over this extra, and the same "client-9" must appear
    // in both the header and the body.
    request.addAdditionalParametersFromDictionary(
        NamedParameters{{"client_transaction_id", Value("other")}});
    Received<std::shared_ptr<KLVJSCheckoutTxGwResult>> received;
    webService->checkoutTxGwWithRequest(request, "client-9", true, keep(received));
    ASSERT_TRUE(waitFor(received));
    ASSERT_TRUE(received.result);
    EXPECT_EQ(received.result->idString(), "G-1");
    auto sent = backend().requests().back();
    EXPECT_EQ(sent["headers"]["X-Transaction-Id"], "client-9");
    auto params = lastParams();
    EXPECT_EQ(calls().back()["method"], "checkout");
    EXPECT_EQ(params["client_transaction_id"], "client-9");
    EXPECT_EQ(params["requires_key"], true);
    EXPECT_EQ(params["amount"], "7.00");
    EXPECT_TRUE(params.contains("tz"));
    // The pattern fixes the offset at +0000, so the start time is always sent in UTC and the
    // merchant's zone travels separately in tz.
    EXPECT_TRUE(std::regex_match(params["client_start_time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+0000)")));
}

// An empty id leaves the header out altogether instead of sending it blank. The limit is 300
// seconds, reached as 299.9 plus 0.1, against 160 for the ordinary checkout.
TEST_F(CashierCheckoutTest, GatewayCheckoutWithAnEmptyIdSendsNoHeaderAndWaits300Seconds) {
    answer({{{"path", "/api/checkout/v0"}, {"delay", 1}, {"result", json::object()}}});
    Received<std::shared_ptr<KLVJSCheckoutTxGwResult>> received;
    webService->checkoutTxGwWithRequest(requestFor("7"), "", false, keep(received));
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_FALSE(backend().requests().back()["headers"].contains("X-Transaction-Id"));
    loop.advance(platform::seconds(299.9));
    EXPECT_FALSE(received.done);
    loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
    EXPECT_EQ(backend().requests().size(), 1u);
}

// The endpoint name "emv" becomes the end of the path /api/payment/emv, while "process" is sent as
// the method. The caller's step is joined by the token, language and locale that the service adds.
TEST_F(CashierCheckoutTest, GatewayStepSendsTheCallersParametersToItsEndpoint) {
    answer({{{"path", "/api/payment/emv"}, {"result", {{"tx_id", "T-5"}}}}});
    bool done = false;
    bool success = false;
    std::shared_ptr<KLVJSCheckoutTXGWResponse> response;
    webService->requestToTxGwWithEndpointName(
        "emv", "process", "client-9", NamedParameters{{"step", Value("arqc")}},
        [&](bool ok, const std::optional<platform::Error>& error, auto answer) {
            done = true;
            success = ok && !error;
            response = answer;
        });
    ASSERT_TRUE(loop.runUntil([&] { return done; }));
    EXPECT_TRUE(success);
    ASSERT_TRUE(response);
    EXPECT_EQ(backend().requests().back()["headers"]["X-Transaction-Id"], "client-9");
    auto params = lastParams();
    EXPECT_EQ(calls().back()["method"], "process");
    EXPECT_EQ(params["step"], "arqc");
    EXPECT_EQ(params["accesstoken"], "token-1");
    EXPECT_TRUE(params.contains("language") && params.contains("locale"));
}

// Calls the static decision function directly, so no loop or backend is needed. A plain string
// such as "ok" counts as a failure even though no error came with it, and a response object is
// present exactly when the step succeeded.
TEST(GatewayStepOutcome, OnlyADictionaryAnswerIsASuccess) {
    platform::Error offline(platform::urlErrorDomain, NRVURLErrorNotConnectedToInternet);
    struct Case {
        Value result;
        std::optional<platform::Error> error;
        bool success;
    } cases[] = {
        {Value(Json{{"tx_id", "T"}}), std::nullopt, true},
        {Value(), offline, false},
        {Value(Json("ok")), std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto outcome = NRVCashierWebService::txGwStepOutcome(c.result, c.error);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.response != nullptr, c.success);
    }
}

TEST_F(CashierCheckoutTest, ECommerceCheckoutSendsTheConfiguredKeyAndNoToken) {
    answer({BackendDouble::resultRule("ecommerceCheckout",
                                      {{"transaction_id", 8}, {"transaction_code", "E-1"}})});
    std::vector<json> sent;
    // Two rounds are needed to show that each purchase gets its own client_transaction_id.
    // Received is declared inside the loop so that the second wait does not end on the first
    // round's completion.
    for (int i = 0; i < 2; ++i) {
        Received<std::optional<std::string>> received;
        webService->ecommerceCheckoutWithCardHoldeName(std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt, "item-3", std::nullopt,
                                                       keep(received));
        ASSERT_TRUE(waitFor(received));
        EXPECT_EQ(received.result, "E-1");
        sent.push_back(lastParams());
    }
    // Missing card fields are sent as empty strings rather than left out, and the single item id
    // becomes one price item with quantity 1.
    EXPECT_EQ(sent[0]["card"],
              (json{{"name", ""}, {"number", ""}, {"cvv", ""}, {"expiration", ""}}));
    EXPECT_EQ(sent[0]["merchant_key"], testMerchantKey);
    EXPECT_EQ(sent[0]["price_items"], json::array({{{"id", "item-3"}, {"quantity", 1}}}));
    // The fixture did set a token, so its absence shows that this call leaves it out and relies on
    // the merchant key.
    EXPECT_FALSE(sent[0].contains("accesstoken"));
    EXPECT_NE(sent[0]["client_transaction_id"], sent[1]["client_transaction_id"]);
}

TEST_F(CashierCheckoutTest, LinkQualityIsLoggedUnderItsIdentifier) {
    answer({BackendDouble::resultRule("log", "ok")});
    bool done = false;
    std::optional<platform::Error> failure;
    webService->logQualityIndicators(json{{"rssi", -60}}, "pinplus#setup#success",
                                     [&](const std::optional<platform::Error>& error) {
                                         done = true;
                                         failure = error;
                                     });
    ASSERT_TRUE(loop.runUntil([&] { return done; }));
    EXPECT_FALSE(failure);
    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/common");
    auto params = lastParams();
    // The service puts "quality_indicator#" before the caller's identifier. The indicators
    // themselves are sent as a JSON object, not as text.
    EXPECT_EQ(params["identifier"], "quality_indicator#pinplus#setup#success");
    EXPECT_EQ(params["log_level"], "info");
    EXPECT_EQ(params["message"], (json{{"rssi", -60}}));
    EXPECT_EQ(params["accesstoken"], "token-1");
}

// Without a reader the call reports error 100 through the loop, not before returning. With one,
// the reader's dictionary is passed on unchanged under "reader".
TEST_F(CashierCheckoutTest, FirmwareQueryGoesToTheGatewayWithTheReader) {
    answer({BackendDouble::resultRule("get_firmware_update",
                                      {{"firmwares", json::array()}, {"up_to_date", 1}})});
    Received<std::shared_ptr<KLVFirmwareUpdateInfo>> missing;
    webService->getFirmwareUpdateForReaderDict(std::nullopt, keep(missing));
    EXPECT_FALSE(missing.done) << "completes through the main queue";
    ASSERT_TRUE(waitFor(missing));
    EXPECT_TRUE(missing.error->is(NRVJSONWebServiceErrorDomain, 100));

    Received<std::shared_ptr<KLVFirmwareUpdateInfo>> received;
    webService->getFirmwareUpdateForReaderDict(json{{"serial", "R-1"}}, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.result);
    EXPECT_EQ(backend().requests().back()["path"], "/api/reader/get_fw_update/v1");
    EXPECT_EQ(lastParams()["reader"], (json{{"serial", "R-1"}}));
}
