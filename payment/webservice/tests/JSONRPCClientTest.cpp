/*
 * Runs the JSON-RPC client against a backend double and checks what is sent, when a call is
 * repeated and what reaches the completion. A typical test sets the double's rules, builds a call
 * with namedCall, passes it to send and turns the loop until the Outcome is done, then inspects
 * the recorded requests. Time-outs and retry pauses follow the loop's clock, so a test first waits
 * for the event that starts a timer and then advances the clock by hand. The log sink and the
 * notification centre outlive a single test, so whatever a test installs there is taken out again.
 */
#include "payment/model/JSONRecord.h"
#include "payment/model/JsonAccess.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/JSONRPCDelegate.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <regex>

using namespace payment;
using namespace payment::test;
using nlohmann::json;
using platform::Error;

namespace {

// A record with one property whose name differs from its JSON key, so the conversion tests notice
// if the two are mixed up.
class TestReceipt : public JSONRecord<TestReceipt> {
public:
    static constexpr const char* kClassName = "TestReceipt";
    const TablePtr& jsonDescriptors() const override {
        // Built on first use and then shared by every instance.
        static TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
            {"code", JSONObjectDescriptor::descriptorForStringWithJsonKey("tx_code")}});
        return table;
    }
    // Looks up the property name, not the key tx_code.
    std::optional<std::string> code() const { return stringValue("code"); }
};

std::shared_ptr<JSONRPCMethodCall> namedCall(const std::string& method, NamedParameters params,
                                             std::optional<std::string> target = "0.1/auth") {
    // A relative target is appended to the service's URL, so the default ends up as /api/0.1/auth;
    // an absolute one replaces that URL.
    auto call = JSONRPCMethodCall::methodCallWithMethodName(method, std::move(params));
    call->setMethodTarget(std::move(target));
    return call;
}

// Records the retries a handler announces.
struct RetryWatcher : JSONRPCDelegate {
    // Keeps ids instead of a count, so a test can also prove that a retry reuses the id of the
    // first attempt.
    std::vector<std::string> retriedIds;
    // Rises when the failure is announced, before the retry pause has passed. Tests wait for it
    // before they advance the clock.
    int warned = 0;
    void methodCallWillRetryAfterError(const JSONRPCMethodCall&, const Error&) override {
        ++warned;
    }
    void methodCallIsRetrying(const JSONRPCMethodCall& call) override {
        retriedIds.push_back(call.uuid());
    }
};

// Shared by the tests that install keepLog. Each clears it first, or lines left by an earlier test
// could satisfy its expectations.
std::vector<std::string> logged;
void keepLog(std::string_view line) {
    // Copies the text, since a view does not keep its characters alive.
    logged.emplace_back(line);
}

} // namespace

class JSONRPCClientTest : public BackendFixture {
protected:
    // Swaps the fingerprints and leaves the rest of the trust alone, so the chain still validates
    // and fails on the pin only. Call it before sending.
    void pinAnotherServer() {
        auto trust = pinnedTrust();
        trust.chainFingerprints = {"00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33"};
        service->setTrust(trust);
    }
};

