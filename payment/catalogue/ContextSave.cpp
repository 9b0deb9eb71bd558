#include "payment/catalogue/ManagedObjectContext.h"

#include "payment/catalogue/StoreSchema.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment::catalogue {

struct ManagedObjectContext::SavePlan {
    std::vector<Ptr> inserts;
    std::vector<Ptr> updates;
    std::vector<Ptr> deletes;
    std::map<ObjectId, ObjectId> renamed;
    // Keys that could not be written yet: relations to objects that are not saved.
    std::map<const ManagedObject*, std::set<std::string>> pending;
};

namespace {

std::optional<ObjectId> permanent(const ObjectId& id, const std::map<ObjectId, ObjectId>& renamed) {
    if (!id.temporary) {
        return id;
    }
    auto found = renamed.find(id);
    return found == renamed.end() ? std::nullopt : std::optional<ObjectId>(found->second);
}

std::string table(const ManagedObjectModel& model, const std::string& entity) {
    return StoreSchema::quoted(StoreSchema::tableOf(model, entity));
}

platform::Result<void> insertRow(SqliteConnection& db, const ManagedObjectModel& model,
                                 const ObjectId& id, std::map<ObjectId, ObjectId>& renamed) {
    platform::Result<SqliteStatement> insert =
        db.prepare("INSERT INTO " + table(model, id.entity) + " (\"entity\") VALUES (?)");
    if (!insert) {
        return insert.error();
    }
    insert->bindText(1, id.entity);
    if (platform::Result<void> done = insert->run(); !done) {
        return done;
    }
    renamed[id] = ObjectId{id.entity, db.lastInsertRowId(), false};
    return {};
}

} // namespace

platform::Result<void> ManagedObjectContext::save() {
    return save([](const ManagedObject&) { return true; });
}

