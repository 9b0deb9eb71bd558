/*
 * Holds one object per id in a registry and records unsaved work as three sets of ids: inserted,
 * updated and deleted. Values and relation targets that are not held yet are read when asked for,
 * through ObjectLoader over a connection opened on first use, and the likely next ones are read
 * along with them. Writes to objects arrive in noteChanged, which also marks the index of changes
 * by value as out of date. Deleting, refreshing and merging another context's save edit the same
 * registry and sets, so an object must be registered under its current id before any of them can
 * find it.
 */
#include "payment/catalogue/ManagedObjectContext.h"

#include "payment/catalogue/ObjectLoader.h"
#include "payment/catalogue/StoreSchema.h"

#include <algorithm>

namespace payment::catalogue {

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

// Callers may hold objects longer than the context lives, so each one's pointer back to it is
// cleared here instead of being left dangling.
ManagedObjectContext::~ManagedObjectContext() {
    registered_.drain([](ManagedObject& object) { object.context_ = nullptr; });
}

// A context without a coordinator still needs entity descriptions to create objects, so it falls
// back on the catalogue's own model.
const ManagedObjectModel& ManagedObjectContext::model() const {
    return coordinator_ ? coordinator_->model() : catalogueModel();
}

// The context owns the connection and keeps it for later calls; callers only borrow the pointer. A
// failed open stores nothing, so the next call tries again.
platform::Result<SqliteConnection*> ManagedObjectContext::connection() {
    if (!coordinator_) {
        return storeError(StoreErrorNoStore, "the context has no store");
    }
    if (!connection_) {
        platform::Result<std::unique_ptr<SqliteConnection>> opened = coordinator_->openConnection();
        if (!opened) {
            return opened.error();
        }
        connection_ = std::move(*opened);
    }
    return connection_.get();
}

bool ManagedObjectContext::faultInToMany(const ManagedObject& object,
                                         const RelationDescription& relation, bool readTargets) {
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return false;
    }
    // The relation must belong to the object's entity: the index is dereferenced without a check.
    std::size_t index = *object.entity().propertyIndex(relation.name);
    // Neighbours that already hold this slot are left out, since writing the stored targets over
    // it would lose their unsaved changes. The object itself is not put to this test.
    std::vector<const ManagedObject*> owners = neighbours(
        object, [index](const ManagedObject& other) { return !other.values_.holds(index); });
    std::vector<long long> keys;
    for (const ManagedObject* owner : owners) {
        keys.push_back(owner->id_.key);
    }
    platform::Result<ObjectLoader::TargetsByOwner> targets =
        ObjectLoader(*this, **db).storedToMany(object.id_.entity, keys, relation, readTargets);
    if (!targets) {
        return false;
    }
    for (const ManagedObject* owner : owners) {
        owner->values_.set(index,
                           PropertyCell(ObjectLoader::takeTargets(*targets, owner->id_.key)));
    }
    return true;
}

std::vector<const ManagedObject*>
ManagedObjectContext::neighbours(const ManagedObject& object,
                                 const std::function<bool(const ManagedObject&)>& wanted) const {
    // The object comes first and is never passed to `wanted`; callers have to allow for that.
    std::vector<const ManagedObject*> owners{&object};
    ObjectId next = object.id_;
    // Only the key moves, so the entity stays the same. From key 10 the ids tried are 11, 12 and
    // so on, kOwnersAtOnce - 1 of them; a gap in the keys makes the batch smaller, not the search
    // longer.
    for (std::size_t i = 1; i < ObjectLoader::kOwnersAtOnce; ++i) {
        ++next.key;
        const Ptr* found = registered_.find(next);
        if (found && wanted(**found)) {
            owners.push_back(found->get());
        }
    }
    return owners;
}

