#pragma once

#include "payment/catalogue/FetchRequest.h"
#include "payment/catalogue/ManagedObject.h"
#include "payment/catalogue/ObjectIdRenames.h"
#include "payment/catalogue/ObjectRegistry.h"
#include "payment/catalogue/PersistentStoreCoordinator.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace payment::catalogue {

// Name of the notification a context posts on the default centre after each successful save;
// its userInfo holds "changes": a ContextDidSave.
inline constexpr const char* kManagedObjectContextDidSaveNotification =
    "ManagedObjectContextDidSaveNotification";

// What one save wrote, by permanent id.
struct ContextDidSave {
    const void* context = nullptr;
    std::string storeIdentifier;
    ObjectIdSet inserted;
    ObjectIdSet updated;
    ObjectIdSet deleted;

    // The same changes cut into parts of at most `objects` objects, the deletions first. A
    // context on the main queue takes a large save in part by part, one part a turn, so that
    // the queue is never held for long.
    std::vector<ContextDidSave> mainQueueTurns(size_t objects = 500) const;
};

// Which objects a partial save writes.
using SaveScope = std::function<bool(const ManagedObject&)>;

// A scratch pad over the store: an identity map (one object per id), the sets of inserted,
// updated and deleted objects, save, refresh, merge of another context's save, and reset. A
// context and its objects belong to the thread that uses them; it has its own connection.
class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
    using Ptr = std::shared_ptr<ManagedObject>;
    using Objects = std::vector<Ptr>;

    // Without a coordinator the context works in memory only and cannot save or fetch stored
    // rows.
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    virtual ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const {
        return coordinator_;
    }
    const ManagedObjectModel& model() const;

    // A new object of the entity, with a temporary id; none for an unknown or abstract entity.
    Ptr insertNewObjectForEntityForName(const std::string& entityName);
    template <class T> std::shared_ptr<T> insertNew(const std::string& entityName) {
        return std::dynamic_pointer_cast<T>(insertNewObjectForEntityForName(entityName));
    }
    // Marks the object deleted: relations to it are cleared on both sides, cascade targets are
    // deleted too. An inserted object simply leaves the context.
    void deleteObject(const Ptr& object);

    Ptr objectRegisteredForID(const ObjectId& id) const;
    // The registered object, else the stored row read into this context.
    platform::Result<Ptr> existingObjectWithID(const ObjectId& id);

    platform::Result<Objects> executeFetchRequest(const FetchRequest& request);
    platform::Result<std::vector<ObjectId>> fetchObjectIDs(const FetchRequest& request);
    platform::Result<size_t> countForFetchRequest(const FetchRequest& request);
    // The stored objects of an entity and its sub-entities that have a back-end identifier,
    // by it, read in one pass without reading the objects. Changes not saved are not seen.
    platform::Result<std::unordered_map<long long, ObjectId>>
    storedObjectIdsByIdentifier(const std::string& entityName);

    bool hasChanges() const;
    Objects insertedObjects() const;
    Objects updatedObjects() const;
    Objects deletedObjects() const;
    Objects registeredObjects() const;

    // Writes every change in one transaction; on failure nothing is written and the context
    // keeps its changes. Ends the transaction that parts were written in, if any.
    platform::Result<void> save();
    // Writes the changes of the objects in scope only; the others stay pending. A relation
    // from an object in scope to an object not yet saved stays pending too.
    platform::Result<void> save(const SaveScope& scope);
    // Writes every change inside a transaction that stays open: the next save writes the rest
    // and commits them all as one, and posts one notification for all. The objects written
    // that nothing but the context holds leave it, so that a download of a whole catalogue
    // never holds all of its objects at once; they are read again when asked. Answers the
    // permanent ids given, for callers that keep ids of their own. When a part or the closing
    // save fails, nothing of the parts is kept, and every later save fails with that error:
    // the objects that left cannot be written again.
    platform::Result<ObjectIdRenames> savePart();
    // Gives the inserted objects their permanent ids now (rows are reserved in the store).
    platform::Result<void> obtainPermanentIDsForObjects(const Objects& objects);

    // Reads the object's stored values again. Without merge its changes are dropped; with merge
    // they are kept on top of the stored values.
    virtual void refreshObject(const Ptr& object, bool mergeChanges);
    // Takes in what another context saved: deleted objects leave, the others are refreshed with
    // merge.
    void mergeChangesFromContextDidSave(const ContextDidSave& changes);
    // Forgets every object and change, the parts written since the last save included.
    void reset();

    std::string uriRepresentation(const ObjectId& id) const;
    std::optional<ObjectId> managedObjectIDForURIRepresentation(const std::string& uri) const;

