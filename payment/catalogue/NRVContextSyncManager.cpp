/*
 * Moves edits from the dirty context to the server and lets the confirmed ones come back through
 * the clean context. A commit is assembled on the main queue, where due objects are claimed in
 * inSync_ and noted in the outbox, and then runs as a job on the serial commit queue. The job
 * enters the main queue synchronously for passes and bookkeeping, and stays on its own queue to
 * wait for calls and to save the clean context. That save triggers a notification whose changes
 * are merged into the dirty context before the commit is finished. The bookkeeping maps are keyed
 * by dirty object id.
 */
#include "payment/catalogue/NRVContextSyncManager.h"

#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/NRVContextSyncCommit.h"
#include "payment/catalogue/PendingCalls.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

#include <algorithm>

namespace payment::catalogue {

NRVContextSyncManager::NRVContextSyncManager(std::shared_ptr<ManagedObjectContext> dirty,
                                             std::weak_ptr<NRVContextSyncServerDelegate> delegate,
                                             Options options)
    : dirtyContext_(std::move(dirty)), serverDelegate_(std::move(delegate)), options_(options),
      commitQueue_(std::make_shared<platform::SerialQueue>("de.NRVContextSyncManager.commitQueue")),
      syncGroup_(std::make_shared<PendingCalls>()) {}

platform::Result<std::shared_ptr<NRVContextSyncManager>>
NRVContextSyncManager::initWithDirtyContext(std::shared_ptr<ManagedObjectContext> dirtyContext,
                                            std::weak_ptr<NRVContextSyncServerDelegate> delegate,
                                            Options options) {
    // Both contexts must share one store, so a context without a coordinator is refused before
    // anything is built.
    if (!dirtyContext || !dirtyContext->persistentStoreCoordinator()) {
        return storeError(StoreErrorNoStore, "the sync manager needs a context on a store");
    }
    // The constructor is private, which rules out make_shared. Setup is a separate step because it
    // can fail and a constructor could not return that error.
    std::shared_ptr<NRVContextSyncManager> manager(
        new NRVContextSyncManager(std::move(dirtyContext), std::move(delegate), options));
    if (auto made = manager->setupCleanContextFromDirtyContext(); !made) {
        return made.error();
    }
    return manager;
}

NRVContextSyncManager::~NRVContextSyncManager() {
    // The observer captures a bare this, so it must be gone before the members are.
    platform::NotificationCenter::defaultCenter().removeObserver(saveObserver_);
}

platform::Result<void> NRVContextSyncManager::setupCleanContextFromDirtyContext() {
    const auto& coordinator = dirtyContext_->persistentStoreCoordinator();
    // The outbox is opened first: if that fails, no observer has been registered and no clean
    // context exists.
    auto outbox = SyncOutbox::open(coordinator);
    if (!outbox) {
        return outbox.error();
    }
    outbox_ = std::move(*outbox);
    cleanContext_ = std::make_shared<ManagedObjectContext>(coordinator);
    // Used only to compare addresses: other contexts post the same notification, and merging the
    // dirty context's own saves back into it is not wanted here.
    const void* clean = cleanContext_.get();
    saveObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kManagedObjectContextDidSaveNotification,
        [this, clean](const platform::Notification& notification) {
            if (notification.sender == clean) {
                cleanManagedObjectContextSaved(notification);
            }
        });
    return {};
}

void NRVContextSyncManager::cleanManagedObjectContextSaved(
    const platform::Notification& notification) {
    auto changes = notification.userInfo.find("changes");
    if (changes == notification.userInfo.end()) {
        return;
    }
    // The pointer form of any_cast gives null for another payload type, so such a notification is
    // ignored instead of throwing.
    if (const auto* saved = std::any_cast<ContextDidSave>(&changes->second)) {
        // The clean context saves on the commit queue; the dirty context is the main queue's.
        // The merge is posted ahead of the commit's end there.
        platform::runOnMainQueue([dirty = dirtyContext_, saved = *saved] {
            // The lambda owns a copy of the changes and a reference to the dirty context, so it
            // depends neither on the notification nor on the manager still being there.
            dirty->mergeChangesFromContextDidSave(saved);
        });
    }
}

// The maps are emptied together with the contexts because their keys are ids of objects whose
// unsaved changes are being dropped. The stored rows remain for resumePendingChanges to read.
void NRVContextSyncManager::reset() {
    inSync_.clear();
    entries_.clear();
    notBefore_.clear();
    uncertainInsertions_.clear();
    cleanContext_->reset();
    dirtyContext_->reset();
}