void ManagedObjectContext::faultInTargets(const ManagedObject& object, std::size_t index,
                                          const ObjectId& target) {
    std::vector<long long> keys;
    // A neighbour counts when its slot names a stored object of the target's entity that is not
    // registered yet. Reading a registered one again would gain nothing.
    for (const ManagedObject* owner : neighbours(object, [&](const ManagedObject& other) {
             const PropertyCell* cell = other.values_.find(index);
             ToOneValue id = cell ? cell->target() : ToOneValue();
             return id && id->entity == target.entity && !id->temporary &&
                    !registered_.contains(*id);
         })) {
        const PropertyCell* cell = owner->values_.find(index);
        // The object was not filtered, so its key comes from `target`. The other owners passed the
        // test above, so their cell and its target are known to be there.
        keys.push_back(owner == &object ? target.key : cell->target()->key);
    }
    // Several owners may share a target: keys 7, 3, 7 become 3, 7. The sort is needed because
    // unique only drops equal neighbours.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    platform::Result<SqliteConnection*> db = connection();
    if (db) {
        // A row it fails to read is read alone when asked, and the failure told then.
        (void)ObjectLoader(*this, **db).loadRows(target.entity, keys);
    }
}

void ManagedObjectContext::faultInAllToMany(const ManagedObject& object) const {
    // Property indexes run through the attributes first, then the relations: with 3 attributes and
    // 2 relations this visits 3 and 4.
    for (std::size_t i = object.entity().attributes.size(); i < object.entity().propertyCount();
         ++i) {
        if (object.entity().relationAt(i)->toMany) {
            object.heldProperty(i);
        }
    }
}

const std::string& ManagedObjectContext::statementText(const std::string& purpose,
                                                       const std::string& subject,
                                                       const std::function<std::string()>& make) {
    // The line break keeps the two parts apart, so that "ab" with "c" and "a" with "bc" get
    // different keys.
    std::string key = purpose + "\n" + subject;
    auto found = statementTexts_.find(key);
    if (found == statementTexts_.end()) {
        found = statementTexts_.emplace(std::move(key), make()).first;
    }
    // The reference stays good as more texts are added, because an unordered_map does not move its
    // elements when it grows.
    return found->second;
}

// The registry is keyed by the id the object has now, so the id must be set before this call.
ManagedObjectContext::Ptr ManagedObjectContext::registerObject(const Ptr& object) {
    object->context_ = this;
    registered_.put(object->id_, object);
    return object;
}

ManagedObjectContext::Ptr
ManagedObjectContext::insertNewObjectForEntityForName(const std::string& entityName) {
    const EntityDescription* entity = model().entity(entityName);
    // An entity without a factory is refused like an unknown or abstract one; callers must be
    // ready for null.
    if (!entity || entity->abstract || !entity->make) {
        return nullptr;
    }
    Ptr object = entity->make();
    object->entity_ = entity;
    // Temporary keys count up from 1 and reset() does not start them again, so an id kept from
    // before a reset cannot match a newer object.
    object->id_ = ObjectId{entity->entityName, nextTemporaryKey_++, true};
    ObjectLoader::initialiseEmpty(*object);
    inserted_.insert(object->id_);
    return registerObject(object);
}

void ManagedObjectContext::noteChanged(ManagedObject& object) {
    // A temporary id is an inserted object's: never deleted, never merely updated.
    if (!object.id_.temporary) {
        if (deleted_.count(object.id_)) {
            return;
        }
        // An inserted object may already have a permanent id, given ahead of its save. It must
        // stay out of updated_, since it is still to be inserted.
        if (!inserted_.count(object.id_)) {
            updated_.insert(object.id_);
        }
    }
    // Made again when a fetch next asks: a download writes many objects between fetches.
    changesIndexed_ = false;
}

// Lists the object under the pair of key and current value, for keys the store indexes. Empty
// values are not listed, so a search for them finds nothing here.
void ManagedObjectContext::indexChange(const ManagedObject& object, std::size_t index) const {
    const PropertyCell* value = object.values_.find(index);
    const std::string& key = object.entity_->propertyName(index);
    if (!value || value->isEmpty() || !StoreSchema::isIndexed(*object.entity_, key)) {
        return;
    }
    std::vector<ObjectId>& ids = changedByValue_[StoredCondition{key, value->value()}];
    if (ids.empty() || ids.back() != object.id_) {
        ids.push_back(object.id_);
    }
}

// Builds the whole index again from the changed slots of inserted and updated objects. Ten writes
// between two fetches thus cost one rebuild, and none is made while the flag still holds.
void ManagedObjectContext::indexChanges() const {
    if (changesIndexed_) {
        return;
    }
    changesIndexed_ = true;
    changedByValue_.clear();
    for (const std::set<ObjectId>* changed : {&inserted_, &updated_}) {
        for (const ObjectId& id : *changed) {
            if (Ptr object = objectRegisteredForID(id)) {
                for (std::size_t i = 0; i < object->entity_->propertyCount(); ++i) {
                    if (object->changedAt(i)) {
                        indexChange(*object, i);
                    }
                }
            }
        }
    }
}

