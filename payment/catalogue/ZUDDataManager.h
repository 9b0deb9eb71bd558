/*
 * Declares the object that holds the store coordinator, its main context, the current sale, the
 * sync manager and the state of the product search. Callers reach stored objects through
 * `managedObjectContext()`, change the sale through the add, clear and complete methods, and ask
 * the same object for its amounts and texts. Opening, saving and most changes to the sale report
 * failure through `platform::Result`. The amount methods come in pairs, with an explicit
 * `includingTax` or without it.
 */
#pragma once

#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/PersistentStoreCoordinator.h"
#include "payment/catalogue/ZUDCustomTransactionItem.h"
#include "payment/catalogue/ZUDManagedObjectContext.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDProductTransactionItem.h"
#include "payment/catalogue/ZUDTransaction.h"
#include "payment/catalogue/ZUDValueAddedTax.h"
#include "payment/model/Decimal.h"
#include "payment/model/NRVJSCustomItem.h"
#include "payment/model/NRVJSPriceIdItem.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SerialQueue;
}

namespace payment::catalogue {

struct SearchGeneration;
class NRVContextSyncManager;
class ZUDServerSyncManager;

inline constexpr const char* kZUDDataManagerNewCurrentTransaction =
    "ZUDDataManagerNewCurrentTransaction";
inline constexpr const char* kZUDDataManagerNotificationWillAddFirstItemToTransaction =
    "ZUDDataManagerNotificationWillAddFirstItemToTransaction";
inline constexpr const char* kZUDDataManagerErrorDomain = "de.brellis.Dizivud.DataManagerError";

enum ZUDDataManagerErrorCode : long {
    ZUDDataManagerErrorInvalidAmount = 1,
    ZUDDataManagerErrorInvalidQuantity = 2,
    ZUDDataManagerErrorEmptySale = 3,
    ZUDDataManagerErrorNoCurrency = 4,
    ZUDDataManagerErrorNoStore = 5,
    ZUDDataManagerErrorNoItem = 6,
};

// A default-made value is valid, and create() uses one when called without options. As a function,
// merchantSettings can answer differently after another merchant logs in, which a stored pointer
// could not.
struct ZUDDataManagerOptions {
    // The folder of the store file; the user's data folder when empty.
    std::filesystem::path storeFolder;
    // The logged-in merchant's settings; the web service's when empty.
    std::function<std::shared_ptr<NRVCashierUserDefaults>()> merchantSettings;
    // Tables of other parts kept in the store (the sync outbox).
    std::vector<SchemaExtension> schemaExtensions;
};

// The one object through which the program reaches the catalogue store: the store file and
// its main context, the current sale and its amounts, and product search. Used on the main
// thread; searches run on a queue of their own.
class ZUDDataManager : public std::enable_shared_from_this<ZUDDataManager> {
public:
    using Completion = std::function<void(std::optional<std::vector<std::shared_ptr<ZUDProduct>>>)>;
    using Items = std::vector<std::shared_ptr<ZUDTransactionItem>>;

    static constexpr const char* kStoreFileName = "catalogue.sqlite";
    // A line's quantity stays within 1 and this.
    static constexpr long long kMaximumQuantity = 9999;
    static constexpr double kLongSearchDelay = 0.4;
    static constexpr double kShortSearchDelay = 0.2;

    // The way to get an instance from outside, as the constructor is private and copying is
    // deleted. It returns a shared_ptr, which enable_shared_from_this needs to hand out further
    // pointers.
    static std::shared_ptr<ZUDDataManager> create(ZUDDataManagerOptions options = {});
    // Has no body here because SerialQueue is only declared in this header, and the unique_ptr to
    // it needs the full type to delete it.
    ~ZUDDataManager();
    ZUDDataManager(const ZUDDataManager&) = delete;
    ZUDDataManager& operator=(const ZUDDataManager&) = delete;

