/*
 * Checks the cashier client's catalogue calls for shelves, products, pictures, VAT rates and
 * prices. Most tests are parameterised: one table gives each call its expected request, answer and
 * outcome, another lists arguments that must be refused, and a third lists the answers to a
 * deletion. run() starts a call and yields what its completion got, while start() returns without
 * waiting, so that tests can look at once or move the virtual clock themselves. The records shared
 * by the tables are copied before they are changed, which keeps one row from affecting another.
 */
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CatalogueFixture.h"
#include "payment/webservice/tests/CatalogueRecords.h"

#include <set>

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

// Takes the record by value, so the shared record it is called with stays as it was. The key is
// added if missing and replaced otherwise.
json with(json record, const std::string& key, json value) {
    record[key] = std::move(value);
    return record;
}

// A JPEG's first bytes padded to 60, so that its Base64 is 80 characters: longer than the
// 76 after which a MIME encoder would break the line.
platform::Bytes pictureBytes() {
    // The first three bytes FF D8 FF encode as "/9j/", and the other 57 bytes of FF as 19 groups
    // of "////", which is 76 slashes. The addProductPicture row expects exactly these 80
    // characters, so the length and the row have to change together.
    platform::Bytes bytes(60, 0xFF);
    bytes[1] = 0xD8;
    return bytes;
}

// The tests below read these rows in different ways. The top-level names in sent must match the
// request exactly, while their values and the outcome are matched by subset, so a row may leave
// out members it does not care about.
struct CallCase {
    const char* name;
    CatalogueCall call;
    const char* method;
    const char* path;
    json sent;    // the parameters besides the token ones
    json answer;  // the double's result
    json outcome; // what the completion gets (records by some of their members)
    // Compared exactly, unlike outcome, because the calls differ here: null for calls that yield a
    // record or a list, false for deleted shelves and products, and the price's id for a deleted
    // price.
    json onError; // what it gets when the back end answers an error
    bool creates = false;
};

// GoogleTest finds this through the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const CallCase& row, std::ostream* out) {
    *out << row.name;
}

