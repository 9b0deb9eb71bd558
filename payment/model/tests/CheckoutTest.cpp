/*
 * Checks the checkout records: the flow with its screens, readers and last transaction, the result
 * and its status codes, and the answers of a gateway. Most tests build a record from a fixture or
 * an inline literal and then question its accessors. A refused record shows as a null pointer,
 * while a member that cannot be used shows as an empty optional or pointer on a record that still
 * exists. The flow tests also look at the captured log to see whether reading stayed silent. The
 * last test hands written forms to the shared round-trip helper.
 */
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/KLVJSCheckoutTxGwResult.h"
#include "payment/model/NRVJSCheckoutResult.h"

#include "payment/model/tests/CapturedLog.h"
#include "payment/model/tests/FixtureFile.h"
#include "payment/model/tests/RecordFixtureCase.h"
#include "payment/model/tests/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

class CheckoutTest : public ::testing::Test {
protected:
    // Not used by name, since the tests read the static CapturedLog::lines(). It matters through
    // its lifetime, which GoogleTest ties to a single test by building a new fixture object for
    // each.
    testing::CapturedLog log;
};

// The flow hands out screens by their base type, so the message is reached by a cast. Casting a
// null pointer gives null again, so a missing screen and one of another type both end in the
// fallback text, and the comparison fails with something readable. A progress screen without a
// message gives an empty string.
std::string messageOf(const std::shared_ptr<KLVJSSignupScreen>& screen) {
    auto progress = std::dynamic_pointer_cast<KLVJSTransactionProgressScreen>(screen);
    return progress ? progress->message().value_or("") : "(not a progress screen)";
}

TEST_F(CheckoutTest, FlowReadsScreensReadersAndLastTransaction) {
    auto flow = KLVJSCheckoutObject::initWithJson(testing::fixtureJson("checkout", "flow.json"));
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->screens().size(), 3u);
    EXPECT_EQ(messageOf(flow->firstScreen()), "later");
    ASSERT_EQ(flow->readers().size(), 2u);
    EXPECT_EQ(flow->readers()[0]->apiType(), KLVCheckoutApiTypeTxGw);
    ASSERT_TRUE(flow->unmatchedReaderNotification());
    EXPECT_EQ(flow->unmatchedReaderNotification()->title(), "Reader not supported");
    ASSERT_TRUE(flow->lastTransactionSummary());
    // Reading this flow must log nothing; in the next test, lines are expected only for cases
    // marked "logged".
    EXPECT_TRUE(testing::CapturedLog::lines().empty());
}

// A reader list that is there but unreadable must not turn into "every reader allowed".
TEST_F(CheckoutTest, FlowIsRefusedOnlyForWhatItCannotDoWithout) {
    // Each case needs "name", "json" and "accepted", and an accepted one also needs "readers".
    // "logged" may be left out and then counts as false.
    const Json cases = testing::fixtureJson("checkout", "flow_variants.json");
    for (const Json& c : cases) {
        const std::string name = c["name"].get<std::string>();
        // The lines outlive an iteration, so without this a case that logged would make later
        // silent ones look as if they had logged too.
        testing::CapturedLog::lines().clear();
        auto flow = KLVJSCheckoutObject::initWithJson(c["json"]);
        // A mismatch ends the whole test, so the cases after it are not run. The name in the
        // message tells which one stopped it.
        ASSERT_EQ(flow != nullptr, c["accepted"].get<bool>()) << name;
        EXPECT_EQ(!testing::CapturedLog::lines().empty(), c.value("logged", false)) << name;
        if (flow) {
            EXPECT_EQ(flow->readers().size(), c["readers"].get<size_t>()) << name;
            EXPECT_FALSE(flow->firstScreen()) << name;
        }
    }
}