TEST_F(JSONRPCClientTest, TheDoubleSeesTheEnvelopeHeadersAndPath) {
    backend().setRules(json::array({backenddouble::BackendDouble::resultRule("login", "ok")}));
    service->setValueForHTTPHeaderField("till-test", "X-Client");
    // The call below sets the same header spelled "accept", so the replacement has to ignore case;
    // otherwise both values could be sent.
    service->setValueForHTTPHeaderField("text/plain", "Accept");
    // One text and one number, to show that 2 stays a number in the body and does not become "2".
    auto call = namedCall("login", {{"email", Value("m@example.com")}, {"n", Value(Json(2))}});
    call->setAdditionalHttpHeaderFields({{"accept", "application/json"}, {"X-Call", "1"}});
    auto outcome = send(call);
    ASSERT_TRUE(waitFor(*outcome));
    ASSERT_FALSE(outcome->error) << outcome->error->description;
    EXPECT_EQ(outcome->result, Value("ok"));

    auto seen = backend().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "POST");
    EXPECT_EQ(seen[0]["path"], "/api/0.1/auth");
    auto body = json::parse(seen[0]["body"].get<std::string>());
    // Compares the whole object, so an extra key in the envelope fails as surely as a missing one.
    EXPECT_EQ(body, (json{{"method", "login"},
                          {"params", {{"email", "m@example.com"}, {"n", 2}}},
                          {"id", call->uuid()},
                          {"jsonrpc", "2.0"}}));
    // A fixed prefix and a hash sign, then an upper-case random UUID: the 4 marks version 4, and
    // 8, 9, A or B marks the variant.
    EXPECT_TRUE(
        std::regex_match(call->uuid(), std::regex("4F2A9C1E#[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-"
                                                  "[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << call->uuid();
    const auto& headers = seen[0]["headers"];
    EXPECT_EQ(headers["Content-Type"], "application/json");
    EXPECT_EQ(headers["Accept"], "application/json") << "the call's header replaces the service's";
    EXPECT_TRUE(headers.contains("Accept-Language"));
    EXPECT_EQ(headers["X-Client"], "till-test");
    EXPECT_EQ(headers["X-Call"], "1");
    // A finished call must leave the active list, or the list would grow with each call.
    EXPECT_TRUE(service->activeMethodCalls().empty());
}

TEST_F(JSONRPCClientTest, EnvelopeFormsByVersionAndParameters) {
    // Version 2 adds jsonrpc "2.0", version 1 adds version "1.1" and version 0 adds neither.
    // Missing parameters are written as null, while an empty array stays an empty array.
    struct Case {
        int version;
        std::optional<ValueArray> params;
        json expected;
    } cases[] = {
        {2, std::nullopt, {{"method", "m"}, {"params", nullptr}, {"jsonrpc", "2.0"}}},
        {2, ValueArray{}, {{"method", "m"}, {"params", json::array()}, {"jsonrpc", "2.0"}}},
        {1,
         ValueArray{Value("a"), Value(Json(1))},
         {{"method", "m"}, {"params", {"a", 1}}, {"version", "1.1"}}},
        {0, std::nullopt, {{"method", "m"}, {"params", nullptr}}},
    };
    for (auto& c : cases) {
        JSONRPCMethodCall call("m", c.params);
        // The id is made fresh for each call, so it can be filled in only after construction.
        c.expected["id"] = call.uuid();
        EXPECT_EQ(call.proxyForJson(c.version), c.expected) << c.version;
    }
}

TEST_F(JSONRPCClientTest, AVersionZeroServiceWarnsAboutNamedParameters) {
    logged.clear();
    // The sink stays in place until the call has completed, then goes before the checks run.
    platform::setLogSink(keepLog);
    auto old = JSONRPCService::serviceWithURL(backend().apiURL(), 0);
    // This service is separate from the fixture's and needs the trust set for itself.
    old->setTrust(pinnedTrust());
    auto handler = JSONRPCResponseHandler::create();
    bool done = false;
    handler->setCompletionBlock([&](auto&, auto&, auto&) { done = true; });
    old->callMethod(namedCall("m", {{"a", Value("b")}}), handler);
    ASSERT_TRUE(loop.runUntil([&] { return done; }));
    platform::setLogSink(nullptr);
    EXPECT_THAT(logged, testing::Contains("JSON-RPC: warning: named parameters are only supported "
                                          "by JSON-RPC Service version 1.1 or higher"));
    // The warning does not stop the call: a body still arrives, and it carries no version key of
    // either kind.
    auto body = json::parse(backend().requests().at(0)["body"].get<std::string>());
    EXPECT_FALSE(body.contains("jsonrpc"));
    EXPECT_FALSE(body.contains("version"));
}

TEST_F(JSONRPCClientTest, AnAbsoluteTargetIsPostedUnchangedWithItsHeader) {
    // The trailing star lets the rule match /api/payment/auth; the rule goes by path here, not by
    // method name.
    backend().setRules(json::array({{{"path", "/api/payment/*"}, {"result", {{"step", 2}}}}}));
    auto call = namedCall("payment", {}, backend().origin() + "/api/payment/auth");
    call->setAdditionalHttpHeaderFields({{"X-Transaction-Id", "T-1"}});
    auto outcome = send(call);
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_FALSE(outcome->error);
    auto seen = backend().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["path"], "/api/payment/auth");
    EXPECT_EQ(seen[0]["headers"]["X-Transaction-Id"], "T-1");
}

TEST_F(JSONRPCClientTest, AChainWithoutPinFailsAfterOneRetryWithTheSameId) {
    pinAnotherServer();
    RetryWatcher watcher;
    auto handler = JSONRPCResponseHandler::create();
    handler->setDelegate(&watcher);
    auto call = namedCall("login", {{"password", Value("hunter2")}});
    auto outcome = send(call, handler);

    // The retry pause starts with this announcement. Advancing the clock earlier would not run it
    // out.
    ASSERT_TRUE(loop.runUntil([&] { return watcher.warned == 1; }));
    // The pause is 500 ms: at 499 no retry may have been announced, and one more millisecond
    // releases it.
    loop.advance(platform::milliseconds(499));
    EXPECT_TRUE(watcher.retriedIds.empty()) << "the retry waits its pause";
    loop.advance(platform::milliseconds(1));
    ASSERT_TRUE(waitFor(*outcome));
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(cashierWebService::isCancelledAuthenticationError(*outcome->error))
        << outcome->error->domain << " " << outcome->error->code;
    // The outer error is the general kind that callers test for; the underlying one tells a
    // missing pin from other trust failures.
    ASSERT_TRUE(outcome->error->underlying);
    EXPECT_EQ(outcome->error->underlying->code, platform::chainNotPinnedCode);
    // Exactly one entry, so by default a failing call is repeated once and under its first id.
    EXPECT_EQ(watcher.retriedIds, std::vector<std::string>{call->uuid()});
    EXPECT_EQ(outcome->callId, call->uuid());
    EXPECT_TRUE(backend().requests().empty()) << "nothing reaches a server that is not pinned";
}

TEST_F(JSONRPCClientTest, APinOnAnyCertificateOfTheChainIsEnough) {
    backend().setRules(json::array({backenddouble::BackendDouble::resultRule("m", 1)}));
    auto fingerprints = backend().chainFingerprints();
    ASSERT_EQ(fingerprints.size(), 2u);
    auto trust = pinnedTrust();
    // Pins the second certificate alone, so a client that compared only the first one would fail
    // here.
    trust.chainFingerprints = {fingerprints[1]};
    service->setTrust(trust);
    auto outcome = send(namedCall("m", {}));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_FALSE(outcome->error) << outcome->error->description;
    // Empty data still gives a fingerprint, the SHA-1 of no bytes, written as upper-case pairs
    // with spaces between them.
    EXPECT_EQ(JSONRPCResponseHandler::fingerprintFromCertData({}),
              "DA 39 A3 EE 5E 6B 4B 0D 32 55 BF EF 95 60 18 90 AF D8 07 09");
}

TEST_F(JSONRPCClientTest, APinNeverStandsInForAValidChain) {
    auto trust = pinnedTrust();
    // The fingerprints still match; only the authority that vouches for the chain is gone, so the
    // failure must come from chain validation.
    trust.caFile.clear();
    service->setTrust(trust);
    auto handler = JSONRPCResponseHandler::create();
    // Without retries there is no pause to run out, so the test needs no clock steps.
    handler->setMaxRetryAttempts(0);
    auto outcome = send(namedCall("m", {}), handler);
    ASSERT_TRUE(waitFor(*outcome));
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(cashierWebService::isCancelledAuthenticationError(*outcome->error));
}

TEST_F(JSONRPCClientTest, ATimeOutRunsOnTheTestClockAndTheRetryKeepsTheId) {
    // The delayed rule serves one request; the retry then falls through to the second rule and
    // gets "late".
    backend().setRules(json::array({{{"rpc", "slow"}, {"times", 1}, {"delay", 1}},
                                    backenddouble::BackendDouble::resultRule("slow", "late")}));
    auto handler = JSONRPCResponseHandler::create();
    handler->setTimeoutInterval(20);
    handler->setIdempotent(true);
    auto call = namedCall("slow", {});
    auto outcome = send(call, handler);
    // Waits until the request has arrived, so that the time-out hits a call already under way.
    ASSERT_TRUE(loop.runUntil([&] { return backend().requests().size() == 1; }));
    // The first step uses up the 20-second time-out, the second the half-second pause before the
    // retry.
    loop.advance(platform::seconds(20));
    loop.advance(platform::seconds(0.5));
    ASSERT_TRUE(waitFor(*outcome));
    ASSERT_FALSE(outcome->error) << outcome->error->description;
    EXPECT_EQ(outcome->result, Value("late"));
    auto calls = backend().calls();
    ASSERT_EQ(calls.size(), 2u);
    // Both requests carry one id, by which a server can recognise the second as a repeat.
    EXPECT_EQ(calls[0]["id"], call->uuid());
    EXPECT_EQ(calls[1]["id"], call->uuid());
}

TEST_F(JSONRPCClientTest, ANonIdempotentCallIsNotRetriedAfterATimeOut) {
    backend().setRules(json::array({{{"rpc", "charge"}, {"delay", 1}, {"result", "ok"}}}));
    auto handler = JSONRPCResponseHandler::create();
    handler->setTimeoutInterval(160);
    // The request has arrived but its result is unknown; a repeat could charge twice.
    handler->setIdempotent(false);
    auto outcome = send(namedCall("charge", {}), handler);
    ASSERT_TRUE(loop.runUntil([&] { return backend().requests().size() == 1; }));
    loop.advance(platform::seconds(160));
    // Checked without turning the loop again: advancing past the time-out is enough to complete
    // the call.
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(cashierWebService::isNetworkError(*outcome->error));
    // Ten times the retry pause, so a wrongly scheduled retry would have had time to start.
    loop.advance(platform::seconds(5));
    EXPECT_EQ(backend().requests().size(), 1u);
}

TEST_F(JSONRPCClientTest, ANonIdempotentCallIsRetriedWhenItNeverReachedTheServer) {
    // The connection is refused before the request is sent, so a repeat cannot charge twice, and
    // the retry is allowed even though the call is not idempotent.
    pinAnotherServer();
    RetryWatcher watcher;
    auto handler = JSONRPCResponseHandler::create();
    handler->setIdempotent(false);
    handler->setDelegate(&watcher);
    auto outcome = send(namedCall("charge", {}), handler);
    ASSERT_TRUE(loop.runUntil([&] { return watcher.warned == 1; }));
    loop.advance(platform::seconds(0.5));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(watcher.retriedIds.size(), 1u);
}

TEST_F(JSONRPCClientTest, SpecialStatusesAndServerErrors) {
    json serverError{
        {"code", 1}, {"message", "Token invalid"}, {"data", {{"endpoint_name", "general"}}}};
    // The 515 answer has a body that is not JSON and must be recognised by its status; the 500
    // answer carries a JSON-RPC error, which counts for more than the status.
    backend().setRules(json::array({{{"rpc", "maintained"}, {"status", 515}, {"body", "<html>"}},
                                    {{"rpc", "broken"}, {"status", 500}, {"error", serverError}}}));
    std::vector<std::string> order;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        JSONRPCServerErrorNotification, [&](const platform::Notification& note) {
            // The pointer form of any_cast gives null on a type mismatch instead of throwing, so
            // the assertion below can report it.
            auto* error = std::any_cast<Error>(&note.userInfo.at(JSONRPCErrorJSONObjectKey));
            ASSERT_TRUE(error);
            order.push_back("notification " + std::to_string(error->code));
        });

    auto maintained = send(namedCall("maintained", {}));
    ASSERT_TRUE(waitFor(*maintained));
    ASSERT_TRUE(maintained->error);
    EXPECT_TRUE(cashierWebService::isServerMaintenanceError(*maintained->error));
    EXPECT_EQ(backend().requests().size(), 1u) << "maintenance is not retried";

    auto handler = JSONRPCResponseHandler::create();
    auto broken = std::make_shared<Outcome>();
    // Uses its own completion instead of send, because it has to write into the same list as the
    // observer and so prove which of the two runs first.
    handler->setCompletionBlock([&](auto&, auto&, const std::optional<Error>& error) {
        order.push_back("completion");
        broken->done = true;
        broken->error = error;
    });
    service->callMethod(namedCall("broken", {}), handler);
    ASSERT_TRUE(waitFor(*broken));
    // The observer refers to a local vector, so it must be gone before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(order, (std::vector<std::string>{"notification 1", "completion"}));
    ASSERT_TRUE(broken->error);
    EXPECT_EQ(broken->error->domain, JSONRPCServerErrorDomain);
    EXPECT_EQ(broken->error->description, "Token invalid");
    EXPECT_TRUE(cashierWebService::isInvalidAccessTokenError(*broken->error));
}

