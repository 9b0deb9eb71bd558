#include "payment/catalogue/NRVContextSyncCommit.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace payment::catalogue {

namespace {

ObjectIds idsOf(const ManagedObjectContext::Objects& objects) {
    ObjectIds ids;
    for (const auto& object : objects) {
        ids.insert(object->objectID());
    }
    return ids;
}

} // namespace

// Runs on the main queue while the commit queue waits.
void NRVContextSyncManager::repairConfirmedObjects(Commit& commit) {
    if (auto delegate = serverDelegate()) {
        auto touched = cleanContext_->insertedObjects();
        auto updated = cleanContext_->updatedObjects();
        touched.insert(touched.end(), updated.begin(), updated.end());
        for (const Ptr& clean : touched) {
            auto answer = commit.answers.find(clean->objectID());
            delegate->syncManagerEnsureIntegrityOfRelationshipsOfCleanObject(
                *this, clean,
                answer == commit.answers.end() ? std::nullopt : std::optional(answer->second));
        }
    }
    commit.cleanUpdated = idsOf(cleanContext_->updatedObjects());
    commit.cleanDeleted = idsOf(cleanContext_->deletedObjects());
}

// Runs on the main queue while the commit queue waits, once the confirmed changes were saved
// (or not): only once they are in the store are the dirty copies replaced, so that a failed
// save loses nothing.
NRVContextSyncCommitResult
NRVContextSyncManager::finishCommit(Commit& commit, const platform::Result<void>& saved) {
    NRVContextSyncCommitResult result;
    if (!saved) {
        failWholeCommit(commit, result, saved.error());
    } else {
        replaceConfirmedInsertions(commit);
        refreshConfirmedObjects(commit, commit.cleanUpdated, commit.cleanDeleted);
        result.dirtyToClean = commit.dirtyToClean;
    }
    result.failed = commit.failed;
    for (const std::vector<Ptr>* waiting : {&commit.inserted, &commit.updated, &commit.deleted}) {
        for (const Ptr& object : *waiting) {
            result.released.insert(object->objectID());
        }
    }
    settleOutbox(commit, result);
    return result;
}

void NRVContextSyncManager::failWholeCommit(Commit& commit, NRVContextSyncCommitResult& result,
                                            const platform::Error& error) {
    cleanContext_->reset();
    for (const ObjectId& id : commit.committed) {
        if (commit.failed.insert(id).second && id.temporary) {
            // The back end made it: the next attempt reads it back instead of creating it.
            uncertainInsertions_.insert(id);
        }
    }
    commit.dirtyToClean.clear();
    platform::Error failure(kNRVContextSyncManagerErrorDomain, NRVContextSyncErrorCleanSave,
                            "the confirmed changes could not be saved");
    failure.underlying = std::make_shared<platform::Error>(error);
    result.error = failure;
}

// Objects that pointed at a replaced insertion point at its confirmed copy instead.
void NRVContextSyncManager::replaceConfirmedInsertions(Commit& commit) {
    for (const auto& [dirtyId, clean] : commit.cleanInsertions) {
        Ptr dirty = dirtyContext_->objectRegisteredForID(dirtyId);
        auto replacement = dirtyContext_->existingObjectWithID(clean->objectID());
        if (!dirty || !replacement) {
            continue;
        }
        for (const Ptr& other : dirtyContext_->registeredObjects()) {
            if (other == dirty || !other->hasChanges()) {
                continue;
            }
            for (const auto& relation : other->entity().relations) {
                if (!relation.toMany && other->toOneId(relation.name) == dirtyId) {
                    other->setToOne(relation.name, *replacement);
                }
            }
        }
        dirtyContext_->deleteObject(dirty);
    }
}

void NRVContextSyncManager::refreshConfirmedObjects(Commit& commit, const ObjectIds& cleanUpdated,
                                                    const ObjectIds& cleanDeleted) {
    for (const ObjectIds* ids :
         std::initializer_list<const ObjectIds*>{&cleanUpdated, &cleanDeleted, &commit.refresh}) {
        for (const ObjectId& id : *ids) {
            if (Ptr dirty = dirtyContext_->objectRegisteredForID(id)) {
                dirtyContext_->refreshObject(dirty, false);
            }
        }
    }
}

// Confirmed and refresh-only changes leave the outbox; failed ones wait a growing pause;
// objects still waiting for a parent are released for a later commit.
void NRVContextSyncManager::settleOutbox(Commit& commit, NRVContextSyncCommitResult& result) {
    const auto now = platform::mainQueue().clock().now();
    for (const ObjectId& id : commit.committed) {
        if (!commit.failed.count(id)) {
            dropEntry(id);
            continue;
        }
        OutboxEntry& entry = entries_[id];
        entry.state = OutboxState::Failed;
        double exponent = double(std::max<long long>(entry.attempts - 1, 0));
        double pause = std::min(options_.firstRetryPause * std::pow(2.0, std::min(exponent, 30.0)),
                                options_.longestRetryPause);
        notBefore_[id] = now + platform::seconds(pause);
        writeEntry(id);
    }
    for (const ObjectId& id : commit.refresh) {
        dropEntry(id);
    }
    for (const ObjectId& id : result.released) {
        entries_[id].state = OutboxState::Pending;
        writeEntry(id);
    }
    for (const ObjectIds* ids : {&commit.committed, &commit.refresh, &result.released}) {
        for (const ObjectId& id : *ids) {
            inSync_.erase(id);
        }
    }
}

} // namespace payment::catalogue