std::vector<CallCase> callCases() {
    // The back end answers a new price with the whole product. This one holds the old price and
    // the new one with id 22, so the createPrice row shows that the completion gets the added
    // price and not the first in the list.
    json largeAdded =
        with(teaJson, "prices",
             {teaJson["prices"][0], {{"id", 22}, {"net", "3.00"}, {"description", "Large"}}});
    return {
        {"getShelfDetails",
         [](auto& s, auto f) {
             // The ids go out as a JSON array in the order given.
             s.getShelfDetailsForIds(std::vector<long long>{3, 5}, finishing(f));
         },
         "getShelfDetails",
         "/api/0.1/shelf",
         {{"ids", {3, 5}}},
         json::array({shelfJson}),
         json::array({{{"id", 3}, {"name", "Drinks"}}}),
         json()},
        {"createShelf",
         [](auto& s, auto f) { s.createShelfWithName("Drinks", finishing(f)); },
         "createShelf",
         "/api/0.1/shelf",
         {{"name", "Drinks"}},
         shelfJson,
         {{"id", 3}},
         json(),
         true},
        {"updateShelf",
         [](auto& s, auto f) { s.updateShelf(NRVJSShelf::initWithJson(shelfJson), finishing(f)); },
         "updateShelf",
         "/api/0.1/shelf",
         {{"shelf", {{"id", 3}, {"name", "Drinks"}}}},
         with(shelfJson, "name", "Cold drinks"),
         {{"name", "Cold drinks"}},
         json()},
        {"deleteShelf",
         [](auto& s, auto f) { s.deleteShelfForIdentifier(3, finishing(f)); },
         "deleteShelf",
         "/api/0.1/shelf",
         {{"id", 3}},
         "ok",
         true,
         false},
        {"createProduct",
         [](auto& s, auto f) {
             s.createProduct(NRVJSProduct::productWithTitle("Tea", "Green"), 3, finishing(f));
         },
         "createProduct",
         "/api/0.1/product",
         {{"product", {{"title", "Tea"}, {"subtitle", "Green"}}}, {"shelf_id", 3}},
         teaJson,
         {{"id", 11}},
         json(),
         true},
        {"updateProduct",
         [](auto& s, auto f) {
             s.updateProduct(NRVJSProduct::initWithJson(teaJson), finishing(f));
         },
         "updateProduct",
         "/api/0.1/product",
         {{"product", {{"id", 11}, {"title", "Tea"}}}},
         with(teaJson, "title", "Green tea"),
         {{"title", "Green tea"}},
         json()},
        {"deleteProduct",
         [](auto& s, auto f) { s.deleteProductWithId(11, finishing(f)); },
         "deleteProduct",
         "/api/0.1/product",
         {{"id", 11}},
         "ok",
         true,
         false},
        {"addProductPicture",
         [](auto& s, auto f) { s.addImageData(pictureBytes(), 11, finishing(f)); },
         "addProductPicture",
         "/api/0.1/upload",
         {{"product_id", 11},
          {"file_data", "/9j/" + std::string(76, '/')},
          {"mime_type", "image/jpeg"}},
         with(teaJson, "image_url", "https://img.example/11.jpg"),
         "https://img.example/11.jpg",
         json(),
         true},
        {"getVats", [](auto& s, auto f) { s.getVatsWithCompletionBlock(finishing(f)); }, "getVats",
         "/api/0.1/common", json::object(),
         json::array({vatJson, {{"id", 5}, {"description", "Standard"}, {"rate", "19"}}}),
         json::array({{{"id", 4}}, {{"id", 5}, {"rate", "19"}}}), json()},
        {"createVat",
         [](auto& s, auto f) {
             // The rate is a decimal on the client's side but goes out as the text "7", as the
             // row's parameters show.
             s.createVat(NRVJSVat::vatWithLabel("Reduced", *Decimal::parse("7")), finishing(f));
         },
         "createVat",
         "/api/0.1/common",
         {{"vat", {{"description", "Reduced"}, {"rate", "7"}}}},
         vatJson,
         {{"id", 4}},
         json(),
         true},
        {"updateVat",
         [](auto& s, auto f) { s.updateVat(NRVJSVat::initWithJson(vatJson), finishing(f)); },
         "updateVat",
         "/api/0.1/common",
         {{"vat", {{"id", 4}, {"rate", "7"}}}},
         with(vatJson, "rate", "7.7"),
         {{"id", 4}, {"rate", "7.7"}},
         json()},
        {"deleteVat",
         [](auto& s, auto f) { s.deleteVatWithIdentifier(4, finishing(f)); },
         "deleteVat",
         "/api/0.1/common",
         {{"id", 4}},
         "ok",
         4,
         json()},
        {"createPrice",
         [](auto& s, auto f) {
             s.createPrice(NRVJSPrice::priceWithLabel("Large", "3.00"),
                           NRVJSProduct::initWithJson(teaJson), finishing(f));
         },
         "createPrice",
         "/api/0.1/product",
         {{"product_id", 11}, {"price", {{"description", "Large"}, {"net", "3.00"}}}},
         largeAdded,
         {{"id", 22}, {"net", "3.00"}},
         json(),
         true},
        {"updatePrice",
         [](auto& s, auto f) {
             // The answer is again a whole product, and the completion gets the price from its
             // list, here id 21 with the new net amount.
             s.updatePrice(NRVJSPrice::initWithJson(json{{"id", 21}, {"net", "2.80"}}),
                           finishing(f));
         },
         "updatePrice",
         "/api/0.1/product",
         {{"price", {{"id", 21}, {"net", "2.80"}}}},
         with(teaJson, "prices", {{{"id", 21}, {"net", "2.80"}}}),
         {{"id", 21}, {"net", "2.80"}},
         json()},
        {"deletePrice",
         [](auto& s, auto f) { s.deletePriceWithIdentifier(21, finishing(f)); },
         "deletePrice",
         "/api/0.1/product",
         {{"id", 21}},
         with(teaJson, "prices", json::array()),
         21,
         21},
    };
}

