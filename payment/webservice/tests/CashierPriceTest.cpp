/*
 * Checks how creating, updating and deleting a price find their outcome in the answer, which is a
 * whole product and not the price concerned. The cases are table rows: the double answers with the
 * row's product, the call runs through the catalogue fixture, and the outcome is compared with the
 * one in the row. Not finding a price gives a null outcome and no error.
 */
#include "payment/webservice/tests/CatalogueFixture.h"

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

// Wraps prices in a product, the form in which these calls are answered.
json tea(json prices) {
    return {{"id", 11}, {"title", "Tea"}, {"prices", std::move(prices)}};
}

// The id is JSON so that a row can write the same number as 21 or 21.0. Without a label the
// "description" key is left out, which differs in form from an empty label.
json price(json id, const char* net, std::optional<const char*> label = std::nullopt) {
    json out = {{"id", std::move(id)}, {"net", net}};
    if (label) {
        out["description"] = *label;
    }
    return out;
}

// `known` holds the prices that can't be the new one; `label` and `value` describe the price that
// is created.
struct PickCase {
    const char* name;
    json known;    // the local product's prices
    json answered; // the prices of the product the back end answers
    const char* label;
    const char* value;
    json picked; // the identifier of the price handed on, or null
};

// GoogleTest finds this by argument type and prints the row's name in messages instead of its raw
// bytes.
void PrintTo(const PickCase& row, std::ostream* out) {
    *out << row.name;
}

// A price is picked if its id is not among the known ones and its label and amount fit. In the
// first row 21 and 22 look alike, but 21 is known, so 22 is the new one. "3" fits "3.00" because
// amounts compare by value, and a known 21 also rules out an answered 21.0. Where 27 and 28 both
// fit, the earlier one wins.
const PickCase pickCases[] = {
    {"SameAmountAndLabelAsAKnownPrice", json::array({price(21, "2.50", "")}),
     json::array({price(21, "2.50", ""), price(22, "2.50", "")}), "", "2.50", 22},
    {"MissingAndEmptyLabelsAreTheSame", json::array(), json::array({price(23, "2.50")}), "", "2.50",
     23},
    {"AmountsCompareAsDecimals", json::array(), json::array({price(24, "3.00", "Large")}), "Large",
     "3", 24},
    {"OtherLabel", json::array(), json::array({price(25, "2.50", "Small")}), "Large", "2.50",
     json()},
    {"OtherAmount", json::array(), json::array({price(26, "2.49", "")}), "", "2.50", json()},
    {"KnownUnderAnotherNumberForm", json::array({price(21, "2.50", "")}),
     json::array({price(21.0, "2.50", "")}), "", "2.50", json()},
    {"FirstNewMatchWins", json::array(),
     json::array({price(27, "2.50", ""), price(28, "2.50", "")}), "", "2.50", 27},
};

class PriceCreationTest : public CatalogueFixture,
                          public ::testing::WithParamInterface<PickCase> {};

TEST_P(PriceCreationTest, TheNewPriceIsPickedOutOfTheAnsweredProduct) {
    const auto& row = GetParam();
    answer({BackendDouble::resultRule("createPrice", tea(row.answered))});
    // The local product supplies the known ids, so it has to be in its state before the creation.
    auto local = NRVJSProduct::initWithJson(tea(row.known));
    ASSERT_TRUE(local);
    Seen seen = run([&](auto& s, auto f) {
        s.createPrice(NRVJSPrice::priceWithLabel(row.label, row.value), local, finishing(f));
    });
    // A created price that can't be recognised is no failure of the call, so the rows without a
    // match expect no error either.
    EXPECT_FALSE(seen.error);
    EXPECT_EQ(seen.outcome.is_null() ? json() : seen.outcome["id"], row.picked)
        << seen.outcome.dump();
}

INSTANTIATE_TEST_SUITE_P(Answers, PriceCreationTest, ::testing::ValuesIn(pickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An answered product and the outcome it must lead to. The update test accepts further fields in
// the outcome, whereas the deletion test compares it exactly.
struct AnswerCase {
    const char* name;
    json answer;
    json outcome;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class PriceUpdateTest : public CatalogueFixture,
                        public ::testing::WithParamInterface<AnswerCase> {};

// The price sent has the id 21. It must be found under 21.0 behind another price, so neither
// position nor number form may decide.
TEST_P(PriceUpdateTest, ThePriceIsFoundByItsIdentifier) {
    const auto& row = GetParam();
    answer({BackendDouble::resultRule("updatePrice", row.answer)});
    Seen seen = run([](auto& s, auto f) {
        s.updatePrice(NRVJSPrice::initWithJson(price(21, "2.80")), finishing(f));
    });
    EXPECT_FALSE(seen.error);
    EXPECT_TRUE(containsSubset(seen.outcome, row.outcome)) << seen.outcome.dump();
}

// If the product no longer lists the price, or no product is answered at all, the outcome is null.
INSTANTIATE_TEST_SUITE_P(
    Answers, PriceUpdateTest,
    ::testing::Values(AnswerCase{"SameNumberAnotherForm",
                                 tea(json::array({price(20, "1.00"), price(21.0, "2.80")})),
                                 {{"id", 21}, {"net", "2.80"}}},
                      AnswerCase{"PriceGone", tea(json::array({price(20, "1.00")})), json()},
                      AnswerCase{"NoProduct", nullptr, json()}),
    [](const auto& info) { return std::string(info.param.name); });

class PriceDeletionTest : public CatalogueFixture,
                          public ::testing::WithParamInterface<AnswerCase> {};

// The back end's product decides whether the deletion took place: 21 is reported if it is not
// listed any more, and null if it is.
TEST_P(PriceDeletionTest, TheIdentifierIsReportedUnlessThePriceIsStillListed) {
    const auto& row = GetParam();
    answer({BackendDouble::resultRule("deletePrice", row.answer)});
    Seen seen = run([](auto& s, auto f) { s.deletePriceWithIdentifier(21, finishing(f)); });
    EXPECT_FALSE(seen.error);
    EXPECT_EQ(seen.outcome, row.outcome);
}

// An answer without a product lists no price 21 either, so it counts as removed. For an update the
// same answer gives null.
INSTANTIATE_TEST_SUITE_P(
    Answers, PriceDeletionTest,
    ::testing::Values(AnswerCase{"Removed", tea(json::array({price(22, "3.00")})), 21},
                      AnswerCase{"StillListed", tea(json::array({price(21, "2.50")})), json()},
                      AnswerCase{"NoProduct", nullptr, 21}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
