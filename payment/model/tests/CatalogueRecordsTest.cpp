/*
 * Checks the catalogue records against JSON fixtures and hand-built values. The first test sends a
 * table of fixture names, paired with the record class that reads them, through one shared
 * round-trip helper. The later tests look at single accessors and factories: values reported as
 * unset, price lookup, conversion of amounts and the exact JSON written. Where they read a fixture
 * they take its "input" member and assert that a record came back before using it, because
 * initWithJson answers with a pointer that can be null.
 */
#include "payment/model/NRVJSAffiliate.h"
#include "payment/model/NRVJSCountry.h"
#include "payment/model/NRVJSCustomItem.h"
#include "payment/model/NRVJSPriceIdItem.h"
#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSVat.h"

#include "payment/model/tests/RecordFixtureCase.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::fixtureJson;
using testing::RecordFixtureCase;

TEST(CatalogueRecordsTest, ReadsAndWritesTheFixtures) {
    // A new fixture needs only a row here. The helper has nothing but the row to choose by, so the
    // class must be the one meant to read that file.
    const RecordFixtureCase cases[] = {
        {"product_minimal.json", NRVJSProduct::recordClass()},
        {"product_defaults_read_unset.json", NRVJSProduct::recordClass()},
        {"product_price_without_net.json", NRVJSProduct::recordClass()},
        {"shelf.json", NRVJSShelf::recordClass()},
        {"shelf_with_refused_price.json", NRVJSShelf::recordClass()},
        {"shelf_order_as_string.json", NRVJSShelf::recordClass()},
        {"vat_default_true.json", NRVJSVat::recordClass()},
        {"vat_default_zero.json", NRVJSVat::recordClass()},
        {"custom_item_quantity_zero.json", NRVJSCustomItem::recordClass()},
        {"custom_item_without_vat.json", NRVJSCustomItem::recordClass()},
        {"price_id_item.json", NRVJSPriceIdItem::recordClass()},
        {"country.json", NRVJSCountry::recordClass()},
        {"country_currency_without_name.json", NRVJSCountry::recordClass()},
        {"affiliate.json", NRVJSAffiliate::recordClass()},
    };
    for (const RecordFixtureCase& c : cases) {
        testing::expectFixtureRoundTrip("catalogue", c);
    }
}

TEST(CatalogueRecordsTest, DefaultsReadAsUnset) {
    auto product = NRVJSProduct::initWithJson(
        fixtureJson("catalogue", "product_defaults_read_unset.json")["input"]);
    ASSERT_NE(product, nullptr);
    // Unset means std::nullopt, not an empty string or zero. The shelf id of 4 in the same record
    // shows that a real value still comes through.
    EXPECT_EQ(product->title(), std::nullopt);
    EXPECT_EQ(product->stock(), std::nullopt);
    EXPECT_EQ(product->vatId(), std::nullopt);
    EXPECT_EQ(product->shelfId(), 4);

    auto item = NRVJSCustomItem::initWithJson(
        fixtureJson("catalogue", "custom_item_quantity_zero.json")["input"]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->quantity(), std::nullopt);

    auto flagged =
        NRVJSVat::initWithJson(fixtureJson("catalogue", "vat_default_true.json")["input"]);
    auto plain = NRVJSVat::initWithJson(fixtureJson("catalogue", "vat_default_zero.json")["input"]);
    ASSERT_TRUE(flagged && plain);
    // Only true is reported as a value. The other record gives std::nullopt and not false, so code
    // looking for a non-default rate must not compare with false.
    EXPECT_EQ(flagged->defaultVAT(), true);
    EXPECT_EQ(plain->defaultVAT(), std::nullopt);
}

TEST(CatalogueRecordsTest, PricesByIdentifierAndAmount) {
    auto product =
        NRVJSProduct::initWithJson(fixtureJson("catalogue", "product_minimal.json")["input"]);
    ASSERT_NE(product, nullptr);
    auto price = product->priceForIdentifier(7);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->decimalValue(), *Decimal::parse("2.5"));
    // A search that finds nothing gives null, and so does one without an identifier; neither falls
    // back to another price.
    EXPECT_EQ(product->priceForIdentifier(8), nullptr);
    EXPECT_EQ(product->priceForIdentifier(std::nullopt), nullptr);

    // An amount that is absent or is no number, such as "twelve", counts as zero instead of
    // failing.
    EXPECT_TRUE(NRVJSPrice().decimalValue().isZero());
    EXPECT_EQ(NRVJSPrice::priceWithLabel("large", "12.50")->decimalValue(),
              *Decimal::parse("12.5"));
    EXPECT_TRUE(NRVJSPrice::priceWithLabel("odd", "twelve")->decimalValue().isZero());
}

TEST(CatalogueRecordsTest, FactoriesWriteWhatTheBackEndExpects) {
    auto vat = NRVJSVat::vatWithLabel("reduced", *Decimal::parse("19.5"));
    EXPECT_EQ(vat->tax(), "19.5");
    // The rate is written as the text "19.5", not as a JSON number. Comparing the whole object
    // also shows that no further member is written.
    EXPECT_EQ(vat->proxyForJson(), Json::parse(R"({"description": "reduced", "rate": "19.5"})"));
    EXPECT_EQ(NRVJSCustomItem::customItemWithTitle("Tip", "1.50", 2, 1)->proxyForJson(),
              Json::parse(R"({"title": "Tip", "amount": "1.50", "quantity": 2, "vat_id": 1})"));
    // A quantity of 0 given to this factory is written out, not treated as missing.
    EXPECT_EQ(NRVJSPriceIdItem::priceIdItemWithPriceId(7, 0)->proxyForJson(),
              Json::parse(R"({"id": 7, "quantity": 0})"));
    auto product = NRVJSProduct::productWithTitle("Tea", "green");
    EXPECT_EQ(product->proxyForJson()["subtitle"], "green");
    EXPECT_EQ(product->proxyForJson()["prices"], Json::array());
}

TEST(CatalogueRecordsTest, AffiliateWritesOnlyStringTagsAndMasksItsKey) {
    auto affiliate =
        NRVJSAffiliate::initWithJson(fixtureJson("catalogue", "affiliate.json")["input"]);
    ASSERT_NE(affiliate, nullptr);
    EXPECT_FALSE(affiliate->proxyForJson().contains("tags"));

    // Filtering happens when writing: "7" is a string and stays, the number 4 is dropped.
    affiliate->setTagDict(Json::parse(R"({"table": "7", "covers": 4})"));
    EXPECT_EQ(affiliate->proxyForJson()["tags"], Json::parse(R"({"table": "7"})"));
    // Once a dictionary is set, "tags" is written even if filtering leaves it empty; before that
    // the member is left out.
    affiliate->setTagDict(Json::parse(R"({"covers": 4})"));
    EXPECT_EQ(affiliate->proxyForJson()["tags"], Json::object());

    EXPECT_EQ(affiliate->description().find("k-123"), std::string::npos);
    // Keeps the check above from passing merely because the description is empty.
    EXPECT_NE(affiliate->description().find("com.example.till"), std::string::npos);

    NRVJSAffiliate empty;
    EXPECT_EQ(empty.proxyForJson(), Json::object());
}

} // namespace
} // namespace payment
