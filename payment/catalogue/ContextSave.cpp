/*
 * Writes a context's unsaved inserts, updates and deletes to SQLite, then brings the objects in
 * memory in line with the rows. planOf picks the objects, writeChanges writes them inside a
 * transaction, and settleSaved renames temporary ids and clears the marks of what was written.
 * SavePlan carries the new ids and the slots still unwritten between these steps. savePart leaves
 * its transaction open in parts_, so later parts and the next save join it, and that save commits
 * them together and posts one notification. Objects are settled after their writes succeed, so a
 * failed single save keeps their changes.
 */
#include "payment/catalogue/ManagedObjectContext.h"

#include "payment/catalogue/StoreSchema.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace payment::catalogue {

// What one save works on: the objects picked before writing, and what the writing finds out about
// them. renamed pairs temporary ids with row keys, but the objects keep their temporary ids until
// settleSaved, so the writers must ask renamed.permanent for a key and not read it from the
// object.
struct ManagedObjectContext::SavePlan {
    std::vector<Ptr> inserts;
    std::vector<Ptr> updates;
    std::vector<Ptr> deletes;
    ObjectIdRenames renamed;
    // Slots that could not be written yet: relations to objects that are not saved. Objects
    // with none are left out.
    std::unordered_map<const ManagedObject*, PropertyMask> pending;

    void addPending(const ManagedObject& object, PropertyMask slots) {
        if (slots != 0) {
            // Bits are merged because a row's columns and its join rows are written by different
            // methods, and each can report slots of the same object.
            pending[&object] |= slots;
        }
    }
    PropertyMask pendingOf(const ManagedObject& object) const {
        auto found = pending.find(&object);
        return found == pending.end() ? 0 : found->second;
    }
};

namespace {

std::string table(const ManagedObjectModel& model, const std::string& entity) {
    return StoreSchema::quoted(StoreSchema::tableOf(model, entity));
}

// Runs a statement whose parameters are row keys.
platform::Result<void> runWithKeys(SqliteConnection& db, const std::string& sql,
                                   std::initializer_list<long long> keys) {
    platform::Result<SqliteStatement> statement = db.prepare(sql);
    if (!statement) {
        return statement.error();
    }
    // SQLite numbers its parameters from 1, so the keys must be given in the order of the question
    // marks.
    int index = 1;
    for (long long key : keys) {
        statement->bindInteger(index++, key);
    }
    return statement->run();
}

platform::Result<void> clearJoinRows(SqliteConnection& db, const StoreSchema::JoinTable& join,
                                     long long key) {
    return runWithKeys(db,
                       "DELETE FROM " + StoreSchema::quoted(join.name) + " WHERE " +
                           StoreSchema::quoted(join.ownColumn) + " = ?",
                       {key});
}

platform::Result<void> insertRow(SqliteConnection& db, const ManagedObjectModel& model,
                                 const ObjectId& id, ObjectIdRenames& renamed) {
    // The row gets nothing but its entity name and SQLite picks the key. The object stays among
    // the inserted ones, and its values are filled in by updateChanged when it is saved.
    platform::Result<SqliteStatement> insert =
        db.prepare("INSERT INTO " + table(model, id.entity) + " (\"entity\") VALUES (?)");
    if (!insert) {
        return insert.error();
    }
    insert->bindText(1, id.entity.str());
    if (platform::Result<void> done = insert->run(); !done) {
        return done;
    }
    renamed.add(id, db.lastInsertRowId());
    return {};
}

} // namespace

platform::Result<void> ManagedObjectContext::save() {
    return save([](const ManagedObject&) { return true; });
}

ManagedObjectContext::SavePlan ManagedObjectContext::planOf(const SaveScope& scope) const {
    SavePlan plan;
    // Sized up front: a download saves an object for every product and price at once.
    plan.inserts.reserve(inserted_.size());
    plan.updates.reserve(updated_.size());
    plan.deletes.reserve(deleted_.size());
    for (const ObjectId& id : inserted_) {
        // Objects the scope refuses stay in their sets for a later save. Ids without a registered
        // object are passed over.
        if (Ptr object = objectRegisteredForID(id); object && scope(*object)) {
            plan.inserts.push_back(object);
        }
    }
    for (const ObjectId& id : updated_) {
        if (Ptr object = objectRegisteredForID(id); object && scope(*object)) {
            plan.updates.push_back(object);
        }
    }
    for (const ObjectId& id : deleted_) {
        if (Ptr object = objectRegisteredForID(id); object && scope(*object)) {
            plan.deletes.push_back(object);
        }
    }
    return plan;
}