TEST_F(JSONRPCClientTest, AnswersThatCannotBeReadFailWithTheirErrors) {
    // A thousand opening brackets nest deeper than the reader accepts.
    std::string deep(1000, '[');
    struct Case {
        json rule;
        const char* domain;
        long code;
        std::optional<std::string> kept;
    } cases[] = {
        {{{"body", "not json"}}, JSONReaderErrorDomain, 101, "not json"},
        {{{"body", deep}}, JSONReaderErrorDomain, 1, deep},
        {{{"body", "{\"result\":1e999}"}}, JSONReaderErrorDomain, 406, "{\"result\":1e999}"},
        {{{"body", {1, 2}}}, JSONRPCInternalErrorDomain, JSONRPCFormatErrorCode, "[1,2]"},
        {{{"size", platform::HttpsClient::maxReplyBytes + 1}},
         platform::urlErrorDomain,
         NRVURLErrorDataLengthExceedsMaximum,
         std::nullopt},
    };
    for (auto& c : cases) {
        backend().setRules(json::array({c.rule}));
        // Empties the record, so the count below covers this case alone.
        backend().clearRequests();
        auto outcome = send(namedCall("m", {}));
        ASSERT_TRUE(waitFor(*outcome));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, c.domain);
        EXPECT_EQ(outcome->error->code, c.code) << outcome->error->description;
        // The unread text travels with the error, which lets a caller see what the server really
        // sent.
        if (c.kept) {
            EXPECT_EQ(outcome->error->userInfo[JSONRPCErrorJSONObjectKey], *c.kept);
        }
        EXPECT_EQ(backend().requests().size(), 1u) << "answers are not retried";
    }
}

