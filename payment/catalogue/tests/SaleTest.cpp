/*
 * Checks the life of a sale through the data manager: adding priced and custom items, merging
 * them, totalling with and without VAT, building the checkout request, completing and clearing.
 * The first item added creates the current sale, and later calls work on that same sale until it
 * is completed or cleared. Amounts are decimals made from text, so the expected totals are exact
 * and rounding rules can be tested at the half cent. Refused input comes back as a result holding
 * an error code.
 */
#include "payment/catalogue/tests/CatalogueStoreFixture.h"

#include "platform/foundation/NotificationCenter.h"

#include <vector>

namespace payment::catalogue::test {
namespace {

class SaleTest : public CatalogueStoreFixture {};

// Turns a sale into sorted "label xquantity" texts, so that tests don't depend on the order of its
// items. It may be used only for sales made of custom items, since the cast gives null for another
// kind; a sale without items gives an empty list.
std::vector<std::string> labels(const std::shared_ptr<ZUDTransaction>& sale) {
    std::vector<std::string> found;
    for (const auto& item : sale->customItems().value_or(ZUDTransaction::Items())) {
        auto custom = std::dynamic_pointer_cast<ZUDCustomTransactionItem>(item);
        found.push_back(custom->label().value_or("") + " x" + std::to_string(*custom->quantity()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(SaleTest, TheSamePriceAddedTwiceIsOneItemOfTheSummedQuantity) {
    auto coffee = price("Coffee", "2.00", vat("standard", "0.19", 1));
    ASSERT_TRUE(manager->addProductPriceToCurrentTransaction(coffee, 2));
    auto item = manager->addProductPriceToCurrentTransaction(coffee, 3);
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)->quantity(), 5);
    EXPECT_EQ(manager->currentTransaction()->items().size(), 1u);
    EXPECT_EQ(manager->totalNumberOfItemsInCurrentTransaction(), 5);
}

TEST_F(SaleTest, TheFirstItemPostsTheNewSaleThenTheFirstItemNoticeAndTheSecondNothing) {
    std::vector<std::string> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The center is shared and outlives this test, while the observers write to a local vector;
    // that is why both are removed at the end.
    auto a = center.addObserver(kZUDDataManagerNewCurrentTransaction,
                                [&](const platform::Notification& n) { posted.push_back(n.name); });
    auto b = center.addObserver(kZUDDataManagerNotificationWillAddFirstItemToTransaction,
                                [&](const platform::Notification& n) { posted.push_back(n.name); });
    auto tea = price("Tea", "1.50", nullptr);
    ASSERT_TRUE(manager->addProductPriceToCurrentTransaction(tea, 1));
    ASSERT_TRUE(manager->addCustomItemToCurrentTransactionWithTitle("Cake", decimal("3"), nullptr));
    EXPECT_EQ(posted,
              (std::vector<std::string>{kZUDDataManagerNewCurrentTransaction,
                                        kZUDDataManagerNotificationWillAddFirstItemToTransaction}));

    // The finished sale is held here because completing it makes the manager move on to a new one.
    // The old sale must survive with its two items.
    auto finished = manager->currentTransaction();
    ASSERT_TRUE(manager->completeCurrentTransaction());
    EXPECT_EQ(posted.back(), kZUDDataManagerNewCurrentTransaction);
    EXPECT_NE(manager->currentTransaction(), finished);
    EXPECT_FALSE(finished->isDeleted());
    EXPECT_EQ(finished->items().size(), 2u);
    center.removeObserver(a);
    center.removeObserver(b);
}

TEST_F(SaleTest, TotalsAreRoundedOncePerVatRate) {
    auto standard = vat("standard", "0.19", 1);
    auto reduced = vat("reduced", "0.07", 2);
    // 3 × 0.333 × 1.19 = 1.188810 -> 1.19; 1 × 1.115 × 1.07 = 1.19305 -> 1.19.
    ASSERT_TRUE(
        manager->addProductPriceToCurrentTransaction(price("Sticker", "0.333", standard), 3));
    ASSERT_TRUE(manager->addProductPriceToCurrentTransaction(price("Bread", "1.115", reduced), 1));
    auto sale = manager->currentTransaction();
    // The two rounded groups are added: 1.19 + 1.19 = 2.38.
    EXPECT_EQ(manager->totalDisplayedValueForTransaction(sale, true), decimal("2.38"));
    // Net: 0.999 -> 1.00 and 1.115 -> 1.12.
    EXPECT_EQ(manager->totalDisplayedValueForTransaction(sale, false), decimal("2.12"));
    // The tax is the rounded gross less the rounded net, 2.38 - 2.12 = 0.26. Rounding the VAT of
    // each rate by itself would give 0.19 + 0.08 = 0.27, and the figures shown would no longer add
    // up.
    EXPECT_EQ(manager->totalDisplayedTaxValueForTransaction(sale), decimal("0.26"));
}

TEST_F(SaleTest, HalfCentItemsRoundTogetherOnlyWhenTheyShareARate) {
    struct Case {
        const char* name;
        const char* secondRate;
        const char* total;
    };
    // With one rate, 0.005 + 0.005 = 0.010 is rounded once to 0.01; with two rates, each 0.005 is
    // rounded up to 0.01, which makes 0.02. The first case uses two VAT objects of equal rate, so
    // the grouping goes by rate and not by object.
    for (const Case& c :
         {Case{"same rate", "0.19", "0.01"}, Case{"different rates", "0.07", "0.02"}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one manager, so the items of the previous case must go first. In the
        // first case nothing has been added yet, and clearing must still succeed.
        ASSERT_TRUE(manager->clearCurrentTransaction());
        ASSERT_TRUE(manager->addCustomItemToCurrentTransactionWithTitle("A", decimal("0.005"),
                                                                        vat("a", "0.19", 1)));
        ASSERT_TRUE(manager->addCustomItemToCurrentTransactionWithTitle("B", decimal("0.005"),
                                                                        vat("b", c.secondRate, 2)));
        EXPECT_EQ(manager->totalDisplayedValueForTransaction(manager->currentTransaction(), false),
                  decimal(c.total));
    }
}

TEST_F(SaleTest, ProductsWithoutVatGroupUnderZeroAndCarryNoVat) {
    ASSERT_TRUE(manager->addProductPriceToCurrentTransaction(price("Water", "1.00", nullptr), 2));
    auto groups = manager->currentTransaction()->itemsGroupedByVatRate();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ(groups->begin()->first, Decimal());
    EXPECT_TRUE(
        manager->totalDisplayedTaxValueForTransaction(manager->currentTransaction()).isZero());
    // A sale without items has no groups at all, which differs from an empty map.
    EXPECT_FALSE(ZUDTransaction::transactionInContext(context().get())->itemsGroupedByVatRate());
}

TEST_F(SaleTest, AnAmountTypedWithVatIsStoredNet) {
    struct Case {
        const char* typed;
        const char* net;
    };
    // With this merchant a typed amount already contains VAT. In the checkout test below, which
    // doesn't make this call, 2.5 at 0.19 counts as 2.975 instead.
    setMerchant(true);
    auto standard = vat("standard", "0.19", 1);
    // 10.00 × 0.19 / 1.19 = 1.596638... is rounded once, to 1.59664.
    for (const Case& c : {Case{"11.90", "10"}, Case{"10.00", "8.40336"}}) {
        SCOPED_TRACE(c.typed);
        auto item = manager->addCustomItemToCurrentTransactionWithTitle(
            c.typed, std::string(c.typed), standard);
        ASSERT_TRUE(item);
        // The net price is the typed amount less the rounded VAT: 10.00 - 1.59664 = 8.40336.
        EXPECT_EQ((*item)->price(), decimal(c.net));
        EXPECT_EQ((*item)->valueAddedTax(), decimal("0.19"));
        // Going back must show what was typed: 8.40336 × 1.19 = 9.9999984, which is shown as
        // 10.00.
        EXPECT_EQ(manager->displayedValueForCustomTransactionItem(*item), decimal(c.typed));
    }
}

TEST_F(SaleTest, CustomItemsMergeByTitleAndPriceAndNumberTheirNames) {
    auto none = std::shared_ptr<ZUDValueAddedTax>();
    // 2.00 takes the plain name, 3.00 becomes "(2)", the second 2.00 joins the first, 4.00 becomes
    // "(3)" and the last 3.00 joins "(2)". The search for an item to merge with must therefore
    // also find those whose name was numbered.
    for (const char* amount : {"2.00", "3.00", "2.00", "4.00", "3.00"}) {
        ASSERT_TRUE(manager->addCustomItemToCurrentTransactionWithTitle("Coffee",
                                                                        std::string(amount), none));
    }
    EXPECT_EQ(labels(manager->currentTransaction()),
              (std::vector<std::string>{"Coffee (2) x2", "Coffee (3) x1", "Coffee x2"}));
}

TEST_F(SaleTest, WildcardCharactersInATitleAreLetters) {
    auto none = std::shared_ptr<ZUDValueAddedTax>();
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Tea", std::string("2.00"), none));
    // Read as a pattern, "T*" would match "Tea" and raise its quantity; it has to become an item
    // of its own, and so does "T?a".
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("T*", std::string("2.00"), none));
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("T?a", std::string("2.00"), none));
    // Titles are compared without regard to case, so "t*" joins "T*", which keeps the spelling it
    // was first given.
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("t*", std::string("2.00"), none));
    EXPECT_EQ(labels(manager->currentTransaction()),
              (std::vector<std::string>{"T* x2", "T?a x1", "Tea x1"}));
}

TEST_F(SaleTest, AnAmountThatIsNotANumberIsRefusedAndNothingStored) {
    for (const char* typed : {"", "abc", "1,5", "NaN", "12.5.1"}) {
        SCOPED_TRACE(typed);
        auto item = manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string(typed),
                                                                        nullptr);
        ASSERT_FALSE(item);
        EXPECT_EQ(item.error().code, ZUDDataManagerErrorInvalidAmount);
    }
    // The amount is checked before a sale is created, so a refusal leaves neither a pending sale
    // nor an unsaved change.
    EXPECT_FALSE(manager->hasPendingTransaction());
    EXPECT_FALSE(context()->hasChanges());
}

TEST_F(SaleTest, QuantitiesOutsideOneToTheLimitAreRefused) {
    auto tea = price("Tea", "1.50", nullptr);
    // Zero, a negative number and one more than the maximum lie just outside or below the allowed
    // range.
    for (long long quantity : {0LL, -1LL, ZUDDataManager::kMaximumQuantity + 1}) {
        SCOPED_TRACE(quantity);
        auto item = manager->addProductPriceToCurrentTransaction(tea, quantity);
        ASSERT_FALSE(item);
        EXPECT_EQ(item.error().code, ZUDDataManagerErrorInvalidQuantity);
    }
    ASSERT_TRUE(
        manager->addProductPriceToCurrentTransaction(tea, ZUDDataManager::kMaximumQuantity));
    // The limit applies to the merged quantity, not just to the number passed in: one more on a
    // full item is refused, and the total stays at the maximum.
    EXPECT_FALSE(manager->addProductPriceToCurrentTransaction(tea, 1));
    EXPECT_EQ(manager->totalNumberOfItemsInCurrentTransaction(), ZUDDataManager::kMaximumQuantity);
}

TEST_F(SaleTest, AnEmptySaleGivesAnErrorNotARequestToChargeZero) {
    // Two kinds of empty are covered: first no sale has been started, then a sale exists but holds
    // no items.
    auto request = manager->checkoutRequestForCurrentTransaction();
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().code, ZUDDataManagerErrorEmptySale);
    manager->currentOrNewTransaction();
    EXPECT_FALSE(manager->checkoutRequestForCurrentTransaction());
}

