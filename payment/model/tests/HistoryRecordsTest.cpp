/*
 * Checks the payment history records: list pages, their rows, and the detail answer with its
 * items, refunds and payouts. Rows keep the codes that were sent and derive typed values from them
 * on request; a value set by hand takes precedence until it is cleared. Reading is tolerant by
 * part: a bad row is skipped and a bad nested part becomes null or empty, while the record around
 * it remains. Log output is captured for the whole of each test.
 */
#include "payment/model/KLVJSHistoryDetailResponse.h"
#include "payment/model/KLVJSHistoryListResponse.h"

#include "payment/model/tests/CapturedLog.h"
#include "payment/model/tests/RecordFixtureCase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace payment {
namespace {

using namespace std::chrono;
using testing::fixtureJson;

class HistoryRecordsTest : public ::testing::Test {
protected:
    // As a member, the capture exists before the test body starts and ends with the fixture, so
    // lines from one test are not counted in another.
    testing::CapturedLog log;
    static std::vector<std::string>& logLines() { return testing::CapturedLog::lines(); }
};

TEST_F(HistoryRecordsTest, ReadsAndWritesTheFixtures) {
    const testing::RecordFixtureCase cases[] = {
        {"list_row.json", KLVJSHistoryListItem::recordClass()},
        {"list_row_amount_as_string.json", KLVJSHistoryListItem::recordClass()},
        {"detail_response.json", KLVJSHistoryDetailResponse::recordClass()},
        {"detail_response_without_info.json", KLVJSHistoryDetailResponse::recordClass()},
        {"detail_item_broken_parts.json", KLVJSHistoryDetailItem::recordClass()},
        {"payment_detail_product_without_price.json", KLVJSHistoryPaymentDetail::recordClass()},
    };
    for (const auto& c : cases) {
        testing::expectFixtureRoundTrip("history", c);
    }
}

// Row 1, counted from zero, is malformed, so ev-1 and ev-3 remain. The log gives the position and
// the list's name but not the row's content, which keeps payment data out of it. A page without
// items is still a page; an array in its place is refused.
TEST_F(HistoryRecordsTest, AMalformedRowIsSkippedAndLoggedNotTheWholePage) {
    auto page = KLVJSHistoryListResponse::initWithJson(
        fixtureJson("history", "list_page_with_malformed_row.json"));
    ASSERT_NE(page, nullptr);
    auto items = page->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->identifier(), "ev-1");
    EXPECT_EQ(items[1]->identifier(), "ev-3");
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_NE(logLines()[0].find("entry 1 of \"items\""), std::string::npos) << logLines()[0];
    EXPECT_EQ(logLines()[0].find("tx-2"), std::string::npos) << "rows are not logged";

    EXPECT_NE(KLVJSHistoryListResponse::initWithJson(Json::object()), nullptr);
    EXPECT_EQ(KLVJSHistoryListResponse::initWithJson(Json::array()), nullptr);
}

TEST_F(HistoryRecordsTest, RowsDeriveTheirValuesFromTheCodesSent) {
    // The list is copied with auto because the response is a temporary that is gone after this
    // statement.
    auto items = KLVJSHistoryListResponse::initWithJson(
                     fixtureJson("history", "list_page_with_malformed_row.json"))
                     ->items();
    // This refers to the same record as items[0], so the status set through the list further down
    // is seen here.
    const auto& row = *items[0];
    EXPECT_EQ(row.amount(), Decimal::parse("12.5"));
    EXPECT_EQ(row.cardType(), KLVJSHistoryItemCardTypeVisaElectron);
    EXPECT_EQ(row.type(), KLVJSHistoryItemTypePayment);
    EXPECT_TRUE(row.hasPayoutInformation());
    EXPECT_EQ(row.payoutsTotal(), 3u);
    EXPECT_EQ(row.timestamp(), Date(sys_days{2014y / 3 / 30} + 9h + 13min));
    EXPECT_EQ(items[1]->timestamp(), Date(sys_days{2014y / 3 / 30} + 18h));
    EXPECT_FALSE(items[1]->hasPayoutInformation());
    EXPECT_EQ(items[1]->status(), KLVJSHistoryItemStatusUnknown) << "status is compared exactly";

    EXPECT_EQ(row.status(), KLVJSHistoryItemStatusRefunded);
    // A status set by hand overrides the one derived from the sent code. Setting 0 removes the
    // override, and the getter goes back to the code, giving refunded again.
    items[0]->setStatus(KLVJSHistoryItemStatusPaidOut);
    EXPECT_EQ(row.status(), KLVJSHistoryItemStatusPaidOut);
    items[0]->setStatus(0);
    EXPECT_EQ(row.status(), KLVJSHistoryItemStatusRefunded);
}

