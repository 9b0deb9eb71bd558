#pragma once

#include "payment/catalogue/NRVContextSyncManager.h"

#include <vector>

namespace payment::catalogue {

// The state of one running commit; touched on the main thread only.
struct NRVContextSyncManager::Commit {
    std::vector<Ptr> inserted;
    std::vector<Ptr> updated;
    std::vector<Ptr> deleted;
    // Dirty ids sent to the server, and those marked refresh-only, in this commit.
    ObjectIds committed;
    ObjectIds refresh;
    ObjectIds failed;
    std::map<ObjectId, ObjectId> dirtyToClean;
    // The server's answer by clean id.
    std::map<ObjectId, ServerAnswer> answers;
    // Clean objects inserted in this commit by the dirty id they stand for.
    std::map<ObjectId, Ptr> cleanInsertions;
    // The clean objects the final save updates and deletes.
    ObjectIds cleanUpdated;
    ObjectIds cleanDeleted;

    size_t remaining() const { return inserted.size() + updated.size() + deleted.size(); }
};

} // namespace payment::catalogue
