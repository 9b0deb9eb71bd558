/*
 * Reads and edits the catalogue through the data manager's main context, and fills the store from
 * the web service. A download goes in turns: an answer of the service passes through `step`, its
 * store work runs on the store queue through `onStoreQueue`, and the follow-up comes back to the
 * main queue, first for VAT rates, then for shelves. The turns share `downloading_`: it marks a
 * download as running, carries its private context and lets a late follow-up see that its download
 * is over. Success and failure both end in `finishedInitialDownloadWithError`.
 */
#include "payment/catalogue/ZUDCatalogueAccess.h"

#include "payment/catalogue/CatalogueDownloadWriter.h"
#include "payment/catalogue/IdentifierFetches.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment::catalogue {

namespace {

using Error = std::optional<platform::Error>;

// Keeps the order of the fetch and leaves out objects that are not a T, so callers get no null
// entries.
template <class T>
std::vector<std::shared_ptr<T>> typed(const ManagedObjectContext::Objects& objects) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& object : objects) {
        if (auto cast = std::dynamic_pointer_cast<T>(object)) {
            out.push_back(std::move(cast));
        }
    }
    return out;
}

} // namespace

// A running download: the writer of the context it fills. Its changes reach the store in one
// save, or not at all. Its context and objects are used on the store queue only.
struct ZUDCatalogueAccess::Download {
    std::optional<CatalogueDownloadWriter> writer;
    platform::NotificationCenter::ObserverId saveObserver = 0;

    // Runs when the last holder lets go of the download, which may be a queued task rather than
    // the access object.
    ~Download() { platform::NotificationCenter::defaultCenter().removeObserver(saveObserver); }
};

ZUDCatalogueAccess::ZUDCatalogueAccess(std::shared_ptr<ZUDDataManager> dataManager,
                                       Services services)
    : dataManager_(std::move(dataManager)), services_(std::move(services)),
      storeQueue_(std::make_unique<platform::SerialQueue>("com.kelvo.datamanager.download")) {}

// Defined here because the header only declares SerialQueue, and destroying its unique_ptr needs
// the full type.
ZUDCatalogueAccess::~ZUDCatalogueAccess() = default;

platform::Error ZUDCatalogueAccess::catalogueSaveError() {
    return {kZUDDataManagerCatalogueErrorDomain, ZUDDataManagerCatalogueErrorSaveFailed,
            "the catalogue could not be saved"};
}

platform::Error ZUDCatalogueAccess::downloadRunningError() {
    return {kZUDDataManagerCatalogueErrorDomain, ZUDDataManagerCatalogueErrorDownloadRunning,
            "a catalogue download is already running"};
}

// Access.

std::vector<SortDescriptor> ZUDCatalogueAccess::sortDescriptorsForShelfs() {
    return {{"order", true, TextComparison::Plain}, {"name", true, TextComparison::Plain}};
}

std::optional<std::vector<std::shared_ptr<ZUDProductShelf>>> ZUDCatalogueAccess::sortedShelfs() {
    FetchRequest request{ZUDProductShelf::kEntityName, nullptr, sortDescriptorsForShelfs()};
    auto shelves = dataManager_->managedObjectContext()->executeFetchRequest(request);
    if (!shelves) {
        return std::nullopt;
    }
    return typed<ZUDProductShelf>(*shelves);
}

std::vector<std::shared_ptr<ZUDValueAddedTax>>
ZUDCatalogueAccess::valueAddedTaxesIncludingUnSynced(bool unsynced) {
    FetchRequest request{ZUDValueAddedTax::kEntityName,
                         unsynced ? nullptr
                                  : where::negation(where::equals("identifier", std::monostate{})),
                         {{"identifier", true, TextComparison::Plain}}};
    auto rates = dataManager_->managedObjectContext()->executeFetchRequest(request);
    return rates ? typed<ZUDValueAddedTax>(*rates)
                 : std::vector<std::shared_ptr<ZUDValueAddedTax>>{};
}

std::shared_ptr<ZUDValueAddedTax> ZUDCatalogueAccess::defaultVAT() {
    auto rates = valueAddedTaxes();
    return rates.empty() ? nullptr : rates.front();
}

