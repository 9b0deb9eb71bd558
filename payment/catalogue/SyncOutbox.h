#pragma once

#include "payment/catalogue/PersistentStoreCoordinator.h"
#include "payment/catalogue/SqliteConnection.h"
#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::catalogue {

// Where one local change stands on its way to the back end.
enum class OutboxState { Pending, InFlight, Failed };
enum class OutboxOperation { Insert, Update, Delete };

// One change not yet confirmed by the back end. `payload` holds what a restart needs to make
// the change again: the object's attributes and its to-one relations (a stored object by
// entity and key, an object still waiting by the change that creates it).
struct OutboxEntry {
    long long changeId = 0;
    std::string entity;
    // The stored object's key; none for an object that is not stored yet.
    std::optional<long long> objectKey;
    OutboxOperation operation = OutboxOperation::Insert;
    nlohmann::json payload = nlohmann::json::object();
    OutboxState state = OutboxState::Pending;
    long long attempts = 0;
};

// The changes waiting for the back end, kept in the store file beside the catalogue, so that
// a change survives a crash or a restart until the back end has confirmed it.
class SyncOutbox {
public:
    // The table, for the store's schema (and its check that nothing is pending before a
    // rebuild).
    static SchemaExtension schemaExtension();

    static platform::Result<std::unique_ptr<SyncOutbox>>
    open(const std::shared_ptr<PersistentStoreCoordinator>& coordinator);

    // Adds the entry (its changeId is set) or, when it has one, replaces it.
    platform::Result<void> put(OutboxEntry& entry);
    platform::Result<void> remove(long long changeId);
    platform::Result<std::vector<OutboxEntry>> entries();

private:
    explicit SyncOutbox(std::unique_ptr<SqliteConnection> connection)
        : connection_(std::move(connection)) {}

    std::unique_ptr<SqliteConnection> connection_;
};

const char* outboxStateName(OutboxState state);

} // namespace payment::catalogue
