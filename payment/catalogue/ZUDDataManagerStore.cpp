/*
 * Opens, saves, releases and deletes the catalogue store behind the manager. The store opens on
 * first need: the accessors for the coordinator and the context go through openStore, which sets
 * coordinator_, context_ and the unfinished sale together. Releasing and deleting both cancel the
 * search and drop the sale, the sync manager and the context before the coordinator they depend
 * on. Deletion goes ahead only after storeHoldsWork has reported that nothing would be lost.
 */
#include "payment/catalogue/ZUDDataManager.h"

#include "payment/catalogue/ZUDSearchState.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/Log.h"

#include <cstdlib>

namespace payment::catalogue {

std::shared_ptr<ZUDDataManager> ZUDDataManager::create(ZUDDataManagerOptions options) {
    return std::shared_ptr<ZUDDataManager>(new ZUDDataManager(std::move(options)));
}

// The generation counter is shared so that search lambdas can keep reading it without keeping the
// manager alive.
ZUDDataManager::ZUDDataManager(ZUDDataManagerOptions options)
    : options_(std::move(options)), searchGeneration_(std::make_shared<SearchGeneration>()) {}

ZUDDataManager::~ZUDDataManager() = default;

// An empty XDG_DATA_HOME counts as unset. With HOME as "/home/anna" the result is
// "/home/anna/.local/share/till/ZUDDataManagerStores"; without HOME the path starts at the working
// directory.
std::filesystem::path ZUDDataManager::dataDocumentsDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome && *dataHome) {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : ".") / ".local" / "share";
    }
    return base / "till" / "ZUDDataManagerStores";
}

std::filesystem::path ZUDDataManager::dataDocumentsPath() const {
    std::filesystem::path folder =
        options_.storeFolder.empty() ? dataDocumentsDirectory() : options_.storeFolder;
    return folder / kStoreFileName;
}

// Does nothing when the store is already open, so callers may call it freely. On failure no member
// is changed, and a later call tries again.
platform::Result<void> ZUDDataManager::openStore() {
    if (coordinator_) {
        return {};
    }
    platform::Result<std::shared_ptr<PersistentStoreCoordinator>> opened =
        PersistentStoreCoordinator::open(catalogueModel(), dataDocumentsPath(),
                                         options_.schemaExtensions);
    if (!opened) {
        platform::log("ZUDDataManager: the store cannot be opened: " + opened.error().description);
        return opened.error();
    }
    coordinator_ = *opened;
    context_ = std::make_shared<ZUDManagedObjectContext>(coordinator_);
    FetchRequest open{
        ZUDTransaction::kEntityName, where::negation(where::equals("isCompleted", true)), {}, 0};
    platform::Result<ManagedObjectContext::Objects> sales = context_->executeFetchRequest(open);
    // Picks up the last unfinished sale of the result as the current one. If this fetch fails, the
    // store still counts as opened and no sale is set.
    if (sales && !sales->empty()) {
        currentTransaction_ = std::dynamic_pointer_cast<ZUDTransaction>(sales->back());
    }
    return {};
}

std::shared_ptr<PersistentStoreCoordinator> ZUDDataManager::persistentStoreCoordinator() {
    return openStore() ? coordinator_ : nullptr;
}

std::shared_ptr<ZUDManagedObjectContext> ZUDDataManager::managedObjectContext() {
    return openStore() ? context_ : nullptr;
}

const ManagedObjectModel& ZUDDataManager::managedObjectModel() const {
    return catalogueModel();
}

platform::Result<void> ZUDDataManager::saveChanges() {
    if (!context_) {
        platform::log(
            "CBCoreDataManager: saveChanges: no persistentStoreCoordinator to save with!");
        return platform::Error(kZUDDataManagerErrorDomain, ZUDDataManagerErrorNoStore,
                               "no store to save with");
    }
    platform::Result<void> saved = context_->save();
    if (!saved) {
        platform::log("CBCoreDataManager: saveChanges: An error occured while saving: " +
                      saved.error().description);
    }
    return saved;
}

