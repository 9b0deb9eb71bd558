/*
 * Checks the cashier client's account calls against the back-end double: reading and updating the
 * merchant's details, activating an account and recording tutorial steps. A test gives the double
 * its rules, starts a call with a completion that stores what it receives, turns the loop until
 * that has run, then looks at the stored values, the session and the requests the double saw.
 * SetUp sets an access token, so tests of the login guard have to clear it first. Refusals made
 * locally are checked before the loop turns, which shows whether the completion ran inside the
 * call or through the main queue.
 */
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "payment/webservice/tests/SettingsFixture.h"

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

// The merchant's details as the back end answers them, with account details beside them.
json detailsAnswer() {
    json answer = payment::testing::settingsFixture("login.json", {{"accesstoken", nullptr}});
    answer["data"] = json::object();
    return answer;
}

const json activationAnswer = {{"status", "code_verified"}, {"attempts_left", 2}};

const json invalidToken = {
    {"code", 1}, {"message", "expired"}, {"data", {{"endpoint_name", "general"}}}};

// What a details completion received.
struct Details {
    bool done = false;
    std::shared_ptr<NRVJSUserDetails> user;
    std::shared_ptr<NRVJSBusinessDetails> business;
    std::shared_ptr<NRVJSBankDetails> bank;
    std::optional<Json> owners;
    std::optional<Json> settings;
    std::optional<platform::Error> error;
};

// The completion writes through a reference, so the Details must outlive the call. It replaces the
// whole struct, which is why done is checked before the assignment: afterwards a second run could
// not be told from the first.
NRVCashierWebService::DetailsCompletion keepDetails(Details& into) {
    return [&into](auto user, auto business, auto bank, auto owners, auto settings,
                   NRVCashierWebService::ErrorRef error) {
        EXPECT_FALSE(into.done) << "a completion ran twice";
        into = {true, user, business, bank, owners, settings, error};
    };
}

// The login guard's own error.
bool isLocalTokenError(const platform::Error& error) {
    // Only the domain and code are compared, so a change in the error's description does not break
    // the guard tests.
    const platform::Error expected = cashierWebService::invalidAccessTokenError();
    return error.is(expected.domain, expected.code);
}

} // namespace

class CashierAccountTest : public CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
    }
    bool waitForDetails(const Details& details) {
        return loop.runUntil([&] { return details.done; });
    }
    // The request parameters' names, sorted.
    static std::vector<std::string> keysOf(const json& params) {
        // nlohmann::json iterates an object's keys in alphabetical order, so no sort is needed
        // here, and the lists that tests compare with must be written in that order.
        std::vector<std::string> keys;
        for (const auto& [key, value] : params.items()) {
            keys.push_back(key);
        }
        return keys;
    }

    using Call = std::function<void(NRVCashierWebService&, Details&)>;
    // Wrapped as a Call so that it can stand in a table beside other calls that end in a details
    // completion.
    const Call getDetails = [](NRVCashierWebService& service, Details& into) {
        service.getDetailsWithCompletionBlock(keepDetails(into));
    };
};

TEST_F(CashierAccountTest, DetailsAnswerTheRecordsAndRenewTheSession) {
    answer({BackendDouble::resultRule("getDetails", detailsAnswer())});
    Details details;
    webService->getDetailsWithCompletionBlock(keepDetails(details));
    ASSERT_TRUE(waitForDetails(details));
    EXPECT_FALSE(details.error);
    ASSERT_TRUE(details.user && details.business && details.bank);
    EXPECT_EQ(details.user->firstName(), "Ada");
    EXPECT_EQ(details.business->code(), "MK7QX2");
    EXPECT_EQ(details.bank->ibanCode(), "DE89370400440532013000");
    EXPECT_FALSE(details.owners);
    EXPECT_EQ(details.settings, detailsAnswer()["settings"]);
    // The same answer also has to reach the session: the merchant code is read back from the user
    // defaults here, not from the records the completion received.
    ASSERT_TRUE(webService->userDefaults());
    EXPECT_EQ(webService->userDefaults()->merchantCode(), "MK7QX2");
    EXPECT_TRUE(webService->accountDetails());

    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/user");
    EXPECT_EQ(calls().back()["method"], "getDetails");
    EXPECT_EQ(keysOf(lastParams()), (std::vector<std::string>{"accesstoken", "location"}));
    EXPECT_EQ(lastParams()["accesstoken"], "token-1");
}

