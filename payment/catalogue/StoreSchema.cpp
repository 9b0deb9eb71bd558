/*
 * Turns the entity model into SQL text for tables, join tables and indexes, without touching a
 * database itself. Table names come from tableOf and joinTable throughout, so a caller can work
 * out from the model where a value is stored. createStatements lists the tables and then the
 * output of indexStatements; isManyToMany decides whether a to-many relation needs a join table.
 */
#include "payment/catalogue/StoreSchema.h"

#include <algorithm>
#include <set>

namespace payment::catalogue {

namespace {

// Matches how SqliteStatement binds each kind: booleans and dates go in as integers, decimals as
// text, which keeps their digits exact.
std::string columnType(AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Integer:
    case AttributeKind::Boolean:
    case AttributeKind::Date:
        return "INTEGER";
    case AttributeKind::Decimal:
    case AttributeKind::String:
    case AttributeKind::Object:
        return "TEXT";
    }
    return "TEXT";
}

std::string indexStatement(const std::string& table, const std::string& column) {
    return "CREATE INDEX IF NOT EXISTS " + StoreSchema::quoted(table + "_" + column) + " ON " +
           StoreSchema::quoted(table) + "(" + StoreSchema::quoted(column) + ")";
}

// Builds the one table that a root entity shares with its sub-entities. No column taken from the
// model is NOT NULL, because a row of one entity has nothing to put in the columns of another.
std::string tableStatement(const ManagedObjectModel& model, const std::string& root) {
    std::string sql = "CREATE TABLE " + StoreSchema::quoted(root) +
                      " (\"pk\" INTEGER PRIMARY KEY, \"entity\" TEXT NOT NULL";
    std::set<std::string> columns;
    for (const std::string& name : model.entityAndSubentities(root)) {
        const EntityDescription& entity = *model.entity(name);
        for (const AttributeDescription& attribute : entity.attributes) {
            // A name met twice in the tree makes one column, with the type of the first
            // declaration met.
            if (columns.insert(attribute.name).second) {
                sql +=
                    ", " + StoreSchema::quoted(attribute.name) + " " + columnType(attribute.kind);
            }
        }
        for (const RelationDescription& relation : entity.relations) {
            if (relation.toMany || !columns.insert(relation.name).second) {
                continue;
            }
            // A deferred reference is checked at commit, so where foreign keys are enforced, rows
            // that point at each other can be inserted in either order within one transaction.
            sql += ", " + StoreSchema::quoted(relation.name) + " INTEGER REFERENCES " +
                   StoreSchema::quoted(StoreSchema::tableOf(model, relation.target)) +
                   "(\"pk\") DEFERRABLE INITIALLY DEFERRED";
        }
    }
    return sql + ")";
}

} // namespace

std::string StoreSchema::quoted(const std::string& name) {
    return "\"" + name + "\"";
}

std::string StoreSchema::tableOf(const ManagedObjectModel& model, const std::string& entity) {
    return model.rootEntity(entity);
}

std::vector<std::string> StoreSchema::tableNames(const ManagedObjectModel& model) {
    std::vector<std::string> names;
    for (const EntityDescription& entity : model.entities()) {
        if (entity.parent.empty()) {
            names.push_back(entity.name);
        }
        for (const RelationDescription& relation : entity.relations) {
            if (isManyToMany(model, relation)) {
                JoinTable join = joinTable(model, entity.name, relation);
                // A many-to-many relation declared at both ends comes up twice under one name.
                if (std::find(names.begin(), names.end(), join.name) == names.end()) {
                    names.push_back(join.name);
                }
            }
        }
    }
    return names;
}

