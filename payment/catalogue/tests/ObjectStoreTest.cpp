/*
 * Exercises the managed objects and their contexts on a real store: ids, relations and their
 * inverses, comparison with committed values, merging of saves, grouped reads of neighbours,
 * look-ups and display texts. Changes are made in the fixture's context() and written by
 * manager->saveChanges(). To see what was really stored, tests open a second ManagedObjectContext
 * on the same coordinator, which starts with no objects of its own. Objects belong to one context,
 * so the same row is a different pointer in each, and a save reaches another context's loaded
 * objects through mergeChangesFromContextDidSave.
 */
#include "payment/catalogue/tests/CatalogueStoreFixture.h"

#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/ModelOnlyEntities.h"
#include "payment/model/JsonAccess.h"
#include "payment/model/NRVJSProduct.h"
#include "platform/foundation/NotificationCenter.h"

#include <set>

namespace payment::catalogue::test {
namespace {

// The helpers insert into the fixture's context with no back end identifier; the objects stay
// unsaved until the test calls saveChanges. Membership is checked by pointer, which works because
// a context gives one object per id.
class ObjectStoreTest : public CatalogueStoreFixture {
protected:
    std::shared_ptr<ZUDProductShelf> shelf(const char* name) {
        return ZUDProductShelf::productShelfInContext(context().get(), name, std::nullopt);
    }
    std::shared_ptr<ZUDProduct> product(const char* title) {
        return ZUDProduct::productInContext(context().get(), title, std::nullopt);
    }
    template <class T>
    static bool contains(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& x) {
        return std::find(list.begin(), list.end(), x) != list.end();
    }
};

TEST_F(ObjectStoreTest, SavingGivesPermanentIdsThatUrisNameAgain) {
    auto drinks = shelf("Drinks");
    EXPECT_TRUE(drinks->objectID().temporary);
    EXPECT_TRUE(drinks->isInserted());
    ASSERT_TRUE(manager->saveChanges());
    EXPECT_FALSE(drinks->objectID().temporary);
    EXPECT_FALSE(drinks->isInserted());
    EXPECT_FALSE(context()->hasChanges());
    std::string uri = context()->uriRepresentation(drinks->objectID());
    EXPECT_EQ(manager->managedObjectForURIStringRepresentation(uri), drinks);
    // These must give null and not fail: another store's name, text that is no URI, a key made too
    // long for 64 bits by 22 added zeros, and an ending that is not in the form of a key.
    for (const std::string& other :
         {std::string("catalogue://elsewhere/ProductShelf/p1"), std::string("garbage"),
          uri + "0000000000000000000000", uri.substr(0, uri.size() - 2) + "x1"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(manager->managedObjectForURIStringRepresentation(other), nullptr);
    }
    EXPECT_EQ(manager->managedObjectForURIStringRepresentation(std::nullopt), nullptr);

    // Ids taken early stay those of inserted objects until the save writes them.
    auto food = shelf("Food");
    // Separates two things that usually change together: the id is permanent from here on, yet the
    // object still counts as inserted, because no row has been written.
    ASSERT_TRUE(context()->obtainPermanentIDsForObjects({food}));
    EXPECT_FALSE(food->objectID().temporary);
    EXPECT_TRUE(food->isInserted());
    ASSERT_TRUE(manager->saveChanges());
    // Reading through a fresh context proves that the row was written under the id handed out
    // early.
    ManagedObjectContext other(manager->persistentStoreCoordinator());
    auto stored =
        std::dynamic_pointer_cast<ZUDProductShelf>(*other.existingObjectWithID(food->objectID()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name(), "Food");
}

TEST_F(ObjectStoreTest, RelationsKeepTheirInversesInMemoryAndInTheStore) {
    auto drinks = shelf("Drinks");
    auto food = shelf("Food");
    auto juice = product("Juice");
    auto price = juice->addPriceWithLabel("small", decimal("2"));
    juice->setShelf(drinks);
    EXPECT_TRUE(contains(drinks->products(), juice));
    // A product has one shelf, so adding it to food from the to-many side also takes it off drinks
    // and changes juice's own link.
    food->addProduct(juice);
    EXPECT_TRUE(drinks->products().empty());
    EXPECT_EQ(juice->shelf(), food);
    EXPECT_EQ(price->product(), juice);
    ASSERT_TRUE(manager->saveChanges());

    ManagedObjectContext other(manager->persistentStoreCoordinator());
    auto stored =
        std::dynamic_pointer_cast<ZUDProduct>(*other.existingObjectWithID(juice->objectID()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->shelf()->name(), "Food");
    ASSERT_EQ(stored->prices().size(), 1u);
    EXPECT_EQ(stored->prices()[0]->value(), decimal("2"));
    // The shelf belongs to context() and the product to the other context. A link across contexts
    // is not made, whether it is set from the product or, as next, added from the shelf; both
    // copies stay on Food.
    stored->setShelf(drinks);
    stored->shelf()->addProduct(juice);
    EXPECT_EQ(stored->shelf()->name(), "Food");
    EXPECT_EQ(juice->shelf(), food);

    // Deleting cuts the links in memory at once, before any save. The committed shelf is still
    // food, since that is what the store holds until the save.
    context()->deleteObject(juice);
    EXPECT_TRUE(food->products().empty());
    EXPECT_EQ(price->product(), nullptr);
    EXPECT_EQ(juice->committedShelf(), food);
    ASSERT_TRUE(manager->saveChanges());
    // After the save the deleted object is detached; the pointer stays usable but has no context.
    EXPECT_EQ(juice->managedObjectContext(), nullptr);
}

TEST_F(ObjectStoreTest, ChangeInspectionComparesWithTheCommittedValues) {
    auto drinks = shelf("Drinks");
    auto juice = product("Juice");
    ASSERT_TRUE(manager->saveChanges());
    EXPECT_TRUE(juice->allValuesAreAsCommitted());

    // Setting an equal value is noted in changedValues, but valueChangedForKey compares values and
    // reports no change.
    juice->setTitle("Juice");
    EXPECT_EQ(juice->changedValues().count("title"), 1u);
    EXPECT_FALSE(juice->valueChangedForKey("title"));
    juice->setTitle("Orange juice");
    EXPECT_TRUE(juice->valueChangedForKey("title"));
    EXPECT_EQ(std::get<AttributeValue>(*juice->committedValueForKey("title")),
              AttributeValue(std::string("Juice")));
    // An empty key names no property, so the answers are false and no value.
    EXPECT_FALSE(juice->valueChangedForKey(""));
    EXPECT_FALSE(juice->committedValueForKey(""));

    ASSERT_TRUE(manager->saveChanges());
    // Only the product's side is set, yet both ends report a changed relation, while the
    // attributes stay as committed.
    juice->setShelf(drinks);
    EXPECT_TRUE(juice->allAttributeAreAsCommitted());
    EXPECT_FALSE(juice->allRelationsAreAsCommitted());
    EXPECT_TRUE(juice->shelfRelationChanged());
    EXPECT_TRUE(drinks->productsRelationChanged());
    // The product was saved without a shelf, so the committed one is null even though a shelf is
    // set now.
    EXPECT_EQ(juice->committedShelf(), nullptr);
}

TEST_F(ObjectStoreTest, AToManyRelationChangedInPlaceKeepsItsCommittedTargets) {
    auto drinks = shelf("Drinks");
    auto food = shelf("Food");
    auto tea = product("Tea");
    auto coffee = product("Coffee");
    tea->setShelf(drinks);
    coffee->setShelf(drinks);
    ASSERT_TRUE(manager->saveChanges());
    const ToManyValue stored{tea->objectID(), coffee->objectID()};
    // Reads the committed targets afresh at each call, giving an empty set when there is no
    // committed value.
    auto committedProducts = [&] {
        std::optional<PropertyValue> value = drinks->committedValueForKey("products");
        return value ? std::get<ToManyValue>(*value) : ToManyValue();
    };

    // Now drinks holds coffee and water, while its committed targets are still tea and coffee. The
    // relation is edited in place, so the old set has to be worked out from the edits.
    auto water = product("Water");
    water->setShelf(drinks);
    tea->setShelf(food);
    EXPECT_EQ(committedProducts(), stored);
    EXPECT_TRUE(drinks->valueChangedForKey("products"));
    // Links undone since the save leave no change behind.
    tea->setShelf(drinks);
    water->setShelf(food);
    EXPECT_EQ(committedProducts(), stored);
    EXPECT_FALSE(drinks->valueChangedForKey("products"));

    // An added target that takes its permanent id early is still not a committed one.
    water->setShelf(drinks);
    // Water now has an id like that of a stored object, so a permanent id alone cannot be taken as
    // the sign of a committed target.
    ASSERT_TRUE(context()->obtainPermanentIDsForObjects({water}));
    ASSERT_FALSE(water->objectID().temporary);
    EXPECT_EQ(committedProducts(), stored);

    // Another context deletes a target: the stored targets are the committed ones now, and
    // the change made here stays one.
    ManagedObjectContext other(manager->persistentStoreCoordinator());
    // A copy is kept because the merge is done after the save has ended. The observer takes a save
    // from any context, so it is registered around other.save() alone.
    std::optional<ContextDidSave> saved;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        kManagedObjectContextDidSaveNotification, [&](const platform::Notification& note) {
            saved = std::any_cast<ContextDidSave>(note.userInfo.at("changes"));
        });
    other.deleteObject(*other.existingObjectWithID(coffee->objectID()));
    ASSERT_TRUE(other.save());
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    ASSERT_TRUE(saved);
    context()->mergeChangesFromContextDidSave(*saved);
    // Coffee leaves both sets: the current one goes from tea, coffee and water to tea and water,
    // the committed one from tea and coffee to tea. Water is what still differs.
    EXPECT_EQ(drinks->toManyIds("products"), (ToManyValue{tea->objectID(), water->objectID()}));
    EXPECT_EQ(committedProducts(), ToManyValue{tea->objectID()});
    EXPECT_TRUE(drinks->valueChangedForKey("products"));

    ASSERT_TRUE(manager->saveChanges());
    // Saving makes the current targets the committed ones, which ends the change.
    EXPECT_EQ(committedProducts(), drinks->toManyIds("products"));
    EXPECT_FALSE(drinks->valueChangedForKey("products"));
}

TEST_F(ObjectStoreTest, RefreshingAMovedProductPutsItBackOnItsShelf) {
    auto a = shelf("A");
    auto b = shelf("B");
    auto juice = product("Juice");
    a->addProduct(juice);
    ASSERT_TRUE(manager->saveChanges());
    // Both sorted lists are read before the move, so an order kept from here would show up as an
    // old answer after the refresh.
    EXPECT_EQ(a->sortedProducts().size(), 1u);
    EXPECT_TRUE(b->sortedProducts().empty());
    b->addProduct(juice);
    // With false the unsaved move is dropped and the stored link comes back. Just the product is
    // refreshed, but the lists of both shelves must follow.
    context()->refreshObject(juice, false);
    EXPECT_EQ(juice->shelf(), a);
    EXPECT_TRUE(contains(a->sortedProducts(), juice));
    EXPECT_TRUE(b->sortedProducts().empty());
    EXPECT_FALSE(juice->hasChanges());
}

TEST_F(ObjectStoreTest, AnotherContextTakesInWhatASaveWrote) {
    auto juice = product("Juice");
    auto water = product("Water");
    ASSERT_TRUE(manager->saveChanges());
    ManagedObjectContext other(manager->persistentStoreCoordinator());
    auto theirJuice =
        std::dynamic_pointer_cast<ZUDProduct>(*other.existingObjectWithID(juice->objectID()));
    auto theirWater = *other.existingObjectWithID(water->objectID());
    // An unsaved edit in the receiving context; the merge below must not lose it.
    theirJuice->setSubtitle("fresh");

    std::optional<ContextDidSave> saved;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        kManagedObjectContextDidSaveNotification, [&](const platform::Notification& note) {
            saved = std::any_cast<ContextDidSave>(note.userInfo.at("changes"));
        });
    // One save holds an update, an insertion and a deletion, so the merge meets all three.
    juice->setTitle("Orange juice");
    juice->addPriceWithLabel("large", decimal("3.5"));
    context()->deleteObject(water);
    ASSERT_TRUE(manager->saveChanges());
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    ASSERT_TRUE(saved);
    // The merge works by attribute: the title comes from the save, while the subtitle edited here
    // keeps its local value. The new price appears in the product's relation as well.
    other.mergeChangesFromContextDidSave(*saved);

    EXPECT_EQ(theirJuice->title(), "Orange juice");
    EXPECT_EQ(theirJuice->subtitle(), "fresh");
    ASSERT_EQ(theirJuice->prices().size(), 1u);
    EXPECT_EQ(theirJuice->prices()[0]->value(), decimal("3.5"));
    EXPECT_EQ(other.objectRegisteredForID(water->objectID()), nullptr);
    // The held pointer outlives the deletion, but it is detached and its id is no longer
    // registered.
    EXPECT_EQ(theirWater->managedObjectContext(), nullptr);

    // Reset drops the unsaved subtitle with everything else and leaves objects still held outside
    // without a context.
    other.reset();
    EXPECT_FALSE(other.hasChanges());
    EXPECT_TRUE(other.registeredObjects().empty());
    EXPECT_EQ(theirJuice->managedObjectContext(), nullptr);
}

// A stored object's to-many relation is read when first used: what is added to it then joins
// the stored members rather than replacing them.
TEST_F(ObjectStoreTest, AddingToAStoredRelationKeepsItsStoredMembers) {
    auto drinks = shelf("Drinks");
    drinks->addProduct(product("Juice"));
    drinks->addProduct(product("Water"));
    ASSERT_TRUE(manager->saveChanges());

    ManagedObjectContext other(manager->persistentStoreCoordinator());
    auto theirDrinks =
        std::dynamic_pointer_cast<ZUDProductShelf>(*other.existingObjectWithID(drinks->objectID()));
    ASSERT_NE(theirDrinks, nullptr);
    auto tea = ZUDProduct::productInContext(&other, "Tea", std::nullopt);
    // The link is set from the product's side before the shelf's products have been read in this
    // context. The count below is the two stored ones plus tea.
    tea->setShelf(theirDrinks);
    EXPECT_EQ(theirDrinks->products().size(), 3u);
    ASSERT_TRUE(other.save());

    // A third context is needed to show that the store has all three, as the second could answer
    // from memory.
    ManagedObjectContext third(manager->persistentStoreCoordinator());
    auto stored =
        std::dynamic_pointer_cast<ZUDProductShelf>(*third.existingObjectWithID(drinks->objectID()));
    ASSERT_NE(stored, nullptr);
    std::set<std::string> titles;
    for (const auto& each : stored->products()) {
        titles.insert(each->title().value_or(""));
    }
    EXPECT_EQ(titles, (std::set<std::string>{"Juice", "Tea", "Water"}));
}

// Reading one product's prices reads its neighbours' along with them: each gets its own, and
// one whose prices were read and changed already keeps its changes.
TEST_F(ObjectStoreTest, ReadingOnePricesListReadsEachNeighboursOwn) {
    // The position is the product's number. Products 1 and 3 have no prices, so a list handed to
    // the wrong neighbour would show.
    const std::vector<std::vector<const char*>> labels = {{"small", "large"}, {}, {"one"}, {}};
    std::vector<std::shared_ptr<ZUDProduct>> products;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        products.push_back(product(("Product " + std::to_string(i)).c_str()));
        for (const char* label : labels[i]) {
            products.back()->addPriceWithLabel(std::string(label), decimal("1.5"));
        }
    }
    ASSERT_TRUE(manager->saveChanges());

    ManagedObjectContext other(manager->persistentStoreCoordinator());
    std::vector<std::shared_ptr<ZUDProduct>> theirs;
    for (const auto& mine : products) {
        theirs.push_back(
            std::dynamic_pointer_cast<ZUDProduct>(*other.existingObjectWithID(mine->objectID())));
        ASSERT_NE(theirs.back(), nullptr);
    }
    // Must come before the first read below. That read also covers this product, whose stored list
    // is empty, and must not replace the unsaved price with it.
    theirs[1]->addPriceWithLabel(std::string("added"), decimal("2"));
    auto labelsOf = [](const ZUDProduct& product) {
        std::set<std::string> found;
        for (const auto& price : product.prices()) {
            found.insert(price->label().value_or(""));
        }
        return found;
    };
    // This first read takes in the neighbours' prices as well; the later checks would catch a list
    // given to the wrong product.
    EXPECT_EQ(labelsOf(*theirs[0]), (std::set<std::string>{"large", "small"}));
    EXPECT_EQ(labelsOf(*theirs[1]), (std::set<std::string>{"added"}));
    EXPECT_EQ(labelsOf(*theirs[2]), (std::set<std::string>{"one"}));
    EXPECT_TRUE(labelsOf(*theirs[3]).empty());
}

// Neighbours are read by key: one that is not held breaks the run, and the others still get
// their own prices, as does the one read later by itself.
TEST_F(ObjectStoreTest, ReadingPricesPastANeighbourNotHeldGivesEachItsOwn) {
    const std::vector<std::set<std::string>> labels = {{"a"}, {"b", "c"}, {}, {"d"}};
    std::vector<std::shared_ptr<ZUDProduct>> products;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        products.push_back(product(("Product " + std::to_string(i)).c_str()));
        for (const std::string& label : labels[i]) {
            products.back()->addPriceWithLabel(label, decimal("1"));
        }
    }
    ASSERT_TRUE(manager->saveChanges());