platform::Result<void> ManagedObjectContext::save(const SaveScope& scope) {
    SavePlan plan;
    for (const ObjectId& id : inserted_) {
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
    if (plan.inserts.empty() && plan.updates.empty() && plan.deletes.empty()) {
        return {};
    }
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    platform::Result<SqliteTransaction> transaction = SqliteTransaction::begin(**db);
    if (!transaction) {
        return transaction.error();
    }
    if (platform::Result<void> written = writeChanges(**db, plan); !written) {
        return written;
    }
    if (platform::Result<void> committed = transaction->commit(); !committed) {
        return committed;
    }
    finishSave(plan);
    return {};
}

platform::Result<void> ManagedObjectContext::obtainPermanentIDsForObjects(const Objects& objects) {
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    platform::Result<SqliteTransaction> transaction = SqliteTransaction::begin(**db);
    if (!transaction) {
        return transaction.error();
    }
    std::map<ObjectId, ObjectId> renamed;
    for (const Ptr& object : objects) {
        if (object && object->context_ == this && object->id_.temporary) {
            if (platform::Result<void> made = insertRow(**db, model(), object->id_, renamed);
                !made) {
                return made;
            }
        }
    }
    if (platform::Result<void> committed = transaction->commit(); !committed) {
        return committed;
    }
    for (const auto& [from, to] : renamed) {
        renameObject(from, to);
    }
    return {};
}

platform::Result<void> ManagedObjectContext::writeChanges(SqliteConnection& db, SavePlan& plan) {
    const ManagedObjectModel& model = this->model();
    for (const Ptr& object : plan.inserts) {
        if (object->id_.temporary) {
            if (platform::Result<void> made = insertRow(db, model, object->id_, plan.renamed);
                !made) {
                return made;
            }
        }
    }
    std::vector<Ptr> written = plan.inserts;
    written.insert(written.end(), plan.updates.begin(), plan.updates.end());
    for (const Ptr& object : written) {
        bool inserted = inserted_.count(object->id_) > 0;
        ObjectId self = *permanent(object->id_, plan.renamed);
        std::string assignments;
        // A to-one relation is written as its target's key.
        std::vector<AttributeValue> bound;
        std::set<std::string>& pending = plan.pending[object.get()];
        for (const auto& [key, value] : object->values_) {
            if (!inserted && !object->changedKeys_.count(key)) {
                continue;
            }
            const RelationDescription* relation = object->entity().relation(key);
            if (relation && relation->toMany) {
                continue;
            }
            if (const auto* target = std::get_if<ToOneValue>(&value); target && *target) {
                std::optional<ObjectId> stored = permanent(**target, plan.renamed);
                if (!stored) {
                    pending.insert(key);
                    continue;
                }
                bound.emplace_back(stored->key);
            } else if (const auto* attribute = std::get_if<AttributeValue>(&value)) {
                bound.push_back(*attribute);
            } else {
                bound.emplace_back();
            }
            assignments += (assignments.empty() ? "" : ", ") + StoreSchema::quoted(key) + " = ?";
        }
        if (!assignments.empty()) {
            platform::Result<SqliteStatement> update =
                db.prepare("UPDATE " + table(model, self.entity) + " SET " + assignments +
                           " WHERE \"pk\" = ?");
            if (!update) {
                return update.error();
            }
            int index = 1;
            for (const AttributeValue& value : bound) {
                update->bind(index++, value);
            }
            update->bindInteger(index, self.key);
            if (platform::Result<void> done = update->run(); !done) {
                return done;
            }
        }
        for (const RelationDescription& relation : object->entity().relations) {
            if (!StoreSchema::isManyToMany(model, relation) ||
                (!inserted && !object->changedKeys_.count(relation.name))) {
                continue;
            }
            StoreSchema::JoinTable join = StoreSchema::joinTable(model, self.entity, relation);
            platform::Result<SqliteStatement> clear =
                db.prepare("DELETE FROM " + StoreSchema::quoted(join.name) + " WHERE " +
                           StoreSchema::quoted(join.ownColumn) + " = ?");
            if (!clear) {
                return clear.error();
            }
            clear->bindInteger(1, self.key);
            if (platform::Result<void> done = clear->run(); !done) {
                return done;
            }
            for (const ObjectId& target : object->toManyIds(relation.name)) {
                std::optional<ObjectId> stored = permanent(target, plan.renamed);
                if (!stored) {
                    pending.insert(relation.name);
                    continue;
                }
                platform::Result<SqliteStatement> add =
                    db.prepare("INSERT OR IGNORE INTO " + StoreSchema::quoted(join.name) + " (" +
                               StoreSchema::quoted(join.ownColumn) + ", " +
                               StoreSchema::quoted(join.targetColumn) + ") VALUES (?, ?)");
                if (!add) {
                    return add.error();
                }
                add->bindInteger(1, self.key).bindInteger(2, stored->key);
                if (platform::Result<void> done = add->run(); !done) {
                    return done;
                }
            }
        }
    }
    for (const Ptr& object : plan.deletes) {
        for (const RelationDescription& relation : object->entity().relations) {
            if (!StoreSchema::isManyToMany(model, relation)) {
                continue;
            }
            StoreSchema::JoinTable join =
                StoreSchema::joinTable(model, object->id_.entity, relation);
            platform::Result<SqliteStatement> clear =
                db.prepare("DELETE FROM " + StoreSchema::quoted(join.name) + " WHERE " +
                           StoreSchema::quoted(join.ownColumn) + " = ?");
            if (!clear) {
                return clear.error();
            }
            clear->bindInteger(1, object->id_.key);
            if (platform::Result<void> done = clear->run(); !done) {
                return done;
            }
        }
        platform::Result<SqliteStatement> remove =
            db.prepare("DELETE FROM " + table(model, object->id_.entity) + " WHERE \"pk\" = ?");
        if (!remove) {
            return remove.error();
        }
        remove->bindInteger(1, object->id_.key);
        if (platform::Result<void> done = remove->run(); !done) {
            return done;
        }
    }
    return {};
}

void ManagedObjectContext::renameObject(const ObjectId& from, const ObjectId& to) {
    auto found = registered_.find(from);
    if (found == registered_.end()) {
        return;
    }
    Ptr object = found->second;
    registered_.erase(found);
    object->id_ = to;
    registered_[to] = object;
    if (inserted_.erase(from)) {
        inserted_.insert(to);
    }
    if (updated_.erase(from)) {
        updated_.insert(to);
    }
    auto rename = [&](ManagedObject::Values& values) {
        for (auto& [key, value] : values) {
            if (auto* target = std::get_if<ToOneValue>(&value); target && *target == from) {
                *target = to;
            } else if (auto* targets = std::get_if<ToManyValue>(&value);
                       targets && targets->erase(from)) {
                targets->insert(to);
            }
        }
    };
    for (auto& [id, other] : registered_) {
        rename(other->values_);
        rename(other->committed_);
    }
}

void ManagedObjectContext::finishSave(SavePlan& plan) {
    for (const auto& [from, to] : plan.renamed) {
        renameObject(from, to);
    }
    ContextDidSave changes;
    changes.context = this;
    changes.storeIdentifier = coordinator_->storeIdentifier();
    auto settle = [&](const Ptr& object, bool wasInserted) {
        const std::set<std::string>& pending = plan.pending[object.get()];
        for (const auto& [key, value] : object->values_) {
            if (!pending.count(key) && (wasInserted || object->changedKeys_.count(key))) {
                object->committed_[key] = value;
            }
        }
        object->changedKeys_ = pending;
        inserted_.erase(object->id_);
        pending.empty() ? (void)updated_.erase(object->id_) : (void)updated_.insert(object->id_);
        (wasInserted ? changes.inserted : changes.updated).insert(object->id_);
    };
    for (const Ptr& object : plan.inserts) {
        settle(object, true);
    }
    for (const Ptr& object : plan.updates) {
        settle(object, false);
    }
    for (const Ptr& object : plan.deletes) {
        changes.deleted.insert(object->id_);
        forget(object->id_);
    }
    platform::Notification notification;
    notification.name = kManagedObjectContextDidSaveNotification;
    notification.sender = this;
    notification.userInfo["changes"] = changes;
    platform::NotificationCenter::defaultCenter().post(notification);
}

} // namespace payment::catalogue