// True from the moment takeObjects claims the object until settleOutbox lets it go, so it also
// covers commits still queued behind the running one. A null object gives false.
bool NRVContextSyncManager::isObjectCurrentlySyncingOrWaitingSync(const Ptr& object) const {
    return object && inSync_.count(object->objectID()) > 0;
}

NRVContextSyncManager::Ptr NRVContextSyncManager::objectFromContext(ManagedObjectContext* context,
                                                                    const Ptr& object) {
    // A temporary id means nothing outside the context that made it, so such an object is turned
    // down even if it belongs to the given context.
    if (!context || !object || object->objectID().temporary) {
        return nullptr;
    }
    if (object->managedObjectContext() == context) {
        return object;
    }
    auto existing = context->existingObjectWithID(object->objectID());
    return existing ? *existing : nullptr;
}

NRVContextSyncManager::Ptr
NRVContextSyncManager::cleanObjectForDirtyObject(const Ptr& dirtyObject) {
    if (Ptr clean = objectFromContext(cleanContext_.get(), dirtyObject)) {
        return clean;
    }
    // An unsaved insertion has no id the contexts share. Its clean copy can be found only while a
    // commit runs, through the map that commit keeps; outside a commit the answer is null.
    if (!dirtyObject || !dirtyObject->objectID().temporary || !running_) {
        return nullptr;
    }
    auto made = running_->cleanInsertions.find(dirtyObject->objectID());
    return made == running_->cleanInsertions.end() ? nullptr : made->second;
}

NRVContextSyncManager::Ptr
NRVContextSyncManager::dirtyObjectForCleanObject(const Ptr& cleanObject) {
    return objectFromContext(dirtyContext_.get(), cleanObject);
}

NRVContextSyncManager::Ptr
NRVContextSyncManager::cleanObjectOfEntityType(long type, std::optional<long long> identifier) {
    return objectOfEntityType(*cleanContext_, type, identifier);
}

// The set is filled when a confirmed insertion could not be saved or when an uncertain one is
// resumed, and an id leaves it when its outbox entry is dropped.
bool NRVContextSyncManager::insertionMayHaveReachedServer(const Ptr& dirtyObject) const {
    return dirtyObject && uncertainInsertions_.count(dirtyObject->objectID()) > 0;
}

// Reads the entries in memory, not the store, so rows left from an earlier run show up only after
// resumePendingChanges.
std::optional<OutboxState>
NRVContextSyncManager::outboxStateForObject(const Ptr& dirtyObject) const {
    auto found = dirtyObject ? entries_.find(dirtyObject->objectID()) : entries_.end();
    return found == entries_.end() ? std::nullopt : std::optional(found->second.state);
}

// Commit entry.

bool NRVContextSyncManager::discardUnchangedUpdates() {
    bool refreshed = false;
    for (const Ptr& object : dirtyContext_->updatedObjects()) {
        auto changed = object->changedValues();
        bool differs = std::any_of(changed.begin(), changed.end(), [&](const auto& entry) {
            return object->valueChangedForKey(entry.first);
        });
        if (!differs) {
            dirtyContext_->refreshObject(object, false);
            refreshed = true;
        }
    }
    return refreshed;
}

void NRVContextSyncManager::commitChangesWithCompletionBlock(CommitCompletion completion) {
    // Even with nothing to send, the completion is called with an empty result, and through the
    // queue, so callers never see it run inside their own call.
    auto nothing = [completion] {
        if (completion) {
            platform::mainQueue().async([completion] { completion({}); });
        }
    };
    if (!dirtyContext_->hasChanges() || !serverDelegate()) {
        nothing();
        return;
    }
    // Must come before the updated objects are listed, or unchanged ones would be claimed, written
    // to the outbox and sent.
    discardUnchangedUpdates();
    auto commit = std::make_shared<Commit>();
    // Insertions go first so that their entries exist when the payload of an updated object refers
    // to one of them.
    commit->inserted = takeObjects(dirtyContext_->insertedObjects(), OutboxOperation::Insert);
    commit->updated = takeObjects(dirtyContext_->updatedObjects(), OutboxOperation::Update);
    commit->deleted = takeObjects(dirtyContext_->deletedObjects(), OutboxOperation::Delete);
    if (commit->remaining() == 0) {
        nothing();
        return;
    }
    commitChangesOfObjects(commit, std::move(completion));
}

// The exact end of the pause already counts as due, and an id without a pause is due at once. With
// a first pause of 2 seconds, a change whose third attempt failed at second 10 waits 2 × 4 = 8
// seconds and is due from second 18.
bool NRVContextSyncManager::isDue(const ObjectId& id) const {
    auto pause = notBefore_.find(id);
    return pause == notBefore_.end() || platform::mainQueue().clock().now() >= pause->second;
}