    ManagedObjectContext other(manager->persistentStoreCoordinator());
    // Brings product i into the other context at the moment it is called, so a product not asked
    // for is not held there.
    auto theirs = [&](std::size_t i) {
        return std::dynamic_pointer_cast<ZUDProduct>(
            *other.existingObjectWithID(products[i]->objectID()));
    };
    auto labelsOf = [](const ZUDProduct& product) {
        std::set<std::string> found;
        for (const auto& price : product.prices()) {
            found.insert(price->label().value_or(""));
        }
        return found;
    };
    // Product 1 is left out, which makes the gap between 0 and 2.
    std::vector<std::shared_ptr<ZUDProduct>> held = {theirs(0), theirs(2), theirs(3)};
    EXPECT_EQ(labelsOf(*held[0]), labels[0]);
    EXPECT_EQ(labelsOf(*held[1]), labels[2]);
    EXPECT_EQ(labelsOf(*held[2]), labels[3]);
    // Product 1 enters the context only now, after its neighbours were read, and still has to find
    // b and c for itself.
    EXPECT_EQ(labelsOf(*theirs(1)), labels[1]);
}

// Asking one product for its shelf reads the shelves of the products stored after it along
// with it. Each product still gets its own shelf: none when its shelf left the store since it
// was read, and one not saved yet when it was moved there.
TEST_F(ObjectStoreTest, ReadingOneShelfReadsTheNeighboursShelvesWithIt) {
    std::vector<std::shared_ptr<ZUDProductShelf>> shelves = {shelf("Drinks"), shelf("Food"),
                                                             shelf("Gone"), shelf("Tools")};
    // Product i goes on shelves[shelfOf[i]]: 0 and 3 share Drinks, 1 and 4 share Food, 2 is on
    // Gone, and 5 alone is on Tools.
    const std::vector<std::size_t> shelfOf = {0, 1, 2, 0, 1, 3};
    std::vector<std::shared_ptr<ZUDProduct>> products;
    for (std::size_t i = 0; i < shelfOf.size(); ++i) {
        products.push_back(product(("Product " + std::to_string(i)).c_str()));
        products.back()->setShelf(shelves[shelfOf[i]]);
    }
    ASSERT_TRUE(manager->saveChanges());

    ManagedObjectContext other(manager->persistentStoreCoordinator());
    auto fetched = other.executeFetchRequest({ZUDProduct::kEntityName});
    ASSERT_TRUE(fetched);
    // From here on theirs[i] is paired with products[i] by position, so the fetch has to return
    // the products in the order they were made.
    ASSERT_EQ(fetched->size(), products.size());
    std::vector<std::shared_ptr<ZUDProduct>> theirs;
    for (const auto& object : *fetched) {
        theirs.push_back(std::dynamic_pointer_cast<ZUDProduct>(object));
    }
    // Deleted through the first context and not merged into the other, whose product 2 was fetched
    // while the shelf still existed.
    context()->deleteObject(shelves[2]);
    ASSERT_TRUE(manager->saveChanges());
    auto unsaved = std::dynamic_pointer_cast<ZUDProductShelf>(
        other.insertNewObjectForEntityForName(ZUDProductShelf::kEntityName));
    // Product 4 is moved before any shelf is read, so the grouped read comes across a link that
    // has been changed in memory and must leave it alone.
    theirs[4]->setShelf(unsaved);

    // The first question for a shelf, and the one that sets off the grouped read.
    ASSERT_NE(theirs[0]->shelf(), nullptr);
    // Tools belongs to product 5 alone, which has not been asked yet, so finding it registered
    // shows that the shelves were read together.
    EXPECT_NE(other.objectRegisteredForID(shelves[3]->objectID()), nullptr);
    // Products 2 and 4 are left to their own checks below, since their shelves are not the ones
    // they were saved with.
    for (std::size_t i : {0, 1, 3, 5}) {
        ASSERT_NE(theirs[i]->shelf(), nullptr);
        EXPECT_EQ(theirs[i]->shelf()->name(), shelves[shelfOf[i]]->name());
    }
    // Two products on one shelf get the same object, not two copies of the row.
    EXPECT_EQ(theirs[0]->shelf(), theirs[3]->shelf());
    EXPECT_EQ(theirs[2]->shelf(), nullptr);
    EXPECT_EQ(theirs[4]->shelf(), unsaved);
}

// A save is taken in on the main queue in parts, deletions first, none larger than asked.
TEST_F(ObjectStoreTest, ASaveIsCutIntoMainQueueTurnsOfBoundedSize) {
    // The fixture's address serves as the context and is only compared, never used as one. With
    // the ids added below the save holds one deletion, one insertion and seven updates, nine
    // objects in all.
    ContextDidSave saved{this, "store", {}, {}, {}};
    for (long long key = 1; key <= 7; ++key) {
        saved.updated.insert(ObjectId{"Product", key, false});
    }
    saved.inserted.insert(ObjectId{"Price", 1, false});
    saved.deleted.insert(ObjectId{"Price", 2, false});
    // Each inner list is one turn, as its number of deleted, inserted and updated ids.
    struct Case {
        size_t objects;
        std::vector<std::vector<size_t>> sizes;
    };
    // With a limit of 3 the first turn takes the deletion, the insertion and one update, and two
    // turns of three updates follow. Limits of 9 and 20 both fit everything into one turn. A limit
    // of 0 works as 1.
    for (const Case& each : {Case{3, {{1, 1, 1}, {0, 0, 3}, {0, 0, 3}}}, Case{9, {{1, 1, 7}}},
                             Case{20, {{1, 1, 7}}}, Case{0, {{1, 0, 0}, {0, 1, 0}}}}) {
        SCOPED_TRACE(each.objects);
        std::vector<ContextDidSave> turns = saved.mainQueueTurns(each.objects);
        std::vector<std::vector<size_t>> sizes;
        std::set<ObjectId> deleted, inserted, updated;
        for (const ContextDidSave& turn : turns) {
            EXPECT_EQ(turn.context, this);
            EXPECT_EQ(turn.storeIdentifier, "store");
            sizes.push_back({turn.deleted.size(), turn.inserted.size(), turn.updated.size()});
            deleted.insert(turn.deleted.begin(), turn.deleted.end());
            inserted.insert(turn.inserted.begin(), turn.inserted.end());
            updated.insert(turn.updated.begin(), turn.updated.end());
        }
        if (each.objects == 0) {
            EXPECT_EQ(turns.size(), 9u) << "one object a turn";
            // Nine turns of one object would make a long table, so just the first two are
            // compared: the deletion, then the insertion.
            sizes.resize(2);
        }
        EXPECT_EQ(sizes, each.sizes);
        auto all = [](const ObjectIdSet& ids) {
            return std::set<ObjectId>(ids.begin(), ids.end());
        };
        // Put together again, the turns must give the save's own sets, so nothing was lost in the
        // cutting.
        EXPECT_EQ(deleted, all(saved.deleted));
        EXPECT_EQ(inserted, all(saved.inserted));
        EXPECT_EQ(updated, all(saved.updated));
    }
}

TEST_F(ObjectStoreTest, BackEndRecordsAreWrittenIntoAttributesByName) {
    auto juice = product("Juice");
    auto price = juice->addPriceWithLabel("small", decimal("1"));
    // The text 2.50 is parsed as an amount, and 12abc gives 12 from its leading digits. productId
    // is not an attribute of a price, so it is passed over without being listed as refused.
    auto refused = price->safeSetValuesForKeysWithDictionary(
        {{"value", Value("2.50")}, {"identifier", Value("12abc")}, {"productId", Value(Json(7))}});
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(price->value(), decimal("2.5"));
    EXPECT_EQ(price->identifier(), 12);
    // An empty Value clears the title. shelfId makes no link to a shelf, while temporary does set
    // the product's flag.
    juice->safeSetValuesForKeysWithDictionary(
        {{"title", Value()}, {"shelfId", Value(Json(4))}, {"temporary", Value(Json(true))}});
    EXPECT_EQ(juice->title(), std::nullopt);
    EXPECT_EQ(juice->shelf(), nullptr);
    EXPECT_TRUE(juice->isTemporaryProduct());
    // A refused value does not stop the rest: the amount stays at 2.5 and the label is still
    // written.
    refused = price->safeSetValuesForKeysWithDictionary(
        {{"value", Value("two")}, {"label", Value("large")}});
    EXPECT_EQ(refused, std::vector<std::string>{"value"});
    EXPECT_EQ(price->value(), decimal("2.5"));
    EXPECT_EQ(price->label(), "large");
    EXPECT_EQ(price->dictionaryOfAttributes().size(), 3u);
}

// A record's properties go into the attributes just as its dictionary does: unset ones clear
// them, a text amount that does not parse is refused, names outside its table are left alone.
TEST_F(ObjectStoreTest, ARecordIsWrittenIntoAttributesAsItsDictionaryIs) {
    auto record = NRVJSProduct::initWithJson(Json::parse(
        R"({"id": 31, "title": "Juice", "stock": 4, "vat_id": 2,
            "prices": [{"id": 12, "description": "large", "net": "two"}]})"));
    ASSERT_TRUE(record);
    // This name is outside the record's own table, so it reaches neither product: the dictionary
    // form leaves it out too, and the flag stays false.
    record->setValue("temporary", Value(Json(true)));
    auto priceRecord = record->prices().at(0);

    // Two equal products, one for each way of writing. The subtitle is filled in first because the
    // record has none, which makes the clearing visible.
    auto byDictionary = product("Water");
    byDictionary->setSubtitle("still");
    auto byRecord = product("Water");
    byRecord->setSubtitle("still");
    // The lists of refused names must agree as well, not just the attributes written.
    EXPECT_EQ(byDictionary->safeSetValuesForKeysWithDictionary(record->dictRepresentation()),
              byRecord->safeSetValuesForKeysOfRecord(*record));
    EXPECT_EQ(byRecord->dictionaryOfAttributes(), byDictionary->dictionaryOfAttributes());
    EXPECT_EQ(byRecord->title(), "Juice");
    EXPECT_EQ(byRecord->subtitle(), std::nullopt);
    EXPECT_FALSE(byRecord->isTemporaryProduct());

    auto priceByDictionary = byDictionary->addPriceWithLabel("small", decimal("1"));
    auto priceByRecord = byRecord->addPriceWithLabel("small", decimal("1"));
    // The refused amount is reported under the attribute's name, value, and not under net as in
    // the JSON. The label, which comes from description, is written all the same.
    EXPECT_EQ(priceByRecord->safeSetValuesForKeysOfRecord(*priceRecord),
              std::vector<std::string>{"value"});
    priceByDictionary->safeSetValuesForKeysWithDictionary(priceRecord->dictRepresentation());
    EXPECT_EQ(priceByRecord->dictionaryOfAttributes(), priceByDictionary->dictionaryOfAttributes());
    EXPECT_EQ(priceByRecord->value(), decimal("1"));
    EXPECT_EQ(priceByRecord->label(), "large");
}

TEST_F(ObjectStoreTest, ObjectsAreFoundByTheirBackEndIdentifier) {
    // The number is the back end's identifier, kept apart from the key in the object's id.
    auto juice = ZUDProduct::productInContext(context().get(), "Juice", 31);
    ZUDProduct::productInContext(context().get(), "Water", 32);
    ASSERT_TRUE(manager->saveChanges());
    EXPECT_EQ(objectOfEntityType(*context(), ZUDEntityTypeProduct, 31), juice);
    // Null is the answer for an unknown identifier, for no identifier, and for 31 asked under
    // entity type 4, although a product has that number.
    EXPECT_EQ(objectOfEntityType(*context(), ZUDEntityTypeProduct, 33), nullptr);
    EXPECT_EQ(objectOfEntityType(*context(), ZUDEntityTypeProduct, std::nullopt), nullptr);
    EXPECT_EQ(objectOfEntityType(*context(), 4, 31), nullptr);
    EXPECT_EQ(entityDescriptionForEntityType(*context(), ZUDEntityTypeValueAddedTax)->name,
              "ValueAddedTax");
}

// The store answers for saved rows; the context's own changes count on top of them.
TEST_F(ObjectStoreTest, LookUpsByIdentifierAndRelationSeeUnsavedChanges) {
    auto juice = ZUDProduct::productInContext(context().get(), "Juice", 31);
    auto water = ZUDProduct::productInContext(context().get(), "Water", 32);
    auto soda = ZUDProduct::productInContext(context().get(), "Soda", 33);
    auto small = juice->addPriceWithLabel("small", decimal("2"));
    ASSERT_TRUE(manager->saveChanges());
    // The row still says 32 until the save. A look-up of 32 must therefore turn down the row that
    // matches, and one of 35 must find an object whose row does not.
    water->setIdentifier(35);
    // The row for 33 is still in the store, so the look-up has to leave it out because of the
    // pending deletion.
    context()->deleteObject(soda);
    auto tea = ZUDProduct::productInContext(context().get(), "Tea", 36);
    auto large = juice->addPriceWithLabel("large", decimal("3"));

    struct Case {
        long long identifier;
        std::shared_ptr<ZUDProduct> expected;
    };
    for (const Case& c :
         {Case{31, juice}, Case{32, nullptr}, Case{33, nullptr}, Case{35, water}, Case{36, tea}}) {
        EXPECT_EQ(objectOfEntityType(*context(), ZUDEntityTypeProduct, c.identifier), c.expected)
            << c.identifier;
    }
    FetchRequest prices{ZUDPrice::kEntityName, where::relatesTo("product", juice->objectID())};
    auto found = context()->executeFetchRequest(prices);
    ASSERT_TRUE(found);
    // The small price comes from the store and the large one from memory, in that order; the same
    // list is expected once both are saved.
    EXPECT_EQ(*found, (ManagedObjectContext::Objects{small, large}));

    ASSERT_TRUE(manager->saveChanges());
    // The same answers again, now with the changes written to the store.
    EXPECT_EQ(objectOfEntityType(*context(), ZUDEntityTypeProduct, 35), water);
    EXPECT_EQ(objectOfEntityType(*context(), ZUDEntityTypeProduct, 36), tea);
    found = context()->executeFetchRequest(prices);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (ManagedObjectContext::Objects{small, large}));
}