platform::Result<void> ManagedObjectContext::save(const SaveScope& scope) {
    // Once a part has failed, saving is refused with that error. Objects of earlier parts were
    // already settled as saved, so storing what is left would miss them.
    if (partsError_) {
        return *partsError_;
    }
    SavePlan plan = planOf(scope);
    // With parts open even an empty plan has work to do, because their transaction is waiting for
    // this commit.
    bool nothing = plan.inserts.empty() && plan.updates.empty() && plan.deletes.empty();
    if (nothing && !parts_) {
        return {};
    }
    // Without parts, inTransaction commits by itself; with parts, commitParts does it next.
    // finishSave must wait for both, since it clears the marks a repeated save would need.
    platform::Result<void> written =
        inTransaction([&](SqliteConnection& db) { return writeChanges(db, plan); });
    if (written && parts_) {
        written = commitParts();
    }
    if (written) {
        finishSave(plan);
    }
    return written;
}

// Writes all unsaved changes into a transaction that stays open until the next save commits it.
// The saved ids collect in savedInParts_ for that save's notification. The returned renames let a
// caller translate temporary ids it still holds.
platform::Result<ObjectIdRenames> ManagedObjectContext::savePart() {
    if (partsError_) {
        return *partsError_;
    }
    SavePlan plan = planOf([](const ManagedObject&) { return true; });
    if (!parts_) {
        platform::Result<SqliteTransaction> transaction = beginTransaction();
        if (!transaction) {
            // The caller may stop at a failed part: a later save would store the rest as if it
            // were all.
            failParts(transaction.error());
            return transaction.error();
        }
        parts_.emplace(std::move(*transaction));
    }
    if (platform::Result<void> written =
            inTransaction([&](SqliteConnection& db) { return writeChanges(db, plan); });
        !written) {
        // parts_ is set by now, so inTransaction has already recorded the failure through
        // failParts.
        return written.error();
    }
    // Settling must come first: letGoOfSaved looks objects up by their permanent ids and tests the
    // changed_ that settling leaves.
    settleSaved(plan, savedInParts_);
    letGoOfSaved(plan);
    return std::move(plan.renamed);
}

// Takes written objects out of the registry, so a long run of parts does not keep them all in
// memory. One that is referenced elsewhere has a use count above 2 and stays registered. One with
// pending slots stays too, because a later part has to write them.
void ManagedObjectContext::letGoOfSaved(const SavePlan& plan) {
    for (const Objects* objects : {&plan.inserts, &plan.updates}) {
        for (const Ptr& object : *objects) {
            // Held by the plan and the registry alone, with nothing left to write.
            if (object->changed_ != 0 || object.use_count() != 2) {
                continue;
            }
            if (registered_.takeIfHeld(object->id_, object)) {
                // The plan's reference keeps the object alive a little longer, so it is detached
                // from the context that no longer registers it.
                object->context_ = nullptr;
            }
        }
    }
}

platform::Result<void> ManagedObjectContext::commitParts() {
    platform::Result<void> committed = parts_->commit();
    if (!committed) {
        // The parts' objects no longer count as changed, so a failed commit cannot be made good by
        // saving again, and the error has to block later saves.
        failParts(committed.error());
    }
    return committed;
}

void ManagedObjectContext::failParts(const platform::Error& error) {
    // The parts are given up uncommitted, and their ids are forgotten so that no notification
    // names them. partsError_ then stops save and savePart at their first check.
    parts_.reset();
    savedInParts_ = {};
    partsError_ = error;
}

platform::Result<void> ManagedObjectContext::inTransaction(
    const std::function<platform::Result<void>(SqliteConnection&)>& work) {
    if (parts_) {
        // Inside the transaction of the parts, whose end is the next save's.
        platform::Result<void> done = work(*connection_);
        if (!done) {
            // Work that fails halfway may leave rows in the shared transaction, so all parts are
            // given up and not just this one.
            failParts(done.error());
        }
        return done;
    }
    platform::Result<SqliteTransaction> transaction = beginTransaction();
    if (!transaction) {
        return transaction.error();
    }
    // A failure returns before the commit, so the transaction ends with this scope uncommitted.
    if (platform::Result<void> done = work(*connection_); !done) {
        return done;
    }
    return transaction->commit();
}

