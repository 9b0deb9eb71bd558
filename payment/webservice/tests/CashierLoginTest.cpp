/*
 * Covers the session of the cashier web service from login to logout, together with the one-time
 * token, the token check, settings writes, the records read from server errors and the checkout
 * time zone text. The service tests script the double, make a call and run the loop, then check
 * both what was sent and the session state left behind: token, settings and account details. That
 * state is filled by a login answer and has to be cleared before a completion reports that the
 * session has ended. Waits and time-outs run on virtual time, so they are stepped through exactly.
 */
#include "payment/model/HashValue.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/ServerErrorRecords.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/tests/ScopedTimeZone.h"

#include <fstream>

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

// The merchant-settings fixture with the account details beside it.
json loginAnswer(json token) {
    // The token is passed as JSON instead of a string so that a test can also answer with one of
    // the wrong type.
    std::ifstream in(std::string(TILL_SOURCE_DIR) +
                     "/payment/webservice/tests/fixtures/settings/login.json");
    json answer = json::parse(in, nullptr, false);
    answer["accesstoken"] = std::move(token);
    // An empty object is enough for the service to hold account details after the login.
    answer["data"] = json::object();
    return answer;
}

// The error that ends a session: code 1 together with the endpoint name in its data. The logout
// test answers with code 5 instead, which is an ordinary refusal.
const json invalidToken = {
    {"code", 1}, {"message", "expired"}, {"data", {{"endpoint_name", "general"}}}};

} // namespace

// Sets no token of its own, unlike the history tests: here a test logs in, or sets a token, when
// it needs one.
class CashierLoginTest : public CashierFixture {
protected:
    payment::testing::CapturedLog log;
    const std::vector<std::string>& logLines = payment::testing::CapturedLog::lines();
};

// Follows a successful login to its end: the answer fills token, settings, account details and
// price formatting, and the request carries the digest of the password plus the context of the
// device.
TEST_F(CashierLoginTest, CredentialLoginSendsTheHashedPasswordAndContextAndKeepsTheSession) {
    answer({BackendDouble::resultRule("login", loginAnswer("t0k3n"))});
    webService->setApiKey("sdk-1");
    Received<bool> received;
    // The flag true asks the service to hash the password, which it announces to the back end by
    // sending "hashed" as true.
    webService->loginWithUsername("ada@example.com", "pw-123", true, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.result);
    EXPECT_FALSE(received.error);
    EXPECT_TRUE(webService->isLoggedIn());
    EXPECT_EQ(webService->currentAccessToken(), "t0k3n");
    ASSERT_TRUE(webService->userDefaults());
    EXPECT_EQ(webService->userDefaults()->merchantCode(), "MK7QX2");
    EXPECT_TRUE(webService->accountDetails());
    // Passing no value still gives a text, so this shows that the login has set up price
    // formatting without depending on an amount.
    EXPECT_TRUE(webService->priceStringForValue(std::nullopt));

    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/auth");
    auto params = lastParams();
    EXPECT_EQ(calls().back()["method"], "login");
    EXPECT_EQ(params["username"], "ada@example.com");
    EXPECT_EQ(params["password"], sha256String("pw-123"));
    // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits.
    EXPECT_EQ(params["password"].get<std::string>().size(), 64u);
    EXPECT_EQ(params["hashed"], true);
    EXPECT_EQ(params["sdk_key"], "sdk-1");
    // The latitude comes from the location the fixture makes known beforehand, which is also why
    // this login did not have to wait.
    EXPECT_EQ(params["location"]["lat"], 52.5);
    for (const char* key : {"app", "host_app", "device", "language", "locale"}) {
        EXPECT_TRUE(params.contains(key)) << key;
    }
    // The digest is accepted by the back end in place of the password, so it is kept out of the
    // log just like the session token.
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find(sha256String("pw-123")), std::string::npos) << line;
        EXPECT_EQ(line.find("t0k3n"), std::string::npos) << line;
    }
}

