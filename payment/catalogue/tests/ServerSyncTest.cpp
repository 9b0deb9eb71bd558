/*
 * Checks what the till's catalogue sends to a doubled back end and how the answers are written
 * back. The fixture-based tests download the seed catalogue and either turn its objects into
 * records or change them in the dirty context and commit. After a commit they compare the calls
 * the double received with the clean objects and the picture cache. A separate test, which needs
 * no store, covers the alert texts of commit errors.
 */
#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/tests/SyncFixture.h"
#include "payment/webservice/tests/CatalogueFixture.h"

#include <filesystem>

using namespace payment::catalogue;
using namespace payment::catalogue::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

using ServerSyncTest = SyncFixture;

TEST(ServerSyncRecordsTest, CommitErrorsCarryTheirAlertTexts) {
    struct Case {
        unsigned long code;
        const char* message;
    };
    // Codes 1 to 3 have texts of their own; 7 stands for a code outside them and must get the
    // general text.
    for (const Case& c : {Case{1, "insertion failed"}, Case{2, "update failed"},
                          Case{3, "deletion failed"}, Case{7, "unknown commit error"}}) {
        platform::Error error = ZUDServerSyncManager::errorForErrorCode(c.code);
        EXPECT_EQ(error.domain, "de.brellis.Dizivud.ServerSyncError");
        EXPECT_EQ(error.code, long(c.code));
        // The alert travels as JSON text inside userInfo, so it is parsed first and the comparison
        // does not hang on spacing or key order.
        json alert = json::parse(error.userInfo["JSONObject"], nullptr, false);
        EXPECT_EQ(alert["data"], (json{{"title", "Commit error"}, {"message", c.message}}));
    }
}

TEST_F(ServerSyncTest, RecordsCarryTheFieldsAndKeysTheBackEndReads) {
    download();
    auto tea =
        std::dynamic_pointer_cast<ZUDProduct>(access->objectOfEntityType(ZUDEntityTypeProduct, 11));
    ASSERT_TRUE(tea);
    // Both values are set so that a record copying them from the product would show it below.
    tea->setStock(5);
    tea->setOrder(2);
    json product = server->jsonProductFromZUDProduct(*tea)->proxyForJson();
    // Only the listed fields are compared, and the record may hold more. The seed's net price of
    // "10.00" is written as "10", without its trailing zeros.
    EXPECT_TRUE(payment::test::containsSubset(
        product, {{"id", 11},
                  {"title", "Tea"},
                  {"vat_id", 1},
                  {"shelf_id", 3},
                  {"prices", {{{"id", 21}, {"description", ""}, {"net", "10"}}}}}))
        << product;
    // Stock and order stay at the till: the record writes its own defaults, never the product's.
    EXPECT_NE(product.value("stock", json()), 5);
    EXPECT_FALSE(product.contains("order"));
    // With false as the second argument the record carries no prices; a missing key and an empty
    // array both pass here.
    EXPECT_EQ(server->jsonProductFromZUDProduct(*tea, false)
                  ->proxyForJson()
                  .value("prices", json::array()),
              json::array());

    auto drinks = tea->shelf();
    EXPECT_TRUE(payment::test::containsSubset(
        ZUDServerSyncManager::jsonShelfFromZUDProductShelf(*drinks)->proxyForJson(),
        {{"id", 3}, {"name", "Drinks"}, {"order", 1}}));
    auto standard = tea->valueAddedTax();
    EXPECT_TRUE(payment::test::containsSubset(
        ZUDServerSyncManager::jsonVatFromZUDVat(*standard)->proxyForJson(),
        {{"id", 1}, {"description", "Standard"}, {"rate", "0.19"}}));
}

