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
    static std::string quoted(const std::string& name);
    static std::string tableOf(const ManagedObjectModel& model, const std::string& entity);
    // Columns of a table: those of the root entity and of all its sub-entities.
    static std::vector<std::string> createStatements(const ManagedObjectModel& model);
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
