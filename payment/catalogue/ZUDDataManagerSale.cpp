/*
 * Runs the current sale from its first item to the checkout request. currentTransaction_ is the
 * shared state: currentOrNewTransaction() creates it on demand, the add methods fill it, and
 * completing or clearing it lets go of it. Added goods are merged into an existing line where one
 * matches, and changes are written through saveSale(), which leaves other kinds of objects
 * unsaved. The checkout request is built from the same sale, using the totals of the pricing
 * methods and one record list each for product and custom items.
 */
#include "payment/catalogue/ZUDDataManager.h"

#include "payment/catalogue/ZUDServerSyncManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment::catalogue {

namespace {

platform::Error saleError(long code, std::string description) {
    return platform::Error(kZUDDataManagerErrorDomain, code, std::move(description));
}

// The filter handed to the context's save. A transaction is recognised by its exact entity name,
// while items are matched through the model so that derived item entities count too. An object
// without a context can match only as a transaction.
bool isSaleObject(const ManagedObject& object) {
    const ManagedObjectContext* context = object.managedObjectContext();
    return object.entity().name == ZUDTransaction::kEntityName ||
           (context &&
            context->model().isKindOf(object.entity().name, ZUDTransactionItem::kEntityName));
}

platform::Error quantityError() {
    return saleError(ZUDDataManagerErrorInvalidQuantity,
                     "a quantity must be between 1 and " +
                         std::to_string(ZUDDataManager::kMaximumQuantity));
}

// Returns the first match in list order, cast to the wanted type. The search ends at that match
// even if the cast gives null. Items in the list must not be null, as they are dereferenced.
template <class T>
std::shared_ptr<T> firstMatching(const ZUDTransaction::Items& items, const PredicatePtr& test) {
    for (const auto& item : items) {
        if (test->evaluate(*item)) {
            return std::dynamic_pointer_cast<T>(item);
        }
    }
    return nullptr;
}

} // namespace

void ZUDDataManager::postNotification(const char* name) {
    platform::NotificationCenter::defaultCenter().post(name, this);
}

platform::Result<void> ZUDDataManager::saveSale() {
    if (!context_) {
        return saleError(ZUDDataManagerErrorNoStore, "no store");
    }
    // Only the sale is written: catalogue edits wait for their own commit.
    platform::Result<void> saved = context_->save(isSaleObject);
    if (!saved) {
        // Logged here because some callers discard the result, and the failure would otherwise
        // leave no trace.
        platform::log("ZUDDataManager: the sale could not be saved: " + saved.error().description);
    }
    return saved;
}

// Returns the open sale or starts one; null means that none could be created. Callers must check
// for null before using the result.
std::shared_ptr<ZUDTransaction> ZUDDataManager::currentOrNewTransaction() {
    if (!currentTransaction_) {
        auto context = managedObjectContext();
        currentTransaction_ = ZUDTransaction::transactionInContext(context.get());
        if (!currentTransaction_) {
            return nullptr;
        }
        (void)saveSale();
        // Posted after the member is set, so an observer asking for the current sale already gets
        // the new one. A failed save does not hold the notification back.
        postNotification(kZUDDataManagerNewCurrentTransaction);
    }
    return currentTransaction_;
}

// Deletes the open sale without starting another; the next add does that. With no sale open it
// succeeds without saving.
platform::Result<void> ZUDDataManager::clearCurrentTransaction() {
    if (!currentTransaction_) {
        return {};
    }
    // The deletion needs the pointer, so it has to come before the reset.
    context_->deleteObject(currentTransaction_);
    currentTransaction_.reset();
    return saveSale();
}

// Marks the sale as completed, saves it and opens a fresh one at once. With no sale open, the save
// and the new sale still happen.
platform::Result<void> ZUDDataManager::completeCurrentTransaction() {
    if (currentTransaction_) {
        currentTransaction_->setValueForKey("isCompleted", true);
        currentTransaction_.reset();
    }
    if (platform::Result<void> saved = saveSale(); !saved) {
        return saved;
    }
    if (!currentOrNewTransaction()) {
        return saleError(ZUDDataManagerErrorNoStore, "no store for a new sale");
    }
    return {};
}

// An open sale without items is not pending, which matters because completing a sale leaves a new
// empty one behind.
bool ZUDDataManager::hasPendingTransaction() const {
    return currentTransaction_ && !currentTransaction_->toManyIds("items").empty();
}

void ZUDDataManager::addItemToCurrentOrNewTransaction(
    const std::shared_ptr<ZUDTransactionItem>& item) {
    auto sale = currentOrNewTransaction();
    if (!sale || !item) {
        return;
    }
    // This test has to come before the item is attached; afterwards the list is no longer empty
    // and the notification would not be sent.
    if (sale->toManyIds("items").empty()) {
        postNotification(kZUDDataManagerNotificationWillAddFirstItemToTransaction);
    }
    sale->addItemsObject(item);
    (void)saveSale();
}