TEST_F(JSONRPCClientTest, AnAnswerThatIsNotThisCallsAnswerFailsWithWordsAMerchantCanRead) {
    struct Case {
        const char* name;
        // A function, because some bodies must repeat the call's id, which exists only once the
        // call has been made.
        std::function<json(const std::string& id)> rule;
        const char* domain;
        long code;
        const char* words;
    } cases[] = {
        {"another call's id",
         [](const std::string&) {
             return json{{"body", {{"jsonrpc", "2.0"}, {"id", "other"}, {"result", 1}}}};
         },
         JSONRPCInternalErrorDomain, JSONRPCIdMismatchErrorCode, JSONRPCIdMismatchErrorString},
        {"no id",
         [](const std::string&) {
             return json{{"body", {{"jsonrpc", "2.0"}, {"result", 1}}}};
         },
         JSONRPCInternalErrorDomain, JSONRPCIdMismatchErrorCode, JSONRPCIdMismatchErrorString},
        {"neither result nor error",
         [](const std::string& id) {
             return json{{"body", {{"jsonrpc", "2.0"}, {"id", id}}}};
         },
         JSONRPCInternalErrorDomain, JSONRPCEmptyAnswerErrorCode, JSONRPCEmptyAnswerErrorString},
        {"an error page",
         [](const std::string&) {
             return json{{"status", 500}, {"body", "<html>Internal Server Error</html>"}};
         },
         platform::urlErrorDomain, NRVURLErrorBadServerResponse,
         "The payment server answered with HTTP status 500."},
        {"a result beside a failure status",
         [](const std::string& id) {
             // The id matches and a result is present, yet status 503 turns the answer into a
             // failure.
             return json{{"status", 503},
                         {"body", {{"jsonrpc", "2.0"}, {"id", id}, {"result", 1}}}};
         },
         platform::urlErrorDomain, NRVURLErrorBadServerResponse,
         "The payment server answered with HTTP status 503."},
        {"no JSON",
         [](const std::string&) {
             return json{{"body", "<html>gateway timeout</html>"}};
         },
         JSONReaderErrorDomain, 101, JSONRPCNotJsonErrorString},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag leaves domain, code and words unchanged. It decides only whether the outcome
        // counts as unknown: true for a call that must not be repeated, false for one that may
        // simply be sent again.
        for (bool repeatable : {false, true}) {
            auto call = namedCall("m", {});
            json rule = c.rule(call->uuid());
            // Ties the rule to the method sent below; the case functions leave it out.
            rule["rpc"] = "m";
            backend().setRules(json::array({rule}));
            backend().clearRequests();
            auto handler = JSONRPCResponseHandler::create();
            handler->setIdempotent(repeatable);
            handler->setMaxRetryAttempts(0);
            auto outcome = send(call, handler);
            ASSERT_TRUE(waitFor(*outcome));
            ASSERT_TRUE(outcome->error) << "delivered as a success";
            EXPECT_EQ(outcome->error->domain, c.domain);
            EXPECT_EQ(outcome->error->code, c.code);
            EXPECT_EQ(outcome->error->description, c.words);
            EXPECT_EQ(cashierWebService::isOutcomeUnknownError(*outcome->error), !repeatable)
                << "the request reached the server";
        }
    }
}