platform::Result<SqliteTransaction> ManagedObjectContext::beginTransaction() {
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    return SqliteTransaction::begin(**db);
}

// Gives objects permanent ids ahead of their save by inserting rows without values. Null entries,
// objects of another context and ids that are already permanent are skipped. Renaming waits until
// the transaction has succeeded, so after a failure the objects keep their temporary ids.
platform::Result<void> ManagedObjectContext::obtainPermanentIDsForObjects(const Objects& objects) {
    ObjectIdRenames renamed;
    platform::Result<void> reserved =
        inTransaction([&](SqliteConnection& db) -> platform::Result<void> {
            for (const Ptr& object : objects) {
                if (object && object->context_ == this && object->id_.temporary) {
                    if (platform::Result<void> made = insertRow(db, model(), object->id_, renamed);
                        !made) {
                        return made;
                    }
                }
            }
            return {};
        });
    if (!reserved) {
        return reserved;
    }
    renameObjects(objects, renamed);
    changesIndexed_ = false;
    return {};
}

namespace {

// The next free key of a table, read once a save: the rows inserted then take keys from it, so
// each is written whole by one INSERT with its to-one targets' keys already known.
platform::Result<long long> lastKey(SqliteConnection& db, const std::string& table) {
    // Gives the highest key in use, which reserveKeys raises before handing it out. max is null on
    // an empty table, and coalesce makes that 0, so the first row gets key 1.
    platform::Result<SqliteStatement> select =
        db.prepare("SELECT coalesce(max(\"pk\"), 0) FROM " + table);
    if (!select) {
        return select.error();
    }
    platform::Result<bool> row = select->step();
    if (!row) {
        return row.error();
    }
    return *row ? select->integer(0) : 0;
}

} // namespace

// Gives each temporary insert its key before any row is written, so objects that point at each
// other can be written in any order. The count is kept by table and not by entity, because
// entities in one table share its keys: after a highest key of 41, two such objects get 42 and 43.
platform::Result<void> ManagedObjectContext::reserveKeys(SqliteConnection& db, SavePlan& plan) {
    const ManagedObjectModel& model = this->model();
    std::map<std::string, long long> last;
    for (const Ptr& object : plan.inserts) {
        if (!object->id_.temporary) {
            continue;
        }
        std::string table = StoreSchema::tableOf(model, object->id_.entity);
        auto found = last.find(table);
        if (found == last.end()) {
            platform::Result<long long> key = lastKey(db, StoreSchema::quoted(table));
            if (!key) {
                return key.error();
            }
            found = last.emplace(table, *key).first;
        }
        plan.renamed.add(object->id_, ++found->second);
    }
    return {};
}

// A to-one target is written as its key; one not saved yet stays pending and its column empty.
void ManagedObjectContext::bindProperty(SqliteStatement& statement, int column,
                                        const PropertyCell& value, std::size_t index,
                                        SavePlan& plan, PropertyMask& pending) {
    if (ToOneValue target = value.target()) {
        std::optional<ObjectId> stored = plan.renamed.permanent(*target);
        if (stored) {
            statement.bindInteger(column, stored->key);
        } else {
            statement.bindNull(column);
            // The bit outlives the write: settleSaved keeps the slot marked as changed and the
            // object in updated_, so a later save writes the key once the target has one.
            pending |= propertyBit(index);
        }
    } else if (std::optional<std::string_view> text = value.text()) {
        statement.bindText(column, *text);
    } else {
        // Nil, no target and to-many cells all bind as null.
        statement.bind(column, value.attribute());
    }
}