// The login looks for a location at 0 seconds and again after each second, and goes without one at
// the tenth attempt. At 8.9 seconds the attempts at 0 to 8 have run, which makes 9, and nothing is
// sent. The last 0.1 brings the attempt at 9 seconds, number 10, which sends the request.
TEST_F(CashierLoginTest, WithoutALocationTheLoginWaitsNineSecondsInOneSecondSteps) {
    // Takes away the location the fixture has set, as the login would otherwise go at once.
    webService->setLocation(std::nullopt);
    answer({BackendDouble::resultRule("login", loginAnswer("t0k3n"))});
    Received<bool> received;
    webService->loginWithToken("old-token", keep(received));
    loop.advance(platform::seconds(8.9));
    EXPECT_EQ(webService->numberOfDispatchedLoginCalls(), 9u);
    EXPECT_TRUE(backend().requests().empty());
    loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.result);
    EXPECT_EQ(webService->numberOfDispatchedLoginCalls(), 10u);
    auto params = lastParams();
    EXPECT_EQ(params["accesstoken"], "old-token");
    EXPECT_FALSE(params.contains("username"));
    // An unknown location is sent as an empty object; the key itself stays.
    EXPECT_EQ(params["location"], json::object());
}

// Virtual time stands still: only the answer itself can send the waiting login.
TEST_F(CashierLoginTest, APositionOrARefusalEndsTheWaitAtOnce) {
    // The accuracy 20 passed in below arrives as "horizontal_accuracy", and a location without a
    // time sends an empty "time_stamp".
    const json position = {
        {"lat", 48.25}, {"lon", 11.5}, {"horizontal_accuracy", 20.0}, {"time_stamp", ""}};
    struct Case {
        const char* name;
        bool refusal;
        bool knownBefore;
        json sentLocation;
    } cases[] = {{"a position while waiting", false, false, position},
                 {"a refusal while waiting", true, false, json::object()},
                 {"a refusal known before", true, true, json::object()}};
    answer({BackendDouble::resultRule("login", loginAnswer("t0k3n"))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        // Both settings outlive a login, so the position or refusal of the previous row has to be
        // taken back or this row would not wait.
        webService->setLocation(std::nullopt);
        webService->setLocationRefused(false);
        // Gives the answer to the location question. It runs before the login for the row that
        // knows it beforehand, and during the wait for the others.
        auto settle = [&] {
            if (c.refusal) {
                webService->setLocationRefused(true);
            } else {
                webService->setLocation(KLVLocation{48.25, 11.5, 20, std::nullopt});
            }
        };
        if (c.knownBefore) {
            settle();
        }
        Received<bool> received;
        webService->loginWithUsername("ada", "pw", true, keep(received));
        if (!c.knownBefore) {
            // Runs what is already due without moving the clock, so a login that did not wait
            // would have been sent by now.
            loop.runPending();
            EXPECT_TRUE(backend().requests().empty()) << "the login waits for the answer";
            settle();
        }
        ASSERT_TRUE(waitFor(received));
        EXPECT_TRUE(received.result);
        EXPECT_EQ(lastParams()["location"], c.sentLocation);
    }
}

// Empty user name, empty password and empty token are all refused with code 100. The second row
// asks for hashing, so the check has to look at the password as given and not at its digest.
TEST_F(CashierLoginTest, AWrongArgumentShapeFailsAndSendsNothing) {
    struct Case {
        const char* username;
        const char* password;
        bool hash;
    } cases[] = {{"", "pw", false}, {"ada", "", true}, {"ada", "pw", false}};
    for (const auto& c : cases) {
        Received<bool> received;
        // The row with both values filled in stands for the token login: its texts are not sent
        // but select the call with an empty token.
        if (std::string(c.username) == "ada" && std::string(c.password) == "pw") {
            webService->loginWithToken("", keep(received));
        } else {
            webService->loginWithUsername(c.username, c.password, c.hash, keep(received));
        }
        // The loop has not been run here. These failures arrive within the call, unlike the guards
        // of the history calls, so a caller must be ready for its completion to run before the
        // call returns.
        ASSERT_TRUE(received.done) << "fails at once when a location is known";
        EXPECT_FALSE(received.result);
        EXPECT_TRUE(received.error->is(NRVJSONWebServiceErrorDomain, 100));
    }
    EXPECT_TRUE(backend().requests().empty());
}

// The token is the number 5, not a string, so the answer can't open a session although it carries
// settings and account details. Neither may be kept, and the completion gets false without an
// error.
TEST_F(CashierLoginTest, AnAnswerWithoutATokenLeavesEverythingCleared) {
    answer({BackendDouble::resultRule("login", loginAnswer(5))});
    Received<bool> received;
    webService->loginWithUsername("ada", "pw", false, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result);
    EXPECT_FALSE(received.error);
    EXPECT_FALSE(webService->isLoggedIn());
    EXPECT_FALSE(webService->userDefaults());
    EXPECT_FALSE(webService->accountDetails());
    EXPECT_FALSE(webService->priceFormatter());
    // With the hash flag off the password goes out as it was given, and "hashed" tells the back
    // end so.
    EXPECT_EQ(lastParams()["password"], "pw");
    EXPECT_EQ(lastParams()["hashed"], false);
}

// When a later call is answered with the invalid-token error, the service drops the session first
// and runs the completion afterwards. A completion that reads the login state or starts a new
// login therefore doesn't meet the old token.
TEST_F(CashierLoginTest, AnInvalidTokenAnswerEndsTheSessionBeforeTheCompletion) {
    answer({BackendDouble::resultRule("login", loginAnswer("t0k3n")),
            BackendDouble::errorRule("checkoutFlow", invalidToken)});
    Received<bool> login;
    webService->loginWithUsername("ada", "pw", true, keep(login));
    ASSERT_TRUE(waitFor(login));
    ASSERT_TRUE(webService->isLoggedIn());
    KLVCheckoutRequest request;
    request.setTotalAmount(Decimal::fromInteger(3));
    // Starts as true so that the check below can pass only if the completion ran and found the
    // session closed.
    bool loggedInAtCompletion = true;
    Received<std::shared_ptr<KLVJSCheckoutObject>> received;
    webService->checkoutFlowWithCheckoutRequest(request,
                                                [&](std::shared_ptr<KLVJSCheckoutObject> flow,
                                                    const std::optional<platform::Error>& error) {
                                                    loggedInAtCompletion = webService->isLoggedIn();
                                                    keep(received)(std::move(flow), error);
                                                });
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(loggedInAtCompletion);
    EXPECT_TRUE(cashierWebService::isInvalidAccessTokenError(*received.error));
    EXPECT_FALSE(webService->userDefaults());
    EXPECT_FALSE(webService->accountDetails());
    // One rejected token gives one notification, so listeners don't react twice.
    EXPECT_EQ(tokenInvalidatedPosts, 1);
}

// The local session ends even if the back end refuses the logout: the completion reports false for
// the error with code 5, yet the service is already logged out.
TEST_F(CashierLoginTest, LogoutClearsTheTokenBeforeTheAnswer) {
    webService->setAccessToken("t0k3n");
    answer({BackendDouble::errorRule("logout", {{"code", 5}, {"message", "no"}})});
    Received<bool> received;
    bool loggedInAtCompletion = true;
    webService->logoutWithCompletionBlock(
        [&](bool success, const std::optional<platform::Error>& error) {
            loggedInAtCompletion = webService->isLoggedIn();
            keep(received)(success, error);
        });
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result);
    EXPECT_FALSE(loggedInAtCompletion);
    // The token was put into the request before it was cleared, so the back end still learns which
    // session to end.
    EXPECT_EQ(lastParams()["accesstoken"], "t0k3n");

    // A second logout has no token to give up. It succeeds within the call and sends nothing, so
    // the count stays at one request.
    Received<bool> again;
    webService->logoutWithCompletionBlock(keep(again));
    ASSERT_TRUE(again.done);
    EXPECT_TRUE(again.result);
    EXPECT_EQ(backend().requests().size(), 1u);
}