platform::Result<std::shared_ptr<ZUDProductTransactionItem>>
ZUDDataManager::addProductPriceToCurrentTransaction(const std::shared_ptr<ZUDPrice>& price,
                                                    long long quantity) {
    // Quantity and price are checked before currentOrNewTransaction(), so a refused call does not
    // create an empty sale.
    if (quantity < 1 || quantity > kMaximumQuantity) {
        return quantityError();
    }
    if (!price) {
        return saleError(ZUDDataManagerErrorNoItem, "no price to add");
    }
    auto sale = currentOrNewTransaction();
    if (!sale) {
        return saleError(ZUDDataManagerErrorNoStore, "no store for a sale");
    }
    // Lines are matched by the price's object ID: adding 2 and then 3 of one price gives a single
    // line of 5.
    auto item = firstMatching<ZUDProductTransactionItem>(
        sale->productItems().value_or(Items()),
        where::relatesTo("productPrice", price->objectID()));
    if (item) {
        long long merged = item->quantity().value_or(0) + quantity;
        // The limit holds for the merged quantity too, not just for the added part. On refusal the
        // existing line keeps its old quantity.
        if (merged > kMaximumQuantity) {
            return quantityError();
        }
        item->setQuantity(merged);
    } else {
        item = ZUDProductTransactionItem::transactionItemInContext(context_.get(), price, quantity);
        addItemToCurrentOrNewTransaction(item);
    }
    // For a merged line this is the only save. A new line was already saved while being added, but
    // that result was discarded, so saving here lets the caller learn of a failure.
    if (platform::Result<void> saved = saveSale(); !saved) {
        return saved.error();
    }
    return item;
}

// Both net price and rate must match, so equal prices under different rates stay on separate lines
// and keep their own tax.
PredicatePtr ZUDDataManager::predicateForCustomItemComparingPrice(const Decimal& price,
                                                                  const Decimal& tax) {
    return where::allOf({where::equals("price", price), where::equals("valueAddedTax", tax)});
}

// Finds labels numbered by the add method: for "Coffee", "Coffee (2)" matches and "Coffee (large)"
// does not. The title is compared as a plain prefix and kept out of the regular expression, where
// its characters could act as operators.
PredicatePtr ZUDDataManager::predicateForCustomItemComparingLabel(const std::string& title) {
    return where::allOf({where::beginsWithIgnoringCase("label", title + " ("),
                         where::matchesRegex("label", "(?i).* \\([0-9]+\\)")});
}

platform::Result<std::shared_ptr<ZUDCustomTransactionItem>>
ZUDDataManager::addCustomItemToCurrentTransactionWithTitle(
    const std::string& title, const std::string& typedPrice,
    const std::shared_ptr<ZUDValueAddedTax>& vat) {
    // Parsed before the sale is touched, so bad input leaves it unchanged.
    std::optional<Decimal> price = Decimal::parse(typedPrice);
    if (!price) {
        return saleError(ZUDDataManagerErrorInvalidAmount, "the amount is not a number");
    }
    return addCustomItemToCurrentTransactionWithTitle(title, price, vat);
}