TEST_F(ObjectStoreTest, ShelvesListProductsByTitleInFileOrderLeavingOutTemporaryOnes) {
    auto drinks = shelf("Drinks");
    // Compared as plain text, Item 10 would come before Item 9 and the lower case item 2 last. The
    // expected order takes the numbers by value and ignores case.
    for (const char* title : {"Item 10", "Item 9", "Hidden", "item 2"}) {
        auto item = product(title);
        drinks->addProduct(item);
        // Item 10 gets no price and Hidden gets one but is temporary, so the list with prices
        // holds item 2 and Item 9.
        if (std::string(title) != "Item 10") {
            item->addPriceWithLabel("", decimal("1"));
        }
        item->setIsTemporaryProduct(std::string(title) == "Hidden");
    }
    std::vector<std::string> titles;
    for (const auto& item : drinks->sortedProducts()) {
        titles.push_back(*item->title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"item 2", "Item 9", "Item 10"}));
    EXPECT_EQ(drinks->sortedProductsWithPrices().size(), 2u);
}

TEST_F(ObjectStoreTest, TileLettersColoursAndTexts) {
    // Leading spaces and tabs are skipped and the first letter is put in upper case, also when it
    // takes more than one byte, as é does. Blank or missing text gives a question mark.
    for (auto [text, letter] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{{"  apple", "A"},
                                                                         {"   ", "?"},
                                                                         {std::nullopt, "?"},
                                                                         {"\tétoile", "É"},
                                                                         {"Zebra", "Z"}}) {
        EXPECT_EQ(ZUDProduct::stringForShelfDisplay(text), letter) << text.value_or("none");
    }
    EXPECT_EQ(ProductColors::iconicColor(0), platform::ui::Color::gray());
    EXPECT_EQ(ProductColors::iconicColor(std::nullopt), platform::ui::Color::gray());
    EXPECT_EQ(ProductColors::iconicColor(1), colorWithRGB(228, 0, 102));
    // Numbers outside the table, above or below it, share one fallback colour, which is not the
    // gray given for 0 or for no number.
    for (long long beyond : {12LL, 40LL, -3LL}) {
        EXPECT_EQ(ProductColors::iconicColor(beyond), colorWithRGB(163, 163, 163)) << beyond;
    }
    EXPECT_EQ(ProductColors::iconicSmallGradientPatternColor(2).imageName,
              "gradient-pattern-small-2");
    auto juice = product("Juice");
    // Colours are kept by their number in the table, so one that is not in it leaves the product
    // with none. The second colour is found there as number 8.
    juice->setIconicColor(colorWithRGB(1, 2, 3));
    EXPECT_EQ(juice->color(), std::nullopt);
    juice->setIconicColor(colorWithRGB(20, 154, 138));
    EXPECT_EQ(juice->colorClass(), 8u);

    auto item = ZUDCustomTransactionItem::customTransactionItemInContext(context().get(), "x",
                                                                         std::nullopt, "EUR");
    // The rate is a fraction and is shown as a percentage without needless zeros, so 0.055 becomes
    // 5.5%. A missing rate reads as 0%.
    for (auto [rate, percentage] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {"0.19", "19%"}, {"0.055", "5.5%"}, {std::nullopt, "0%"}}) {
        item->setValueAddedTax(rate ? std::optional<Decimal>(decimal(rate->c_str()))
                                    : std::nullopt);
        EXPECT_EQ(item->valueAddedTaxPercentage(), percentage);
    }
    // At least two decimals are shown and further ones stay if they count: 3 becomes 3.00, 0.125
    // is left whole, and 1.500 loses its last zero. Thousands are not separated.
    for (auto [price, text] :
         std::vector<std::pair<const char*, const char*>>{{"3", "3.00"},
                                                          {"12.5", "12.50"},
                                                          {"0.125", "0.125"},
                                                          {"1.500", "1.50"},
                                                          {"1234567.1", "1234567.10"}}) {
        item->setPrice(decimal(price));
        EXPECT_EQ(item->priceString(), text);
    }
    // With no rate the multiplier is 1, so an amount multiplied by it does not change.
    EXPECT_EQ(ZUDValueAddedTax::valueAddedTaxWithLabel("none", std::nullopt, context().get())
                  ->multiplier(),
              decimal("1"));
}