// Without a session the request identifies the client by its id and configured secret, and no
// access token is sent.
TEST_F(CashierLoginTest, OneTimeTokenWithoutALoginSendsTheConfiguredClientSecret) {
    answer({BackendDouble::resultRule("getOtp", {{"otpToken", "otp-9"}})});
    Received<std::optional<std::string>> received;
    webService->acquireAuthenticationTokenWithCompletionBlock(keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_EQ(received.result, "otp-9");
    auto params = lastParams();
    EXPECT_EQ(params["client_id"], "ios");
    EXPECT_EQ(params["client_secret"], testOtpSecret);
    EXPECT_FALSE(params.contains("accesstoken"));
}

// The back end's invalid-token error answers the question with false and also ends the local
// session, so the token is gone after a mere check.
TEST_F(CashierLoginTest, TheTokenCheckIsInvalidOnlyForTheInvalidTokenError) {
    webService->setAccessToken("t0k3n");
    answer({BackendDouble::errorRule("accesstokenIsValid", invalidToken)});
    Received<bool> received;
    webService->checkIfAccessTokenIsValidWithCompletionBlock(keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result);
    EXPECT_FALSE(webService->isLoggedIn());
    EXPECT_EQ(lastParams()["accesstoken"], "t0k3n");
}

// Reads the records straight from an error built from a JSON-RPC dictionary, without a service or
// the double. The number 7 among the validations is no object and is skipped, which leaves one of
// the two elements.
TEST(ServerErrorRecords, FieldValidationsAndProposalComeFromTheErrorsData) {
    json data = {
        {"field_validations", json::array({{{"field_ref", "iban"}, {"message", "Wrong"}}, 7})},
        {"proposal", {{"directive", {{"action", "open_url"}}}}}};
    auto error =
        JSONRPCResponseHandler::errorWithJsonRPCErrorDictionary({{"code", 3}, {"data", data}});
    auto fields = cashierWebService::fieldValidationErrors(error);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->size(), 1u) << "an element the record refuses is left out";
    EXPECT_TRUE(cashierWebService::proposal(error));
    // An empty list of validations counts as none: the caller gets no list instead of an empty
    // one, and can test for presence alone.
    auto empty = JSONRPCResponseHandler::errorWithJsonRPCErrorDictionary(
        {{"code", 3}, {"data", {{"field_validations", json::array()}}}});
    EXPECT_FALSE(cashierWebService::fieldValidationErrors(empty));
    EXPECT_FALSE(cashierWebService::proposal(empty));
}