platform::Result<std::shared_ptr<ZUDCustomTransactionItem>>
ZUDDataManager::addCustomItemToCurrentTransactionWithTitle(
    const std::string& title, const std::optional<Decimal>& price,
    const std::shared_ptr<ZUDValueAddedTax>& vat) {
    Decimal rate = vat ? vat->tax().value_or(Decimal()) : Decimal();
    std::string vatLabel = vat ? vat->label().value_or("") : "";
    // The amount is converted to net first, because stored items and the price comparison below
    // both use net values. A missing price becomes zero.
    Decimal net = netValueForDisplayedValue(price, vat).value_or(Decimal());
    auto sale = currentOrNewTransaction();
    if (!sale) {
        return saleError(ZUDDataManagerErrorNoStore, "no store for a sale");
    }
    PredicatePtr samePrice = predicateForCustomItemComparingPrice(net, rate);
    // The title is compared as written: "*" and "?" are letters here.
    PredicatePtr sameTitle = where::equalsIgnoringCase("label", title);
    PredicatePtr numberedTitle = predicateForCustomItemComparingLabel(title);
    Items customs = sale->customItems().value_or(Items());
    auto item =
        firstMatching<ZUDCustomTransactionItem>(customs, where::allOf({sameTitle, samePrice}));
    // The plain title is preferred; a numbered one is tried next. If "Coffee" at 2.00 and "Coffee
    // (2)" at 3.00 exist, entering "Coffee" at 3.00 again raises the quantity of "Coffee (2)"
    // instead of adding a third line.
    if (!item) {
        item = firstMatching<ZUDCustomTransactionItem>(customs,
                                                       where::allOf({samePrice, numberedTitle}));
    }
    if (item) {
        long long merged = item->quantity().value_or(0) + 1;
        if (merged > kMaximumQuantity) {
            return quantityError();
        }
        item->setQuantity(merged);
    } else {
        PredicatePtr sameName = where::anyOf({sameTitle, numberedTitle});
        // Counts lines of this name at whatever price, since the number only has to tell labels
        // apart. One existing "Coffee" gives "Coffee (2)", two give "Coffee (3)".
        long long count = std::count_if(customs.begin(), customs.end(), [&](const auto& custom) {
            return sameName->evaluate(*custom);
        });
        std::string label = count >= 1 ? title + " (" + std::to_string(count + 1) + ")" : title;
        item = ZUDCustomTransactionItem::customTransactionItemInContext(context_.get(), label, net,
                                                                        currencyCode());
        if (!item) {
            return saleError(ZUDDataManagerErrorNoItem, "no item could be made");
        }
        // The rate goes onto the item itself, where the pricing methods read it. Without a VAT
        // object it is stored as zero, which also lets a later entry without VAT match this line.
        item->setValueAddedTax(rate);
        item->setValueAddedTaxLabel(vatLabel);
        item->setVatId(vat ? vat->identifier() : std::nullopt);
        addItemToCurrentOrNewTransaction(item);
    }
    if (platform::Result<void> saved = saveSale(); !saved) {
        return saved.error();
    }
    return item;
}

long long ZUDDataManager::totalNumberOfItemsInCurrentTransaction() const {
    return totalNumberOfItemsInTransaction(currentTransaction_);
}

// Adds up quantities, not lines: 2 of one item and 3 of another give 5. A null sale gives 0.
long long
ZUDDataManager::totalNumberOfItemsInTransaction(const std::shared_ptr<ZUDTransaction>& sale) {
    long long total = 0;
    for (const auto& item : sale ? sale->items() : Items()) {
        total += item->quantity().value_or(0);
    }
    return total;
}

std::vector<std::shared_ptr<NRVJSPriceIdItem>>
ZUDDataManager::priceIdItemsInTransaction(const std::shared_ptr<ZUDTransaction>& sale) {
    std::vector<std::shared_ptr<NRVJSPriceIdItem>> records;
    for (const auto& item : sale ? sale->productItems().value_or(Items()) : Items()) {
        auto product = std::dynamic_pointer_cast<ZUDProductTransactionItem>(item);
        auto price = product ? product->productPrice() : nullptr;
        // The quantity travels with the price identifier, so one record stands for the whole line.
        // Lines for which no record comes back are left out.
        auto record = NRVJSPriceIdItem::priceIdItemWithPriceId(
            price ? price->identifier() : std::nullopt, item->quantity().value_or(0));
        if (record) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

// The conversion of a single item is left to ZUDServerSyncManager; null results are skipped, so
// the list can be shorter than the sale's.
std::vector<std::shared_ptr<NRVJSCustomItem>>
ZUDDataManager::customJsonTransactionItemsInTransaction(
    const std::shared_ptr<ZUDTransaction>& sale) {
    std::vector<std::shared_ptr<NRVJSCustomItem>> records;
    for (const auto& item : sale ? sale->customItems().value_or(Items()) : Items()) {
        auto record = ZUDServerSyncManager::jsonCustomItemFromCustomTransactionItem(
            std::dynamic_pointer_cast<ZUDCustomTransactionItem>(item));
        if (record) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Only reads the sale; completing it remains a separate call.
platform::Result<std::shared_ptr<KLVCheckoutRequest>>
ZUDDataManager::checkoutRequestForCurrentTransaction() {
    if (!hasPendingTransaction()) {
        return saleError(ZUDDataManagerErrorEmptySale, "the sale has no items to charge");
    }
    // The amount to charge is the gross total, rounded per VAT rate. A null request is reported as
    // a missing currency.
    auto request = KLVCheckoutRequest::requestWithTotal(totalDisplayedValueForCurrentTransaction(),
                                                        std::nullopt, currencyCode());
    if (!request) {
        return saleError(ZUDDataManagerErrorNoCurrency, "the merchant has no currency");
    }
    request->setCustomItems(customJsonTransactionItemsInTransaction(currentTransaction_));
    request->setPriceIdItems(priceIdItemsInTransaction(currentTransaction_));
    // Derived from the same rounded totals as the charged amount, so total less VAT equals the
    // displayed net sum.
    request->setVatAmount(totalDisplayedTaxValueForTransaction(currentTransaction_));
    return request;
}

} // namespace payment::catalogue