// GoogleTest builds the test's name from this, so the names in the table must be unique and free
// of spaces and punctuation.
std::string caseName(const ::testing::TestParamInfo<CallCase>& info) {
    return info.param.name;
}

class CatalogueCallTest : public CatalogueFixture,
                          public ::testing::WithParamInterface<CallCase> {};

TEST_P(CatalogueCallTest, SendsItsParametersAndHandsOnTheAnswer) {
    const auto& row = GetParam();
    answer({BackendDouble::resultRule(row.method, row.answer)});
    Seen seen = run(row.call);
    // The streamed part is evaluated only when the expectation fails, so the error is dereferenced
    // only when there is one.
    EXPECT_FALSE(seen.error) << seen.error->description;
    EXPECT_TRUE(containsSubset(seen.outcome, row.outcome)) << seen.outcome.dump();

    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0]["method"], row.method);
    EXPECT_EQ(backend().requests()[0]["path"], row.path);
    json params = lastParams();
    EXPECT_EQ(params["accesstoken"], "token-1");
    EXPECT_EQ(params["location"], webService->locationDictionary());
    // Starts with the two parameters that each call in the table carries; the loop adds the row's
    // own.
    std::set<std::string> keys{"accesstoken", "location"};
    for (const auto& [key, value] : row.sent.items()) {
        keys.insert(key);
        EXPECT_TRUE(containsSubset(params[key], value)) << key << ": " << params[key].dump();
    }
    std::set<std::string> sentKeys;
    for (const auto& [key, value] : params.items()) {
        sentKeys.insert(key);
    }
    // The subset check above would let an additional top-level parameter pass; comparing the whole
    // sets of names catches it.
    EXPECT_EQ(sentKeys, keys);
}

TEST_P(CatalogueCallTest, AServerErrorReachesTheCompletion) {
    const auto& row = GetParam();
    answer({BackendDouble::errorRule(row.method, {{"code", 30}, {"message", "busy"}})});
    Seen seen = run(row.call);
    ASSERT_TRUE(seen.error);
    EXPECT_EQ(seen.error->code, 30);
    EXPECT_EQ(seen.outcome, row.onError);
}

TEST_P(CatalogueCallTest, TheLoginGuardFailsAtOnceAndPostsTheNotification) {
    webService->setAccessToken(std::nullopt);
    // start() does not wait for an answer, so a count of 1 right after it shows that the
    // completion ran inside the call.
    auto seen = start(GetParam().call);
    ASSERT_EQ(seen->times, 1);
    EXPECT_TRUE(cashierWebService::isTokenExpiredError(*seen->error));
    // Deletions of shelves and products answer false and the other calls answer nothing. The price
    // deletion gives no id here, although it does give one when the back end reports an error.
    EXPECT_TRUE(seen->outcome.is_null() || seen->outcome == false);
    EXPECT_EQ(tokenInvalidatedPosts, 1);
    EXPECT_TRUE(backend().requests().empty());
}