TEST_F(CashierLoginTest, TheLoginWaits20SecondsAndRetriesOnce) {
    answer({{{"rpc", "login"}, {"delay", 1}, {"result", loginAnswer("t0k3n")}}});
    Received<bool> received;
    webService->loginWithUsername("ada", "pw", true, keep(received));
    // The clock is moved only after the request has reached the double, so the steps below measure
    // the wait for its answer.
    ASSERT_TRUE(waitForRequests(1));
    loop.advance(platform::seconds(19.9));
    EXPECT_FALSE(received.done);
    loop.advance(platform::seconds(0.1));
    // Kept apart from the step before it, because the pause is timed from the moment the first
    // attempt has timed out.
    loop.advance(platform::seconds(0.5));
    ASSERT_TRUE(waitForRequests(2));
    loop.advance(platform::seconds(20));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result);
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
    EXPECT_FALSE(webService->isLoggedIn());
}

// The zone name Etc/GMT+3 follows the POSIX sign, meaning three hours behind GMT, so the text
// shows GMT-03:00. An offset of zero gives plain "GMT" without digits.
TEST(CheckoutTimestamp, IsTheDevicesZoneOffset) {
    struct Case {
        const char* zone;
        const char* text;
    } cases[] = {{"UTC", "GMT"}, {"Asia/Kolkata", "GMT+05:30"}, {"Etc/GMT+3", "GMT-03:00"}};
    for (const auto& c : cases) {
        platform::test::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(NRVCashierWebService::checkoutTimestamp(), c.text) << c.zone;
    }
}

// Settings taken from a login stay connected to the service: a write on them becomes an
// "updateDetails" call with the session's token, and the answer replaces the settings the service
// holds.
TEST_F(CashierLoginTest, SettingsWritesOfTheLoginsSettingsGoThroughTheService) {
    // The update answer carries a token as well, and the last check shows that it doesn't replace
    // the one from the login.
    json updated = loginAnswer("ignored");
    updated["settings"]["include_vat"] = false;
    answer({BackendDouble::resultRule("login", loginAnswer("t0k3n")),
            BackendDouble::resultRule("updateDetails", updated)});
    Received<bool> login;
    webService->loginWithUsername("ada", "pw", true, keep(login));
    ASSERT_TRUE(waitFor(login));
    // Kept so that the settings after the write can be told apart from these.
    auto before = webService->userDefaults();
    ASSERT_TRUE(before);
    bool done = false;
    bool written = false;
    before->updateBoolean(false, "include_vat", false, [&](bool, bool success) {
        done = true;
        written = success;
    });
    ASSERT_TRUE(loop.runUntil([&] { return done; }));
    EXPECT_TRUE(written);
    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/user");
    EXPECT_EQ(calls().back()["method"], "updateDetails");
    // Just the changed setting is sent, not the whole set that the login delivered.
    EXPECT_EQ(lastParams()["settings"], (json{{"include_vat", false}}));
    EXPECT_EQ(lastParams()["accesstoken"], "t0k3n");
    EXPECT_NE(webService->userDefaults(), before) << "the answer renews the settings";
    EXPECT_EQ(webService->currentAccessToken(), "t0k3n");
}
