/*
 * Stores outbox entries as rows of one table, with operation and state as words and the payload as
 * JSON text. open takes a connection of its own from the coordinator and makes sure the table
 * exists before any entry is read or written. put writes an entry and gives a new one its change
 * id, entries reads the rows back in id order, and remove deletes one by that id.
 */
#include "payment/catalogue/SyncOutbox.h"

#include <array>

namespace payment::catalogue {

namespace {

// Both lists follow the order of their enums, because a value is cast to an index on writing and
// the index back to a value on reading: InFlight is 1 and is stored as "in_flight".
constexpr std::array<const char*, 3> stateNames{"pending", "in_flight", "failed"};
constexpr std::array<const char*, 3> operationNames{"insert", "update", "delete"};

// A name that is not in the list gives the enum's first value, so an unknown state reads as
// Pending and an unknown operation as Insert.
template <class Enum, size_t N>
Enum byName(const std::array<const char*, N>& names, const std::string& name) {
    for (size_t i = 0; i < N; ++i) {
        if (name == names[i]) {
            return Enum(i);
        }
    }
    return Enum(0);
}

// AUTOINCREMENT keeps SQLite from giving a removed change's id to a later one. Ids it assigns
// start at 1, which leaves 0 free to mark an entry not yet stored.
const char* createTable = "CREATE TABLE IF NOT EXISTS sync_outbox ("
                          "change_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "entity TEXT NOT NULL, object_key INTEGER, operation TEXT NOT NULL, "
                          "payload TEXT NOT NULL, state TEXT NOT NULL, "
                          "attempts INTEGER NOT NULL DEFAULT 0)";

} // namespace

const char* outboxStateName(OutboxState state) {
    return stateNames[size_t(state)];
}

SchemaExtension SyncOutbox::schemaExtension() {
    return {"sync_outbox", [](SqliteConnection& db) { return db.exec(createTable); },
            [](SqliteConnection& db) -> platform::Result<bool> {
                // Rows in every state count, failed ones included.
                auto query = db.prepare("SELECT COUNT(*) FROM sync_outbox");
                if (!query) {
                    return query.error();
                }
                auto row = query->step();
                if (!row) {
                    return row.error();
                }
                return *row && query->integer(0) > 0;
            }};
}

platform::Result<std::unique_ptr<SyncOutbox>>
SyncOutbox::open(const std::shared_ptr<PersistentStoreCoordinator>& coordinator) {
    if (!coordinator) {
        return storeError(StoreErrorNoStore, "the outbox has no store");
    }
    auto connection = coordinator->openConnection();
    if (!connection) {
        return connection.error();
    }
    if (auto made = (*connection)->exec(createTable); !made) {
        return made.error();
    }
    return std::unique_ptr<SyncOutbox>(new SyncOutbox(std::move(*connection)));
}

platform::Result<void> SyncOutbox::put(OutboxEntry& entry) {
    // An id of 0 chooses the INSERT. An UPDATE whose row has been removed matches nothing, yet
    // still succeeds and does not bring the row back.
    auto statement = connection_->prepare(
        entry.changeId ? "UPDATE sync_outbox SET entity = ?1, object_key = ?2, operation = ?3, "
                         "payload = ?4, state = ?5, attempts = ?6 WHERE change_id = ?7"
                       : "INSERT INTO sync_outbox (entity, object_key, operation, payload, "
                         "state, attempts) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!statement) {
        return statement.error();
    }
    statement->bindText(1, entry.entity);
    if (entry.objectKey) {
        statement->bindInteger(2, *entry.objectKey);
    } else {
        statement->bindNull(2);
    }
    statement->bindText(3, operationNames[size_t(entry.operation)])
        .bindText(4, entry.payload.dump())
        .bindText(5, outboxStateName(entry.state))
        .bindInteger(6, entry.attempts);
    // Only the UPDATE has a seventh parameter.
    if (entry.changeId) {
        statement->bindInteger(7, entry.changeId);
    }
    if (auto ran = statement->run(); !ran) {
        return ran;
    }
    if (!entry.changeId) {
        // The row id is kept per connection, so an insert made through another connection cannot
        // be picked up here.
        entry.changeId = connection_->lastInsertRowId();
    }
    return {};
}

platform::Result<void> SyncOutbox::remove(long long changeId) {
    auto statement = connection_->prepare("DELETE FROM sync_outbox WHERE change_id = ?1");
    if (!statement) {
        return statement.error();
    }
    return statement->bindInteger(1, changeId).run();
}

platform::Result<std::vector<OutboxEntry>> SyncOutbox::entries() {
    auto query = connection_->prepare("SELECT change_id, entity, object_key, operation, payload, "
                                      "state, attempts FROM sync_outbox ORDER BY change_id");
    if (!query) {
        return query.error();
    }
    std::vector<OutboxEntry> out;
    for (;;) {
        auto row = query->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return out;
        }
        OutboxEntry entry;
        entry.changeId = query->integer(0);
        entry.entity = query->text(1);
        if (!query->isNull(2)) {
            entry.objectKey = query->integer(2);
        }
        entry.operation = byName<OutboxOperation>(operationNames, query->text(3));
        // With exceptions off, text that does not parse gives a discarded value, which is not an
        // object; it becomes an empty object below and the entry is still returned.
        entry.payload = nlohmann::json::parse(query->text(4), nullptr, false);
        if (!entry.payload.is_object()) {
            entry.payload = nlohmann::json::object();
        }
        entry.state = byName<OutboxState>(stateNames, query->text(5));
        entry.attempts = query->integer(6);
        out.push_back(std::move(entry));
    }
}

} // namespace payment::catalogue
