/*
 * Exercises a managed object context that writes its changes in parts with savePart() inside one
 * transaction, which a later save() commits. The writer shares the manager's store coordinator
 * with short-lived reader contexts, so a reader's count shows what is committed and not what the
 * writer itself sees. The writer's save notifications are gathered in a list, which tells a part,
 * posting none, from the save that ends the transaction. The failure tests break the store under a
 * part and expect later saves to fail too; the last test sends a long catalogue download through
 * the same writer.
 */
#include "payment/catalogue/CatalogueDownloadWriter.h"
#include "payment/catalogue/StoreSchema.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/tests/CatalogueStoreFixture.h"
#include "platform/foundation/NotificationCenter.h"

#include <filesystem>

namespace payment::catalogue::test {
namespace {

// A context that writes its changes in parts inside one transaction, as a catalogue download
// does, seen from a second context on the same store.
class SavePartsTest : public CatalogueStoreFixture {
protected:
    void SetUp() override {
        CatalogueStoreFixture::SetUp();
        writer = std::make_shared<ManagedObjectContext>(manager->persistentStoreCoordinator());
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            kManagedObjectContextDidSaveNotification, [this](const platform::Notification& note) {
                // The sender is compared so that saves of other contexts on the same store, such
                // as the one that stores Fig, are not counted as the writer's.
                if (note.sender == writer.get()) {
                    saves.push_back(std::any_cast<ContextDidSave>(note.userInfo.at("changes")));
                }
            });
    }
    void TearDown() override {
        // The callback captures this fixture, so it is removed before the writer and the base
        // fixture's store are torn down.
        platform::NotificationCenter::defaultCenter().removeObserver(observer);
        writer.reset();
        CatalogueStoreFixture::TearDown();
    }

    std::shared_ptr<ZUDProduct> product(const char* title) {
        return ZUDProduct::productInContext(writer.get(), title, std::nullopt);
    }
    // How many products another context finds in the store.
    std::size_t storedProducts() {
        ManagedObjectContext reader(manager->persistentStoreCoordinator());
        // A failed count reads as 99, a number no test here expects, so a read error cannot pass
        // for an empty store.
        return reader.countForFetchRequest({ZUDProduct::kEntityName}).valueOr(99);
    }