TEST_F(SaleTest, TheCheckoutRequestCarriesTotalCurrencyItemsAndVat) {
    auto standard = vat("standard", "0.19", 7);
    auto tea = price("Tea", "1.50", standard);
    // The request refers to the price by this identifier, so it is set to a recognisable number
    // before the item is added.
    tea->setIdentifier(42);
    ASSERT_TRUE(manager->addProductPriceToCurrentTransaction(tea, 2));
    ASSERT_TRUE(
        manager->addCustomItemToCurrentTransactionWithTitle("Cake", std::string("2.5"), standard));
    auto request = manager->checkoutRequestForCurrentTransaction();
    ASSERT_TRUE(request);
    // 2 × 1.785 + 2.975 = 6.545 -> 6.55 with VAT; 5.50 without.
    EXPECT_EQ((*request)->totalAmount(), decimal("6.55"));
    EXPECT_EQ((*request)->currencyCode(), "EUR");
    // VAT is the difference of the two rounded totals, 6.55 - 5.50 = 1.05.
    EXPECT_EQ((*request)->vatAmount(), decimal("1.05"));
    auto priced = (*request)->priceIdItemsSafe();
    ASSERT_EQ(priced.size(), 1u);
    EXPECT_EQ(priced[0]->priceId(), 42);
    EXPECT_EQ(priced[0]->quantity(), 2);
    auto custom = (*request)->customItemsSafe();
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0]->title(), "Cake");
    // The amount is sent as text with two decimals, so the typed 2.5 becomes "2.50".
    EXPECT_EQ(custom[0]->gross(), "2.50");
    EXPECT_EQ(custom[0]->vatId(), 7);

    // The sale still has its items, so the error can come only from the currency that went away
    // with the merchant.
    merchant.reset();
    auto without = manager->checkoutRequestForCurrentTransaction();
    ASSERT_FALSE(without);
    EXPECT_EQ(without.error().code, ZUDDataManagerErrorNoCurrency);
}