// Looks in the registry alone and never reads the store; null means not held here, not that the
// object does not exist.
ManagedObjectContext::Ptr ManagedObjectContext::objectRegisteredForID(const ObjectId& id) const {
    const Ptr* found = registered_.find(id);
    return found ? *found : nullptr;
}

// Turns a failed read into null. Use existingObjectWithID where the reason matters.
ManagedObjectContext::Ptr ManagedObjectContext::resolve(const ObjectId& id) {
    if (Ptr registered = objectRegisteredForID(id)) {
        return registered;
    }
    platform::Result<Ptr> loaded = existingObjectWithID(id);
    return loaded ? *loaded : nullptr;
}

ManagedObjectContext::Ptr ManagedObjectContext::resolveToOne(const ManagedObject& object,
                                                             std::size_t index,
                                                             const ObjectId& target) {
    if (Ptr registered = objectRegisteredForID(target)) {
        return registered;
    }
    // A temporary id has no stored row, and without a coordinator there is no store to read.
    // Otherwise the batch normally registers the target, and resolve below then finds it or reads
    // it alone.
    if (!target.temporary && coordinator_) {
        faultInTargets(object, index, target);
    }
    return resolve(target);
}

platform::Result<ManagedObjectContext::Ptr>
ManagedObjectContext::existingObjectWithID(const ObjectId& id) {
    // Asking the registry first keeps one object per id and its unsaved changes. An object marked
    // deleted is still registered, so it is answered too.
    if (Ptr registered = objectRegisteredForID(id)) {
        return registered;
    }
    if (id.temporary) {
        return storeError(StoreErrorNotFound, "no object with a temporary id of another context");
    }
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    return ObjectLoader(*this, **db).load(id);
}

void ManagedObjectContext::deleteObject(const Ptr& object) {
    // The test for deleted objects also ends cascades that run in a circle: if A cascades to B and
    // B back to A, the second call for A returns here.
    if (!object || object->context_ != this || deleted_.count(object->id_)) {
        return;
    }
    std::vector<Ptr> cascade;
    for (const RelationDescription& relation : object->entity().relations) {
        if (!relation.toMany) {
            object->setToOne(relation.name, nullptr);
            continue;
        }
        for (const Ptr& target : object->toMany(relation.name)) {
            if (relation.deleteRule == DeleteRule::Cascade) {
                // Targets are only gathered here and deleted once this object is marked, so a
                // cascade that leads back finds it already done.
                cascade.push_back(target);
            }
            object->removeFromMany(relation.name, target);
        }
    }
    // Clearing the relations above may have marked the object updated, so this has to come after
    // the loop; a deleted object must not be written as an update as well.
    updated_.erase(object->id_);
    // An object never saved leaves at once. A stored one stays registered, so that the next save
    // can find it by its id in deleted_.
    if (inserted_.erase(object->id_)) {
        forget(object->id_);
    } else {
        deleted_.insert(object->id_);
    }
    for (const Ptr& target : cascade) {
        deleteObject(target);
    }
}

void ManagedObjectContext::forget(const ObjectId& id) {
    // Holding the object here keeps it alive to the end, which matters because `id` may refer to
    // the object's own field, as it does when deleteObject calls.
    Ptr found = registered_.take(id);
    if (!found) {
        return;
    }
    found->context_ = nullptr;
    inserted_.erase(id);
    updated_.erase(id);
    deleted_.erase(id);
}

bool ManagedObjectContext::hasChanges() const {
    return !inserted_.empty() || !updated_.empty() || !deleted_.empty();
}

namespace {

// Answers the objects in id order, as the set is sorted, and skips ids that are no longer
// registered.
ManagedObjectContext::Objects
collect(const std::set<ObjectId>& ids,
        const std::function<ManagedObjectContext::Ptr(const ObjectId&)>& lookup) {
    ManagedObjectContext::Objects objects;
    for (const ObjectId& id : ids) {
        if (auto object = lookup(id)) {
            objects.push_back(std::move(object));
        }
    }
    return objects;
}

} // namespace