platform::Result<void> ManagedObjectContext::insertWhole(SqliteConnection& db,
                                                         const ManagedObject& object,
                                                         SavePlan& plan) {
    const EntityDescription& entity = object.entity();
    // The stored columns: every slot but the to-many relations.
    auto stored = [&](std::size_t i) {
        const RelationDescription* relation = entity.relationAt(i);
        return !relation || !relation->toMany;
    };
    // Each stored column is named whether or not the object has a value for it, so the text
    // depends on the entity alone and serves all its rows.
    platform::Result<SqliteStatement> insert = db.prepare(statementText("insert", entity.name, [&] {
        std::string columns = "\"pk\", \"entity\"";
        std::string values = "?, ?";
        for (std::size_t i = 0; i < entity.propertyCount(); ++i) {
            if (stored(i)) {
                columns += ", " + StoreSchema::quoted(entity.propertyName(i));
                values += ", ?";
            }
        }
        return "INSERT INTO " + table(model(), entity.name) + " (" + columns + ") VALUES (" +
               values + ")";
    }));
    if (!insert) {
        return insert.error();
    }
    // reserveKeys has given this id a key, so permanent has a value here.
    ObjectId self = *plan.renamed.permanent(object.id_);
    insert->bindInteger(1, self.key);
    insert->bindText(2, self.entity.str());
    PropertyMask pending = 0;
    // Columns 1 and 2 are the key and the entity. The loop must pass the same slots in the same
    // order as the one that built the text, or values land in the wrong columns.
    int column = 3;
    for (std::size_t i = 0; i < entity.propertyCount(); ++i) {
        if (stored(i)) {
            const PropertyCell* value = object.values_.find(i);
            bindProperty(*insert, column++, value ? *value : PropertyCell::nil(), i, plan, pending);
        }
    }
    plan.addPending(object, pending);
    return insert->run();
}

// Writes the changed slots to a row that exists. With inserted set the row was only reserved, so
// all the slots that values_ holds are written, changed or not. To-many relations have no column
// here and are left out.
platform::Result<void> ManagedObjectContext::updateChanged(SqliteConnection& db,
                                                           const ManagedObject& object,
                                                           bool inserted, SavePlan& plan) {
    ObjectId self = *plan.renamed.permanent(object.id_);
    const EntityDescription& entity = object.entity();
    std::vector<std::size_t> slots;
    std::string assignments;
    object.values_.forEach([&](std::size_t i, const PropertyCell&) {
        const RelationDescription* relation = entity.relationAt(i);
        if ((!inserted && !object.changedAt(i)) || (relation && relation->toMany)) {
            return;
        }
        slots.push_back(i);
        assignments += (assignments.empty() ? "" : ", ") +
                       StoreSchema::quoted(entity.propertyName(i)) + " = ?";
    });
    // This happens when only to-many relations changed, for instance. An UPDATE without
    // assignments would not be valid SQL.
    if (slots.empty()) {
        return {};
    }
    platform::Result<SqliteStatement> update = db.prepare(
        "UPDATE " + table(model(), self.entity) + " SET " + assignments + " WHERE \"pk\" = ?");
    if (!update) {
        return update.error();
    }
    PropertyMask pending = 0;
    int column = 1;
    for (std::size_t i : slots) {
        bindProperty(*update, column++, *object.values_.find(i), i, plan, pending);
    }
    plan.addPending(object, pending);
    // column now stands just past the assignments: two slots use 1 and 2, and the key takes 3.
    update->bindInteger(column, self.key);
    return update->run();
}

platform::Result<void> ManagedObjectContext::writeJoins(SqliteConnection& db,
                                                        const ManagedObject& object, bool inserted,
                                                        SavePlan& plan) {
    const ManagedObjectModel& model = this->model();
    ObjectId self = *plan.renamed.permanent(object.id_);
    const EntityDescription& entity = object.entity();
    // Relation slots follow the attributes, so from here on relationAt has a relation for each
    // index.
    for (std::size_t i = entity.attributes.size(); i < entity.propertyCount(); ++i) {
        const RelationDescription& relation = *entity.relationAt(i);
        if (!StoreSchema::isManyToMany(model, relation) || (!inserted && !object.changedAt(i))) {
            continue;
        }
        StoreSchema::JoinTable join = StoreSchema::joinTable(model, self.entity, relation);
        // A new row has no join rows yet.
        if (!object.id_.temporary || !inserted) {
            // A changed relation is rewritten whole and not compared: going from {A, B} to {B, C}
            // deletes two rows and inserts two. A reserved row is cleared as well, since its id is
            // no longer temporary.
            if (platform::Result<void> done = clearJoinRows(db, join, self.key); !done) {
                return done;
            }
        }
        for (const ObjectId& target : object.toManyIds(relation.name)) {
            std::optional<ObjectId> stored = plan.renamed.permanent(target);
            if (!stored) {
                // One target without a key makes the whole relation pending. The other targets are
                // still written now, and a later save clears them and writes the full set.
                plan.addPending(object, propertyBit(i));
                continue;
            }
            if (platform::Result<void> done =
                    runWithKeys(db,
                                "INSERT OR IGNORE INTO " + StoreSchema::quoted(join.name) + " (" +
                                    StoreSchema::quoted(join.ownColumn) + ", " +
                                    StoreSchema::quoted(join.targetColumn) + ") VALUES (?, ?)",
                                {self.key, stored->key});
                !done) {
                return done;
            }
        }
    }
    return {};
}

