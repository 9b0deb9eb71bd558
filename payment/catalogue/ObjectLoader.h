#pragma once

#include "payment/catalogue/ManagedObject.h"
#include "payment/catalogue/Predicate.h"
#include "payment/catalogue/SqliteConnection.h"

namespace payment::catalogue {

class ManagedObjectContext;

// Reads stored rows into objects of a context, and row keys for fetches.
class ObjectLoader {
public:
    ObjectLoader(ManagedObjectContext& context, SqliteConnection& db)
        : context_(context), db_(db) {}

    // The stored values of a row: attributes, to-one targets and to-many sets. None when the
    // row does not exist.
    platform::Result<std::optional<ManagedObject::Values>> storedValues(const ObjectId& id);
    // A new object of the row, registered in the context.
    platform::Result<ManagedObject::Ptr> load(const ObjectId& id);
    // The ids of every stored row of the entities.
    platform::Result<std::vector<ObjectId>> storedIds(const std::vector<std::string>& entities);
    // The ids of the stored rows of the entities that meet the condition, by pk, read through
    // the column's index; none when the key is not an indexed column of theirs or the value is
    // not what that column holds.
    platform::Result<std::optional<std::vector<ObjectId>>>
    storedIdsMeeting(const std::vector<std::string>& entities, const StoredCondition& condition);

    // A fresh object of an entity with every property empty.
    static void initialiseEmpty(ManagedObject& object);

private:
    platform::Result<std::vector<ObjectId>> readIds(SqliteStatement& select);
    platform::Result<void> readToMany(const ObjectId& id, const RelationDescription& relation,
                                      ManagedObject::Values& values);

    ManagedObjectContext& context_;
    SqliteConnection& db_;
};

} // namespace payment::catalogue
