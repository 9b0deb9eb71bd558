/*
 * Runs the initial catalogue download against the back end double and checks what the local store
 * holds afterwards: links, order, counts, and what stays after a failure. A test sets the answers,
 * starts the download and runs the loop until the completion has come, then reads through
 * `access`. Further tests cover a second download during the first, a changed VAT rate, and the
 * queue on which the download saves.
 */
#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/tests/SyncFixture.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"

using namespace payment::catalogue;
using namespace payment::catalogue::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

class CatalogueDownloadTest : public SyncFixture {
protected:
    // The outer optional tells whether the completion has run, the inner one holds its error, if
    // there was one. It is shared so that the block can still write to it after this method has
    // returned.
    std::shared_ptr<std::optional<std::optional<platform::Error>>> startDownload() {
        auto outcome = std::make_shared<std::optional<std::optional<platform::Error>>>();
        access->startInitialDownloadWithCompletionBlock(
            [outcome](auto error) { *outcome = error; });
        return outcome;
    }
    // None stands for success, but also for a completion that never came; the expectation inside
    // reports that second case.
    std::optional<platform::Error> downloadNow() {
        auto outcome = startDownload();
        EXPECT_TRUE(loop.runUntil([&] { return outcome->has_value(); }));
        return outcome->value_or(std::nullopt);
    }
    // Writes each shelf as name@order, such as "Drinks@1", so one comparison covers both sequence
    // and stored order; a missing order shows as 0.
    std::vector<std::string> shelfNames() {
        std::vector<std::string> names;
        for (const auto& shelf :
             access->sortedShelfs().value_or(std::vector<std::shared_ptr<ZUDProductShelf>>{})) {
            names.push_back(shelf->name().value_or("") + "@" +
                            std::to_string(shelf->order().value_or(0)));
        }
        return names;
    }
    // Null when the store has no such object or when it is of another class than `T`.
    template <class T> std::shared_ptr<T> object(long type, long long id) {
        return std::dynamic_pointer_cast<T>(access->objectOfEntityType(type, id));
    }
};

// Adds the shelves to those of the seed, whose Drinks shelf stays, and can rename the seed's first
// rate.
json withShelves(json shelves, const char* standardName = "Standard") {
    json seed = catalogueSeed();
    seed["vats"][0]["description"] = standardName;
    for (auto& shelf : shelves) {
        seed["shelves"].push_back(shelf);
    }
    return seed;
}

TEST_F(CatalogueDownloadTest, RatesComeFirstThenShelvesInTheirOrderWithProductsAndPrices) {
    json apple = {{"id", 12},
                  {"title", "Apple"},
                  {"vat_id", 2},
                  {"prices", {{{"id", 22}, {"description", "kg"}, {"net", "2.80"}}}}};
    // Pear names a rate that is not in the catalogue and has no prices, for the checks on missing
    // rates and unpriced products.
    json pear = {{"id", 13}, {"title", "Pear"}, {"vat_id", 9}};
    answer({BackendDouble::catalogueRule(withShelves(
        {{{"id", 4}, {"name", "Bakery"}, {"order", 7}},
         {{"id", 5}, {"name", "Fruit"}, {"order", -1}, {"products", {apple, pear, apple}}}}))});

    ASSERT_FALSE(downloadNow());

    EXPECT_EQ(methods(), (std::vector<std::string>{"getVats", "getShelfDetails"}));
    // Fruit arrives with order -1 and is stored with 3, between Drinks and Bakery, which keep the
    // orders they came with.
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"Drinks@1", "Fruit@3", "Bakery@7"}));
    auto stored = object<ZUDProduct>(ZUDEntityTypeProduct, 12);
    ASSERT_TRUE(stored && stored->valueAddedTax());
    EXPECT_EQ(stored->valueAddedTax()->identifier(), 2);
    EXPECT_EQ(stored->valueAddedTax()->tax(), payment::Decimal::parse("0.07"));
    ASSERT_EQ(stored->prices().size(), 1u);
    EXPECT_EQ(stored->prices()[0]->value(), payment::Decimal::parse("2.8"));
    EXPECT_EQ(stored->shelf()->products().size(), 2u) << "Apple is listed twice and stored once";
    // An unknown rate leaves the product without one, but the product is still stored.
    EXPECT_FALSE(object<ZUDProduct>(ZUDEntityTypeProduct, 13)->valueAddedTax());
    EXPECT_EQ(access->defaultVAT()->identifier(), 1);
    // Tea, Apple and Pear make three; without the unpriced Pear two remain.
    EXPECT_EQ(access->numberOfProductsIncludingUnpriced(true), 3u);
    EXPECT_EQ(access->numberOfProductsIncludingUnpriced(false), 2u);
}

TEST_F(CatalogueDownloadTest, AFailureLogsOutAndLeavesTheEarlierCatalogue) {
    // Fills the store first, so that there is an earlier catalogue for the failing download to
    // leave alone.
    ASSERT_FALSE(downloadNow());
    // The rates are answered with a new label before the shelves fail. A store that kept the half
    // it had received would show "Changed" in the last check.
    answer(
        {BackendDouble::errorRule("getShelfDetails", {{"code", 503}, {"message", "down"}}),
         BackendDouble::catalogueRule(withShelves({{{"id", 4}, {"name", "Bakery"}}}, "Changed"))});

    std::optional<platform::Error> error = downloadNow();

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 503);
    auto all = methods();
    EXPECT_EQ(all.back(), "logout");
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"Drinks@1"}));
    EXPECT_EQ(object<ZUDValueAddedTax>(ZUDEntityTypeValueAddedTax, 1)->label(), "Standard");
}