platform::Result<void> ManagedObjectContext::writeChanges(SqliteConnection& db, SavePlan& plan) {
    const ManagedObjectModel& model = this->model();
    // Keys must be settled first, because the rows and joins below look up their own keys and
    // their targets' keys in plan.renamed.
    if (platform::Result<void> reserved = reserveKeys(db, plan); !reserved) {
        return reserved;
    }
    for (const Ptr& object : plan.inserts) {
        // A row reserved earlier (obtainPermanentIDsForObjects) is there already.
        platform::Result<void> done = object->id_.temporary
                                          ? insertWhole(db, *object, plan)
                                          : updateChanged(db, *object, true, plan);
        if (done) {
            done = writeJoins(db, *object, true, plan);
        }
        if (!done) {
            return done;
        }
    }
    for (const Ptr& object : plan.updates) {
        platform::Result<void> done = updateChanged(db, *object, false, plan);
        if (done) {
            done = writeJoins(db, *object, false, plan);
        }
        if (!done) {
            return done;
        }
    }
    for (const Ptr& object : plan.deletes) {
        // The object's join rows are cleared before its own row goes, so they do not outlive the
        // key they name.
        for (const RelationDescription& relation : object->entity().relations) {
            if (!StoreSchema::isManyToMany(model, relation)) {
                continue;
            }
            StoreSchema::JoinTable join =
                StoreSchema::joinTable(model, object->id_.entity, relation);
            if (platform::Result<void> done = clearJoinRows(db, join, object->id_.key); !done) {
                return done;
            }
        }
        if (platform::Result<void> done = runWithKeys(
                db, "DELETE FROM " + table(model, object->id_.entity) + " WHERE \"pk\" = ?",
                {object->id_.key});
            !done) {
            return done;
        }
    }
    return {};
}

namespace {

// Moves an entry to its new id in the node it has: a save renames every object it inserted.
template <class Container>
void rekey(Container& container, const ObjectId& from, const ObjectId& to) {
    // Extracting the node lets its key change without a new allocation. An id that is not in the
    // container changes nothing, so callers need not check which set holds it.
    auto node = container.extract(from);
    if (node.empty()) {
        return;
    }
    // A node taken from a map gives access to its key and one from a set to its value, so the
    // container's kind picks the branch at compile time.
    if constexpr (requires { node.key(); }) {
        node.key() = to;
    } else {
        node.value() = to;
    }
    container.insert(std::move(node));
}

} // namespace

void ManagedObjectContext::renameObjects(const Objects& candidates,
                                         const ObjectIdRenames& renamed) {
    // One pass over the objects: a save renames every object it inserted, and each visit of
    // one far from the cache costs more than the work done there. The objects it names that
    // keep their ids name it back (relations keep their inverses), so they hold ids to rename
    // too; they are looked up by ids that do not change while the others move.
    bool everyHolder = model().hasRelationsWithoutInverse();
    Objects others;
    // gathered_ marks an object that is already in others, so a rate named by a thousand renamed
    // objects is visited once. The last loop clears the mark again. Objects being renamed are left
    // out, as the main loop updates their targets itself.
    auto holdOther = [&](const ObjectId& id) {
        Ptr other = renamed.renames(id) ? nullptr : objectRegisteredForID(id);
        if (other && !other->gathered_) {
            other->gathered_ = true;
            others.push_back(std::move(other));
        }
    };
    for (const Ptr& object : candidates) {
        if (!object || !renamed.renames(object->id_)) {
            continue;
        }
        Ptr held = registered_.takeIfHeld(object->id_, object);
        if (!held) {
            continue;
        }
        // The old id_ is still needed to find the entries in inserted_ and updated_, so the object
        // takes its new id after those have moved.
        ObjectId to = *renamed.permanent(object->id_);
        registered_.put(to, std::move(held));
        rekey(inserted_, object->id_, to);
        rekey(updated_, object->id_, to);
        object->id_ = to;
        // A renamed object is a new one: its relations are all in memory.
        if (!everyHolder) {
            object->values_.forEachTarget(holdOther);
            if (object->committed_) {
                object->committed_->forEachTarget(holdOther);
            }
        }
        object->renameTargets(renamed);
    }
    // Without an inverse an object cannot tell who points at it, so all registered objects have to
    // be searched for old ids.
    if (everyHolder) {
        others = registeredObjects();
    }
    for (const Ptr& holder : others) {
        holder->gathered_ = false;
        holder->renameTargets(renamed);
    }
}

