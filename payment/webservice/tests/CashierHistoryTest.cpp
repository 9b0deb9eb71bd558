/*
 * Exercises the history list, transaction detail and refund calls of the cashier web service
 * against the back-end double. A test scripts the double's answer where the answer matters, starts
 * a call, runs the loop until the completion has run, then compares the outcome with the requests
 * and log lines that were recorded. The fixture sets an access token first, because without one
 * these calls end in a token error before anything is posted. Time is virtual, so a retry pause
 * has to be passed by advancing the loop.
 */
#include "payment/model/tests/CapturedLog.h"
#include "payment/model/tests/ScopedTimeZone.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

using Service = NRVCashierWebService;

// 2014-03-30 09:13:00 and 2014-04-02 18:00:05 GMT.
const Date oldest = Date(std::chrono::seconds(1396170780));
const Date newest = Date(std::chrono::seconds(1396461605));

// SHA-256 of the UTF-8 bytes of "Pässwort-1".
constexpr const char* secret = "P\xC3\xA4sswort-1";
// The second letter takes two bytes in UTF-8, so this digest also pins the encoding: hashing the
// same text in a one-byte character set would give another value.
constexpr const char* secretDigest =
    "9fac8805faaddfe7c2dec37dfe5462d2bd767c926fce7cf6acd3e626c3a946a8";

// The middle row has neither amount nor timestamp and is the one the reader is expected to drop.
// Good rows stand on both sides of it, so a reader that stops at the first bad row would lose
// "ev-3" and be noticed. The last amount is an integer, which must be accepted just like the
// fractional 12.5.
const json listPage = {
    {"items",
     {{{"id", "ev-1"},
       {"transaction_id", "tx-1"},
       {"amount", 12.5},
       {"currency", "EUR"},
       {"timestamp", "2014-03-30T09:13:00Z"},
       {"type", "PAYMENT"}},
      {{"id", "ev-2"}, {"transaction_id", "tx-2"}, {"currency", "EUR"}, {"type", "PAYMENT"}},
      {{"id", "ev-3"},
       {"transaction_id", "tx-3"},
       {"amount", 4},
       {"currency", "EUR"},
       {"timestamp", "2014-03-30T11:00:00Z"},
       {"type", "REFUND"}}}}};

// The refund reference sits one level below the item and differs from the item's own id, so a
// lookup that compared the wrong field would find nothing.
const json detailAnswer = {
    {"transaction_info", {{"transaction_code", "TX-9"}}},
    {"items", {{{"id", "ev-1"}, {"refund", {{"reference", "ref-1"}, {"authentication", "PIN"}}}}}}};

} // namespace

// Starts its tests logged in, with the log captured, since these calls refuse to run without an
// access token.
class CashierHistoryTest : public CashierFixture {
protected:
    // The base has to run first, because the token is set on the service it puts into
    // `webService`, which is null until then.
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
    }

    // Runs `call` with a completion that notes it ran and returns once it has.
    template <class Call> void callAndWait(Call call) {
        // The wrapped completion takes no arguments, so one helper serves calls whose results have
        // different types. What the call answered is lost here; tests that need the result use
        // `keep` instead.
        bool done = false;
        call(*webService, [&done] { done = true; });
        // A failed ASSERT leaves this helper but not the test that called it, so after a time-out
        // the caller's own checks still run.
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
    }

    // The capture lasts as long as the fixture. The lines are reached through a static function,
    // so `logLines` refers to one shared list, and clearing it through this reference discards
    // what was logged so far.
    payment::testing::CapturedLog log;
    std::vector<std::string>& logLines = payment::testing::CapturedLog::lines();
};

// One request check. `call` receives the service and a plain callback, which hides the result type
// of the completion, so list, detail and refund calls fit in one table.
struct SentCase {
    const char* name;
    std::function<void(Service&, std::function<void()>)> call;
    const char* method;
    // The whole "params" object, compared for equality: a key too many fails the case just as a
    // missing one does.
    json params;
};

class HistoryCallSentTest : public CashierHistoryTest,
                            public ::testing::WithParamInterface<SentCase> {};