TEST_F(CatalogueDownloadTest, OneDownloadAtATimeUpdatingWhatTheStoreHoldsById) {
    ASSERT_FALSE(downloadNow());
    json seed = catalogueSeed();
    seed["shelves"][0]["name"] = "Cold drinks";
    answer({BackendDouble::catalogueRule(seed)});

    auto first = startDownload();
    // The loop has not run since the first start, so the first download is still under way and
    // this one is refused with code 101.
    auto second = startDownload();
    ASSERT_TRUE(loop.runUntil([&] { return first->has_value() && second->has_value(); }));

    EXPECT_FALSE(first->value());
    ASSERT_TRUE(second->value());
    EXPECT_TRUE(second->value()->is(kZUDDataManagerCatalogueErrorDomain, 101));
    // The shelf keeps its id and only its name differs, so the stored shelf is renamed and no
    // second one appears beside it.
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"Cold drinks@1"}));
    EXPECT_EQ(access->numberOfProductsIncludingUnpriced(true), 1u);
}

TEST(CatalogueSaveErrorTest, KeepsItsDomainAndCode) {
    EXPECT_TRUE(
        ZUDCatalogueAccess::catalogueSaveError().is("com.kelvo.datamanager.errorDomain", 100));
}

// With prices shown gross, moving a product from 19 % to 7 % keeps the price the customer sees.
TEST_F(CatalogueDownloadTest, AChangedRateKeepsTheShownPrice) {
    ASSERT_FALSE(downloadNow());
    auto tea = object<ZUDProduct>(ZUDEntityTypeProduct, 11);
    auto reduced = object<ZUDValueAddedTax>(ZUDEntityTypeValueAddedTax, 2);
    ASSERT_TRUE(tea && reduced);
    auto price = tea->prices().at(0);
    ASSERT_EQ(data->displayedValueForPrice(price), payment::Decimal::parse("11.90"));

    access->setValueAddedTax(reduced, tea);

    // The gross price 11.90 divided by 1.07 is 11.12149..., kept as 11.1215. Multiplied by 1.07
    // again this gives 11.900005, which is shown as 11.90; with only two decimals, 11.12 would
    // come back as 11.8984 and show 11.90 too, but less closely.
    EXPECT_EQ(price->value(), payment::Decimal::parse("11.1215"));
    EXPECT_EQ(tea->valueAddedTax(), reduced);
    EXPECT_EQ(data->displayedValueForPrice(price), payment::Decimal::parse("11.90"));
}

} // namespace

// The download stores and saves on a queue of its own; the main context holds the new catalogue
// by the time the completion runs on the main queue.
TEST_F(CatalogueDownloadTest, StoresOffTheMainQueueAndAnswersThereOnceMerged) {
    json shelves = json::array();
    for (int shelf = 0; shelf < 3; ++shelf) {
        json products = json::array();
        for (int i = 0; i < 20; ++i) {
            // Ids run without gaps from 100 to 159: the last is 100 + 2 * 20 + 19, on shelf 42.
            // Each price shares the number of its product.
            int id = 100 + shelf * 20 + i;
            products.push_back(
                {{"id", id},
                 {"title", "Item " + std::to_string(id)},
                 {"vat_id", 1},
                 {"prices", {{{"id", id}, {"description", "each"}, {"net", "1.00"}}}}});
        }
        shelves.push_back(
            {{"id", 40 + shelf}, {"name", "Shelf"}, {"order", shelf + 2}, {"products", products}});
    }
    answer({BackendDouble::catalogueRule(withShelves(shelves))});
    auto savesOnMain = std::make_shared<std::vector<bool>>();
    auto main = context();
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        kManagedObjectContextDidSaveNotification,
        [savesOnMain, sender = static_cast<const void*>(main.get())](const auto& note) {
            // Saves of the main context itself are left out; for those of other contexts the list
            // records whether they ran on the main queue.
            if (note.sender != sender) {
                savesOnMain->push_back(platform::mainQueue().isCurrent());
            }
        });
    auto productsAtCompletion = std::make_shared<size_t>(0);
    auto outcome = std::make_shared<std::optional<std::optional<platform::Error>>>();
    // The count is taken inside the completion, since a later read could not show that the main
    // context was already up to date at that moment.
    access->startInitialDownloadWithCompletionBlock([=, this](auto error) {
        *productsAtCompletion = access->numberOfProductsIncludingUnpriced(true);
        *outcome = error;
    });
    ASSERT_TRUE(loop.runUntil([&] { return outcome->has_value(); }));
    platform::NotificationCenter::defaultCenter().removeObserver(observer);

    EXPECT_FALSE(outcome->value());
    // Exactly one save by another context, and that one off the main queue.
    EXPECT_EQ(*savesOnMain, std::vector<bool>{false});
    // Three shelves with 20 products each, plus one.
    EXPECT_EQ(*productsAtCompletion, 61u) << "with the seed's Tea";
    auto stored = object<ZUDProduct>(ZUDEntityTypeProduct, 159);
    ASSERT_TRUE(stored && stored->shelf());
    EXPECT_EQ(stored->shelf()->identifier(), 42);
    ASSERT_EQ(stored->prices().size(), 1u);
    EXPECT_EQ(stored->prices()[0]->identifier(), 159);
}