TEST_F(CashierAccountTest, ADetailsAnswerThatIsNoDictionaryGivesNothingAndKeepsTheSession) {
    // The result is a plain string instead of an object. That counts neither as an error nor as a
    // lost login, so the completion gets empty records and the token stays.
    answer({BackendDouble::resultRule("getDetails", "ok")});
    Details details;
    webService->getDetailsWithCompletionBlock(keepDetails(details));
    ASSERT_TRUE(waitForDetails(details));
    EXPECT_FALSE(details.error);
    EXPECT_FALSE(details.user || details.business || details.bank || details.settings);
    EXPECT_TRUE(webService->isLoggedIn());
}

TEST_F(CashierAccountTest, AnUpdateOfOneSettingSendsJustTheSettings) {
    json answered = detailsAnswer();
    answered["settings"]["tipping"] = "OFF";
    answer({BackendDouble::resultRule("updateDetails", answered)});
    Details details;
    // The owners passed here must not turn up in the request. The exact key list below would show
    // them, as it would show a null user, business or bank.
    webService->updateDetails(nullptr, nullptr, nullptr, json{{"owner", 1}},
                              json{{"tipping", "OFF"}}, keepDetails(details));
    ASSERT_TRUE(waitForDetails(details));
    EXPECT_FALSE(details.error);
    EXPECT_EQ(details.settings, answered["settings"]);
    EXPECT_EQ(webService->userDefaults()->objectForKey("tipping"), json("OFF"));

    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/user");
    EXPECT_EQ(calls().back()["method"], "updateDetails");
    auto params = lastParams();
    EXPECT_EQ(keysOf(params),
              (std::vector<std::string>{"accesstoken", "app", "device", "host_app", "language",
                                        "locale", "location", "settings"}))
        << "the owners are never sent";
    EXPECT_EQ(params["settings"], (json{{"tipping", "OFF"}}));
}

TEST_F(CashierAccountTest, AnUpdateSendsTheRecordsItIsGiven) {
    answer({BackendDouble::resultRule("updateDetails", detailsAnswer())});
    auto user = NRVJSUserDetails::initWithJson(json{{"first_name", "Ada"}});
    auto bank = NRVJSBankDetails::initWithJson(json{{"iban", "DE89370400440532013000"}});
    ASSERT_TRUE(user && bank);
    Details details;
    webService->updateDetails(user, nullptr, bank, std::nullopt, std::nullopt,
                              keepDetails(details));
    ASSERT_TRUE(waitForDetails(details));
    auto params = lastParams();
    EXPECT_EQ(params["user"]["first_name"], "Ada");
    EXPECT_EQ(params["bank"]["iban"], "DE89370400440532013000");
    // A record passed as null, or settings passed as nullopt, leaves its key out of the request
    // altogether.
    EXPECT_FALSE(params.contains("business"));
    EXPECT_FALSE(params.contains("settings"));
}

