#pragma once

#include "payment/catalogue/EntityModel.h"
#include "payment/catalogue/PrivateStoreFile.h"
#include "payment/catalogue/SqliteConnection.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace payment::catalogue {

// Tables of other parts of the program kept in the same store file (the sync outbox). Each is
// created in the transaction that creates or checks the schema, and is asked whether it still
// holds work before the store may be rebuilt for a new schema version.
struct SchemaExtension {
    std::string name;
    // Creates its tables when missing ("CREATE TABLE IF NOT EXISTS"); runs on every open.
    std::function<platform::Result<void>(SqliteConnection&)> create;
    // True while the extension holds changes not yet delivered; none means it holds none.
    std::function<platform::Result<bool>(SqliteConnection&)> hasPendingChanges;
};

// The store file of one model: where it lives, its schema version, and the lock that keeps a
// second owner from using (or rebuilding) it while this one lives. Contexts open connections
// of their own on it.
class PersistentStoreCoordinator {
public:
    static constexpr int kSchemaVersion = 1;

    // Opens (or creates) the store at `path`. Fails when another owner holds the lock, when the
    // file cannot be opened or read, or when its schema is of another version and the store
    // still holds work (the sale in progress or an extension's pending changes): such a store
    // is never deleted. An older store without pending work is rebuilt.
    static platform::Result<std::shared_ptr<PersistentStoreCoordinator>>
    open(const ManagedObjectModel& model, const std::filesystem::path& path,
         std::vector<SchemaExtension> extensions = {});
    // Whether a store of this model's version can be opened read-only at `path`.
    static bool validateStoreAtPath(const std::filesystem::path& path);

    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
    PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;

    const ManagedObjectModel& model() const { return model_; }
    const std::filesystem::path& path() const { return path_; }
    // A unique text kept in the file; URI ids name it.
    const std::string& storeIdentifier() const { return storeIdentifier_; }
    // A connection for one context alone (each context, and so each thread, has its own).
    platform::Result<std::unique_ptr<SqliteConnection>> openConnection() const;

    // "catalogue://<store>/<Entity>/p<key>" (t<key> for a temporary id).
    std::string uriRepresentation(const ObjectId& id) const;
    std::optional<ObjectId> objectIdForURIRepresentation(const std::string& uri) const;

private:
    PersistentStoreCoordinator(const ManagedObjectModel& model, std::filesystem::path path,
                               PrivateStoreFile storeFile, PrivateStoreFile lock)
        : model_(model), path_(std::move(path)), storeFile_(std::move(storeFile)),
          lock_(std::move(lock)) {}
    // SQLite opens the store by its name: a connection is kept only when that name still
    // leads to the file this coordinator made private.
    platform::Result<std::unique_ptr<SqliteConnection>> openConnectionByPath() const;

    const ManagedObjectModel& model_;
    std::filesystem::path path_;
    PrivateStoreFile storeFile_;
    PrivateStoreFile lock_;
    std::string storeIdentifier_;
    // The connection that set the store up, handed to the first context that asks: opening
    // one costs a reading of the schema. Declared last, so that it closes before the lock goes.
    mutable std::mutex spareMutex_;
    mutable std::unique_ptr<SqliteConnection> spare_;
};

} // namespace payment::catalogue