std::vector<NRVContextSyncManager::Ptr>
NRVContextSyncManager::takeObjects(const ManagedObjectContext::Objects& objects,
                                   OutboxOperation operation) {
    std::vector<Ptr> taken;
    for (const Ptr& object : objects) {
        const ObjectId& id = object->objectID();
        // Skipping claimed ids keeps an object out of two commits at once when a second commit is
        // requested before the first has ended.
        if (inSync_.count(id) || !isDue(id)) {
            continue;
        }
        inSync_.insert(id);
        // A retried change finds its earlier entry here, so its change id and count of attempts
        // carry on.
        OutboxEntry& entry = entries_[id];
        entry.operation = operation;
        writeEntry(id);
        taken.push_back(object);
    }
    return taken;
}

void NRVContextSyncManager::commitChangesOfObjects(std::shared_ptr<Commit> commit,
                                                   CommitCompletion completion) {
    // The job hands its reference back to the main queue when it ends, so that the manager (and
    // its queue) is never destroyed on the queue it owns.
    auto holder = std::make_shared<std::shared_ptr<NRVContextSyncManager>>(shared_from_this());
    commitQueue_->async([holder, commit, completion] {
        // Moving out of the holder leaves the job without a reference of its own. The extra
        // pointer is needed because a captured copy would be const in this lambda and could not be
        // moved from.
        std::shared_ptr<NRVContextSyncManager> self = std::move(*holder);
        self->runCommitJob(commit, completion);
        platform::mainQueue().async([self = std::move(self)] {});
    });
}

// On the commit queue: jobs run one at a time; every pass and every touch of the dirty context
// runs on the main queue while this queue waits.
void NRVContextSyncManager::runCommitJob(const std::shared_ptr<Commit>& commit,
                                         const CommitCompletion& completion) {
    platform::MainQueue& main = platform::mainQueue();
    // Synchronous calls to the main queue would deadlock from the main thread, so this job must
    // stay on the commit queue.
    main.sync([&] {
        running_ = commit;
        postCommitStarted();
    });
    size_t before = commit->remaining();
    while (before != 0) {
        size_t after = 0;
        main.sync([&] { after = runPass(commit); });
        // Only the commit queue blocks here; the main queue remains free between passes.
        syncGroup_->wait();
        // Stops when nothing is left or a pass made no headway. With 5 waiting, a pass that leaves
        // 2 is followed by another; if that also leaves 2, the loop ends and finishCommit releases
        // them for a later commit.
        if (after == 0 || after >= before) {
            break;
        }
        before = after;
    }
    // Has to precede the save, because it may still change clean objects and it collects the ids
    // of the pending updates and deletions.
    main.sync([&] { repairConfirmedObjects(*commit); });
    // The store work of the commit, here so that the till stays free while the store writes:
    // between the passes and the end of the commit the main queue leaves the clean context
    // alone.
    platform::Result<void> saved = cleanContext_->save();
    NRVContextSyncCommitResult result;
    main.sync([&] {
        result = finishCommit(*commit, saved);
        postCommitCompleted(*commit);
        // Cleared only after finishCommit and the notification, so observers can still look up
        // clean copies of insertions.
        running_.reset();
    });
    main.async([completion, result] {
        if (completion) {
            completion(result);
        }
    });
}

void NRVContextSyncManager::postCommitStarted() {
    platform::Notification notification{kNRVContextSyncManagerNotificationCommitStarted, this, {}};
    // Observers get a copy of the set, which later changes to inSync_ do not touch.
    notification
        .userInfo[kNRVContextSyncManagerNotificationUserInfoSetOfAllObjectIDsInSyncOrWaiting] =
        ObjectIds(inSync_);
    platform::NotificationCenter::defaultCenter().post(notification);
}

void NRVContextSyncManager::postCommitCompleted(const Commit& commit) {
    platform::Notification notification{
        kNRVContextSyncManagerNotificationCommitCompleted, this, {}};
    // The outbox is settled by now, so these ids belong to other commits that are still waiting.
    notification
        .userInfo[kNRVContextSyncManagerNotificationUserInfoSetOfAllObjectIDsInSyncOrWaiting] =
        ObjectIds(inSync_);
    notification.userInfo[kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsInCommit] =
        ObjectIds(commit.committed);
    notification.userInfo[kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsRefreshed] =
        ObjectIds(commit.refresh);
    platform::NotificationCenter::defaultCenter().post(notification);
}

} // namespace payment::catalogue