    // Store.
    // "$XDG_DATA_HOME/till/ZUDDataManagerStores" ("~/.local/share" when unset).
    static std::filesystem::path dataDocumentsDirectory();
    std::filesystem::path dataDocumentsPath() const;
    // Opens the store when not yet open; the error tells why it cannot be.
    platform::Result<void> openStore();
    // None when the store cannot be opened (openStore tells why).
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator();
    // The main context, for use on the main thread. The catalogue download writes to a second
    // context on the same coordinator instead, and its save is then merged into this one.
    std::shared_ptr<ZUDManagedObjectContext> managedObjectContext();
    const ManagedObjectModel& managedObjectModel() const;
    platform::Result<void> saveChanges();
    bool hasValidDatabase() const;
    ManagedObject::Ptr
    managedObjectForURIStringRepresentation(const std::optional<std::string>& uri);
    // Clears the sale, drops the sync manager and closes the store (the file stays).
    void releaseCoreDataStack();
    // Releases the stack and removes the store file, only when nothing is pending in the
    // store: no unsaved or unsynced change and no sale in progress.
    platform::Result<void> deleteCurrentDatabase();

    // Decimal behaviours, always passed explicitly.
    static DecimalContext defaultNumberHandler() { return {5, DecimalRounding::HalfEven}; }
    // Two decimals for shown amounts, against the five of the handler above. The two also differ
    // on ties: HalfUp turns 0.125 into 0.13, while HalfEven turns 0.000025 into 0.00002, because 2
    // is even.
    static DecimalContext displayNumberHandler() { return {2, DecimalRounding::HalfUp}; }

    // The sync engine attaches here.
    void setSyncManager(std::shared_ptr<NRVContextSyncManager> manager) {
        syncManager_ = std::move(manager);
    }

    // Current sale. Every change to it is saved at once.
    std::shared_ptr<ZUDTransaction> currentTransaction() const { return currentTransaction_; }
    // The getter above only hands out the pointer, null when there is no sale; this method is not
    // const, as it may have to start one.
    std::shared_ptr<ZUDTransaction> currentOrNewTransaction();
    platform::Result<void> clearCurrentTransaction();
    platform::Result<void> completeCurrentTransaction();
    bool hasPendingTransaction() const;
    platform::Result<std::shared_ptr<ZUDProductTransactionItem>>
    addProductPriceToCurrentTransaction(const std::shared_ptr<ZUDPrice>& price, long long quantity);
    platform::Result<std::shared_ptr<ZUDCustomTransactionItem>>
    addCustomItemToCurrentTransactionWithTitle(const std::string& title,
                                               const std::optional<Decimal>& price,
                                               const std::shared_ptr<ZUDValueAddedTax>& vat);
    // The amount as typed; a text that is not a number is refused and nothing is stored.
    platform::Result<std::shared_ptr<ZUDCustomTransactionItem>>
    addCustomItemToCurrentTransactionWithTitle(const std::string& title,
                                               const std::string& typedPrice,
                                               const std::shared_ptr<ZUDValueAddedTax>& vat);
    // Saved at once; a failed save is logged and the next change to the sale saves it again.
    void addItemToCurrentOrNewTransaction(const std::shared_ptr<ZUDTransactionItem>& item);
    static PredicatePtr predicateForCustomItemComparingPrice(const Decimal& price,
                                                             const Decimal& tax);
    static PredicatePtr predicateForCustomItemComparingLabel(const std::string& title);

    long long totalNumberOfItemsInCurrentTransaction() const;
    static long long totalNumberOfItemsInTransaction(const std::shared_ptr<ZUDTransaction>& sale);
    // The sale's lines leave as two lists because their element types differ: this one for lines
    // that refer to a price id, the next one for free amounts.
    static std::vector<std::shared_ptr<NRVJSPriceIdItem>>
    priceIdItemsInTransaction(const std::shared_ptr<ZUDTransaction>& sale);
    static std::vector<std::shared_ptr<NRVJSCustomItem>>
    customJsonTransactionItemsInTransaction(const std::shared_ptr<ZUDTransaction>& sale);