// No answer is scripted and the outcome is not looked at: the completion merely marks the moment
// at which the request must have been recorded.
TEST_P(HistoryCallSentTest, SendsItsMethodAndExactlyItsParameters) {
    const auto& c = GetParam();
    callAndWait(c.call);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0]["method"], c.method);
    EXPECT_EQ(backend().requests()[0]["path"], "/api/0.1/transactions");
    EXPECT_EQ(lastParams(), c.params);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HistoryCallSentTest,
    ::testing::Values(
        SentCase{"ListWithDefaults",
                 [](Service& service, auto done) {
                     // Absent bounds leave their keys out altogether instead of sending nulls, the
                     // limit 0 goes out as 100, and the flag false becomes the order "descending".
                     service.getTransactionEventsFrom(std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, 0, false,
                                                      [done](auto, auto&) { done(); });
                 },
                 "getHistory",
                 {{"accesstoken", "token-1"}, {"limit", 100}, {"order", "descending"}}},
        SentCase{"ListWithBounds",
                 [](Service& service, auto done) {
                     // With all arguments given, the limit 20 is sent unchanged and the flag true
                     // becomes "ascending". The two dates are written as GMT text with a trailing
                     // Z.
                     service.getTransactionEventsFrom(oldest, newest, "ref-a", "ref-b", 20, true,
                                                      [done](auto, auto&) { done(); });
                 },
                 "getHistory",
                 {{"accesstoken", "token-1"},
                  {"oldest_time", "2014-03-30T09:13:00Z"},
                  {"newest_time", "2014-04-02T18:00:05Z"},
                  {"oldest_ref", "ref-a"},
                  {"newest_ref", "ref-b"},
                  {"limit", 20},
                  {"order", "ascending"}}},
        SentCase{"Detail",
                 [](Service& service, auto done) {
                     service.getTransactionEventDetailForTransactionID(
                         "tx-1", [done](auto, auto&) { done(); });
                 },
                 "getTransactionDetails",
                 {{"accesstoken", "token-1"}, {"id", "tx-1"}}},
        SentCase{
            "RefundWithSecret",
            [](Service& service, auto done) {
                // The secret is passed in clear, and its digest is what must be sent as
                // "authentication".
                service.requestRefundForReference("ref-1", secret, [done](bool, auto&) { done(); });
            },
            "refund",
            {{"accesstoken", "token-1"}, {"reference", "ref-1"}, {"authentication", secretDigest}}},
        SentCase{"RefundWithoutSecret",
                 [](Service& service, auto done) {
                     // Without a secret there must be no "authentication" key at all, neither null
                     // nor the digest of an empty text.
                     service.requestRefundForReference("ref-1", std::nullopt,
                                                       [done](bool, auto&) { done(); });
                 },
                 "refund",
                 {{"accesstoken", "token-1"}, {"reference", "ref-1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One zone lies behind GMT and one ahead, the latter by a half hour. The oldest bound, 09:13 GMT,
// is 05:13 in New York and 14:43 in Kolkata on that day, so formatting in local time would show in
// both passes.
TEST_F(CashierHistoryTest, QueryBoundsAreWrittenInGmtWhateverTheDeviceZone) {
    for (const char* zone : {"America/New_York", "Asia/Kolkata"}) {
        payment::testing::ScopedTimeZone scope(zone);
        // Dropping the previous zone's request ensures that the parameters read below belong to
        // this pass.
        backend().clearRequests();
        callAndWait([](Service& service, auto done) {
            service.getTransactionEventsFrom(oldest, newest, std::nullopt, std::nullopt, 5, false,
                                             [done](auto, auto&) { done(); });
        });
        EXPECT_EQ(lastParams()["oldest_time"], "2014-03-30T09:13:00Z") << zone;
        EXPECT_EQ(lastParams()["newest_time"], "2014-04-02T18:00:05Z") << zone;
    }
}

// A bad row costs just itself: the page still arrives without an error, and the log tells which
// row was left out.
TEST_F(CashierHistoryTest, AMalformedRowIsSkippedAndLoggedTheOthersArrive) {
    answer({BackendDouble::resultRule("getHistory", listPage)});
    Received<std::shared_ptr<KLVJSHistoryListResponse>> received;
    webService->getTransactionEventsFrom(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0,
                                         false, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.error);
    ASSERT_TRUE(received.result);
    auto items = received.result->items();
    // Three rows were sent, and "ev-2" is the one left out. The remaining two keep their order.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->identifier(), "ev-1");
    EXPECT_EQ(items[1]->identifier(), "ev-3");
    ASSERT_EQ(logLines.size(), 1u);
    // Entries are counted from 0, so "entry 1" is the second row, "ev-2".
    EXPECT_NE(logLines[0].find("entry 1 of \"items\""), std::string::npos) << logLines[0];
}

// The two failures differ for the caller. A result that is an array instead of an object gives
// neither record nor error, while an error answer gives no record but passes on its code, here 30.
// Code that handles the completion therefore can't take a missing error as proof of a record.
TEST_F(CashierHistoryTest, HistoryAnswersOfTheWrongShapeOrWithAnErrorGiveNoRecord) {
    struct Case {
        json rule;
        std::optional<long> errorCode;
    } cases[] = {
        {BackendDouble::resultRule("getHistory", json::array()), std::nullopt},
        {BackendDouble::errorRule("getHistory", {{"code", 30}, {"message", "busy"}}), 30},
    };
    for (const auto& c : cases) {
        answer({c.rule});
        Received<std::shared_ptr<KLVJSHistoryListResponse>> received;
        webService->getTransactionEventsFrom(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             0, false, keep(received));
        ASSERT_TRUE(waitFor(received));
        EXPECT_FALSE(received.result) << c.rule;
        // Comparing optionals covers both rows: for the array answer the error must be absent, and
        // for the other one it must be present with the code 30.
        EXPECT_EQ(received.error ? std::optional(received.error->code) : std::nullopt, c.errorCode);
    }
}

TEST_F(CashierHistoryTest, TheDetailArrivesAsItsRecord) {
    answer({BackendDouble::resultRule("getTransactionDetails", detailAnswer)});
    Received<std::shared_ptr<KLVJSHistoryDetailResponse>> received;
    webService->getTransactionEventDetailForTransactionID("tx-1", keep(received));
    ASSERT_TRUE(waitFor(received));
    ASSERT_TRUE(received.result);
    EXPECT_EQ(received.result->info()->transactionCode(), "TX-9");
    // The item is looked up by the reference inside its refund, "ref-1", not by its id "ev-1".
    EXPECT_TRUE(received.result->detailItemWithRefundReference("ref-1"));
}

// Success needs the string "ok" in exactly this case. "OK", the boolean true and an object that
// contains "ok" are all refusals, so an unexpected answer is never reported as money returned.
TEST_F(CashierHistoryTest, ARefundSucceedsOnlyForExactlyOk) {
    struct Case {
        json rule;
        bool success;
    } cases[] = {
        {BackendDouble::resultRule("refund", "ok"), true},
        {BackendDouble::resultRule("refund", "OK"), false},
        {BackendDouble::resultRule("refund", true), false},
        {BackendDouble::resultRule("refund", {{"status", "ok"}}), false},
        {BackendDouble::errorRule("refund", {{"code", 30}, {"message", "refused"}}), false},
    };
    for (const auto& c : cases) {
        answer({c.rule});
        Received<bool> received;
        webService->requestRefundForReference("ref-1", secret, keep(received));
        ASSERT_TRUE(waitFor(received));
        EXPECT_EQ(received.result, c.success) << c.rule;
    }
    // The searched text is the ASCII tail of the secret. It leaves out the letter that JSON might
    // write as an escape, so the clear secret would be found in a body in either spelling.
    for (const auto& request : backend().requests()) {
        EXPECT_EQ(request["body"].get<std::string>().find("sswort"), std::string::npos);
    }
    // Log lines are held to a stricter rule than requests: the digest has to be sent, but it must
    // not be logged either.
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find("sswort"), std::string::npos) << line;
        EXPECT_EQ(line.find(secretDigest), std::string::npos) << line;
    }
    // Builds the call by hand to check its description directly, since that text could reach a log
    // by ways the requests above did not take.
    auto call = JSONRPCMethodCall::methodCallWithMethodName(
        "refund",
        NamedParameters{{"reference", Value("ref-1")}, {"authentication", Value(secretDigest)}});
    EXPECT_EQ(call->description().find(secretDigest), std::string::npos) << call->description();
}

// A lost connection does not tell whether the back end has already carried out the request.
// Reading a detail twice changes nothing, so that call is tried again, giving two requests. A
// repeated refund could pay out twice, so it must stay at one.
TEST_F(CashierHistoryTest, ARefundIsNeverResentAfterALostConnection) {
    struct Case {
        std::function<void(Service&, std::function<void()>)> call;
        size_t requests;
    } cases[] = {
        {[](Service& service, auto done) {
             service.requestRefundForReference("ref-1", secret, [done](bool, auto&) { done(); });
         },
         1},
        {[](Service& service, auto done) {
             service.getTransactionEventDetailForTransactionID("tx-1",
                                                               [done](auto, auto&) { done(); });
         },
         2},
    };
    // The rule matches the path, not a method name, so it cuts the connection for both the refund
    // and the detail call, and for the retry too.
    answer({{{"path", "/api/0.1/transactions"}, {"drop", true}}});
    for (const auto& c : cases) {
        backend().clearRequests();
        bool done = false;
        c.call(*webService, [&done] { done = true; });
        // Lines from before this point, including those of the previous case, would end the wait
        // below at once.
        logLines.clear();
        // A retry is announced on the console before its pause starts.
        ASSERT_TRUE(loop.runUntil([&] { return done || !logLines.empty(); }));
        // A call that is already complete has no retry pending. Otherwise the retry is waiting on
        // the virtual clock, and half a second has to be passed by hand before the second request
        // can go out.
        if (!done) {
            loop.advance(platform::seconds(0.5));
            ASSERT_TRUE(loop.runUntil([&] { return done; }));
        }
        EXPECT_EQ(backend().requests().size(), c.requests);
    }
}

// Missing tokens and missing arguments are found before anything is sent. The completion still
// must not run inside the call itself, so callers see the same order of events as with a real
// answer.
TEST_F(CashierHistoryTest, GuardsCompleteThroughTheMainQueueAndPostNothing) {
    enum class Guarded { list, detail, refund };
    struct Case {
        const char* name;
        bool loggedIn;
        Guarded call;
        std::optional<std::string> value;
        // Selects the expected code: 1 for a missing token, 100 for a missing or empty argument.
        bool tokenError;
    } cases[] = {
        {"list logged out", false, Guarded::list, std::nullopt, true},
        {"detail logged out", false, Guarded::detail, "tx-1", true},
        {"detail without id", true, Guarded::detail, std::nullopt, false},
        {"refund logged out", false, Guarded::refund, "ref-1", true},
        {"refund without reference", true, Guarded::refund, "", false},
    };
    // The completion is a template parameter because list and detail hand over a record pointer
    // and the refund a bool. Both convert to false when the call has failed, which lets one check
    // serve all rows.
    auto call = [this](const Case& c, auto completion) {
        switch (c.call) {
        case Guarded::list:
            return webService->getTransactionEventsFrom(std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, 0, false, completion);
        case Guarded::detail:
            return webService->getTransactionEventDetailForTransactionID(c.value, completion);
        case Guarded::refund:
            return webService->requestRefundForReference(c.value, secret, completion);
        }
    };
    for (const auto& c : cases) {
        // Set anew for every row, as the rows switch between logged in and logged out.
        webService->setAccessToken(c.loggedIn ? std::optional<std::string>("token-1")
                                              : std::nullopt);
        std::optional<platform::Error> seen;
        bool done = false;
        call(c, [&](auto result, const std::optional<platform::Error>& error) {
            EXPECT_FALSE(result) << c.name;
            done = true;
            seen = error;
        });
        // The loop has not run since the call, so a completion seen here would have been called
        // directly.
        EXPECT_FALSE(done) << c.name << ": completes through the main queue";
        ASSERT_TRUE(loop.runUntil([&] { return done; })) << c.name;
        ASSERT_TRUE(seen) << c.name;
        EXPECT_EQ(seen->code, c.tokenError ? 1 : 100) << c.name;
        EXPECT_EQ(seen->domain, NRVJSONWebServiceErrorDomain) << c.name;
    }
    // Code 1 raised locally is not the back end rejecting a token, so no notification that a token
    // became invalid may be posted.
    EXPECT_EQ(tokenInvalidatedPosts, 0);
    EXPECT_TRUE(backend().requests().empty());
}

// Without anyone to receive the outcome the three calls do nothing, not even the refund, which
// would otherwise have an effect.
TEST_F(CashierHistoryTest, WithoutACompletionNothingIsSent) {
    webService->getTransactionEventsFrom(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0,
                                         false, nullptr);
    webService->getTransactionEventDetailForTransactionID("tx-1", nullptr);
    webService->requestRefundForReference("ref-1", secret, nullptr);
    // This call is a marker: when it has completed, requests started before it would have had
    // their chance to be recorded. Its reference "ref-2" tells it apart from the refund above.
    callAndWait([](Service& service, auto done) {
        service.requestRefundForReference("ref-2", std::nullopt, [done](bool, auto&) { done(); });
    });
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(lastParams()["reference"], "ref-2");
}
