/*
 * Opens a store file for a single coordinator at a time, brings its schema to the current version
 * and hands out connections to it. open() takes the lock before it touches the store or its
 * journals, then prepares the schema and reads the store's identifier in one transaction. The
 * connection it used is kept as a spare for the first openConnection(); later callers get new
 * ones. The identifier also goes into the URIs of object ids, which ties each URI to its store.
 */
#include "payment/catalogue/PersistentStoreCoordinator.h"

#include "payment/catalogue/PrivateStoreFile.h"
#include "payment/catalogue/StoreSchema.h"
#include "platform/foundation/PrivateFolder.h"

#include <sys/file.h>

#include <cstdio>
#include <random>

namespace payment::catalogue {

namespace {

constexpr const char* kUriScheme = "catalogue://";

// The lock is an flock on a file of its own beside the store, and lasts while the returned
// descriptor stays open. A lock file left on disk therefore does not block the next open. LOCK_NB
// makes a second opener fail at once instead of waiting.
platform::Result<PrivateStoreFile> takeLock(const std::filesystem::path& storePath) {
    std::filesystem::path lockPath = storePath.string() + ".lock";
    platform::Result<PrivateStoreFile> lock = PrivateStoreFile::open(lockPath, true);
    if (!lock) {
        return lock.error();
    }
    if (::flock(lock->descriptor(), LOCK_EX | LOCK_NB) != 0) {
        return storeError(StoreErrorLocked, "the store " + storePath.string() + " is in use");
    }
    return lock;
}

// The journals SQLite left beside the store take the store's rule too: SQLite opens them by
// name, and makes new ones with the store's own mode.
platform::Result<void> narrowJournals(const std::filesystem::path& storePath) {
    // The first two belong to WAL mode, the last to SQLite's rollback mode, which a store may have
    // been in before open() switches it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        platform::Result<PrivateStoreFile> journal =
            PrivateStoreFile::open(storePath.string() + suffix, false);
        if (!journal) {
            return journal.error();
        }
    }
    return {};
}

// The text has 36 characters (8, 4, 4, 4 and 12 hex digits with four dashes), which with the
// terminator fits the 40 of the buffer. The last group takes two draws, since one gives only 32
// bits.
std::string newIdentifier() {
    std::random_device random;
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%08X%04X", random(), random() & 0xFFFF,
                  random() & 0xFFFF, random() & 0xFFFF, random(), random() & 0xFFFF);
    return text;
}

// Reads the first column of the first row; a statement that yields no row counts as 0, while a
// failure stays an error.
platform::Result<long long> singleInteger(SqliteConnection& db, const std::string& sql) {
    platform::Result<SqliteStatement> statement = db.prepare(sql);
    if (!statement) {
        return statement.error();
    }
    platform::Result<bool> row = statement->step();
    if (!row) {
        return row.error();
    }
    return *row ? statement->integer(0) : 0;
}

// SQLite keeps both settings per connection, so each new connection needs them. They must be set
// outside a transaction, where foreign_keys would be silently ignored; open() therefore calls this
// before it begins one.
platform::Result<void> configure(SqliteConnection& db) {
    return db.exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL");
}

// Runs inside the caller's transaction, so the tables, the identifier and the version number take
// effect together. A rebuilt store gets a new identifier, and URIs made before the rebuild no
// longer match it.
platform::Result<void> createSchema(SqliteConnection& db, const ManagedObjectModel& model) {
    for (const std::string& statement : StoreSchema::createStatements(model)) {
        if (platform::Result<void> made = db.exec(statement); !made) {
            return made;
        }
    }
    if (platform::Result<void> made =
            db.exec("CREATE TABLE \"StoreMetadata\" (\"key\" TEXT PRIMARY KEY, \"value\" TEXT)");
        !made) {
        return made;
    }
    platform::Result<SqliteStatement> insert = db.prepare(
        "INSERT INTO \"StoreMetadata\" (\"key\", \"value\") VALUES ('storeIdentifier', ?)");
    if (!insert) {
        return insert.error();
    }
    insert->bindText(1, newIdentifier());
    if (platform::Result<void> inserted = insert->run(); !inserted) {
        return inserted;
    }
    return db.exec("PRAGMA user_version = " +
                   std::to_string(PersistentStoreCoordinator::kSchemaVersion));
}

