#pragma once

#include "payment/catalogue/ManagedObject.h"
#include "payment/catalogue/Predicate.h"
#include "payment/catalogue/SqliteConnection.h"

#include <unordered_map>
#include <utility>

namespace payment::catalogue {

class ManagedObjectContext;

// Reads stored rows into objects of a context, and row keys for fetches. An object is read with
// its attributes and to-one targets; its to-many relations are read when first used.
class ObjectLoader {
public:
    ObjectLoader(ManagedObjectContext& context, SqliteConnection& db)
        : context_(context), db_(db) {}

    // The stored attributes and to-one targets of a row. None when the row does not exist.
    platform::Result<std::optional<PropertyRow>> storedValues(const ObjectId& id);
    // The stored targets of a to-many relation of a row. With `readTargets`, the targets the
    // context does not hold yet are read into it in the same pass where one statement can.
    platform::Result<ToManyValue>
    storedToMany(const ObjectId& id, const RelationDescription& relation, bool readTargets = false);
    // The targets of several rows of one entity at once, by row key in rising order; a row
    // without targets has no entry. Held through a foreign key, the targets of up to
    // kOwnersAtOnce rows are read by one statement.
    using TargetsByOwner = std::vector<std::pair<long long, ToManyValue>>;
    platform::Result<TargetsByOwner> storedToMany(const std::string& entity,
                                                  const std::vector<long long>& owners,
                                                  const RelationDescription& relation,
                                                  bool readTargets = false);
    // The targets of one owner in such an answer; none when it has no entry.
    static ToManyValue takeTargets(TargetsByOwner& targets, long long owner);
    static constexpr std::size_t kOwnersAtOnce = 256;
    // Rows read by key take a shorter statement: the neighbours of a row mostly name a few.
    static constexpr std::size_t kRowsAtOnce = 32;
    // A new object of the row, registered in the context.
    platform::Result<ManagedObject::Ptr> load(const ObjectId& id);
    // Reads the stored rows of the entity with these keys that the context does not hold yet
    // into it, kRowsAtOnce rows a statement.
    platform::Result<void> loadRows(const EntityName& entity, const std::vector<long long>& keys);
    // The ids of every stored row of the entities, by pk. Rows of a single entity are read
    // whole in the same pass, and those the context does not hold yet are registered in it;
    // `objects` then gets each row's object in the same order, sparing a fetch a look-up of
    // each (null where a row of several entities was not read whole).
    platform::Result<std::vector<ObjectId>>
    storedIds(const std::vector<std::string>& entities,
              std::vector<ManagedObject::Ptr>* objects = nullptr);
    // The ids of the stored rows of the entities that meet the condition, by pk, read through
    // the column's index; none when the key is not an indexed column of theirs or the value is
    // not what that column holds. Read whole as above.
    platform::Result<std::optional<std::vector<ObjectId>>>
    storedIdsMeeting(const std::vector<std::string>& entities, const StoredCondition& condition);

    // The stored rows of the entities that have a back-end identifier, by it (the first row
    // when two share one); no row is read into an object.
    platform::Result<std::unordered_map<long long, ObjectId>>
    storedIdentifiers(const std::vector<std::string>& entities);

    // A fresh object of an entity with every property empty.
    static void initialiseEmpty(ManagedObject& object);

private:
    // "pk", "entity" and, for a single entity, its attribute and to-one columns.
    std::string selectedColumns(const std::vector<std::string>& entities);
    platform::Result<PropertyRow> readRow(SqliteStatement& row, const EntityDescription& entity);
    // With `owners`, the key in the column after the row's values is kept for each row too;
    // with `objects`, the row's object as storedIds tells.
    platform::Result<std::vector<ObjectId>>
    readRows(SqliteStatement& select, const std::vector<std::string>& entities,
             std::vector<long long>* owners = nullptr,
             std::vector<ManagedObject::Ptr>* objects = nullptr);
    platform::Result<TargetsByOwner> storedToManyByKey(const std::vector<long long>& owners,
                                                       const RelationDescription& relation,
                                                       bool readTargets);
    platform::Result<ToManyValue> storedToManyByJoin(const ObjectId& id,
                                                     const RelationDescription& relation);
    ManagedObject::Ptr registerRow(const EntityDescription& entity, const ObjectId& id,
                                   PropertyRow values);

    ManagedObjectContext& context_;
    SqliteConnection& db_;
};

} // namespace payment::catalogue
