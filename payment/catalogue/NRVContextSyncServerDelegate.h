#pragma once

#include "payment/catalogue/ManagedObject.h"
#include "payment/catalogue/NRVContextSyncPolicy.h"
#include "payment/model/Value.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace payment::catalogue {

class NRVContextSyncManager;

// The back end's answer about one object: property name to value, as records give it.
using ServerAnswer = std::map<std::string, Value>;
using ServerAnswerCompletion =
    std::function<void(std::optional<ServerAnswer> answer, std::optional<platform::Error> error)>;
using ServerDeletionCompletion = std::function<void(std::optional<platform::Error> error)>;

// Everything entity-specific of a commit: what to do with each changed object, the calls that
// carry it to the back end, and the repair of relations from the answers. Each completion is
// called once, on the main thread; one that never comes is ended by the commit's time-out.
class NRVContextSyncServerDelegate {
public:
    virtual ~NRVContextSyncServerDelegate() = default;

    virtual NRVContextSyncPolicy
    syncManagerSyncPolicyForObject(NRVContextSyncManager& manager,
                                   const ManagedObject::Ptr& object) = 0;
    virtual void syncManagerSyncInsertionOfNewObject(NRVContextSyncManager& manager,
                                                     const ManagedObject::Ptr& object,
                                                     ServerAnswerCompletion completion) = 0;
    virtual void syncManagerSyncChangesOfObject(NRVContextSyncManager& manager,
                                                const ManagedObject::Ptr& object,
                                                ServerAnswerCompletion completion) = 0;
    virtual void syncManagerSyncDeletionOfObject(NRVContextSyncManager& manager,
                                                 const ManagedObject::Ptr& object,
                                                 ServerDeletionCompletion completion) = 0;
    virtual void syncManagerEnsureIntegrityOfRelationshipsOfCleanObject(
        NRVContextSyncManager& manager, const ManagedObject::Ptr& cleanObject,
        const std::optional<ServerAnswer>& answer) = 0;
    // An insertion whose earlier call may have reached the back end (its answer was lost, or
    // the program ended while it was on its way): the back end's catalogue is read first and
    // a record made by that call is taken as the answer; only when there is none is the
    // object created. The default sends the insertion.
    virtual void syncManagerReconcileInsertionOfObject(NRVContextSyncManager& manager,
                                                       const ManagedObject::Ptr& object,
                                                       ServerAnswerCompletion completion) {
        syncManagerSyncInsertionOfNewObject(manager, object, std::move(completion));
    }
};

} // namespace payment::catalogue