// Without a predicate every product counts; otherwise a product needs at least one price. A failed
// count is given as 0, the same as for an empty catalogue.
size_t ZUDCatalogueAccess::numberOfProductsIncludingUnpriced(bool unpriced) {
    FetchRequest request{ZUDProduct::kEntityName,
                         unpriced ? nullptr : where::matching([](const ManagedObject& product) {
                             return !product.toManyIds("prices").empty();
                         })};
    auto count = dataManager_->managedObjectContext()->countForFetchRequest(request);
    return count ? *count : 0;
}

void ZUDCatalogueAccess::deleteProduct(const std::shared_ptr<ZUDProduct>& product) {
    if (!product) {
        return;
    }
    if (services_.resourceManager) {
        services_.resourceManager->removeCachedImageForProduct(product);
    }
    // Taken before the deletion so that the shelf is still at hand after it; its sorted products
    // are reset once the product is deleted.
    auto shelf = product->shelf();
    dataManager_->managedObjectContext()->deleteObject(product);
    if (shelf) {
        shelf->resetSortedProducts();
    }
}

void ZUDCatalogueAccess::deletePrice(const std::shared_ptr<ZUDPrice>& price) {
    if (!price) {
        return;
    }
    if (auto product = price->product()) {
        product->resetSortedPrices();
    }
    dataManager_->managedObjectContext()->deleteObject(price);
}

void ZUDCatalogueAccess::setValueAddedTax(const std::shared_ptr<ZUDValueAddedTax>& vat,
                                          const std::shared_ptr<ZUDProduct>& product) {
    if (!product) {
        return;
    }
    if (dataManager_->displayPricesIncludingVAT()) {
        // Computed under the old rate before the product takes the new one.
        for (const auto& price : std::vector(product->sortedPrices())) {
            auto net = dataManager_->netValueForDisplayedValue(
                dataManager_->displayedValueForPrice(price), vat);
            if (net) {
                // The loop walks a copy of the sorted prices, so a change made here cannot disturb
                // it.
                price->setValue(*net);
            }
        }
        product->resetSortedPrices();
    }
    product->setValueAddedTax(vat);
}

ManagedObject::Ptr ZUDCatalogueAccess::objectOfEntityType(long type,
                                                          std::optional<long long> identifier) {
    // Qualified with the namespace to reach the free function; the bare name would find this
    // method.
    return catalogue::objectOfEntityType(*dataManager_->managedObjectContext(), type, identifier);
}

// Download.

// A step's answer while the download's owner is still there: an error ends the download, a
// result (none read as empty) goes on with `next`.
template <class Next> auto ZUDCatalogueAccess::step(Next next) {
    // Weak, so a pending web request does not keep the owner alive; its answer is dropped once the
    // owner is gone.
    std::weak_ptr<ZUDCatalogueAccess> weak = weak_from_this();
    return [weak, next](auto result, const Error& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            self->finishedInitialDownloadWithError(error);
            return;
        }
        next(*self, result.value_or(typename decltype(result)::value_type{}));
    };
}

void ZUDCatalogueAccess::startInitialDownloadWithCompletionBlock(DownloadCompletion completion) {
    // The refusal touches neither the running download nor its completion. It is queued, so that
    // the caller is not called back from inside its own call.
    if (downloading_) {
        platform::mainQueue().async([completion] {
            if (completion) {
                completion(downloadRunningError());
            }
        });
        return;
    }
    initialCompletionBlock_ = std::move(completion);
    downloading_ = std::make_shared<Download>();
    auto coordinator = dataManager_->persistentStoreCoordinator();
    if (!coordinator) {
        finishedInitialDownloadWithError(catalogueSaveError());
        return;
    }
    // A context apart from the main one: what the download writes stays out of the main context
    // until its save is merged there.
    downloading_->writer.emplace(std::make_shared<ManagedObjectContext>(coordinator));
    // Serves only as an identity to compare with the note's sender and is never dereferenced;
    // saves of other contexts are ignored that way.
    const void* context = downloading_->writer->context().get();
    std::weak_ptr<ManagedObjectContext> main = dataManager_->managedObjectContext();
    // The save is posted on the store queue; the main context takes it in on the main queue,
    // a part a turn, before the download's end is answered there.
    downloading_->saveObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kManagedObjectContextDidSaveNotification,
        [context, main](const platform::Notification& note) {
            auto changes = note.userInfo.find("changes");
            const auto* saved = changes == note.userInfo.end()
                                    ? nullptr
                                    : std::any_cast<ContextDidSave>(&changes->second);
            if (note.sender != context || !saved) {
                return;
            }
            for (ContextDidSave& turn : saved->mainQueueTurns()) {
                platform::mainQueue().async([main, turn = std::move(turn)] {
                    if (auto context = main.lock()) {
                        context->mergeChangesFromContextDidSave(turn);
                    }
                });
            }
        });
    services_.webService().getVatsWithCompletionBlock(
        step([](ZUDCatalogueAccess& self, const auto& vats) {
            self.onStoreQueue(
                [vats](Download& download) {
                    download.writer->storeVats(vats);
                    // Nothing is saved yet: the rates stay in the download's context and go into
                    // the store with the shelves, in the save of startShelfDownload.
                    return true;
                },
                [](ZUDCatalogueAccess& self, bool) { self.startShelfDownload(); });
        }));
}

