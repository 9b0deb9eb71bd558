#pragma once

#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/NRVContextSyncServerDelegate.h"
#include "payment/catalogue/SyncOutbox.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace platform {
class SerialQueue;
}

namespace payment::catalogue {

class PendingCalls;

inline constexpr const char* kNRVContextSyncManagerNotificationCommitStarted =
    "kNRVContextSyncManagerNotificationCommitStarted";
inline constexpr const char* kNRVContextSyncManagerNotificationCommitCompleted =
    "kNRVContextSyncManagerNotificationCommitCompleted";
inline constexpr const char*
    kNRVContextSyncManagerNotificationUserInfoSetOfAllObjectIDsInSyncOrWaiting =
        "kNRVContextSyncManagerNotificationUserInfoSetOfAllObjectIDsInSyncOrWaiting";
inline constexpr const char* kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsInCommit =
    "kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsInCommit";
inline constexpr const char* kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsRefreshed =
    "kNRVContextSyncManagerNotificationUserInfoSetOfObjectIDsRefreshed";

inline constexpr const char* kNRVContextSyncManagerErrorDomain = "de.NRVContextSyncManager.error";
enum NRVContextSyncErrorCode : long {
    // The back end did not answer within the call's time-out.
    NRVContextSyncErrorTimedOut = 1,
    // The confirmed changes could not be saved; nothing was merged.
    NRVContextSyncErrorCleanSave = 2,
    // The change list could not be read from or written to the store.
    NRVContextSyncErrorOutbox = 3,
};

using ObjectIds = std::set<ObjectId>;

// How one commit ended.
struct NRVContextSyncCommitResult {
    // Dirty id to the clean id of every object the back end confirmed.
    std::map<ObjectId, ObjectId> dirtyToClean;
    // Changes whose call was refused or timed out: kept, and tried again at a later commit
    // once their pause is over.
    ObjectIds failed;
    // Changes that waited for a parent that got no server id in this commit: kept for a
    // later commit.
    ObjectIds released;
    // Set when the confirmed changes could not be saved: the commit failed as a whole.
    std::optional<platform::Error> error;
};

// Carries the local edits of the catalogue to the back end through two contexts on one store:
// the dirty one, where the merchant edits freely, and the clean one, which only receives what
// the back end confirmed. A commit runs in passes, so that an object can wait for its parent
// to get a server id earlier in the same commit. Every change taken into a commit is kept in
// the store's outbox until it is confirmed, so that a crash or a refusal loses nothing.
// Used on the main thread; commits wait their turn on the commit queue, which also saves the
// confirmed changes, so that the till stays free while the store writes; the screens hear of the
// commit's end on the main queue.
class NRVContextSyncManager : public std::enable_shared_from_this<NRVContextSyncManager> {
public:
    using Ptr = ManagedObject::Ptr;
    using CommitCompletion = std::function<void(const NRVContextSyncCommitResult& result)>;

    struct Options {
        // Every server call ends by this time (on the main queue's clock) at the latest.
        double callTimeout = 30.0;
        // After the n-th failed attempt a change waits first × 2^(n-1) seconds, at most longest.
        double firstRetryPause = 2.0;
        double longestRetryPause = 300.0;
    };

    static platform::Result<std::shared_ptr<NRVContextSyncManager>>
    initWithDirtyContext(std::shared_ptr<ManagedObjectContext> dirtyContext,
                         std::weak_ptr<NRVContextSyncServerDelegate> serverDelegate,
                         Options options);
    ~NRVContextSyncManager();
    NRVContextSyncManager(const NRVContextSyncManager&) = delete;
    NRVContextSyncManager& operator=(const NRVContextSyncManager&) = delete;

    // Makes the changes the outbox still holds (from before a restart) again in the dirty
    // context, so that the next commit carries them; calls that were on their way are read
    // back from the server first. Answers how many changes were resumed.
    platform::Result<size_t> resumePendingChanges();

    const std::shared_ptr<ManagedObjectContext>& dirtyContext() const { return dirtyContext_; }
    const std::shared_ptr<ManagedObjectContext>& cleanManagedObjectContext() const {
        return cleanContext_;
    }
    std::shared_ptr<NRVContextSyncServerDelegate> serverDelegate() const {
        return serverDelegate_.lock();
    }
    void setServerDelegate(std::weak_ptr<NRVContextSyncServerDelegate> delegate) {
        serverDelegate_ = std::move(delegate);
    }

    // Forgets the bookkeeping and every unsaved change of both contexts; the outbox stays.
    void reset();
    bool isObjectCurrentlySyncingOrWaitingSync(const Ptr& object) const;
    bool isSyncing() const { return !inSync_.empty(); }