TEST_F(CashierAccountTest, ActivationAsksForTheDetailsAfterwardsAndKeepsItsOwnOutcome) {
    struct Case {
        const char* name;
        json detailsRule;
        bool sessionRenewed;
    } cases[] = {
        {"details answered", BackendDouble::resultRule("getDetails", detailsAnswer()), true},
        {"details failed",
         BackendDouble::errorRule("getDetails", {{"code", 30}, {"message", "busy"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would still see the calls of the first, and both the count
        // of 2 and the indexes below would be wrong.
        backend().clearRequests();
        answer({BackendDouble::resultRule("activateAccount", activationAnswer), c.detailsRule});
        // Kept to compare identity, not content: a details answer puts a new defaults object in
        // place, while a failed details call leaves this one standing.
        auto before = webService->userDefaults();
        Received<std::shared_ptr<KLVJSAccountActivation>> received;
        webService->submitActivationCode("123456", keep(received));
        ASSERT_TRUE(waitFor(received));
        EXPECT_FALSE(received.error);
        ASSERT_TRUE(received.result);
        EXPECT_TRUE(received.result->isActivated());
        // Read straight after the completion, so the details answer must have been handled by
        // then. In the second case the details fail with code 30, yet the activation's completion
        // still gets its own result and no error.
        EXPECT_EQ(webService->userDefaults() != before, c.sessionRenewed);

        auto seen = calls();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0]["method"], "activateAccount");
        EXPECT_EQ(seen[0]["params"]["activation_code"], "123456");
        EXPECT_EQ(seen[0]["params"]["accesstoken"], "token-1");
        EXPECT_EQ(seen[1]["method"], "getDetails");
        EXPECT_EQ(backend().requests()[0]["path"], "/api/0.1/user");
    }
}

TEST_F(CashierAccountTest, ARefusedActivationStillRenewsTheDetails) {
    answer({BackendDouble::errorRule("activateAccount", {{"code", 40}, {"message", "wrong code"}}),
            BackendDouble::resultRule("getDetails", detailsAnswer())});
    Received<std::shared_ptr<KLVJSAccountActivation>> received;
    webService->submitActivationCode("000000", keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result);
    // The completion keeps the activation's own error, code 40, although the details call that
    // follows it succeeds.
    EXPECT_EQ(received.error->code, 40);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_TRUE(webService->userDefaults());
}

TEST_F(CashierAccountTest, AnEmptyActivationCodeFailsAtOnce) {
    Received<std::shared_ptr<KLVJSAccountActivation>> received;
    webService->submitActivationCode("", keep(received));
    // The loop has not turned since the call, so the completion must have run inside it.
    ASSERT_TRUE(received.done);
    EXPECT_TRUE(received.error->is(NRVJSONWebServiceErrorDomain, 100));
    // Gives a request that was queued by mistake the chance to go out before the double's list is
    // checked.
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierAccountTest, TheLoginGuardFailsEveryAccountCallAtOnce) {
    webService->setAccessToken(std::nullopt);
    Received<std::shared_ptr<KLVJSAccountActivation>> activation;
    webService->submitActivationCode("123456", keep(activation));
    ASSERT_TRUE(activation.done);
    EXPECT_FALSE(activation.result);
    EXPECT_TRUE(isLocalTokenError(*activation.error));

    // The calls that share the details completion go through one loop; the activation above has a
    // completion of another shape and is checked by itself.
    const std::pair<const char*, Call> detailCalls[] = {
        {"details", getDetails},
        {"update",
         [](NRVCashierWebService& service, Details& into) {
             service.updateDetails(nullptr, nullptr, nullptr, std::nullopt, json{{"a", 1}},
                                   keepDetails(into));
         }},
    };
    for (const auto& [name, call] : detailCalls) {
        SCOPED_TRACE(name);
        Details details;
        call(*webService, details);
        ASSERT_TRUE(details.done);
        EXPECT_FALSE(details.user || details.business || details.bank || details.settings);
        EXPECT_TRUE(isLocalTokenError(*details.error));
    }
    // Each refused call posts once: one activation and two detail calls make 3.
    EXPECT_EQ(tokenInvalidatedPosts, 3);
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierAccountTest, AnInvalidTokenAnswerEndsTheSessionBeforeTheDetailsCompletion) {
    answer({BackendDouble::errorRule("getDetails", invalidToken)});
    Details details;
    webService->getDetailsWithCompletionBlock(keepDetails(details));
    ASSERT_TRUE(waitForDetails(details));
    // The error handed on is the back end's own, with its code 1, although the client has dropped
    // the login by the time the loop returns.
    EXPECT_EQ(details.error->code, 1);
    EXPECT_FALSE(details.user);
    EXPECT_FALSE(webService->isLoggedIn());
    EXPECT_EQ(tokenInvalidatedPosts, 1);
}

TEST_F(CashierAccountTest, ATutorialStepIsRecordedWhenTheBackEndSaysOk) {
    // The answer is in upper case here, and the step still counts as recorded.
    answer({BackendDouble::resultRule("merchantTutorialUpdate", "OK")});
    Received<bool> received;
    webService->merchantTutorialUpdateWithParams(
        NamedParameters{{"step", Value("first_sale")}, {"done", Value(Json(true))}},
        keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.result);
    EXPECT_FALSE(received.error);
    EXPECT_EQ(backend().requests().back()["path"], "/api/0.1/payment");
    EXPECT_EQ(calls().back()["method"], "merchantTutorialUpdate");
    // The location is compared with itself, so its value is not checked here. The comparison still
    // covers the whole object, so a parameter beyond these four would fail it.
    EXPECT_EQ(lastParams(), (json{{"accesstoken", "token-1"},
                                  {"location", lastParams()["location"]},
                                  {"step", "first_sale"},
                                  {"done", true}}));
}

TEST_F(CashierAccountTest, ATutorialStepThatCannotBeSentAnswersNoWithoutError) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::optional<NamedParameters> params;
    } cases[] = {
        {"no parameters", "token-1", std::nullopt},
        {"empty parameters", "token-1", NamedParameters{}},
        {"logged out", std::nullopt, NamedParameters{{"step", Value("first_sale")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        webService->setAccessToken(c.token);
        Received<bool> received;
        // Starts as true, so the false expected below has to come from the completion and not from
        // the default.
        received.result = true;
        webService->merchantTutorialUpdateWithParams(c.params, keep(received));
        EXPECT_FALSE(received.done) << "answers through the main queue";
        ASSERT_TRUE(waitFor(received));
        EXPECT_FALSE(received.result);
        EXPECT_FALSE(received.error);
    }
    // The last case left the client logged out. The token is put back so that the missing
    // completion is the one reason left for sending nothing.
    webService->setAccessToken("token-1");
    webService->merchantTutorialUpdateWithParams(NamedParameters{{"step", Value("x")}}, nullptr);
    loop.runPending();
    // The logged-out case above counts here too: unlike the other account calls, a tutorial step
    // refused for want of a token posts no notification.
    EXPECT_EQ(tokenInvalidatedPosts, 0);
    EXPECT_TRUE(backend().requests().empty()) << "without a completion nothing is sent";
}

TEST_F(CashierAccountTest, ATutorialStepIsTriedFourTimesOnConnectionErrorsThenFails) {
    // The rule has no limit on its uses, so each attempt meets the same delayed answer and runs
    // into its time-out.
    answer({{{"rpc", "merchantTutorialUpdate"}, {"delay", 1}, {"result", "ok"}}});
    Received<bool> received;
    webService->merchantTutorialUpdateWithParams(NamedParameters{{"step", Value("x")}},
                                                 keep(received));
    // Each pass waits for the next request to reach the double before it moves the virtual clock;
    // moving it earlier could time out an attempt that the double has not yet seen. The 10 seconds
    // end the attempt and the further 0.5 covers the pause before a retry. Passes 1 to 3 each lead
    // to another request, and the fourth ends the call.
    for (size_t sent = 1; sent <= 4; ++sent) {
        ASSERT_TRUE(waitForRequests(sent));
        EXPECT_FALSE(received.done);
        loop.advance(platform::seconds(10));
        loop.advance(platform::seconds(0.5));
    }
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.result) << "a step that never reached the back end was not recorded";
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
    // Leaves time for a fifth attempt, so that the count of 4 is a final one.
    loop.advance(platform::seconds(5));
    EXPECT_EQ(backend().requests().size(), 4u);
}

// Tests the decision by itself, without a client or a double. The word is matched in any case but
// as a whole, so "oK" counts and "okay" does not, and an error outweighs an "ok" that comes with
// it.
TEST(TutorialStepRecorded, OnlyAnOkWithoutErrorCounts) {
    const platform::Error offline(platform::urlErrorDomain, NRVURLErrorNotConnectedToInternet);
    const struct {
        Value result;
        std::optional<platform::Error> error;
        bool recorded;
    } cases[] = {
        {Value("ok"), std::nullopt, true},
        {Value("oK"), std::nullopt, true},
        {Value("okay"), std::nullopt, false},
        {Value(Json(1)), std::nullopt, false},
        {Value(), offline, false},
        {Value("ok"), offline, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NRVCashierWebService::tutorialStepRecorded(c.result, c.error), c.recorded);
    }
}
