#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/tests/SyncFixture.h"

using namespace payment::catalogue;
using namespace payment::catalogue::test;
using backenddouble::BackendDouble;
using nlohmann::json;

namespace {

class CatalogueDownloadTest : public SyncFixture {
protected:
    std::shared_ptr<std::optional<std::optional<platform::Error>>> startDownload() {
        auto outcome = std::make_shared<std::optional<std::optional<platform::Error>>>();
        access->startInitialDownloadWithCompletionBlock(
            [outcome](auto error) { *outcome = error; });
        return outcome;
    }
    std::optional<platform::Error> downloadNow() {
        auto outcome = startDownload();
        EXPECT_TRUE(loop.runUntil([&] { return outcome->has_value(); }));
        return outcome->value_or(std::nullopt);
    }
    std::vector<std::string> shelfNames() {
        std::vector<std::string> names;
        for (const auto& shelf :
             access->sortedShelfs().value_or(std::vector<std::shared_ptr<ZUDProductShelf>>{})) {
            names.push_back(shelf->name().value_or("") + "@" +
                            std::to_string(shelf->order().value_or(0)));
        }
        return names;
    }
    template <class T> std::shared_ptr<T> object(long type, long long id) {
        return std::dynamic_pointer_cast<T>(access->objectOfEntityType(type, id));
    }
};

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
    json pear = {{"id", 13}, {"title", "Pear"}, {"vat_id", 9}};
    answer({BackendDouble::catalogueRule(withShelves(
        {{{"id", 4}, {"name", "Bakery"}, {"order", 7}},
         {{"id", 5}, {"name", "Fruit"}, {"order", -1}, {"products", {apple, pear, apple}}}}))});

    ASSERT_FALSE(downloadNow());

    EXPECT_EQ(methods(), (std::vector<std::string>{"getVats", "getShelfDetails"}));
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"Drinks@1", "Fruit@3", "Bakery@7"}));
    auto stored = object<ZUDProduct>(ZUDEntityTypeProduct, 12);
    ASSERT_TRUE(stored && stored->valueAddedTax());
    EXPECT_EQ(stored->valueAddedTax()->identifier(), 2);
    EXPECT_EQ(stored->valueAddedTax()->tax(), payment::Decimal::parse("0.07"));
    ASSERT_EQ(stored->prices().size(), 1u);
    EXPECT_EQ(stored->prices()[0]->value(), payment::Decimal::parse("2.8"));
    EXPECT_EQ(stored->shelf()->products().size(), 2u) << "Apple is listed twice and stored once";
    EXPECT_FALSE(object<ZUDProduct>(ZUDEntityTypeProduct, 13)->valueAddedTax());
    EXPECT_EQ(access->defaultVAT()->identifier(), 1);
    EXPECT_EQ(access->numberOfProductsIncludingUnpriced(true), 3u);
    EXPECT_EQ(access->numberOfProductsIncludingUnpriced(false), 2u);
}

TEST_F(CatalogueDownloadTest, AFailureLogsOutAndLeavesTheEarlierCatalogue) {
    ASSERT_FALSE(downloadNow());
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
    auto second = startDownload();
    ASSERT_TRUE(loop.runUntil([&] { return first->has_value() && second->has_value(); }));

    EXPECT_FALSE(first->value());
    ASSERT_TRUE(second->value());
    EXPECT_TRUE(second->value()->is(kZUDDataManagerCatalogueErrorDomain, 101));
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

    EXPECT_EQ(price->value(), payment::Decimal::parse("11.1215"));
    EXPECT_EQ(tea->valueAddedTax(), reduced);
    EXPECT_EQ(data->displayedValueForPrice(price), payment::Decimal::parse("11.90"));
}

} // namespace