TEST_F(ObjectStoreTest, SaleItemsByKindAndPermissionBits) {
    auto sale = ZUDTransaction::transactionInContext(context().get());
    // A sale without items gives no list at all; once it has an item of another kind, the list is
    // there but empty.
    EXPECT_FALSE(sale->productItems());
    sale->addItemsObject(ZUDCustomTransactionItem::customTransactionItemInContext(
        context().get(), "x", decimal("1"), "EUR"));
    ASSERT_TRUE(sale->productItems());
    EXPECT_TRUE(sale->productItems()->empty());
    // Asking for the base entity also finds items of the kinds derived from it, here the custom
    // one.
    EXPECT_EQ(sale->itemsOfEntity(ZUDTransactionItem::kEntityName)->size(), 1u);
    // The base entity cannot be inserted itself, so the result is null.
    EXPECT_EQ(context()->insertNewObjectForEntityForName(ZUDTransactionItem::kEntityName), nullptr);

    auto agent = context()->insertNew<ZUDSalesAgent>("SalesAgent");
    // From no permissions the bits go to 101, then to 100 when the lowest is removed, and toggling
    // 110 clears the top bit and sets the middle one, leaving 010.
    agent->addPermissionsFlag(0b101);
    agent->removePermissionsFlag(0b001);
    agent->togglePermissionsFlag(0b110);
    EXPECT_EQ(agent->myPermissions(), 0b010u);
    // One shared bit is enough: 011 passes although just 010 is set, while 100 has no bit in
    // common.
    EXPECT_TRUE(agent->hasPermission(0b011));
    EXPECT_FALSE(agent->hasPermission(0b100));
}

} // namespace
} // namespace payment::catalogue::test