std::vector<std::string> StoreSchema::createStatements(const ManagedObjectModel& model) {
    std::vector<std::string> statements;
    std::set<std::string> joins;
    for (const EntityDescription& entity : model.entities()) {
        if (entity.parent.empty()) {
            statements.push_back(tableStatement(model, entity.name));
        }
        for (const RelationDescription& relation : entity.relations) {
            if (!isManyToMany(model, relation)) {
                continue;
            }
            JoinTable join = joinTable(model, entity.name, relation);
            if (!joins.insert(join.name).second) {
                continue;
            }
            std::string own = tableOf(model, entity.name);
            std::string target = tableOf(model, relation.target);
            // The key over both columns lets a pair be linked only once. SQLite accepts a
            // reference to a table that does not exist yet, so the order of the entities does not
            // matter here.
            statements.push_back("CREATE TABLE " + quoted(join.name) + " (" +
                                 quoted(join.ownColumn) + " INTEGER NOT NULL REFERENCES " +
                                 quoted(own) + "(\"pk\") DEFERRABLE INITIALLY DEFERRED, " +
                                 quoted(join.targetColumn) + " INTEGER NOT NULL REFERENCES " +
                                 quoted(target) +
                                 "(\"pk\") DEFERRABLE INITIALLY DEFERRED, PRIMARY KEY (" +
                                 quoted(join.ownColumn) + ", " + quoted(join.targetColumn) + "))");
        }
    }
    // Indexes come last, because CREATE INDEX needs its table to exist.
    std::vector<std::string> indexes = indexStatements(model);
    statements.insert(statements.end(), indexes.begin(), indexes.end());
    return statements;
}

std::vector<std::string> StoreSchema::indexStatements(const ManagedObjectModel& model) {
    std::vector<std::string> statements;
    std::set<std::string> indexed;
    auto index = [&](const std::string& table, const std::string& column) {
        // Sub-entities share their root's table, so the same column can come up again.
        if (indexed.insert(table + "." + column).second) {
            statements.push_back(indexStatement(table, column));
        }
    };
    for (const EntityDescription& entity : model.entities()) {
        std::string table = tableOf(model, entity.name);
        if (entity.attribute(kIdentifierColumn)) {
            index(table, kIdentifierColumn);
        }
        for (const RelationDescription& relation : entity.relations) {
            if (!relation.toMany) {
                index(table, relation.name);
            } else if (isManyToMany(model, relation)) {
                // The primary key leads with the source column; the target side needs its own.
                index(joinTable(model, entity.name, relation).name, "target");
            }
        }
    }
    return statements;
}

bool StoreSchema::isIndexed(const EntityDescription& entity, const std::string& key) {
    if (const RelationDescription* relation = entity.relation(key)) {
        return !relation->toMany;
    }
    return key == kIdentifierColumn && entity.attribute(key);
}

// Only a to-one inverse spares the join table: if a shelf has many products and each product one
// shelf, the product's column already holds the link. A target or inverse that the model does not
// know counts as no inverse, so the answer is true.
bool StoreSchema::isManyToMany(const ManagedObjectModel& model,
                               const RelationDescription& relation) {
    if (!relation.toMany) {
        return false;
    }
    const EntityDescription* target = model.entity(relation.target);
    const RelationDescription* inverse = target ? target->relation(relation.inverse) : nullptr;
    return !inverse || inverse->toMany;
}

// Where a relation has an inverse, both ends must arrive at the same table, so the end whose
// "table.relation" text sorts first gives the name and takes "source". With root entities Product
// and Tag, "Product.tags" sorts before "Tag.products": from Product the result is Product_tags,
// own column source, target column target; from Tag it is Product_tags again, with the two columns
// swapped.
StoreSchema::JoinTable StoreSchema::joinTable(const ManagedObjectModel& model,
                                              const std::string& entity,
                                              const RelationDescription& relation) {
    std::string own = tableOf(model, entity) + "." + relation.name;
    std::string other = tableOf(model, relation.target) + "." + relation.inverse;
    bool first = own <= other;
    std::string name = first ? tableOf(model, entity) + "_" + relation.name
                             : tableOf(model, relation.target) + "_" + relation.inverse;
    return {name, first ? "source" : "target", first ? "target" : "source"};
}

} // namespace payment::catalogue