    // Amounts.
    Decimal valueForPrice(const std::shared_ptr<ZUDPrice>& price, bool includingTax) const;
    Decimal valueForProductTransactionItem(const std::shared_ptr<ZUDProductTransactionItem>& item,
                                           bool includingTax) const;
    // False asks for the net amount of one unit, true for the gross one. The item's price is net
    // and its rate a fraction, so 2.50 at 0.07 is 2.50 net and 2.675 gross before display
    // rounding.
    Decimal valueForCustomTransactionItem(const std::shared_ptr<ZUDCustomTransactionItem>& item,
                                          bool includingTax) const;
    Decimal
    totalValueForProductTransactionItem(const std::shared_ptr<ZUDProductTransactionItem>& item,
                                        bool includingTax) const;
    Decimal
    totalValueForCustomTransactionItem(const std::shared_ptr<ZUDCustomTransactionItem>& item,
                                       bool includingTax) const;
    Decimal displayedValueForPrice(const std::shared_ptr<ZUDPrice>& price, bool includingTax) const;
    // Gives the amount in the form in which the merchant shows prices. The catalogue's
    // setValueAddedTax relies on this: it reads the shown price here and turns it back into a net
    // value with netValueForDisplayedValue.
    Decimal displayedValueForPrice(const std::shared_ptr<ZUDPrice>& price) const;
    Decimal
    displayedValueForProductTransactionItem(const std::shared_ptr<ZUDProductTransactionItem>& item,
                                            bool includingTax) const;
    Decimal displayedValueForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item) const;
    Decimal
    displayedValueForCustomTransactionItem(const std::shared_ptr<ZUDCustomTransactionItem>& item,
                                           bool includingTax) const;
    Decimal displayedValueForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    // The order of rounding and multiplying matters to a total: three units at 2.675 make 8.025,
    // shown as 8.03, whereas 2.675 rounded first to 2.68 makes 8.04. Swapping the two steps would
    // change totals by cents.
    Decimal totalDisplayedValueForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item, bool includingTax) const;
    Decimal totalDisplayedValueForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item) const;
    Decimal totalDisplayedValueForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item, bool includingTax) const;
    Decimal totalDisplayedValueForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    Decimal taxValueForPrice(const std::shared_ptr<ZUDPrice>& price) const;
    Decimal
    taxValueForCustomTransactionItem(const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    // Amounts rounded one by one need not add up: 1.234 net at 0.19 has 0.23446 tax and is 1.46846
    // gross, which round to 1.23, 0.23 and 1.47, while 1.23 + 0.23 is 1.46.
    Decimal displayedTaxValueForPrice(const std::shared_ptr<ZUDPrice>& price) const;
    Decimal displayedTaxValueForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    Decimal totalTaxValueForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item) const;
    Decimal totalTaxValueForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    Decimal totalDisplayedTaxValueForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item) const;
    Decimal totalDisplayedTaxValueForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    std::string priceSummaryForPrice(const std::shared_ptr<ZUDPrice>& price) const;
    std::string displayedPriceForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item) const;
    std::string totalDisplayedPriceForProductTransactionItem(
        const std::shared_ptr<ZUDProductTransactionItem>& item) const;
    std::string displayedPriceForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    std::string totalDisplayedPriceForCustomTransactionItem(
        const std::shared_ptr<ZUDCustomTransactionItem>& item) const;
    // Takes the base type, so one call serves either kind of line. The answer may be nullopt, so a
    // caller has to test it before showing it.
    std::optional<std::string>
    displayedPriceForTransactionItem(const std::shared_ptr<ZUDTransactionItem>& item) const;
    std::optional<std::string>
    totalDisplayedPriceForTransactionItem(const std::shared_ptr<ZUDTransactionItem>& item) const;

    // Accepts a missing number but returns a plain Decimal, so the result cannot tell the caller
    // that there was none.
    static Decimal decimalNumberByRoundingNumber(const std::optional<Decimal>& number);
    std::string priceStringForValue(const std::optional<Decimal>& value) const;
    Decimal totalDisplayedValueForTransaction(const std::shared_ptr<ZUDTransaction>& sale,
                                              bool includingTax) const;
    Decimal totalDisplayedValueForTransaction(const std::shared_ptr<ZUDTransaction>& sale) const;
    Decimal totalDisplayedValueForCurrentTransaction() const;
    Decimal totalDisplayedTaxValueForTransaction(const std::shared_ptr<ZUDTransaction>& sale) const;
    std::string priceSummaryForCurrentTransaction() const;
    std::string priceSummaryForTransaction(const std::shared_ptr<ZUDTransaction>& sale) const;
    std::string taxSummaryForCurrentTransaction() const;
    std::string taxSummaryForTransaction(const std::shared_ptr<ZUDTransaction>& sale) const;
    std::string netSummaryForCurrentTransaction() const;
    bool isTerminalMode() const;
    // The catalogue's setValueAddedTax asks this before it changes a rate: only when it is true
    // are the product's net prices recomputed to keep the shown ones.
    bool displayPricesIncludingVAT() const;
    // The net amount of an amount the merchant typed; none when the amount is none.
    std::optional<Decimal>
    netValueForDisplayedValue(const std::optional<Decimal>& value,
                              const std::shared_ptr<ZUDValueAddedTax>& vat) const;
    std::string currencySymbol() const;
    std::optional<std::string> currencyCode() const;
    std::optional<std::string> locale() const;

    // The request for the current sale; an error for an empty sale or without a currency.
    platform::Result<std::shared_ptr<KLVCheckoutRequest>> checkoutRequestForCurrentTransaction();

    // Search.
    bool searchProductsWithSearchString(const std::optional<std::string>& text,
                                        bool startingDelayed, Completion completion);
    bool searchProductsWithSearchString(const std::optional<std::string>& text,
                                        bool startingDelayed, PredicatePtr filter,
                                        Completion completion);
    void cancelSearch();
    // Hits arrive later than they were asked for, and the text may have changed by then; a
    // receiver can ask here before it shows them.
    bool isStillRelevantSearchString(const std::optional<std::string>& text) const;
    static PredicatePtr predicateForProductContainingString(const std::string& word);
    static PredicatePtr compoundPredicateForProductContainingString(const std::string& text);
    double longSearchDelay() const { return kLongSearchDelay; }
    double shortSearchDelay() const { return kShortSearchDelay; }