TEST_F(CheckoutTest, SummaryRecognisesThePaymentJustMade) {
    auto summary = KLVJSCheckoutObject::initWithJson(testing::fixtureJson("checkout", "flow.json"))
                       ->lastTransactionSummary();
    ASSERT_TRUE(summary);
    const auto ten = Decimal::parse("10.00");
    const std::string masked = "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F 1111";
    // Amount and card must both match. Ten with a number ending in 1111 is recognised, while 10.01
    // with the same card or ten with 2222 is not. A missing amount or an empty card number never
    // counts as a match.
    EXPECT_TRUE(summary->successfulCheckoutMatchesAmount(ten, masked));
    EXPECT_FALSE(summary->successfulCheckoutMatchesAmount(Decimal::parse("10.01"), masked));
    EXPECT_FALSE(summary->successfulCheckoutMatchesAmount(std::nullopt, masked));
    EXPECT_FALSE(summary->successfulCheckoutMatchesAmount(ten, ""));
    EXPECT_FALSE(summary->successfulCheckoutMatchesAmount(ten, "**** 2222"));
    // Matching details are not enough without the right status: "30" is the code for pending, so
    // the same amount and card are now rejected. The status then goes back to "11" before the
    // digits are cleared, so that the last check can fail only because of the digits.
    summary->setStatusString("30");
    EXPECT_FALSE(summary->successfulCheckoutMatchesAmount(ten, masked));
    summary->setStatusString("11");
    summary->setLastDigits(std::nullopt);
    EXPECT_FALSE(summary->successfulCheckoutMatchesAmount(ten, masked));
}

TEST_F(CheckoutTest, SummaryTimeStampIsAnInstantWhateverTheZone) {
    for (const char* zone : testing::kTestTimeZones) {
        testing::ScopedTimeZone scoped(zone);
        auto summary = KLVJSTransactionSummary::initWithJson(Json::parse(
            R"({"status": "11", "last_4_digits": "", "time_stamp": "2019-05-04T10:20:30+0200",
                "amount": ""})"));
        ASSERT_TRUE(summary) << zone;
        ASSERT_TRUE(summary->date()) << zone;
        // 10:20:30 at +0200 is 08:20:30 GMT, which is 1556958030 seconds after the epoch. A
        // reading that used the machine's zone would give another number under some of the zones.
        EXPECT_EQ(std::chrono::system_clock::to_time_t(*summary->date()), 1556958030) << zone;
        // An empty amount does not refuse the record; it only leaves no decimal value.
        EXPECT_FALSE(summary->decimalAmount()) << zone;
    }
    // Empty and missing differ for the time stamp: an empty one is accepted and gives no date,
    // while a record lacking the member altogether is refused.
    auto undated = KLVJSTransactionSummary::initWithJson(
        Json::parse(R"({"status": "11", "last_4_digits": "1", "time_stamp": "", "amount": "1"})"));
    ASSERT_TRUE(undated);
    EXPECT_FALSE(undated->date());
    EXPECT_FALSE(KLVJSTransactionSummary::initWithJson(
        Json::parse(R"({"status": "11", "last_4_digits": "1", "amount": "1"})")));
}

TEST_F(CheckoutTest, CheckoutStatusComesFromTheExactCode) {
    // Codes are compared as text, not as numbers. "011" would equal 11 as a number, yet it is
    // unknown here, as are an empty code and none at all.
    const std::pair<std::optional<std::string>, NRVJSCheckoutStatus> cases[] = {
        {"11", NRVJSCheckoutStatusSuccess},
        {"10", NRVJSCheckoutStatus10},
        {"20", NRVJSCheckoutStatusFailed},
        {"14", NRVJSCheckoutStatus14},
        {"15", NRVJSCheckoutStatus15},
        {"-1", NRVJSCheckoutStatusMinus1},
        {"30", NRVJSCheckoutStatusPending},
        {"33", NRVJSCheckoutStatus33},
        {"011", NRVJSCheckoutStatusUnknown},
        {"", NRVJSCheckoutStatusUnknown},
        {std::nullopt, NRVJSCheckoutStatusUnknown},
    };
    for (const auto& [text, status] : cases) {
        EXPECT_EQ(NRVJSCheckoutStatusFromString(text), status) << text.value_or("(none)");
    }
}