platform::Result<void> dropSchema(SqliteConnection& db, const ManagedObjectModel& model) {
    for (const std::string& table : StoreSchema::tableNames(model)) {
        if (platform::Result<void> dropped =
                db.exec("DROP TABLE IF EXISTS " + StoreSchema::quoted(table));
            !dropped) {
            return dropped;
        }
    }
    return db.exec("DROP TABLE IF EXISTS \"StoreMetadata\"");
}

// Whether an older store still holds what a rebuild would lose: a sale with items, or work of
// an extension. A store whose sale cannot even be read counts as holding work.
platform::Result<bool> holdsWork(SqliteConnection& db,
                                 const std::vector<SchemaExtension>& extensions) {
    platform::Result<long long> items =
        singleInteger(db, "SELECT count(*) FROM \"TransactionItem\"");
    if (!items || *items > 0) {
        return true;
    }
    // An extension without this callback has no say in the rebuild; one whose check fails counts
    // as holding work, like the unreadable sale above.
    for (const SchemaExtension& extension : extensions) {
        if (!extension.hasPendingChanges) {
            continue;
        }
        platform::Result<bool> pending = extension.hasPendingChanges(db);
        if (!pending || *pending) {
            return true;
        }
    }
    return false;
}

// A store of the current version keeps its tables, a newer one is refused, and an older one is
// dropped and built anew only when it holds no work. Nothing is migrated from the old tables.
platform::Result<void> prepareSchema(SqliteConnection& db, const ManagedObjectModel& model,
                                     const std::vector<SchemaExtension>& extensions) {
    platform::Result<long long> version = singleInteger(db, "PRAGMA user_version");
    if (!version) {
        return storeError(StoreErrorOpen,
                          "the store cannot be read: " + version.error().description);
    }
    if (*version > PersistentStoreCoordinator::kSchemaVersion) {
        return storeError(StoreErrorVersion, "the store was written by a newer version");
    }
    if (*version != PersistentStoreCoordinator::kSchemaVersion) {
        // SQLite reports version 0 for a file that never had one set, so a new store skips the
        // work check and the drop and goes straight to createSchema().
        if (*version != 0) {
            platform::Result<bool> work = holdsWork(db, extensions);
            if (!work || *work) {
                return storeError(StoreErrorVersion,
                                  "the store of an older version still holds work");
            }
            if (platform::Result<void> dropped = dropSchema(db, model); !dropped) {
                return dropped;
            }
        }
        if (platform::Result<void> made = createSchema(db, model); !made) {
            return made;
        }
    }
    // Indexes and extensions are handled on every open, also when the version already matches.
    // Their statements must therefore accept a store that has them already.
    for (const std::string& index : StoreSchema::indexStatements(model)) {
        if (platform::Result<void> made = db.exec(index); !made) {
            return made;
        }
    }
    for (const SchemaExtension& extension : extensions) {
        if (!extension.create) {
            continue;
        }
        if (platform::Result<void> made = extension.create(db); !made) {
            return made;
        }
    }
    return {};
}

platform::Result<std::string> readIdentifier(SqliteConnection& db) {
    platform::Result<SqliteStatement> select =
        db.prepare("SELECT \"value\" FROM \"StoreMetadata\" WHERE \"key\" = 'storeIdentifier'");
    if (!select) {
        return select.error();
    }
    platform::Result<bool> row = select->step();
    if (!row) {
        return row.error();
    }
    if (!*row) {
        return storeError(StoreErrorOpen, "the store has no identifier");
    }
    return select->text(0);
}

} // namespace