// A timestamp is parsed on request and then kept. A failed parse is not kept, so the next text is
// tried. After a success, a new text has no effect: the 2015 text still yields the 2014 date until
// setTimestamp(nullopt) clears the kept value.
TEST_F(HistoryRecordsTest, TimestampsAreKeptAndUnreadableOnesRetried) {
    KLVJSHistoryListItem row;
    row.setTimestampString("yesterday");
    EXPECT_EQ(row.timestamp(), std::nullopt);
    row.setTimestampString("2014-03-30T09:13:00Z");
    Date expected = Date(sys_days{2014y / 3 / 30} + 9h + 13min);
    EXPECT_EQ(row.timestamp(), expected);
    row.setTimestampString("2015-01-01T00:00:00Z");
    EXPECT_EQ(row.timestamp(), expected);
    row.setTimestamp(std::nullopt);
    EXPECT_EQ(row.timestamp(), Date(sys_days{2015y / 1 / 1}));
}

// The second row gets another status and is still equal, with the same hash, since only the
// identifier counts. A detail item read from the same JSON is not equal, because the classes must
// match exactly. Null compares unequal.
TEST_F(HistoryRecordsTest, RowsAreEqualByIdentifierAndExactClass) {
    Json page = fixtureJson("history", "list_page_with_malformed_row.json");
    auto first = KLVJSHistoryListItem::initWithJson(page["items"][0]);
    auto again = KLVJSHistoryListItem::initWithJson(page["items"][0]);
    auto other = KLVJSHistoryListItem::initWithJson(page["items"][2]);
    auto detail = KLVJSHistoryDetailItem::initWithJson(page["items"][0]);
    ASSERT_TRUE(first && again && other && detail);
    again->setStatus(KLVJSHistoryItemStatusFailed);
    EXPECT_TRUE(first->isEqual(again.get()));
    EXPECT_EQ(first->hash(), again->hash());
    EXPECT_FALSE(first->isEqual(other.get()));
    EXPECT_FALSE(first->isEqual(detail.get()));
    EXPECT_FALSE(first->isEqual(nullptr));
}

// Case rules differ by parser, so they cannot share one comparison. Card, payment and payout types
// accept lower case here, while status, item type and account type need the exact upper-case code:
// "debit" gives 0, "DEBIT" gives 2. Unrecognized, empty and unset text give 0.
TEST_F(HistoryRecordsTest, CodeParsersFollowTheirCaseRules) {
    const std::optional<std::string> lowerElectron = "visa_electron", lowerSuccess = "successful";
    EXPECT_EQ(KLVJSHistoryItemCardTypeForString(lowerElectron), 4u);
    EXPECT_EQ(KLVJSHistoryItemCardTypeForString("UNKNOWN"), 0u);
    EXPECT_EQ(KLVJSHistoryItemStatusForString(lowerSuccess), 0u);
    EXPECT_EQ(KLVJSHistoryItemStatusForString("SCHEDULED"), 7u);
    EXPECT_EQ(KLVJSHistoryItemPaymentTypeForString("moto"), 5u);
    EXPECT_EQ(KLVJSHistoryItemTypeForString("CHARGE_BACK"), 4u);
    EXPECT_EQ(KLVJSHistoryItemTypeForString("payment"), 0u);
    EXPECT_EQ(KLVJSHistoryDeductionTypeForString("BALANCE"), 3u);
    EXPECT_EQ(KLVJSHistoryItemPayoutPlanForString("ACCELERATED_INSTALLMENT"), 3u);
    EXPECT_EQ(KLVJSHistoryItemPayoutTypeForString("prepaid_card"), 2u);
    EXPECT_EQ(KLVJSHistoryAccountTypeForString("debit"), 0u);
    EXPECT_EQ(KLVJSHistoryAccountTypeForString("DEBIT"), 2u);
    EXPECT_EQ(KLVJSHistoryItemCardTypeForString(""), 0u);
    EXPECT_EQ(KLVJSHistoryItemCardTypeForString(std::nullopt), 0u);
}