// Creates go out once: a lost answer may mean the record was made. Changes are sent again.
// A change whose answer is lost may have been made: it is never sent again behind the caller's
// back; a read is.
TEST_P(CatalogueCallTest, OnlyAReadIsSentAgainAfterATimeOut) {
    const auto& row = GetParam();
    // The first rule is used up by one request and holds its answer back; a second request would
    // meet the next rule and be answered at once. A call that is sent again therefore succeeds,
    // and one that is not ends with the time-out.
    answer({{{"rpc", row.method}, {"times", 1}, {"delay", 1}, {"result", row.answer}},
            BackendDouble::resultRule(row.method, row.answer)});
    auto seen = start(row.call);
    ASSERT_TRUE(waitForRequests(1));
    // The request must have reached the double before the clock moves. The 10 seconds time it out,
    // and the 0.5 after them covers the pause before a retry.
    loop.advance(platform::seconds(10));
    loop.advance(platform::seconds(0.5));
    ASSERT_TRUE(waitFor(*seen));
    // The method's name decides which behaviour is expected, so a read added to the table under a
    // name without this prefix would be checked as a change.
    if (std::string(row.method).starts_with("get")) {
        EXPECT_FALSE(seen->error) << "a read is sent again";
        EXPECT_EQ(backend().requests().size(), 2u);
        return;
    }
    ASSERT_TRUE(seen->error);
    EXPECT_TRUE(cashierWebService::isNetworkError(*seen->error));
    EXPECT_TRUE(cashierWebService::isOutcomeUnknownError(*seen->error));
    // Leaves time for a late retry before the final count, which must still be 1.
    loop.advance(platform::seconds(5));
    EXPECT_EQ(backend().requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Calls, CatalogueCallTest, ::testing::ValuesIn(callCases()), caseName);

struct RefusedCase {
    const char* name;
    CatalogueCall call;
};

void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.name;
}

// Built on the client's side, so it has no id yet. Creating needs such a record, while an update
// or a new price for it must be refused.
std::shared_ptr<NRVJSProduct> newProduct() {
    return NRVJSProduct::productWithTitle("Tea", "");
}
std::shared_ptr<NRVJSPrice> newPrice() {
    return NRVJSPrice::priceWithLabel("", "2.50");
}
// Carries an id, as a price that the back end already knows does, so creating it again must be
// refused.
std::shared_ptr<NRVJSPrice> knownPrice() {
    return NRVJSPrice::initWithJson(json{{"id", 21}, {"net", "2.50"}});
}

// The rows cover a missing record, a missing id and a record in the wrong state: a create given
// something that already has an id, or an update given something without one. Apart from the bad
// argument, the values in a row should be acceptable, or the refusal could have another cause.
const RefusedCase refusedCases[] = {
    {"ShelfWithoutName",
     [](auto& s, auto f) {
         s.createShelfWithName("", finishing(f));
     }},
    {"NoShelf",
     [](auto& s, auto f) {
         s.updateShelf(nullptr, finishing(f));
     }},
    {"ShelfDeletionWithoutId",
     [](auto& s, auto f) {
         s.deleteShelfForIdentifier(std::nullopt, finishing(f));
     }},
    {"NoProductToCreate",
     [](auto& s, auto f) {
         s.createProduct(nullptr, 3, finishing(f));
     }},
    {"ProductCreatedTwice",
     [](auto& s, auto f) {
         s.createProduct(NRVJSProduct::initWithJson(teaJson), 3, finishing(f));
     }},
    {"ProductWithoutShelf",
     [](auto& s, auto f) {
         s.createProduct(newProduct(), std::nullopt, finishing(f));
     }},
    {"NoProductToUpdate",
     [](auto& s, auto f) {
         s.updateProduct(nullptr, finishing(f));
     }},
    {"ProductUpdatedBeforeCreated",
     [](auto& s, auto f) {
         s.updateProduct(newProduct(), finishing(f));
     }},
    {"ProductDeletionWithoutId",
     [](auto& s, auto f) {
         s.deleteProductWithId(std::nullopt, finishing(f));
     }},
    {"NoPicture",
     [](auto& s, auto f) {
         s.addImageData(std::nullopt, 11, finishing(f));
     }},
    {"EmptyPicture",
     [](auto& s, auto f) {
         // An empty picture is refused just like a missing one.
         s.addImageData(platform::Bytes(), 11, finishing(f));
     }},
    {"PictureWithoutProduct",
     [](auto& s, auto f) {
         s.addImageData(pictureBytes(), std::nullopt, finishing(f));
     }},
    {"NoVatToCreate",
     [](auto& s, auto f) {
         s.createVat(nullptr, finishing(f));
     }},
    {"VatCreatedTwice",
     [](auto& s, auto f) {
         s.createVat(NRVJSVat::initWithJson(vatJson), finishing(f));
     }},
    {"VatUpdatedBeforeCreated",
     [](auto& s, auto f) {
         s.updateVat(NRVJSVat::vatWithLabel("Reduced", *Decimal::parse("7")), finishing(f));
     }},
    {"VatDeletionWithoutId",
     [](auto& s, auto f) {
         s.deleteVatWithIdentifier(std::nullopt, finishing(f));
     }},
    {"NoPriceToCreate",
     [](auto& s, auto f) {
         s.createPrice(nullptr, NRVJSProduct::initWithJson(teaJson), finishing(f));
     }},
    {"PriceForNoProduct",
     [](auto& s, auto f) {
         s.createPrice(newPrice(), nullptr, finishing(f));
     }},
    {"PriceForAProductNotCreated",
     [](auto& s, auto f) {
         // The price itself is fine here; it is refused because its product has no id to attach it
         // to.
         s.createPrice(newPrice(), newProduct(), finishing(f));
     }},
    {"PriceCreatedTwice",
     [](auto& s, auto f) {
         s.createPrice(knownPrice(), NRVJSProduct::initWithJson(teaJson), finishing(f));
     }},
    {"NoPriceToUpdate",
     [](auto& s, auto f) {
         s.updatePrice(nullptr, finishing(f));
     }},
    {"PriceUpdatedBeforeCreated",
     [](auto& s, auto f) {
         s.updatePrice(newPrice(), finishing(f));
     }},
    {"PriceDeletionWithoutId",
     [](auto& s, auto f) {
         s.deletePriceWithIdentifier(std::nullopt, finishing(f));
     }},
};

