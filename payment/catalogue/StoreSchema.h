#pragma once

#include "payment/catalogue/EntityModel.h"

#include <string>
#include <vector>

namespace payment::catalogue {

// How the model is laid out in tables: a table per root entity (sub-entities share it, told
// apart by the "entity" column), a column per attribute and to-one relation, a join table per
// many-to-many relation. Names come from the model, never from outside input.
class StoreSchema {
public:
    static constexpr const char* kIdentifierColumn = "identifier";

    static std::string quoted(const std::string& name);
    static std::string tableOf(const ManagedObjectModel& model, const std::string& entity);
    // Columns of a table: those of the root entity and of all its sub-entities.
    static std::vector<std::string> createStatements(const ManagedObjectModel& model);
    // An index on every back-end identifier and every foreign key, so that look-ups by id and
    // by relation never scan a table. Safe to run on every open: stores made before an index
    // was added get it then.
    static std::vector<std::string> indexStatements(const ManagedObjectModel& model);
    // Whether the entity's table has an index on the key's column: its identifier attribute or
    // a to-one relation.
    static bool isIndexed(const EntityDescription& entity, const std::string& key);
    static std::vector<std::string> tableNames(const ManagedObjectModel& model);

    struct JoinTable {
        std::string name;
        // The column holding this side's key, and the one holding the target's.
        std::string ownColumn;
        std::string targetColumn;
    };
    static bool isManyToMany(const ManagedObjectModel& model, const RelationDescription& relation);
    static JoinTable joinTable(const ManagedObjectModel& model, const std::string& entity,
                               const RelationDescription& relation);
};

} // namespace payment::catalogue