private:
    friend class ManagedObject;
    friend class ObjectLoader;
    struct SavePlan;

    platform::Result<SqliteConnection*> connection();
    // On the context's connection, opened first when it is not yet.
    platform::Result<SqliteTransaction> beginTransaction();
    // Reads a stored object's to-many relation into its current and committed values, and with
    // `readTargets` the targets not held yet as well; false when it cannot be read.
    bool faultInToMany(const ManagedObject& object, const RelationDescription& relation,
                       bool readTargets = false);
    void faultInAllToMany(const ManagedObject& object) const;
    // The object and the registered objects of its entity stored just after it that `wanted`
    // picks: objects read together sit side by side in the store, and are likely to be asked
    // the same next.
    std::vector<const ManagedObject*>
    neighbours(const ManagedObject& object,
               const std::function<bool(const ManagedObject&)>& wanted) const;
    // Reads the stored target of the object's to-one slot, and with it those of its neighbours
    // of the same entity that the context does not hold yet, by one statement. Best effort:
    // a target it cannot read is read alone when asked.
    void faultInTargets(const ManagedObject& object, std::size_t index, const ObjectId& target);
    // The text of a statement for one purpose and subject (an entity, a relation), made once
    // per context: the model does not change under it.
    const std::string& statementText(const std::string& purpose, const std::string& subject,
                                     const std::function<std::string()>& make);
    void noteChanged(ManagedObject& object);
    void indexChange(const ManagedObject& object, std::size_t index) const;
    // Makes the index of changes by value when changes were made since it was last made.
    void indexChanges() const;
    Ptr registerObject(const Ptr& object);
    Ptr resolve(const ObjectId& id);
    // The target of the object's to-one slot.
    Ptr resolveToOne(const ManagedObject& object, std::size_t index, const ObjectId& target);
    // Moves those of the objects that were given permanent ids to them.
    void renameObjects(const Objects& candidates, const ObjectIdRenames& renamed);
    // The registered objects that may name any of these in their relations: those they name
    // (relations keep their inverses), or every registered object when the model has a
    // relation without an inverse.
    Objects holdersOf(const Objects& objects) const;
    void forget(const ObjectId& id);
    // What the store holds for the object: attributes, to-one targets, and the to-many
    // relations it changed.
    platform::Result<PropertyRow> storedValuesOf(const ManagedObject& object);
    // Inside the transaction of the parts when they are being written, which then fail as a
    // whole when the work fails.
    platform::Result<void>
    inTransaction(const std::function<platform::Result<void>(SqliteConnection&)>& work);
    platform::Result<void> writeChanges(SqliteConnection& db, SavePlan& plan);
    // Gives the plan's new objects their keys before anything is written.
    platform::Result<void> reserveKeys(SqliteConnection& db, SavePlan& plan);
    platform::Result<void> insertWhole(SqliteConnection& db, const ManagedObject& object,
                                       SavePlan& plan);
    platform::Result<void> updateChanged(SqliteConnection& db, const ManagedObject& object,
                                         bool inserted, SavePlan& plan);
    platform::Result<void> writeJoins(SqliteConnection& db, const ManagedObject& object,
                                      bool inserted, SavePlan& plan);
    static void bindProperty(SqliteStatement& statement, int column, const PropertyCell& value,
                             std::size_t index, SavePlan& plan, PropertyMask& pending);
    // What the saves of one notification wrote, by permanent id.
    struct SavedIds {
        std::vector<ObjectId> inserted;
        std::vector<ObjectId> updated;
        std::vector<ObjectId> deleted;
    };
    SavePlan planOf(const SaveScope& scope) const;
    platform::Result<void> commitParts();
    // The saved objects of a part that only the context holds leave it.
    void letGoOfSaved(const SavePlan& plan);
    void failParts(const platform::Error& error);
    // The objects saved take their permanent ids and their saved values as committed ones.
    void settleSaved(SavePlan& plan, SavedIds& saved);
    void finishSave(SavePlan& plan);
    // The ids a fetch weighs, stored rows first. `read` gets the objects of the stored rows
    // that were read whole, in the same order, where the rows come in the ids' order.
    platform::Result<std::vector<ObjectId>> candidateIds(const FetchRequest& request,
                                                         const std::vector<std::string>& entities,
                                                         Objects& read);
    std::vector<ObjectId> insertedOf(const std::vector<std::string>& entities) const;
    std::vector<ObjectId> changedMeeting(const StoredCondition& condition,
                                         const std::vector<std::string>& entities) const;
    void sortObjects(Objects& objects, const std::vector<SortDescriptor>& sort) const;

    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::unique_ptr<SqliteConnection> connection_;
    // The transaction that parts are written in, open from the first part to the next save;
    // declared after the connection, so that it is rolled back before the connection closes.
    std::optional<SqliteTransaction> parts_;
    SavedIds savedInParts_;
    // Why a part or the save closing them failed.
    std::optional<platform::Error> partsError_;
    ObjectRegistry registered_;
    std::set<ObjectId> inserted_;
    std::set<ObjectId> updated_;
    std::set<ObjectId> deleted_;
    // The changed objects by the values written to their indexed keys, for fetches that ask the
    // store's index: the store knows the saved values, this the rest. An entry may be stale
    // (the key written again since); fetches test every candidate again.
    mutable std::map<StoredCondition, std::vector<ObjectId>> changedByValue_;
    mutable bool changesIndexed_ = true;
    long long nextTemporaryKey_ = 1;
    std::unordered_map<std::string, std::string> statementTexts_;
};

} // namespace payment::catalogue