TEST_F(JSONRPCClientTest, AServerErrorSentWithAFailureStatusIsStillTheServersError) {
    // Made before the rules, since the answer has to quote its id.
    auto call = namedCall("m", {});
    json error{{"code", 7}, {"message", "Declined"}};
    backend().setRules(
        json::array({{{"rpc", "m"},
                      {"status", 400},
                      {"body", {{"jsonrpc", "2.0"}, {"id", call->uuid()}, {"error", error}}}}}));
    auto outcome = send(call);
    ASSERT_TRUE(waitFor(*outcome));
    ASSERT_TRUE(outcome->error);
    // Unlike an HTML page with status 500, this body is a proper error for this call, so its code
    // 7 survives. The server has given its verdict, and the outcome is therefore known even though
    // the status is 400.
    EXPECT_TRUE(outcome->error->is(JSONRPCServerErrorDomain, 7));
    EXPECT_FALSE(cashierWebService::isOutcomeUnknownError(*outcome->error));
}

TEST_F(JSONRPCClientTest, TheDoublesRecordOfCallsIsForItsOwnerAlone) {
    backend().setRules(json::array({backenddouble::BackendDouble::resultRule("m", 1)}));
    // Sends a token, the kind of value that makes the record worth guarding.
    auto outcome = send(namedCall("m", {{"accesstoken", Value("tok-77")}}));
    ASSERT_TRUE(waitFor(*outcome));
    auto mode = std::filesystem::status(backend().recordFile()).permissions();
    // Equality, not a mask: one extra permission bit for group or others fails the test.
    EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(JSONRPCClientTest, ResultsAreConvertedToTheResultClass) {
    // Records and strings differ on mixed arrays. Of three elements only the one with tx_code
    // becomes a record and the rest are dropped without an error, whereas a single number among
    // strings fails the whole result. A lone object that does not fit is an error, and null is a
    // success with an unset value.
    struct Case {
        json result;
        ResultClass resultClass;
        std::optional<long> errorCode;
        size_t records;
    } cases[] = {
        {{{"tx_code", "A1"}}, ResultClass::of<TestReceipt>(), std::nullopt, 1},
        {json::array({{{"tx_code", "A"}}, {{"other", 1}}, 3}), ResultClass::of<TestReceipt>(),
         std::nullopt, 1},
        {{{"other", 1}}, ResultClass::of<TestReceipt>(), JSONRPCConversionErrorCode, 0},
        {{"a", "b"}, ResultClass::string(), std::nullopt, 0},
        {{"a", 1}, ResultClass::string(), JSONRPCConversionErrorCode, 0},
        {nullptr, ResultClass::of<TestReceipt>(), std::nullopt, 0},
    };
    for (auto& c : cases) {
        backend().setRules(json::array({backenddouble::BackendDouble::resultRule("m", c.result)}));
        auto outcome = send(namedCall("m", {}), nullptr, c.resultClass);
        ASSERT_TRUE(waitFor(*outcome));
        SCOPED_TRACE(c.result.dump());
        // Compares optionals, so an unexpected error and a missing one both show up.
        EXPECT_EQ(outcome->error ? std::optional(outcome->error->code) : std::nullopt, c.errorCode);
        if (c.errorCode) {
            // The error names the class that was asked for; there is no result to look at, so the
            // loop moves on.
            EXPECT_EQ(outcome->error->userInfo[JSONRPCErrorClassNameKey], c.resultClass.name());
            continue;
        }
        if (c.result.is_null()) {
            EXPECT_TRUE(outcome->result.isUnset());
        } else if (c.records == 1 && c.result.is_object()) {
            auto* record = outcome->result.record();
            ASSERT_TRUE(record);
            // The cast proves that the record has the requested class and is not merely some
            // record.
            EXPECT_EQ(std::dynamic_pointer_cast<TestReceipt>(*record)->code(), "A1");
        } else if (c.records == 1) {
            ASSERT_TRUE(outcome->result.array());
            EXPECT_EQ(outcome->result.array()->size(), 1u);
        } else {
            EXPECT_EQ(outcome->result, Value(c.result));
        }
    }
}

TEST_F(JSONRPCClientTest, AnAnswerWithResultAndErrorDeliversBoth) {
    // Result and error stand side by side in one answer; neither may push the other out.
    backend().setRules(json::array({{{"rpc", "m"}, {"result", 5}, {"error", {{"code", 8}}}}}));
    auto outcome = send(namedCall("m", {}));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(outcome->result, Value(Json(5)));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, 8);
    // Code 8 by itself is not enough to report the app as outdated.
    EXPECT_FALSE(cashierWebService::isAppOutdatedError(*outcome->error));
}

