/*
 * Walks the objects of one commit, sends those that are due to the back end through the server
 * delegate, and applies the answers to the clean context. Objects told to wait stay in the
 * commit's lists for a later pass. A call enters the sync group and leaves it once, whether the
 * delegate answers, the timer fires or there is no delegate. Confirmed insertions and updates are
 * recorded in the commit's maps from dirty to clean ids; failures go into its failed set and, for
 * insertions that may have got through, into uncertainInsertions_, which the next attempt reads.
 */
#include "payment/catalogue/NRVContextSyncCommit.h"
#include "payment/catalogue/PendingCalls.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

namespace payment::catalogue {

namespace {

// Refusals come from the back end itself; any other failure (a lost connection, a time-out)
// may have happened after the back end made the change.
constexpr const char* kServerRefusalDomain = "JSONRPCServerError";

platform::Error timedOut() {
    return {kNRVContextSyncManagerErrorDomain, NRVContextSyncErrorTimedOut,
            "the back end did not answer in time"};
}

} // namespace

// Inserted objects first, so that parents get their ids before their children ask.
size_t NRVContextSyncManager::runPass(const std::shared_ptr<Commit>& commit) {
    passOverSet(commit, commit->inserted, OutboxOperation::Insert);
    passOverSet(commit, commit->deleted, OutboxOperation::Delete);
    passOverSet(commit, commit->updated, OutboxOperation::Update);
    return commit->remaining();
}

void NRVContextSyncManager::passOverSet(const std::shared_ptr<Commit>& commit,
                                        std::vector<Ptr>& objects, OutboxOperation operation) {
    auto delegate = serverDelegate();
    std::vector<Ptr> waiting;
    // Walks a copy, so the loop does not depend on the list staying unchanged while delegate code
    // runs; the list itself is replaced at the end by the objects that wait.
    for (const Ptr& object : std::vector<Ptr>(objects)) {
        NRVContextSyncPolicy policy = delegate
                                          ? delegate->syncManagerSyncPolicyForObject(*this, object)
                                          : NRVContextSyncPolicy::Wait;
        switch (policy) {
        case NRVContextSyncPolicy::SyncNow:
            callServer(commit, object, operation);
            break;
        case NRVContextSyncPolicy::RefreshOnly:
            commit->refresh.insert(object->objectID());
            break;
        case NRVContextSyncPolicy::Drop:
            inSync_.erase(object->objectID());
            dropEntry(object->objectID());
            break;
        // Wait lands here, and so does a value outside the enum: an unexpected policy postpones
        // the change instead of losing it.
        default:
            waiting.push_back(object);
        }
    }
    objects = std::move(waiting);
}

void NRVContextSyncManager::callServer(const std::shared_ptr<Commit>& commit, const Ptr& object,
                                       OutboxOperation operation) {
    const ObjectId id = object->objectID();
    // Noted before the outcome is known. A failure adds the id to commit.failed and does not take
    // it out of this set.
    commit->committed.insert(id);
    // Created here if there is none yet. State and attempt count are set before the call goes out,
    // so the entry already says InFlight while the answer is outstanding.
    OutboxEntry& entry = entries_[id];
    entry.state = OutboxState::InFlight;
    ++entry.attempts;
    writeEntry(id);

    // Entered before anything can run finish, which leaves the group: a delegate may answer before
    // its method returns.
    syncGroup_->enter();
    // Both are shared by the copies of finish that the timer and the delegate hold. The first call
    // wins, so an answer that comes after the time-out changes nothing. The timer's id sits behind
    // a pointer because it is known only after finish has captured it.
    auto done = std::make_shared<bool>(false);
    auto timer = std::make_shared<platform::TimerId>(0);
    auto self = shared_from_this();
    auto finish = [self, commit, object, operation, done,
                   timer](const std::optional<ServerAnswer>& answer,
                          const std::optional<platform::Error>& error) {
        if (*done) {
            return;
        }
        *done = true;
        platform::mainQueue().cancel(*timer);
        switch (operation) {
        case OutboxOperation::Insert:
            self->finalizeSyncForInsertedObject(*commit, object, answer, error);
            break;
        case OutboxOperation::Delete:
            self->finalizeSyncForDeletedObject(*commit, object, error);
            break;
        case OutboxOperation::Update:
            self->finalizeSyncForUpdatedObject(*commit, object, answer, error);
            break;
        }
        // Last, so that whoever waits for the group finds this call's outcome already in the
        // commit.
        self->syncGroup_->leave();
    };
    *timer = platform::mainQueue().after(platform::seconds(options_.callTimeout),
                                         [finish] { finish(std::nullopt, timedOut()); });
    auto delegate = serverDelegate();
    if (!delegate) {
        finish(std::nullopt, platform::Error(kNRVContextSyncManagerErrorDomain,
                                             NRVContextSyncErrorTimedOut, "no server delegate"));
        return;
    }
    switch (operation) {
    case OutboxOperation::Insert:
        // An id is in this set when an earlier insertion failed without a refusal from the server;
        // sending it plainly again could make a second record.
        if (uncertainInsertions_.count(id)) {
            delegate->syncManagerReconcileInsertionOfObject(*this, object, finish);
        } else {
            delegate->syncManagerSyncInsertionOfNewObject(*this, object, finish);
        }
        break;
    case OutboxOperation::Delete:
        delegate->syncManagerSyncDeletionOfObject(
            *this, object,
            [finish](const std::optional<platform::Error>& error) { finish(std::nullopt, error); });
        break;
    case OutboxOperation::Update:
        delegate->syncManagerSyncChangesOfObject(*this, object, finish);
        break;
    }
}

void NRVContextSyncManager::finalizeSyncForInsertedObject(
    Commit& commit, const Ptr& dirtyObject, const std::optional<ServerAnswer>& answer,
    const std::optional<platform::Error>& error) {
    // An error counts even if an answer came with it, and a missing answer without an error is a
    // failure too. Only the refusal domain proves that nothing was created; a time-out, for
    // example, leaves the insertion uncertain.
    if (!answer || error) {
        bool refused = error && error->domain == kServerRefusalDomain;
        noteFailure(commit, dirtyObject, error.value_or(platform::Error()), !refused);
        return;
    }
    Ptr clean = cleanContext_->insertNewObjectForEntityForName(dirtyObject->entity().name);
    // The permanent id is obtained before the maps below are filled: they hold the clean object's
    // id, and a temporary one would be replaced at the save.
    if (!clean || !cleanContext_->obtainPermanentIDsForObjects({clean})) {
        if (clean) {
            cleanContext_->deleteObject(clean);
        }
        // The back end made the object: it must not be created a second time.
        noteFailure(commit, dirtyObject,
                    {kNRVContextSyncManagerErrorDomain, NRVContextSyncErrorCleanSave,
                     "the confirmed object could not be kept"},
                    true);
        return;
    }
    clean->safeSetValuesForKeysWithDictionary(*answer);
    commit.dirtyToClean[dirtyObject->objectID()] = clean->objectID();
    commit.answers[clean->objectID()] = *answer;
    commit.cleanInsertions[dirtyObject->objectID()] = clean;
}

void NRVContextSyncManager::finalizeSyncForDeletedObject(
    Commit& commit, const Ptr& dirtyObject, const std::optional<platform::Error>& error) {
    if (error) {
        noteFailure(commit, dirtyObject, *error, false);
        return;
    }
    if (Ptr clean = cleanObjectForDirtyObject(dirtyObject)) {
        cleanContext_->deleteObject(clean);
    } else {
        platform::log("warning inconsistent state. Trying to delete an object from dirtyContext "
                      "that is not present in cleanContext!");
    }
}

void NRVContextSyncManager::finalizeSyncForUpdatedObject(
    Commit& commit, const Ptr& dirtyObject, const std::optional<ServerAnswer>& answer,
    const std::optional<platform::Error>& error) {
    // Null when there is an error, no answer, or no clean counterpart; all three end as a failure,
    // and the error passed in is preferred to the made-up one.
    Ptr clean = answer && !error ? cleanObjectForDirtyObject(dirtyObject) : nullptr;
    if (!clean) {
        noteFailure(commit, dirtyObject,
                    error.value_or(platform::Error(kNRVContextSyncManagerErrorDomain,
                                                   NRVContextSyncErrorCleanSave,
                                                   "no confirmed copy of the object")),
                    false);
        return;
    }
    commit.dirtyToClean[dirtyObject->objectID()] = clean->objectID();
    commit.answers[clean->objectID()] = *answer;
    clean->safeSetValuesForKeysWithDictionary(*answer);
}

// The change stays as it is in the dirty context and in the outbox; it is tried again once its
// pause is over.
void NRVContextSyncManager::noteFailure(Commit& commit, const Ptr& dirtyObject,
                                        const platform::Error& error, bool mayHaveReachedServer) {
    const ObjectId& id = dirtyObject->objectID();
    commit.failed.insert(id);
    if (mayHaveReachedServer) {
        uncertainInsertions_.insert(id);
    }
    platform::log("sync: " + platform::escapedForConsole(id.entity.str()) + " change failed (" +
                  error.domain + " " + std::to_string(error.code) + ")");
}

} // namespace payment::catalogue
