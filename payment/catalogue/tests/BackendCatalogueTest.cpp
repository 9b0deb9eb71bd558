/*
 * Checks the web service's catalogue calls against a back end double that keeps records between
 * calls. A test first hands over its rules with `serve`, then makes calls one after another with
 * `run` and reads the result back with `catalogue`. The order of calls matters, as each creation
 * or deletion changes what later ones see.
 */
#include "payment/webservice/tests/CatalogueFixture.h"

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

const json standardRate = {{"id", 1}, {"description", "Standard"}, {"rate", "0.19"}};
// The extra braces around the product and the price make lists with one entry each. The product
// refers to the rate above by its id 1.
const json drinks = {{"id", 3},
                     {"name", "Drinks"},
                     {"order", 1},
                     {"products",
                      {{{"id", 11},
                        {"title", "Tea"},
                        {"vat_id", 1},
                        {"prices", {{{"id", 21}, {"net", "2.50"}, {"description", ""}}}}}}}};

// The double's own catalogue, seeded with one rate and one shelf; new ids count from 100.
class BackendCatalogueTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // Starting at 100 keeps new ids clear of the seeded 1, 3, 11 and 21, so an expected id
        // shows which record was made.
        seed = BackendDouble::catalogueRule(
            {{"vats", {standardRate}}, {"shelves", {drinks}}, {"first_id", 100}});
    }
    void serve(std::vector<json> rules = {}) {
        // The seed goes last, so that a test's own rules stand before it and can answer a call
        // ahead of the catalogue.
        rules.push_back(seed);
        answer(rules);
    }
    json catalogue() {
        return run([](auto& s, auto f) { s.getShelfDetailsForIds(std::nullopt, finishing(f)); })
            .outcome;
    }

    json seed;
};

TEST_F(BackendCatalogueTest, CreatesGiveNewIdsAndReadsAnswerWhatWasCreated) {
    serve();
    Seen shelf = run([](auto& s, auto f) { s.createShelfWithName("Snacks", finishing(f)); });
    ASSERT_FALSE(shelf.error);
    EXPECT_EQ(shelf.outcome["id"], 100);

    auto crisps = NRVJSProduct::productWithTitle("Crisps", "Salted");
    crisps->setVatId(1);
    Seen product = run([&](auto& s, auto f) { s.createProduct(crisps, 100, finishing(f)); });
    ASSERT_FALSE(product.error);
    // Shelves, products and prices draw from one counter: 100, 101, then 102.
    EXPECT_EQ(product.outcome["id"], 101);

    // The price is created for the product as answered, with id 101, since `crisps` was built
    // without an id.
    auto sentProduct = NRVJSProduct::initWithJson(product.outcome);
    Seen price = run([&](auto& s, auto f) {
        s.createPrice(NRVJSPrice::priceWithLabel("Bag", "1.20"), sentProduct, finishing(f));
    });
    ASSERT_FALSE(price.error);
    EXPECT_TRUE(containsSubset(price.outcome, {{"id", 102}, {"net", "1.20"}}));

    // The seeded Drinks shelf is at index 0, the new one follows it.
    json snacks = catalogue()[1];
    EXPECT_TRUE(containsSubset(
        snacks, {{"id", 100},
                 {"name", "Snacks"},
                 {"products",
                  {{{"id", 101},
                    {"title", "Crisps"},
                    {"subtitle", "Salted"},
                    {"vat_id", 1},
                    {"shelf_id", 100},
                    {"prices", {{{"id", 102}, {"description", "Bag"}, {"net", "1.20"}}}}}}}}))
        << snacks;

    std::vector<std::string> methods;
    for (const json& call : calls()) {
        methods.push_back(call.value("method", ""));
    }
    // One request for each call, in order; the last is the read made by `catalogue`.
    EXPECT_EQ(methods, (std::vector<std::string>{"createShelf", "createProduct", "createPrice",
                                                 "getShelfDetails"}));
}

TEST_F(BackendCatalogueTest, ADroppedAnswerStillMakesTheRecord) {
    // Only the first creation loses its answer. The caller sees an error although the record
    // exists, the case in which a blind repeat would make a second shelf.
    serve({BackendDouble::servedRule("createShelf", {{"drop", true}, {"times", 1}})});
    Seen lost = run([](auto& s, auto f) { s.createShelfWithName("Snacks", finishing(f)); });
    EXPECT_TRUE(lost.error);

    json shelves = catalogue();
    ASSERT_EQ(shelves.size(), 2u);
    EXPECT_EQ(shelves[1]["name"], "Snacks");
}

TEST_F(BackendCatalogueTest, ScriptedRefusalsComeFirstAndUnknownIdsAreRefused) {
    json busy = BackendDouble::errorRule("deleteShelf", {{"code", 500}, {"message", "busy"}});
    // The refusal is used up by the first deletion, so the second reaches the catalogue and
    // succeeds.
    busy["times"] = 1;
    serve({busy});

    Seen refused = run([](auto& s, auto f) { s.deleteShelfForIdentifier(3, finishing(f)); });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, 500);
    // The refused deletion has left the shelf in place.
    EXPECT_EQ(catalogue().size(), 1u);

    Seen deleted = run([](auto& s, auto f) { s.deleteShelfForIdentifier(3, finishing(f)); });
    EXPECT_FALSE(deleted.error);
    EXPECT_EQ(deleted.outcome, true);
    // The shelf's product went with it.
    Seen product = run([](auto& s, auto f) {
        s.updateProduct(NRVJSProduct::initWithJson(drinks["products"][0]), finishing(f));
    });
    ASSERT_TRUE(product.error);
    EXPECT_EQ(product.error->code, -32602);
    EXPECT_EQ(catalogue(), json::array());
}

} // namespace