TEST_F(CheckoutTest, CheckoutResultNeedsOnlyANumericId) {
    // The id must be a JSON number: 42 alone is enough for a result, but the text "42" is refused.
    // The status, the transaction and the screens may all be absent, and the status then reads as
    // unknown.
    auto bare = NRVJSCheckoutResult::initWithJson(Json::parse(R"({"transaction_id": 42})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->checkoutStatus(), NRVJSCheckoutStatusUnknown);
    EXPECT_FALSE(bare->checkoutTransaction());
    EXPECT_TRUE(bare->screens().empty());
    EXPECT_NE(bare->description().find("NRVJSCheckoutResult: "), std::string::npos);
    EXPECT_FALSE(NRVJSCheckoutResult::initWithJson(Json::parse(R"({"transaction_id": "42"})")));
    EXPECT_FALSE(NRVJSCheckoutResult::initWithJson(Json::parse(R"({"status": "11"})")));

    auto full = NRVJSCheckoutResult::initWithJson(Json::parse(
        R"({"transaction_id": 42, "status": "30", "transaction_code": "TX9",
            "transaction": {"tx_code": "TX9", "tx_result": true}})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->checkoutStatus(), NRVJSCheckoutStatusPending);
    ASSERT_TRUE(full->checkoutTransaction());
    EXPECT_TRUE(full->checkoutTransaction()->success());
}

TEST_F(CheckoutTest, TransactionStatusFollowsItsResult) {
    // The JSON type is looked at as well as the value. Booleans and numbers decide the outcome,
    // with 0 as failure and 2 as success, but the string "1" says nothing and leaves the status
    // unknown.
    const std::pair<const char*, KLVCheckoutTransactionStatus> cases[] = {
        {R"({"tx_result": false})", KLVCheckoutTransactionStatusFailure},
        {R"({"tx_result": 0})", KLVCheckoutTransactionStatusFailure},
        {R"({"tx_result": true})", KLVCheckoutTransactionStatusSuccess},
        {R"({"tx_result": 2})", KLVCheckoutTransactionStatusSuccess},
        {R"({})", KLVCheckoutTransactionStatusUnknown},
        {R"({"tx_result": "1"})", KLVCheckoutTransactionStatusUnknown},
    };
    for (const auto& [json, status] : cases) {
        auto transaction = KLVJSCheckoutTransaction::initWithJson(Json::parse(json));
        ASSERT_TRUE(transaction) << json;
        EXPECT_EQ(transaction->status(), status) << json;
    }
    // A null input still gives an empty transaction, which can then be filled by its setters.
    // Success set this way is written as the number 1 and not as true; the reader takes either
    // form.
    auto marked = KLVJSCheckoutTransaction::initWithJson(nullptr);
    ASSERT_TRUE(marked);
    marked->setSuccess(true);
    EXPECT_EQ(marked->status(), KLVCheckoutTransactionStatusSuccess);
    EXPECT_EQ(marked->proxyForJson(), Json::parse(R"({"tx_result": 1})"));
}

TEST_F(CheckoutTest, GatewayCheckoutNeedsAppAndId) {
    auto result = KLVJSCheckoutTxGwResult::initWithJson(Json::parse(
        R"({"checkout": {"app": "till", "id": "c-1", "public_key": "-----BEGIN KEY-----"}})"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->appString(), "till");
    EXPECT_EQ(result->idString(), "c-1");
    EXPECT_EQ(result->publicKey(), "-----BEGIN KEY-----");
    // The three ways to be refused: no "checkout" at all, no id, and an id that is a number where
    // a string is needed.
    const char* refused[] = {R"({})", R"({"checkout": {"app": "till"}})",
                             R"({"checkout": {"app": "till", "id": 1}})"};
    for (const char* json : refused) {
        EXPECT_FALSE(KLVJSCheckoutTxGwResult::initWithJson(Json::parse(json))) << json;
    }
    // A record built without JSON has no checkout to look into, and the accessor must answer none
    // for it.
    EXPECT_FALSE(KLVJSCheckoutTxGwResult().appString());
}

TEST_F(CheckoutTest, GatewayAnswerAccessors) {
    auto answer = KLVJSCheckoutTXGWResponse::responseWithDictionary(
        testing::fixtureJson("checkout", "gateway_answer.json"));
    EXPECT_EQ(answer->txID(), "tx-77");
    EXPECT_EQ(answer->action(), "continue");
    EXPECT_EQ(answer->readerMessage(), "insert_card");
    ASSERT_TRUE(answer->unprotectedCommands());
    EXPECT_EQ(answer->unprotectedCommands()->size(), 1u);
    ASSERT_TRUE(answer->readerRequests());
    EXPECT_EQ(answer->readerRequests()->size(), 1u);
    EXPECT_EQ(answer->leaveProtectedSessionCommandData(), (platform::Bytes{1, 2, 3}));

    auto progress = answer->progressScreen();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->message(), "Insert card");

    auto notifications = answer->notificationScreens();
    ASSERT_TRUE(notifications);
    // The screens are keyed by number, not by position: three entries under 0, 3 and 7. A missing
    // key makes at() throw, which fails the test.
    ASSERT_EQ(notifications->size(), 3u);
    EXPECT_EQ(notifications->at(3)->message(), "three");
    EXPECT_EQ(notifications->at(7)->message(), "seven again");
    EXPECT_EQ(notifications->at(0)->message(), "not a number");

    auto transaction = answer->checkoutTransaction();
    ASSERT_TRUE(transaction);
    EXPECT_EQ(transaction->status(), KLVCheckoutTransactionStatusFailure);
    EXPECT_EQ(transaction->transactionCode(), "TX1");
    // Compares the pointers, so asking again must give the same transaction object and not an
    // equal copy.
    EXPECT_EQ(answer->checkoutTransaction(), transaction);
}

TEST_F(CheckoutTest, GatewayAnswerWithoutDataAnswersNone) {
    // In turn: no dictionary, members of the wrong type or empty, an empty command beside a
    // "show_screen" given as text, and a command that is not valid base64. None of them may throw
    // or yield a half-read value.
    const std::optional<Json> answers[] = {
        std::nullopt,
        Json::parse(R"({"tx_id": 7, "screens": {}, "reader": [], "notification_screens": [],
                        "leave_protected_session": "", "transaction": "no"})"),
        Json::parse(R"({"reader": {"leave_protected_session": ""}, "show_screen": "1"})"),
        Json::parse(R"({"reader": {"leave_protected_session": "not base64!"}})"),
    };
    int index = 0;
    for (const auto& dictionary : answers) {
        auto answer = KLVJSCheckoutTXGWResponse::responseWithDictionary(dictionary);
        EXPECT_FALSE(answer->txID()) << index;
        EXPECT_FALSE(answer->screens()) << index;
        EXPECT_FALSE(answer->unprotectedCommands()) << index;
        EXPECT_FALSE(answer->readerRequests()) << index;
        EXPECT_FALSE(answer->leaveProtectedSessionCommandData()) << index;
        EXPECT_FALSE(answer->notificationScreens()) << index;
        EXPECT_FALSE(answer->progressScreen()) << index;
        // The exception among the accessors: a transaction is there even without usable data, and
        // it says so through its unknown status.
        ASSERT_TRUE(answer->checkoutTransaction()) << index;
        EXPECT_EQ(answer->checkoutTransaction()->status(), KLVCheckoutTransactionStatusUnknown);
        ++index;
    }
}

TEST_F(CheckoutTest, WritesDefaultsAndLeavesOutUnsetRecords) {
    const testing::RecordFixtureCase cases[] = {
        {"written_flow.json", KLVJSCheckoutObject::recordClass()},
        {"written_result.json", NRVJSCheckoutResult::recordClass()},
        {"written_transaction.json", KLVJSCheckoutTransaction::recordClass()},
        {"written_summary.json", KLVJSTransactionSummary::recordClass()},
        {"written_gateway_checkout.json", KLVJSCheckoutTxGwResult::recordClass()},
    };
    for (const auto& c : cases) {
        testing::expectFixtureRoundTrip("checkout", c);
    }
}

} // namespace
} // namespace payment