class CatalogueRefusalTest : public CatalogueFixture,
                             public ::testing::WithParamInterface<RefusedCase> {};

// Logged out, so that the parameter check is seen to come before the login guard.
TEST_P(CatalogueRefusalTest, ABadArgumentFailsAtOnceBeforeTheLoginGuardAndSendsNothing) {
    webService->setAccessToken(std::nullopt);
    auto seen = start(GetParam().call);
    ASSERT_EQ(seen->times, 1);
    // The login guard would give another error and post the notification, so this code together
    // with the zero posts below shows that the argument was checked first.
    EXPECT_TRUE(seen->error->is(NRVJSONWebServiceErrorDomain, 100));
    EXPECT_TRUE(seen->outcome.is_null() || seen->outcome == false);
    EXPECT_EQ(tokenInvalidatedPosts, 0);
    // Runs whatever the call may have queued, so that a request sent late would be seen as well.
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, CatalogueRefusalTest, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFixture, ShelfDetailsWithoutIdsAskForTheWholeCatalogue) {
    answer({BackendDouble::resultRule("getShelfDetails", json::array())});
    // No list and an empty list must lead to the same request. Sending an empty "ids" could be
    // read as asking for no shelves at all.
    for (auto ids :
         {std::optional<std::vector<long long>>(), std::optional(std::vector<long long>())}) {
        Seen seen = run([ids](auto& s, auto f) { s.getShelfDetailsForIds(ids, finishing(f)); });
        EXPECT_EQ(seen.outcome, json::array());
        EXPECT_FALSE(lastParams().contains("ids"));
    }
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(CatalogueFixture, AListAnswerThatIsNoArrayGivesNoList) {
    // The result is a single VAT object where a list is expected. The completion gets neither an
    // error nor an empty list, but no list.
    answer({BackendDouble::resultRule("getVats", vatJson)});
    Seen seen = run([](auto& s, auto f) { s.getVatsWithCompletionBlock(finishing(f)); });
    EXPECT_FALSE(seen.error);
    EXPECT_TRUE(seen.outcome.is_null());
}

// One call appears in several rows with different answers, so the row holds the answer and the
// exact outcome, and the calls themselves are shared constants.
struct DeletionCase {
    const char* name;
    const char* method;
    CatalogueCall call;
    json answer;
    json outcome;
};

void PrintTo(const DeletionCase& row, std::ostream* out) {
    *out << row.name;
}

const CatalogueCall deleteShelf = [](auto& s, auto f) {
    s.deleteShelfForIdentifier(3, finishing(f));
};
const CatalogueCall deleteProduct = [](auto& s, auto f) {
    s.deleteProductWithId(11, finishing(f));
};
const CatalogueCall deleteVat = [](auto& s, auto f) {
    s.deleteVatWithIdentifier(4, finishing(f));
};

// A VAT rate's outcome is the id that was asked for, 4, or null when the answer is not accepted;
// shelves and products give true or false. An answer that is not accepted still counts as no
// error, even "not found".
const DeletionCase deletionCases[] = {
    {"ShelfOk", "deleteShelf", deleteShelf, "ok", true},
    {"ShelfUpperCaseOK", "deleteShelf", deleteShelf, "OK", false},
    {"ShelfTrue", "deleteShelf", deleteShelf, true, false},
    {"ProductMixedCaseOk", "deleteProduct", deleteProduct, "Ok", false},
    {"ProductOk", "deleteProduct", deleteProduct, "ok", true},
    {"VatUpperCaseOK", "deleteVat", deleteVat, "OK", 4},
    {"VatOk", "deleteVat", deleteVat, "ok", 4},
    {"VatRefused", "deleteVat", deleteVat, "not found", json()},
    {"VatNumber", "deleteVat", deleteVat, 1, json()},
};

class CatalogueDeletionTest : public CatalogueFixture,
                              public ::testing::WithParamInterface<DeletionCase> {};

// Shelves and products want the exact "ok"; VAT rates take it in any case.
TEST_P(CatalogueDeletionTest, TheAnswerDecidesWhatWasDeleted) {
    const auto& row = GetParam();
    answer({BackendDouble::resultRule(row.method, row.answer)});
    Seen seen = run(row.call);
    EXPECT_FALSE(seen.error);
    // Compared exactly, so the id 4 cannot pass for a plain true, nor null for false.
    EXPECT_EQ(seen.outcome, row.outcome);
}

INSTANTIATE_TEST_SUITE_P(Answers, CatalogueDeletionTest, ::testing::ValuesIn(deletionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFixture, AnUpdatedDefaultVatRateStaysTheDefault) {
    // The record sent in is the default, while the answer says it is not, so the flag found
    // afterwards tells which of the two it was taken from.
    json standard = {{"id", 5}, {"description", "Standard"}, {"rate", "19"}, {"default", true}};
    answer({BackendDouble::resultRule("updateVat", with(standard, "default", false))});
    std::shared_ptr<NRVJSVat> updated;
    Seen seen = run([&updated, standard](auto& s, auto f) {
        // Keeps the record itself, as the test needs its flag, and then calls f, which is what
        // lets run() see the call as finished.
        s.updateVat(NRVJSVat::initWithJson(standard), [&updated, f](auto vat, const auto& error) {
            updated = vat;
            f(described(vat), error);
        });
    });
    // The flag is left out of the request. The client carries it over from the record it was
    // given, which is why the update ends as true despite the false in the answer.
    EXPECT_FALSE(lastParams()["vat"].contains("default"));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->defaultVAT(), true);
}

TEST_F(CatalogueFixture, APictureAnsweredWithoutAnAddressGivesNone) {
    // The upload succeeds and answers a product without a picture address, so the completion gets
    // nothing, and no error either.
    answer({BackendDouble::resultRule("addProductPicture", teaJson)});
    Seen seen = run([](auto& s, auto f) { s.addImageData(pictureBytes(), 11, finishing(f)); });
    EXPECT_FALSE(seen.error);
    EXPECT_TRUE(seen.outcome.is_null());
}

} // namespace