// Does not open the store: until something else has done so the answer is false, whatever is on
// disk.
bool ZUDDataManager::hasValidDatabase() const {
    return coordinator_ && PersistentStoreCoordinator::validateStoreAtPath(dataDocumentsPath());
}

// Each step yields nullptr when it fails: no text, no store, a URI that gives no id, or an object
// that cannot be loaded.
ManagedObject::Ptr
ZUDDataManager::managedObjectForURIStringRepresentation(const std::optional<std::string>& uri) {
    auto context = uri ? managedObjectContext() : nullptr;
    std::optional<ObjectId> id =
        context ? context->managedObjectIDForURIRepresentation(*uri) : std::nullopt;
    if (!id) {
        return nullptr;
    }
    platform::Result<ManagedObject::Ptr> object = context->existingObjectWithID(*id);
    return object ? *object : nullptr;
}

// Unsaved changes are not written here, so call saveChanges first if they matter. The next use of
// an accessor opens the store again.
void ZUDDataManager::releaseCoreDataStack() {
    cancelSearch();
    currentTransaction_.reset();
    syncManager_.reset();
    context_.reset();
    coordinator_.reset();
}

// Needs an open store, since context_ and coordinator_ are used unchecked. A check that fails
// returns its error instead of false, so that the caller does not delete on an uncertain answer.
platform::Result<bool> ZUDDataManager::storeHoldsWork() {
    if (context_->hasChanges() || hasPendingTransaction()) {
        return true;
    }
    FetchRequest open{
        ZUDTransaction::kEntityName, where::negation(where::equals("isCompleted", true)), {}, 0};
    platform::Result<ManagedObjectContext::Objects> sales = context_->executeFetchRequest(open);
    if (!sales) {
        return sales.error();
    }
    // An unfinished sale without items does not count as work; one item is enough.
    for (const auto& sale : *sales) {
        if (!sale->toManyIds("items").empty()) {
            return true;
        }
    }
    platform::Result<std::unique_ptr<SqliteConnection>> db = coordinator_->openConnection();
    if (!db) {
        return db.error();
    }
    for (const SchemaExtension& extension : options_.schemaExtensions) {
        if (!extension.hasPendingChanges) {
            continue;
        }
        platform::Result<bool> pending = extension.hasPendingChanges(**db);
        // Passes on both outcomes that end the loop: an error, or true for pending changes.
        if (!pending || *pending) {
            return pending;
        }
    }
    return false;
}

// Opens the store first, because the check for work has to read it. Any failure up to that check
// leaves the files and the open store as they were.
platform::Result<void> ZUDDataManager::deleteCurrentDatabase() {
    if (platform::Result<void> opened = openStore(); !opened) {
        return opened;
    }
    platform::Result<bool> work = storeHoldsWork();
    if (!work) {
        return work.error();
    }
    if (*work) {
        return platform::Error(kZUDDataManagerErrorDomain, ZUDDataManagerErrorNoStore,
                               "the store still holds unsaved, unsynced or unfinished work");
    }
    cancelSearch();
    currentTransaction_.reset();
    syncManager_.reset();
    context_.reset();
    std::filesystem::path path = dataDocumentsPath();
    std::string failure;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code error;
        // A missing file makes remove return false without an error, so an absent "-wal" or "-shm"
        // is no failure. After a real failure the loop still tries the remaining files, and the
        // last message is reported.
        if (!std::filesystem::remove(path.string() + suffix, error) && error) {
            failure = error.message();
        }
    }
    // The lock is given up only once the files are gone, so no other owner sees them half removed.
    coordinator_.reset();
    if (!failure.empty()) {
        return platform::Error(kZUDDataManagerErrorDomain, ZUDDataManagerErrorNoStore,
                               "the store could not be removed: " + failure);
    }
    return {};
}

// A provider given in the options wins over the web service's defaults, even when it returns null.
std::shared_ptr<NRVCashierUserDefaults> ZUDDataManager::merchantSettings() const {
    if (options_.merchantSettings) {
        return options_.merchantSettings();
    }
    return NRVCashierWebService::defaultService().userDefaults();
}

} // namespace payment::catalogue