TEST_F(JSONRPCClientTest, ACallThatCannotBeMadeFailsLocallyAndSendsNothing) {
    auto noURL = JSONRPCService::serviceWithURL(std::nullopt, 2);
    noURL->setTrust(pinnedTrust());
    // The cases fail before anything is sent: a service without a URL, a target that is not HTTPS,
    // a lone 0xC3 that starts a UTF-8 character and never finishes it, and NaN, for which JSON has
    // no notation.
    struct Case {
        std::shared_ptr<JSONRPCService> service;
        std::shared_ptr<JSONRPCMethodCall> call;
        long code;
    } cases[] = {
        {noURL, namedCall("m", {}), JSONRPCRequestErrorCode},
        {service, namedCall("m", {}, "http://127.0.0.1/plain"), JSONRPCRequestErrorCode},
        {service, namedCall("m", {{"name", Value("\xC3")}}), JSONRPCSerializationErrorCode},
        {service, namedCall("m", {{"amount", Value(Json(std::nan("")))}}),
         JSONRPCSerializationErrorCode},
    };
    for (auto& c : cases) {
        auto handler = JSONRPCResponseHandler::create();
        Outcome outcome;
        handler->setCompletionBlock([&](auto&, auto&, const std::optional<Error>& error) {
            outcome.done = true;
            outcome.error = error;
        });
        c.service->callMethod(c.call, handler);
        // Since even a local failure arrives later, a caller may still attach its completion after
        // the call has been started; the proxy test relies on that.
        EXPECT_FALSE(outcome.done)
            << "the completion runs from the main queue, not inside the call";
        ASSERT_TRUE(waitFor(outcome));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, JSONRPCInternalErrorDomain);
        EXPECT_EQ(outcome.error->code, c.code);
    }
    // Checked once after the loop, so a request from one of the cases would show up here.
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(JSONRPCClientTest, SecretsStayOutOfTheDescriptionAndTheLog) {
    // Covers values that are masked whole, such as card, and an object masked in part: payload
    // keeps its amount and loses its pin.
    auto call = namedCall("login", {{"password", Value("hunter2")},
                                    {"accesstoken", Value("tok-77")},
                                    {"card", Value(Json{{"number", "4111111111111111"}})},
                                    {"payload", Value(Json{{"pin", "1234"}, {"amount", "1.00"}})},
                                    {"email", Value("m@example.com")}});
    std::string text = call->description();
    for (const char* secret : {"hunter2", "tok-77", "4111111111111111", "1234"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    // The parameters appear sorted by name, not in the order given above.
    EXPECT_EQ(text, "<JSONRPCMethodCall " + call->uuid() +
                        " [login] (accesstoken:***,card:***,email:\"m@example.com\",password:***,"
                        "payload:{\"amount\":\"1.00\",\"pin\":\"***\"})>");

    // Positional values have no names to judge by, so plain ones are masked, even the harmless 5.
    // An object still has keys: amount is shown, reference is not.
    JSONRPCMethodCall positional(
        "pay", ValueArray{Value("4111111111111111"), Value(Json(5)),
                          Value(Json{{"reference", "5500000000000004"}, {"amount", "1.00"}})});
    EXPECT_EQ(positional.description(),
              "<JSONRPCMethodCall " + positional.uuid() +
                  " [pay] (***,***,{\"amount\":\"1.00\",\"reference\":\"***\"})>");

    logged.clear();
    platform::setLogSink(keepLog);
    // Provokes a failure with a retry, because that path writes the call's name to the log.
    pinAnotherServer();
    auto outcome = send(call);
    // Waits for the first log line before the clock moves, since a pause that has not begun cannot
    // be run out.
    ASSERT_TRUE(loop.runUntil([] { return !logged.empty(); }));
    loop.advance(platform::seconds(0.5));
    ASSERT_TRUE(waitFor(*outcome));
    platform::setLogSink(nullptr);
    EXPECT_THAT(logged, testing::Contains("Connection lost. Retrying call to login (TTL=1)."));
    for (const auto& line : logged) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

TEST_F(JSONRPCClientTest, TheProxyTurnsOperationNamesIntoCalls) {
    backend().setRules(json::array({backenddouble::BackendDouble::resultRule("getItems", 1)}));
    auto proxy = service->proxy();
    // A bare text is neither a list nor an object of parameters, so no handler comes back. The
    // count of three calls further down confirms that nothing was sent.
    EXPECT_EQ(proxy.perform("getItems:", json("text")), nullptr);
    struct Case {
        std::optional<json> argument;
        json params;
    } cases[] = {{std::nullopt, nullptr},
                 {json::array({"a", 2}), {"a", 2}},
                 {json{{"page", 2}}, {{"page", 2}}}};
    for (const auto& c : cases) {
        // The trailing colon is cut off: "getItems:" goes out as getItems.
        auto handler = proxy.perform("getItems:", c.argument);
        ASSERT_TRUE(handler);
        bool done = false;
        // Attached after the call has started, which works because completions run from the loop
        // below.
        handler->setCompletionBlock([&](auto&, auto&, auto&) { done = true; });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
    }
    auto calls = backend().calls();
    ASSERT_EQ(calls.size(), 3u);
    // Each call was awaited before the next began, so the recorded order matches the cases.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i]["method"], "getItems");
        EXPECT_EQ(calls[i]["params"], cases[i].params);
    }
}