void ZUDCatalogueAccess::onStoreQueue(StoreWork work, AfterStoreWork then) {
    // The work holds the download itself, so the context it writes to lives until the work is
    // done, even if the owner is destroyed or the download ends meanwhile.
    std::shared_ptr<Download> download = downloading_;
    std::weak_ptr<ZUDCatalogueAccess> weak = weak_from_this();
    storeQueue_->async([download, work = std::move(work), then = std::move(then), weak] {
        bool done = work(*download);
        platform::mainQueue().async([download, then, weak, done] {
            auto self = weak.lock();
            // Comparing the pointers tells this download from a later one: a follow-up whose
            // download has ended or been replaced does nothing.
            if (self && self->downloading_ == download) {
                then(*self, done);
            }
        });
    });
}

void ZUDCatalogueAccess::startShelfDownload() {
    services_.webService().getShelfDetailsForIds(
        std::nullopt, step([](ZUDCatalogueAccess& self, const auto& shelves) {
            self.onStoreQueue(
                [shelves](Download& download) mutable {
                    download.writer->storeShelves(std::move(shelves));
                    // The merge tasks are put on the main queue while this call runs, so they come
                    // ahead of the follow-up, which is queued only afterwards.
                    return static_cast<bool>(download.writer->context()->save());
                },
                [](ZUDCatalogueAccess& self, bool saved) {
                    self.finishedInitialDownloadWithError(saved ? Error()
                                                                : Error(catalogueSaveError()));
                });
        }));
}

void ZUDCatalogueAccess::finishedInitialDownloadWithError(std::optional<platform::Error> error) {
    // From here isDownloading() is false, and follow-ups still queued for this download fail their
    // pointer test.
    downloading_.reset();
    if (!error) {
        if (auto shelves = sortedShelfs()) {
            for (const auto& shelf : *shelves) {
                // The merged changes may have altered the products of any shelf, so sorted lists
                // made earlier are reset before the completion runs.
                shelf->resetSortedProducts();
            }
        }
        callInitialCompletionBlockWithError(std::nullopt);
        return;
    }
    // A till without its catalogue is not left logged in.
    std::weak_ptr<ZUDCatalogueAccess> weak = weak_from_this();
    // The completion waits for the logout's answer. How the logout went is ignored; the caller
    // gets the error that ended the download.
    services_.webService().logoutWithCompletionBlock([weak, error](bool, const Error&) {
        if (auto self = weak.lock()) {
            self->callInitialCompletionBlockWithError(error);
        }
    });
}

void ZUDCatalogueAccess::callInitialCompletionBlockWithError(std::optional<platform::Error> error) {
    if (!initialCompletionBlock_) {
        return;
    }
    // Taken out and cleared before it is queued, so that it runs at most once and may itself start
    // a new download. A moved-from std::function has no specified content, hence the explicit
    // null.
    auto completion = std::move(initialCompletionBlock_);
    initialCompletionBlock_ = nullptr;
    platform::mainQueue().async([completion, error] { completion(error); });
}

} // namespace payment::catalogue