// A product with a picture taken at the till: made without it, then the picture is uploaded
// and the cached file moves to the server's address. A failed upload keeps the picture here.
TEST_F(ServerSyncTest, PicturesAreUploadedAfterTheProductIsMade) {
    struct Case {
        const char* name;
        bool uploadRefused;
    };
    for (const Case& c : {Case{"uploaded", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<json> rules;
        if (c.uploadRefused) {
            // The refusal concerns the picture call alone, so the product itself is still created
            // in that round.
            rules.push_back(BackendDouble::errorRule("addProductPicture",
                                                     {{"code", 500}, {"message", "full"}}));
        }
        answer(withCatalogue(rules));
        // Requests of the round before are dropped, so lastCall() below cannot find an older
        // createProduct.
        backend().clearRequests();
        download();
        const platform::Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4};
        // The same string is the key of the cached picture and the product's image URL, and this
        // links the two until an upload replaces it.
        const std::string local = (folder / "pictures" / "TEMPORARYIMAGE-1").string();
        pictures->writeImageWithData(jpeg, local);
        auto drinks = std::dynamic_pointer_cast<ZUDProductShelf>(
            access->objectOfEntityType(ZUDEntityTypeProductShelf, 3));
        auto coffee = ZUDProduct::productInContext(context().get(), "Coffee", std::nullopt);
        drinks->addProduct(coffee);
        coffee->setImageUrl(local);

        NRVContextSyncCommitResult result = commit();

        EXPECT_TRUE(result.failed.empty());
        // The till's local path must not reach the back end; an absent image_url and an empty one
        // both read as "".
        EXPECT_EQ(lastCall("createProduct")["product"].value("image_url", ""), "");
        // 100 is the seed's first_id, which the double gives to the first record made in the
        // round.
        auto stored = std::dynamic_pointer_cast<ZUDProduct>(
            sync->cleanObjectOfEntityType(ZUDEntityTypeProduct, 100));
        ASSERT_TRUE(stored);
        if (c.uploadRefused) {
            EXPECT_EQ(stored->imageUrl(), local);
            EXPECT_EQ(pictures->savedImageDataForUrlString(local), jpeg);
            // A refused upload does not fail the commit. The product's back-end id stays listed as
            // pending, with the local URL and the bytes unchanged.
            EXPECT_EQ(server->pendingPictureUploads().count(*stored->identifier()), 1u);
        } else {
            std::string remote = stored->imageUrl().value_or("");
            EXPECT_TRUE(remote.starts_with("https://pictures.backend.test/")) << remote;
            EXPECT_EQ(pictures->savedImageDataForUrlString(remote), jpeg);
            // The bytes are moved and not copied: once the remote URL finds them, the local one
            // must find nothing.
            EXPECT_FALSE(pictures->savedImageDataForUrlString(local));
            EXPECT_TRUE(server->pendingPictureUploads().empty());
        }
        close();
        // The store can go only after close() has seen its lock released; open() then starts the
        // next round with an empty one.
        std::filesystem::remove_all(folder / "store");
        open();
    }
}

// Relations follow the answer: "shelfId" moves the product, a missing "vatId" leaves its rate.
TEST_F(ServerSyncTest, RelationsAreRepairedFromTheAnswer) {
    download();
    // Snacks is committed first so that it exists under id 100, the shelf the answer below refers
    // to.
    ZUDProductShelf::productShelfInContext(context().get(), "Snacks", std::nullopt);
    ASSERT_TRUE(commit().failed.empty());
    json answered = {
        {"id", 11}, {"title", "Green tea"}, {"shelf_id", 100}, {"prices", json::array()}};
    answer(withCatalogue({BackendDouble::resultRule("updateProduct", answered)}));
    auto tea =
        std::dynamic_pointer_cast<ZUDProduct>(access->objectOfEntityType(ZUDEntityTypeProduct, 11));
    // The till changes the title alone, so a move from shelf 3 to shelf 100 can come only from the
    // answer.
    tea->setTitle("Green tea");

    ASSERT_TRUE(commit().failed.empty());

    auto confirmed = stored<ZUDProduct>(ZUDEntityTypeProduct, 11);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->title(), "Green tea");
    ASSERT_TRUE(confirmed->shelf());
    EXPECT_EQ(confirmed->shelf()->identifier(), 100);
    ASSERT_TRUE(confirmed->valueAddedTax());
    EXPECT_EQ(confirmed->valueAddedTax()->identifier(), 1);
    // The answer is written to the clean side first, yet the object the caller already holds must
    // show the new shelf too.
    EXPECT_EQ(tea->shelf()->name(), "Snacks") << "the dirty context follows";
}

} // namespace
