/*
 * Checks the three policy functions that answer SyncNow, Wait or RefreshOnly for a change.
 * Products and prices run through tables of hand-set facts, each row naming the situation it
 * stands for, while shelves and rates need three direct calls. No store or server takes part:
 * plain booleans go in and a policy comes out.
 */
#include "payment/catalogue/SyncPolicies.h"

#include <gtest/gtest.h>

using namespace payment::catalogue;

namespace {

constexpr auto Now = NRVContextSyncPolicy::SyncNow;
constexpr auto Wait = NRVContextSyncPolicy::Wait;
constexpr auto Refresh = NRVContextSyncPolicy::RefreshOnly;

// Rows are filled by position, so the booleans must keep the order of the facts' fields; two
// swapped values still compile and test another case.
struct ProductCase {
    const char* name;
    ProductSyncFacts facts;
    NRVContextSyncPolicy policy;
};

// The two "moved" rows differ only in the last fact: with the shelf's id the answer is SyncNow,
// without it Wait.
TEST(SyncPoliciesTest, Products) {
    // deleting, committed shelf deleting, inserted, shelf changed, has id, shelf has id
    const ProductCase cases[] = {
        {"deleted with its shelf", {true, true, false, false, true, true}, Refresh},
        {"deleted alone", {true, false, false, false, true, true}, Now},
        {"moved to a known shelf", {false, false, false, true, true, true}, Now},
        {"moved to a new shelf", {false, false, false, true, true, false}, Wait},
        {"new on a new shelf", {false, false, true, true, false, false}, Wait},
        {"new on a created shelf", {false, false, true, true, false, true}, Now},
        {"edited, known", {false, false, false, false, true, false}, Now},
        {"edited, unknown, shelf known", {false, false, false, false, false, true}, Now},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ carries on after a mismatch and prints the row's name, so one run shows each
        // failing row.
        EXPECT_EQ(productSyncPolicy(c.facts), c.policy) << c.name;
    }
}

struct PriceCase {
    const char* name;
    PriceSyncFacts facts;
    NRVContextSyncPolicy policy;
};

// "edited" and "relations only" differ only in the last fact, which turns RefreshOnly into
// SyncNow.
TEST(SyncPoliciesTest, Prices) {
    // deleting, committed product deleting, product known, attributes changed
    const PriceCase cases[] = {
        {"deleted with its product", {true, true, true, false}, Refresh},
        {"deleted alone", {true, false, true, false}, Now},
        {"product not created yet", {false, false, false, true}, Wait},
        {"edited", {false, false, true, true}, Now},
        {"relations only", {false, false, true, false}, Refresh},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(priceSyncPolicy(c.facts), c.policy) << c.name;
    }
}

// Either fact alone is enough for SyncNow.
TEST(SyncPoliciesTest, ShelvesAndRates) {
    EXPECT_EQ(plainSyncPolicy({true, false}), Now);
    EXPECT_EQ(plainSyncPolicy({false, true}), Now);
    EXPECT_EQ(plainSyncPolicy({false, false}), Refresh);
}

} // namespace