// The lookup goes by the reference inside an item's refund detail and returns the item around it.
// A reference that no item has, or none at all, gives null, so a caller must check before using
// the result.
TEST_F(HistoryRecordsTest, DetailAnswersFindRefundsAndTheirTerms) {
    auto detail =
        KLVJSHistoryDetailResponse::initWithJson(fixtureJson("history", "detail_refunds.json"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->detailItemWithRefundReference("ref-1")->identifier(), "b");
    EXPECT_EQ(detail->detailItemWithRefundReference("ref-2")->identifier(), "c");
    EXPECT_EQ(detail->detailItemWithRefundReference("ref-3"), nullptr);
    EXPECT_EQ(detail->detailItemWithRefundReference(std::nullopt), nullptr);

    auto refund = detail->items()[2]->refundDetail();
    EXPECT_EQ(refund->authenticationType(), KLVRefundAuthenticationTypePin);
    EXPECT_EQ(refund->disclaimerType(), KLVRefundDisclaimerTypeSettledDeduction);
    EXPECT_FALSE(detail->items()[0]->isRefundable());
    EXPECT_TRUE(detail->items()[1]->isRefundable());

    // The dummy has a fixed reference and asks for a password, but carries no disclaimer text.
    auto dummy = KLVJSHistoryRefundDetail::dummyReference();
    EXPECT_EQ(dummy->reference(), "reference");
    EXPECT_EQ(dummy->authenticationType(), KLVRefundAuthenticationTypePassword);
    EXPECT_EQ(dummy->disclaimerTypeString(), std::nullopt);
}

TEST_F(HistoryRecordsTest, DetailItemsDeriveTipPaymentTypeAndPlace) {
    auto response = KLVJSHistoryDetailResponse::initWithJson(
        fixtureJson("history", "detail_response.json")["input"]);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->info()->accountType(), KLVJSHistoryAccountTypeDebit);
    EXPECT_EQ(response->info()->cardType(), KLVJSHistoryItemCardTypeMastercard);
    auto item = response->items().at(0);
    EXPECT_FALSE(item->paymentDetail()->hasTip());
    EXPECT_EQ(item->paymentType(), KLVJSHistoryItemPaymentTypeUnknown);
    // As with the status, a payment type set by hand replaces the one derived from the code.
    item->setPaymentType(KLVJSHistoryItemPaymentTypeCash);
    EXPECT_EQ(item->paymentType(), KLVJSHistoryItemPaymentTypeCash);

    // The item survives its broken parts. A payment without a total and a refund without
    // authentication become null. Within the payout the loss is smaller still: the deductions are
    // empty, but the installment of 5 is kept.
    auto broken = KLVJSHistoryDetailItem::initWithJson(
        fixtureJson("history", "detail_item_broken_parts.json")["input"]);
    EXPECT_EQ(broken->paymentDetail(), nullptr) << "without total";
    EXPECT_EQ(broken->refundDetail(), nullptr) << "without authentication";
    EXPECT_TRUE(broken->payoutDetail()->deductions().empty());
    EXPECT_EQ(broken->payoutDetail()->installments().at(0)->amount(), Decimal::parse("5"));

    // Both numbers must be present, be JSON numbers and lie in range. Latitude ends at 90, so 95
    // is invalid, and "52.5" as text is not converted. The item itself is still read, and an item
    // without a location gives the same invalid coordinate.
    const std::pair<const char*, LocationCoordinate> places[] = {
        {R"({"latitude": 52.5, "longitude": 13.4})", {52.5, 13.4}},
        {R"({"latitude": 95, "longitude": 13.4})", LocationCoordinate::invalid()},
        {R"({"latitude": "52.5", "longitude": 13.4})", LocationCoordinate::invalid()},
        {R"({"latitude": 52.5})", LocationCoordinate::invalid()},
    };
    for (const auto& [location, coordinate] : places) {
        auto placed =
            KLVJSHistoryDetailItem::initWithJson(Json{{"location", Json::parse(location)}});
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->coordinate(), coordinate) << location;
    }
    EXPECT_EQ(KLVJSHistoryDetailItem().coordinate(), LocationCoordinate::invalid());
}

} // namespace
} // namespace payment