ManagedObjectContext::Objects ManagedObjectContext::insertedObjects() const {
    return collect(inserted_, [this](const ObjectId& id) { return objectRegisteredForID(id); });
}
ManagedObjectContext::Objects ManagedObjectContext::updatedObjects() const {
    return collect(updated_, [this](const ObjectId& id) { return objectRegisteredForID(id); });
}
ManagedObjectContext::Objects ManagedObjectContext::deletedObjects() const {
    return collect(deleted_, [this](const ObjectId& id) { return objectRegisteredForID(id); });
}
ManagedObjectContext::Objects ManagedObjectContext::holdersOf(const Objects& objects) const {
    // Without an inverse, an object can name one of these without being named back, so following
    // their own relations would miss it.
    if (model().hasRelationsWithoutInverse()) {
        return registeredObjects();
    }
    Objects holders;
    holders.reserve(objects.size());
    // The flag on the object stands in for a set of those already taken: an object reached by
    // several relations is added once. Null, for a target not registered, is passed over.
    auto hold = [&](const Ptr& object) {
        if (object && !object->gathered_) {
            object->gathered_ = true;
            holders.push_back(object);
        }
    };
    auto holdTarget = [&](const ObjectId& id) {
        hold(objectRegisteredForID(id));
    };
    for (const Ptr& object : objects) {
        // Relations not read yet would hide their targets, so they are read before the targets are
        // walked.
        faultInAllToMany(*object);
        hold(object);
        object->values_.forEachTarget(holdTarget);
        // Targets from before the unsaved changes count as well: an object moved from A to B
        // yields both A and B.
        if (object->committed_) {
            object->committed_->forEachTarget(holdTarget);
        }
    }
    // The flags must be cleared before returning, or the next call would leave these objects out.
    for (const Ptr& holder : holders) {
        holder->gathered_ = false;
    }
    return holders;
}

ManagedObjectContext::Objects ManagedObjectContext::registeredObjects() const {
    Objects objects;
    objects.reserve(registered_.size());
    registered_.forEach([&](const Ptr& object) { objects.push_back(object); });
    std::sort(objects.begin(), objects.end(),
              [](const Ptr& a, const Ptr& b) { return a->objectID() < b->objectID(); });
    return objects;
}

// Changes nothing in the object. A failed read and a row that is gone both come back as errors,
// the latter as StoreErrorNotFound.
platform::Result<PropertyRow> ManagedObjectContext::storedValuesOf(const ManagedObject& object) {
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    ObjectLoader loader(*this, **db);
    platform::Result<std::optional<PropertyRow>> stored = loader.storedValues(object.id_);
    if (!stored) {
        return stored.error();
    }
    // The read itself succeeded but found no row.
    if (!*stored) {
        return storeError(StoreErrorNotFound, "the object is no longer stored");
    }
    // The other to-many relations are read again when next used.
    const EntityDescription& entity = object.entity();
    for (std::size_t i = entity.attributes.size(); i < entity.propertyCount(); ++i) {
        const RelationDescription& relation = *entity.relationAt(i);
        if (relation.toMany && object.changedAt(i)) {
            platform::Result<ToManyValue> targets = loader.storedToMany(object.id_, relation);
            if (!targets) {
                return targets.error();
            }
            (*stored)->set(i, PropertyCell(std::move(*targets)));
        }
    }
    return std::move(**stored);
}

void ManagedObjectContext::refreshObject(const Ptr& object, bool mergeChanges) {
    // An inserted object has no stored values to return to, so refreshing it would lose its
    // content.
    if (!object || object->context_ != this || inserted_.count(object->id_)) {
        return;
    }
    platform::Result<PropertyRow> stored = storedValuesOf(*object);
    // On failure the object keeps its values and its changes untouched.
    if (!stored) {
        return;
    }
    PropertyRow values = std::move(*stored);
    PropertyRow committed;
    if (mergeChanges) {
        for (std::size_t i = 0; i < object->entity_->propertyCount(); ++i) {
            if (!object->changedAt(i)) {
                continue;
            }
            // For a changed slot the stored value becomes the committed one and the unsaved value
            // stays current. With 12 in the store and an unsaved 15, the object shows 15 and has
            // 12 committed. The stored cell must be moved out before the next step overwrites it.
            if (PropertyCell* found = values.find(i)) {
                committed.set(i, std::move(*found));
            }
            const PropertyCell* changed = object->values_.find(i);
            values.set(i, changed ? *changed : PropertyCell());
        }
    } else {
        // Both records of the change go together: the object's mask of changed slots and the
        // context's set of updated ids.
        object->changed_ = 0;
        updated_.erase(object->id_);
    }
    object->values_ = std::move(values);
    object->committed_ =
        committed.empty() ? nullptr : std::make_unique<CommittedValues>(std::move(committed));
    // Set even when committed_ is null, which is the case when no changed slot had a stored value
    // to keep.
    object->hasCommittedValues_ = true;
    object->didTurnIntoFault();
}