    Ptr cleanObjectForDirtyObject(const Ptr& dirtyObject);
    Ptr dirtyObjectForCleanObject(const Ptr& cleanObject);
    static Ptr objectFromContext(ManagedObjectContext* context, const Ptr& object);
    Ptr cleanObjectOfEntityType(long type, std::optional<long long> identifier);

    // Whether an earlier call to create this object may have reached the back end.
    bool insertionMayHaveReachedServer(const Ptr& dirtyObject) const;
    // The change's state in the outbox; none when it holds none for the object.
    std::optional<OutboxState> outboxStateForObject(const Ptr& dirtyObject) const;

    void commitChangesWithCompletionBlock(CommitCompletion completion);

private:
    struct Commit;
    NRVContextSyncManager(std::shared_ptr<ManagedObjectContext> dirty,
                          std::weak_ptr<NRVContextSyncServerDelegate> delegate, Options options);

    platform::Result<void> setupCleanContextFromDirtyContext();
    void cleanManagedObjectContextSaved(const platform::Notification& notification);

    // Taking objects into a commit.
    bool discardUnchangedUpdates();
    bool isDue(const ObjectId& id) const;
    std::vector<Ptr> takeObjects(const ManagedObjectContext::Objects& objects,
                                 OutboxOperation operation);
    void commitChangesOfObjects(std::shared_ptr<Commit> commit, CommitCompletion completion);
    void runCommitJob(const std::shared_ptr<Commit>& commit, const CommitCompletion& completion);

    // One pass and the calls it makes.
    size_t runPass(const std::shared_ptr<Commit>& commit);
    void passOverSet(const std::shared_ptr<Commit>& commit, std::vector<Ptr>& objects,
                     OutboxOperation operation);
    void callServer(const std::shared_ptr<Commit>& commit, const Ptr& object,
                    OutboxOperation operation);

    // Applying answers.
    void finalizeSyncForInsertedObject(Commit& commit, const Ptr& dirtyObject,
                                       const std::optional<ServerAnswer>& answer,
                                       const std::optional<platform::Error>& error);
    void finalizeSyncForDeletedObject(Commit& commit, const Ptr& dirtyObject,
                                      const std::optional<platform::Error>& error);
    void finalizeSyncForUpdatedObject(Commit& commit, const Ptr& dirtyObject,
                                      const std::optional<ServerAnswer>& answer,
                                      const std::optional<platform::Error>& error);
    void noteFailure(Commit& commit, const Ptr& dirtyObject, const platform::Error& error,
                     bool mayHaveReachedServer);
    // The end of a commit: the relations of the confirmed objects are repaired on the main
    // queue, the clean context is saved on the commit queue, and the outcome is applied to
    // the dirty context and the outbox on the main queue again.
    void repairConfirmedObjects(Commit& commit);
    NRVContextSyncCommitResult finishCommit(Commit& commit, const platform::Result<void>& saved);
    void replaceConfirmedInsertions(Commit& commit);
    void refreshConfirmedObjects(Commit& commit, const ObjectIds& cleanUpdated,
                                 const ObjectIds& cleanDeleted);
    void settleOutbox(Commit& commit, NRVContextSyncCommitResult& result);
    void failWholeCommit(Commit& commit, NRVContextSyncCommitResult& result,
                         const platform::Error& error);
    void postCommitStarted();
    void postCommitCompleted(const Commit& commit);

    // Outbox.
    nlohmann::json payloadOf(const Ptr& object) const;
    void writeEntry(const ObjectId& id);
    void dropEntry(const ObjectId& id);
    void restoreEntry(OutboxEntry& entry, std::map<long long, Ptr>& made);

    std::shared_ptr<ManagedObjectContext> dirtyContext_;
    std::shared_ptr<ManagedObjectContext> cleanContext_;
    std::weak_ptr<NRVContextSyncServerDelegate> serverDelegate_;
    Options options_;
    std::shared_ptr<platform::SerialQueue> commitQueue_;
    std::shared_ptr<PendingCalls> syncGroup_;
    std::unique_ptr<SyncOutbox> outbox_;
    platform::NotificationCenter::ObserverId saveObserver_ = 0;

    ObjectIds inSync_;
    std::map<ObjectId, OutboxEntry> entries_;
    std::map<ObjectId, platform::TimePoint> notBefore_;
    ObjectIds uncertainInsertions_;
    std::shared_ptr<Commit> running_;
};

} // namespace payment::catalogue