void ManagedObjectContext::settleSaved(SavePlan& plan, SavedIds& saved) {
    // A save of every inserted object leaves none: the set goes at once, instead of each id
    // being moved to its new key and then erased.
    if (plan.inserts.size() == inserted_.size()) {
        inserted_.clear();
    }
    // Renaming comes before settling, so the sets and the saved lists below work with permanent
    // ids.
    renameObjects(plan.inserts, plan.renamed);
    // Sized up front for a single save; parts let the lists grow by doubling.
    if (saved.inserted.empty() && saved.updated.empty()) {
        saved.inserted.reserve(plan.inserts.size());
        saved.updated.reserve(plan.updates.size());
    }
    auto settle = [&](const Ptr& object, bool wasInserted) {
        // Pending slots are found by the object's address, which the renaming did not change.
        PropertyMask pending = plan.pendingOf(*object);
        for (std::size_t i = 0; object->committed_ && i < object->entity().propertyCount(); ++i) {
            // A written slot's current value is now the committed one, so the old one is dropped.
            // If slots 1 and 3 changed and 3 is pending, slot 1 is erased and slot 3 keeps its
            // committed value.
            if (object->changedAt(i) && (pending & propertyBit(i)) == 0) {
                object->committed_->erase(i);
            }
        }
        if (object->committed_ && object->committed_->empty()) {
            object->committed_.reset();
        }
        object->hasCommittedValues_ = true;
        // changed_ and updated_ must agree. With nothing pending the object leaves updated_;
        // otherwise it goes in, even if it was just inserted, so the next save writes the missing
        // links as an update.
        object->changed_ = pending;
        inserted_.erase(object->id_);
        pending == 0 ? (void)updated_.erase(object->id_) : (void)updated_.insert(object->id_);
        (wasInserted ? saved.inserted : saved.updated).push_back(object->id_);
    };
    for (const Ptr& object : plan.inserts) {
        settle(object, true);
    }
    for (const Ptr& object : plan.updates) {
        settle(object, false);
    }
    for (const Ptr& object : plan.deletes) {
        saved.deleted.push_back(object->id_);
        forget(object->id_);
    }
    // Ids and changes have moved on, so the index used by fetches must be built again.
    changesIndexed_ = false;
}

void ManagedObjectContext::finishSave(SavePlan& plan) {
    // Starting from the ids of earlier parts lets one notification cover them and this save. The
    // member is then emptied explicitly, because a moved-from object's content is not something to
    // rely on.
    SavedIds saved = std::move(savedInParts_);
    savedInParts_ = {};
    // The parts were committed before this call. Left set, parts_ would make the next save take
    // that finished transaction for an open one.
    parts_.reset();
    settleSaved(plan, saved);
    // Gathered in the plans' order and sorted once: sets built id by id would shift their
    // elements on every id that comes out of order.
    ContextDidSave changes{
        this, coordinator_->storeIdentifier(), ObjectIdSet(std::move(saved.inserted)),
        ObjectIdSet(std::move(saved.updated)), ObjectIdSet(std::move(saved.deleted))};
    platform::Notification notification;
    notification.name = kManagedObjectContextDidSaveNotification;
    notification.sender = this;
    notification.userInfo["changes"] = std::move(changes);
    // Posted last, so observers that look at the context find permanent ids and no open parts.
    platform::NotificationCenter::defaultCenter().post(notification);
}

} // namespace payment::catalogue