platform::Result<std::shared_ptr<PersistentStoreCoordinator>>
PersistentStoreCoordinator::open(const ManagedObjectModel& model, const std::filesystem::path& path,
                                 std::vector<SchemaExtension> extensions) {
    if (platform::Result<void> folder = platform::createPrivateFolders(path); !folder) {
        return storeError(StoreErrorOpen, folder.error().description);
    }
    platform::Result<PrivateStoreFile> lock = takeLock(path);
    if (!lock) {
        return lock.error();
    }
    platform::Result<PrivateStoreFile> store = PrivateStoreFile::open(path, true);
    if (!store) {
        return store.error();
    }
    if (platform::Result<void> journals = narrowJournals(path); !journals) {
        return journals.error();
    }
    // From here the coordinator owns the store file and the lock, so an early return below
    // releases both with it.
    std::shared_ptr<PersistentStoreCoordinator> coordinator(
        new PersistentStoreCoordinator(model, path, std::move(*store), std::move(*lock)));
    platform::Result<std::unique_ptr<SqliteConnection>> db = coordinator->openConnectionByPath();
    if (!db) {
        return db.error();
    }
    SqliteConnection& connection = **db;
    // SQLite cannot switch to WAL inside a transaction, so this comes before begin(). The mode is
    // recorded in the store file itself, which is why openConnection() does not repeat it.
    platform::Result<void> ready = connection.exec("PRAGMA journal_mode = WAL");
    if (ready) {
        ready = configure(connection);
    }
    if (!ready) {
        return storeError(StoreErrorOpen,
                          "the store cannot be opened: " + ready.error().description);
    }
    platform::Result<SqliteTransaction> transaction = SqliteTransaction::begin(connection);
    if (!transaction) {
        return storeError(StoreErrorOpen,
                          "the store cannot be opened: " + transaction.error().description);
    }
    if (platform::Result<void> prepared = prepareSchema(connection, model, extensions); !prepared) {
        return prepared.error();
    }
    platform::Result<std::string> identifier = readIdentifier(connection);
    if (!identifier) {
        return identifier.error();
    }
    if (platform::Result<void> committed = transaction->commit(); !committed) {
        return committed.error();
    }
    coordinator->storeIdentifier_ = *identifier;
    // Only ownership moves; the connection object stays where it is, so the transaction declared
    // above still refers to a live one until the return.
    coordinator->spare_ = std::move(*db);
    return coordinator;
}

// Takes no lock and changes no schema. A store of an older version fails here even though open()
// might rebuild it.
bool PersistentStoreCoordinator::validateStoreAtPath(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link to a store is refused. With the
    // error code passed in, a missing file gives false rather than an exception.
    if (path.empty() ||
        !std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return false;
    }
    platform::Result<std::unique_ptr<SqliteConnection>> db =
        SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly);
    if (!db) {
        return false;
    }
    platform::Result<long long> version = singleInteger(**db, "PRAGMA user_version");
    return version && *version == kSchemaVersion && readIdentifier(**db);
}

PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

platform::Result<std::unique_ptr<SqliteConnection>>
PersistentStoreCoordinator::openConnectionByPath() const {
    platform::Result<std::unique_ptr<SqliteConnection>> db = SqliteConnection::open(path_);
    if (!db) {
        return db;
    }
    // SQLite opens by name, so the path is compared with the file already held after the open.
    // Checked beforehand, a file swapped in between the two steps would go unnoticed.
    if (platform::Result<void> same = storeFile_.checkStillAt(path_); !same) {
        return same.error();
    }
    return db;
}

platform::Result<std::unique_ptr<SqliteConnection>>
PersistentStoreCoordinator::openConnection() const {
    {
        // The mutex lets only one of several callers get the spare, and moving it out leaves null
        // for the rest. It needs no configure(), which open() has already run on it; the slower
        // opening of a new connection happens outside the lock.
        std::lock_guard<std::mutex> taking(spareMutex_);
        if (spare_) {
            return std::move(spare_);
        }
    }
    platform::Result<std::unique_ptr<SqliteConnection>> db = openConnectionByPath();
    if (!db) {
        return db;
    }
    if (platform::Result<void> configured = configure(**db); !configured) {
        return configured.error();
    }
    return db;
}

std::string PersistentStoreCoordinator::uriRepresentation(const ObjectId& id) const {
    return kUriScheme + storeIdentifier_ + "/" + id.entity.str() + "/" +
           (id.temporary ? "t" : "p") + std::to_string(id.key);
}

// Reads back what uriRepresentation() writes. A URI of another store fails on the prefix, and an
// entity must be known to the model; whether a row with the key exists is not looked up.
std::optional<ObjectId>
PersistentStoreCoordinator::objectIdForURIRepresentation(const std::string& uri) const {
    std::string prefix = kUriScheme + storeIdentifier_ + "/";
    if (!uri.starts_with(prefix)) {
        return std::nullopt;
    }
    std::string rest = uri.substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 2 >= rest.size() + 1) {
        return std::nullopt;
    }
    std::string entity = rest.substr(0, slash);
    std::string key = rest.substr(slash + 1);
    // The key needs its letter and at least one digit, with nothing but digits after the letter,
    // so p42/x is refused. At most 19 characters leave 18 digits, and the largest such number fits
    // a long long, so stoll below cannot throw.
    if (!model_.entity(entity) || key.size() < 2 || (key[0] != 'p' && key[0] != 't') ||
        key.find_first_not_of("0123456789", 1) != std::string::npos || key.size() > 19) {
        return std::nullopt;
    }
    return ObjectId{entity, std::stoll(key.substr(1)), key[0] == 't'};
}

} // namespace payment::catalogue