TEST_F(SaleTest, EveryChangeToTheSaleIsSavedAndCatalogueEditsWaitForTheirOwnSave) {
    auto tea = price("Tea", "1.50", nullptr);
    // Stores the price and product first, so that the new title is the only catalogue change still
    // open when the item is added.
    ASSERT_TRUE(context()->save());
    tea->product()->setTitle("Green tea");
    ASSERT_TRUE(manager->addProductPriceToCurrentTransaction(tea, 1));
    auto sale = manager->currentTransaction();
    // Adding the item saved the sale and gave it a permanent id, yet the edited title is still
    // unsaved: the save takes in the sale's objects, not everything changed in the context.
    EXPECT_FALSE(sale->hasChanges());
    EXPECT_FALSE(sale->objectID().temporary);
    EXPECT_TRUE(tea->product()->valueChangedForKey("title"));
    ASSERT_TRUE(manager->clearCurrentTransaction());
    EXPECT_EQ(manager->currentTransaction(), nullptr);
    FetchRequest items{ZUDTransactionItem::kEntityName, nullptr, {}, 0};
    // A second context on the same coordinator sees what is stored, not what the first one holds
    // in memory. If the count fails, 99 stands in, so an error can't pass for zero items.
    ManagedObjectContext other(manager->persistentStoreCoordinator());
    EXPECT_EQ(other.countForFetchRequest(items).valueOr(99), 0u);
}

} // namespace
} // namespace payment::catalogue::test
