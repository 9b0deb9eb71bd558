#pragma once

#include "payment/catalogue/ManagedObject.h"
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

    // A fresh object of an entity with every property empty.
    static void initialiseEmpty(ManagedObject& object);

private:
    platform::Result<void> readToMany(const ObjectId& id, const RelationDescription& relation,
                                      ManagedObject::Values& values);

    ManagedObjectContext& context_;
    SqliteConnection& db_;
};

} // namespace payment::catalogue