std::vector<ContextDidSave> ContextDidSave::mainQueueTurns(size_t objects) const {
    std::vector<ContextDidSave> turns;
    size_t room = 0;
    auto add = [&](ObjectIdSet ContextDidSave::*kind, const ObjectId& id) {
        // `room` is what the current turn can still take. With a limit of 5, 3 deletions and 4
        // insertions give one turn of 3 deletions and 2 insertions, then one of 2 insertions. No
        // changes give no turns at all.
        if (room == 0) {
            // Each turn carries the context and store identifier, because
            // mergeChangesFromContextDidSave checks them for every part it is given.
            turns.push_back({context, storeIdentifier, {}, {}, {}});
            // A limit of 0 counts as 1; otherwise the unsigned count would wrap round when lowered
            // below.
            room = std::max<size_t>(objects, 1);
        }
        // In order, so each id appends.
        (turns.back().*kind).insert(id);
        --room;
    };
    for (auto kind :
         {&ContextDidSave::deleted, &ContextDidSave::inserted, &ContextDidSave::updated}) {
        for (const ObjectId& id : this->*kind) {
            add(kind, id);
        }
    }
    return turns;
}

void ManagedObjectContext::mergeChangesFromContextDidSave(const ContextDidSave& changes) {
    // The context's own save is already in its objects, and ids from another store would name
    // different rows here.
    if (changes.context == this || !coordinator_ ||
        changes.storeIdentifier != coordinator_->storeIdentifier()) {
        return;
    }
    for (const ObjectId& id : changes.deleted) {
        Ptr gone = objectRegisteredForID(id);
        if (!gone) {
            continue;
        }
        // The holders must be found before the object is forgotten: the search starts from its
        // relations and may still have to read them through this context.
        Objects holders = holdersOf({gone});
        forget(id);
        for (const Ptr& holder : holders) {
            // The cells are edited in place without noteChanged, so losing a target this way does
            // not make the holder an unsaved change.
            holder->values_.forEach([&](std::size_t, PropertyCell& value) {
                if (ToManyValue* targets = value.heldTargets()) {
                    targets->erase(id);
                } else if (value.target() == id) {
                    value = PropertyCell(ToOneValue());
                }
            });
        }
    }
    // One set for both kinds, so an id in both is refreshed once. Ids not registered here are
    // skipped, as their rows are read when first asked for.
    std::set<ObjectId> touched(changes.updated.begin(), changes.updated.end());
    touched.insert(changes.inserted.begin(), changes.inserted.end());
    for (const ObjectId& id : touched) {
        if (Ptr object = objectRegisteredForID(id)) {
            refreshObject(object, true);
        }
    }
}

// The connection, the statement texts and the temporary key counter are kept, so the context can
// be used again at once.
void ManagedObjectContext::reset() {
    registered_.drain([](ManagedObject& object) {
        object.context_ = nullptr;
        object.didTurnIntoFault();
    });
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    changedByValue_.clear();
    // Destroying the open transaction rolls back the parts written in it. Clearing partsError_ as
    // well lets saves work again after a failed part.
    parts_.reset();
    savedInParts_ = {};
    partsError_.reset();
    // With no changes left, the emptied index is already up to date.
    changesIndexed_ = true;
}

// Only the coordinator can map ids to URIs and back; without one this answers an empty string, and
// the reverse lookup no id.
std::string ManagedObjectContext::uriRepresentation(const ObjectId& id) const {
    return coordinator_ ? coordinator_->uriRepresentation(id) : std::string();
}

std::optional<ObjectId>
ManagedObjectContext::managedObjectIDForURIRepresentation(const std::string& uri) const {
    return coordinator_ ? coordinator_->objectIdForURIRepresentation(uri) : std::nullopt;
}

} // namespace payment::catalogue