    std::shared_ptr<ManagedObjectContext> writer;
    std::vector<ContextDidSave> saves;
    platform::NotificationCenter::ObserverId observer = 0;
};

TEST_F(SavePartsTest, PartsReachTheStoreTogetherWithTheSaveThatEndsThem) {
    auto apple = product("Apple");
    // Only the temporary id of Pear is kept. The test holds no pointer to the object, unlike
    // Apple, so the part may let it go once it is written.
    ObjectId pearWhileNew = product("Pear")->objectID();

    platform::Result<ObjectIdRenames> renamed = writer->savePart();

    ASSERT_TRUE(renamed);
    // The renames lead from the id taken before the part to the one the store gave; the old id of
    // an object nobody holds would otherwise lead nowhere.
    ASSERT_TRUE(renamed->permanent(pearWhileNew));
    ObjectId pear = *renamed->permanent(pearWhileNew);
    EXPECT_FALSE(apple->objectID().temporary);
    EXPECT_EQ(writer->objectRegisteredForID(apple->objectID()), apple) << "the caller holds it";
    EXPECT_EQ(writer->objectRegisteredForID(pear), nullptr) << "nothing else holds it";
    EXPECT_FALSE(writer->hasChanges());
    // Apple and Pear are written but not committed, so a second context still counts none.
    EXPECT_EQ(storedProducts(), 0u);
    EXPECT_TRUE(saves.empty());
    // The writer reads what its parts wrote.
    platform::Result<ManagedObjectContext::Ptr> again = writer->existingObjectWithID(pear);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(std::dynamic_pointer_cast<ZUDProduct>(*again)->title(), "Pear");

    auto plum = product("Plum");
    ASSERT_TRUE(writer->save());

    EXPECT_EQ(storedProducts(), 3u);
    ASSERT_EQ(saves.size(), 1u);
    // One notification covers the whole transaction: Apple and Pear from the part and Plum from
    // the closing save, all by permanent ids. The two written earlier still count as inserted, not
    // as updated.
    EXPECT_EQ(saves[0].inserted, (ObjectIdSet{apple->objectID(), pear, plum->objectID()}));
    EXPECT_TRUE(saves[0].updated.empty());
}

TEST_F(SavePartsTest, PartsNotEndedBySavingAreRolledBack) {
    product("Apple");
    ASSERT_TRUE(writer->savePart());
    writer->reset();
    // After the reset this save has nothing to write, and it must not commit the part that came
    // before the reset.
    ASSERT_TRUE(writer->save());
    EXPECT_EQ(storedProducts(), 0u);

    product("Pear");
    ASSERT_TRUE(writer->savePart());
    // Destroying the context while a part is open has to end the transaction as well.
    writer.reset();
    EXPECT_EQ(storedProducts(), 0u);

    // The store takes other writers' saves again.
    ManagedObjectContext other(manager->persistentStoreCoordinator());
    ZUDProduct::productInContext(&other, "Fig", std::nullopt);
    // SQLite admits one writer at a time, so this save would fail if the destroyed context had
    // left its transaction open.
    ASSERT_TRUE(other.save());
    EXPECT_EQ(storedProducts(), 1u);
}

TEST_F(SavePartsTest, APartThatFailsTakesTheEarlierPartsWithItAndFailsEverySaveAfter) {
    // Prices cannot be written once their table is gone; products still can.
    auto db = manager->persistentStoreCoordinator()->openConnection();
    ASSERT_TRUE(db);
    std::string prices = StoreSchema::tableOf(context()->model(), ZUDPrice::kEntityName);
    // The table is dropped over a separate connection, so the writer's context knows nothing of it
    // until it tries to write a price.
    ASSERT_TRUE((*db)->exec("DROP TABLE " + StoreSchema::quoted(prices)));
    product("Apple");
    // This part holds only a product and succeeds, which gives the failing part below something
    // earlier to take with it.
    ASSERT_TRUE(writer->savePart());
    writer->insertNew<ZUDPrice>(ZUDPrice::kEntityName);

    platform::Result<ObjectIdRenames> failed = writer->savePart();

    ASSERT_FALSE(failed);
    product("Pear");
    platform::Result<void> saved = writer->save();
    ASSERT_FALSE(saved);
    // Pear alone could be written, yet the save fails, and with the description of the failed part
    // rather than an error of its own.
    EXPECT_EQ(saved.error().description, failed.error().description);
    EXPECT_FALSE(writer->savePart());
    EXPECT_EQ(storedProducts(), 0u);
    EXPECT_TRUE(saves.empty());
}

TEST_F(SavePartsTest, APartThatCannotBeginFailsEverySaveAfter) {
    // The writer opens a connection of its own for its first part, while the store's file is
    // elsewhere.
    ManagedObjectContext first(manager->persistentStoreCoordinator());
    ASSERT_TRUE(first.countForFetchRequest({ZUDProduct::kEntityName}));
    std::filesystem::path store = manager->persistentStoreCoordinator()->path();
    std::filesystem::path away = store.string() + ".away";
    product("Apple");
    std::filesystem::rename(store, away);

    platform::Result<ObjectIdRenames> failed = writer->savePart();

    // The file goes back before the first assertion, since a failing ASSERT leaves the test at
    // once and the count below needs the store in its place.
    std::filesystem::rename(away, store);
    ASSERT_FALSE(failed);
    EXPECT_FALSE(writer->save());
    EXPECT_EQ(storedProducts(), 0u);
}

// A download long enough to be written in parts, whose last shelf lists again a product of the
// first: the one stored product takes the later record.
TEST_F(SavePartsTest, ADownloadWrittenInPartsUpdatesAProductListedAgainAfterAPart) {
    auto shelf = [](long long id, Json products) {
        return NRVJSShelf::initWithJson(Json{{"id", id},
                                             {"name", "Shelf " + std::to_string(id)},
                                             {"order", -1},
                                             {"products", products}});
    };
    auto item = [](long long id, const std::string& title) {
        return Json{{"id", id},
                    {"title", title},
                    {"prices", {{{"id", id}, {"description", "each"}, {"net", "1.00"}}}}};
    };
    std::vector<std::shared_ptr<NRVJSShelf>> records{shelf(1, Json::array({item(7, "Old")}))};
    // Shelves 2 to 59 carry 20 fillers each, with ids s * 100 + p from 200 to 5919, so none of
    // them meets product 7.
    for (long long s = 2; s < 60; ++s) {
        Json products = Json::array();
        for (long long p = 0; p < 20; ++p) {
            products.push_back(item(s * 100 + p, "Filler"));
        }
        records.push_back(shelf(s, products));
    }
    records.push_back(shelf(60, Json::array({item(7, "New")})));
    CatalogueDownloadWriter download(writer);
    download.storeVats({});

    download.storeShelves(records);

    ASSERT_TRUE(writer->save());
    ManagedObjectContext reader(manager->persistentStoreCoordinator());
    auto sevens =
        reader.executeFetchRequest({ZUDProduct::kEntityName, where::equals("identifier", 7LL)});
    ASSERT_TRUE(sevens);
    ASSERT_EQ(sevens->size(), 1u);
    auto seven = std::dynamic_pointer_cast<ZUDProduct>(sevens->front());
    EXPECT_EQ(seven->title(), "New");
    EXPECT_EQ(seven->shelf()->identifier(), 60);
    // Both records of product 7 carry a price with id 7, so the later record must update that
    // price and not add a second one.
    EXPECT_EQ(seven->prices().size(), 1u);
    // 58 shelves of 20 fillers make 1160 products, and product 7 counts once although it was
    // listed twice.
    EXPECT_EQ(reader.countForFetchRequest({ZUDProduct::kEntityName}).valueOr(0), 1161u);
}

} // namespace
} // namespace payment::catalogue::test
