#pragma once

#include "payment/catalogue/ZUDDataManager.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDProductShelf.h"
#include "payment/catalogue/ZUDValueAddedTax.h"
#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSVat.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace payment {
class NRVCashierWebService;
class ZUDResourceManager;
} // namespace payment

namespace platform {
class SerialQueue;
}

namespace payment::catalogue {

inline constexpr const char* kZUDDataManagerCatalogueErrorDomain =
    "com.kelvo.datamanager.errorDomain";
enum ZUDDataManagerCatalogueErrorCode : long {
    // The downloaded catalogue could not be saved.
    ZUDDataManagerCatalogueErrorSaveFailed = 100,
    // A download was asked for while one was running.
    ZUDDataManagerCatalogueErrorDownloadRunning = 101,
};

// The data manager's catalogue: listing shelves and VAT rates, counting products, deleting
// products and prices, changing a product's rate while keeping its shown prices, and the
// initial download of the merchant's catalogue from the back end. Called on the main thread;
// the download does its store work on a queue of its own, so that a large catalogue never
// holds the till up, and answers on the main queue.
class ZUDCatalogueAccess : public std::enable_shared_from_this<ZUDCatalogueAccess> {
public:
    using DownloadCompletion = std::function<void(std::optional<platform::Error> error)>;

    struct Services {
        std::function<NRVCashierWebService&()> webService;
        std::shared_ptr<ZUDResourceManager> resourceManager;
    };

    ZUDCatalogueAccess(std::shared_ptr<ZUDDataManager> dataManager, Services services);
    ~ZUDCatalogueAccess();
    ZUDCatalogueAccess(const ZUDCatalogueAccess&) = delete;
    ZUDCatalogueAccess& operator=(const ZUDCatalogueAccess&) = delete;

    // By order, then by name; none when the fetch fails.
    std::optional<std::vector<std::shared_ptr<ZUDProductShelf>>> sortedShelfs();
    static std::vector<SortDescriptor> sortDescriptorsForShelfs();
    // By identifier; without the unsynced ones only the rates the back end knows.
    std::vector<std::shared_ptr<ZUDValueAddedTax>> valueAddedTaxesIncludingUnSynced(bool unsynced);
    std::vector<std::shared_ptr<ZUDValueAddedTax>> valueAddedTaxes() {
        return valueAddedTaxesIncludingUnSynced(false);
    }
    // The known rate with the lowest identifier.
    std::shared_ptr<ZUDValueAddedTax> defaultVAT();
    size_t numberOfProductsIncludingUnpriced(bool unpriced);
    void deleteProduct(const std::shared_ptr<ZUDProduct>& product);
    void deletePrice(const std::shared_ptr<ZUDPrice>& price);
    // With prices shown gross, the shown prices stay and the net values take the change.
    void setValueAddedTax(const std::shared_ptr<ZUDValueAddedTax>& vat,
                          const std::shared_ptr<ZUDProduct>& product);
    ManagedObject::Ptr objectOfEntityType(long type, std::optional<long long> identifier);

    // Downloads VAT rates, then shelves with their products and prices, into the store in one
    // transaction, updating objects the store already holds by their ids. A failure leaves the
    // earlier catalogue as it was and logs the merchant out; the completion then gets the
    // error, on the main queue, once the main context holds the new catalogue. A second
    // download while one runs is refused.
    void startInitialDownloadWithCompletionBlock(DownloadCompletion completion);
    bool isDownloading() const { return downloading_ != nullptr; }

    static platform::Error catalogueSaveError();
    static platform::Error downloadRunningError();

private:
    struct Download;
    using StoreWork = std::function<bool(Download& download)>;
    using AfterStoreWork = std::function<void(ZUDCatalogueAccess& self, bool done)>;
    void startShelfDownload();
    // Runs `work` on the store queue, then `then` on the main queue while this download runs.
    void onStoreQueue(StoreWork work, AfterStoreWork then);
    void finishedInitialDownloadWithError(std::optional<platform::Error> error);
    void callInitialCompletionBlockWithError(std::optional<platform::Error> error);
    template <class Next> auto step(Next next);

    std::shared_ptr<ZUDDataManager> dataManager_;
    Services services_;
    std::shared_ptr<Download> downloading_;
    DownloadCompletion initialCompletionBlock_;
    // Last, so that its tasks are run and its thread joined before the fields go.
    std::unique_ptr<platform::SerialQueue> storeQueue_;
};

} // namespace payment::catalogue
