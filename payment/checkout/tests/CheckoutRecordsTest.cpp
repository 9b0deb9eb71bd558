/*
 * Pins down two small checkout records. A result is built from a transaction parsed out of JSON
 * and takes over its success flag, code and additional info, so later changes to the transaction
 * do not reach it; without a usable transaction it reports failure and empty values. A merchant
 * holds two codes that its setters replace, and either can be compared or tested for absence.
 */
#include "payment/checkout/KLVCheckoutResult.h"
#include "payment/checkout/KLVMerchant.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

struct ResultCase {
    Json transaction;
    bool success;
};

TEST(CheckoutRecordsTest, AResultCopiesTheTransactionsOutcome) {
    const Json info = {{"receipt_no", "R-5"}, {"card", {{"last4", "0019"}}}};
    // The flag may arrive as a boolean or as a number: 1 counts as success, while a missing
    // tx_result counts as failure and still leaves the code and info readable.
    const ResultCase cases[] = {
        {{{"tx_result", true}, {"tx_code", "TX-9"}, {"info", info}}, true},
        {{{"tx_result", 1}, {"tx_code", "TX-9"}, {"info", info}}, true},
        {{{"tx_result", false}, {"tx_code", "TX-9"}, {"info", info}}, false},
        {{{"tx_code", "TX-9"}, {"info", info}}, false},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.transaction.dump());
        auto transaction = KLVJSCheckoutTransaction::initWithJson(c.transaction);
        ASSERT_TRUE(transaction);
        KLVCheckoutResult result(transaction);
        EXPECT_EQ(result.success(), c.success);
        EXPECT_EQ(result.transactionCode(), "TX-9");
        EXPECT_EQ(result.additionalInfo(), info);

        // The result keeps its own copy when the package changes the transaction later.
        transaction->setAdditionalInfo(Json{{"receipt_no", "changed"}});
        transaction->setTransactionCode("TX-0");
        EXPECT_EQ(result.additionalInfo(), info);
        EXPECT_EQ(result.transactionCode(), "TX-9");
    }
}

TEST(CheckoutRecordsTest, AResultWithoutATransactionKnowsNothing) {
    // A null transaction and one parsed from an empty object must be indistinguishable from the
    // default result.
    for (const KLVCheckoutResult& result :
         {KLVCheckoutResult(), KLVCheckoutResult(nullptr),
          KLVCheckoutResult(KLVJSCheckoutTransaction::initWithJson(Json::object()))}) {
        EXPECT_FALSE(result.success());
        EXPECT_FALSE(result.transactionCode());
        EXPECT_FALSE(result.additionalInfo());
    }
}

TEST(CheckoutRecordsTest, AMerchantHoldsItsCodes) {
    KLVMerchant merchant("EUR", "MK7QX2");
    EXPECT_EQ(merchant.currencyCode(), "EUR");
    EXPECT_EQ(merchant.merchantCode(), "MK7QX2");
    merchant.setCurrencyCode(std::nullopt);
    merchant.setMerchantCode("MK8");
    EXPECT_FALSE(merchant.currencyCode());
    EXPECT_EQ(merchant.merchantCode(), "MK8");
}

} // namespace
} // namespace payment