private:
    explicit ZUDDataManager(ZUDDataManagerOptions options);

    std::shared_ptr<NRVCashierUserDefaults> merchantSettings() const;
    platform::Result<void> saveSale();
    // Three outcomes: work is pending, none is pending, or the check itself failed. A failed check
    // must not be read as none, or deleteCurrentDatabase could remove a store that still holds
    // unsynced changes.
    platform::Result<bool> storeHoldsWork();
    void postNotification(const char* name);
    Decimal groupTotal(const Items& items, bool includingTax) const;
    // The generation number travels with the search up to deliverSearch, so that an answer
    // overtaken by a newer search can be recognised.
    void startSearch(uint64_t generation, std::string text, PredicatePtr filter,
                     Completion completion);
    // The hits come as ids rather than objects, because a managed object belongs to its context
    // and must not be carried from the search queue to the main thread. The completion takes
    // products, so the ids have to be resolved first.
    void deliverSearch(uint64_t generation, std::optional<std::vector<ObjectId>> ids,
                       Completion completion);

    ZUDDataManagerOptions options_;
    // Declared before the context and the sale, so the manager lets go of those first: members are
    // destroyed in reverse order.
    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::shared_ptr<ZUDManagedObjectContext> context_;
    std::shared_ptr<ZUDTransaction> currentTransaction_;
    std::shared_ptr<NRVContextSyncManager> syncManager_;
    // Shared, so that a task on the search queue can hold it too and still compare generations if
    // the manager is gone.
    std::shared_ptr<SearchGeneration> searchGeneration_;
    std::unique_ptr<platform::SerialQueue> searchQueue_;
    std::optional<std::string> currentSearchString_;
};

} // namespace payment::catalogue
