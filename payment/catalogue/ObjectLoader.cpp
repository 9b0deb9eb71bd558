#include "payment/catalogue/ObjectLoader.h"

#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/StoreSchema.h"

namespace payment::catalogue {

namespace {

std::string placeholders(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += i ? ", ?" : "?";
    }
    return text;
}

} // namespace

void ObjectLoader::initialiseEmpty(ManagedObject& object) {
    for (const AttributeDescription& attribute : object.entity().attributes) {
        object.values_[attribute.name] = AttributeValue();
    }
    for (const RelationDescription& relation : object.entity().relations) {
        object.values_[relation.name] =
            relation.toMany ? PropertyValue(ToManyValue()) : PropertyValue(ToOneValue());
    }
}

platform::Result<std::optional<ManagedObject::Values>>
ObjectLoader::storedValues(const ObjectId& id) {
    const ManagedObjectModel& model = context_.model();
    const EntityDescription* entity = model.entity(id.entity);
    if (!entity || id.temporary) {
        return std::optional<ManagedObject::Values>();
    }
    std::vector<const RelationDescription*> toOne;
    std::string columns = "\"entity\"";
    for (const AttributeDescription& attribute : entity->attributes) {
        columns += ", " + StoreSchema::quoted(attribute.name);
    }
    for (const RelationDescription& relation : entity->relations) {
        if (!relation.toMany) {
            toOne.push_back(&relation);
            columns += ", " + StoreSchema::quoted(relation.name);
        }
    }
    platform::Result<SqliteStatement> select = db_.prepare(
        "SELECT " + columns + " FROM " +
        StoreSchema::quoted(StoreSchema::tableOf(model, id.entity)) + " WHERE \"pk\" = ?");
    if (!select) {
        return select.error();
    }
    select->bindInteger(1, id.key);
    platform::Result<bool> row = select->step();
    if (!row) {
        return row.error();
    }
    if (!*row || select->text(0) != id.entity) {
        return std::optional<ManagedObject::Values>();
    }
    ManagedObject::Values values;
    int column = 1;
    for (const AttributeDescription& attribute : entity->attributes) {
        values[attribute.name] = select->attribute(column++, attribute.kind);
    }
    for (const RelationDescription* relation : toOne) {
        ToOneValue target;
        if (!select->isNull(column)) {
            // The target's concrete entity is read with it, below.
            target = ObjectId{relation->target, select->integer(column), false};
        }
        values[relation->name] = target;
        ++column;
    }
    for (const RelationDescription* relation : toOne) {
        auto& target = std::get<ToOneValue>(values[relation->name]);
        if (!target || model.entityAndSubentities(relation->target).size() == 1) {
            continue;
        }
        platform::Result<SqliteStatement> kind =
            db_.prepare("SELECT \"entity\" FROM " +
                        StoreSchema::quoted(StoreSchema::tableOf(model, relation->target)) +
                        " WHERE \"pk\" = ?");
        if (!kind) {
            return kind.error();
        }
        kind->bindInteger(1, target->key);
        platform::Result<bool> found = kind->step();
        if (!found) {
            return found.error();
        }
        if (*found) {
            target->entity = kind->text(0);
        }
    }
    for (const RelationDescription& relation : entity->relations) {
        if (relation.toMany) {
            if (platform::Result<void> read = readToMany(id, relation, values); !read) {
                return read.error();
            }
        }
    }
    return std::optional<ManagedObject::Values>(std::move(values));
}

platform::Result<void> ObjectLoader::readToMany(const ObjectId& id,
                                                const RelationDescription& relation,
                                                ManagedObject::Values& values) {
    const ManagedObjectModel& model = context_.model();
    std::string targetTable = StoreSchema::quoted(StoreSchema::tableOf(model, relation.target));
    std::vector<std::string> kinds = model.entityAndSubentities(relation.target);
    std::string sql;
    if (StoreSchema::isManyToMany(model, relation)) {
        StoreSchema::JoinTable join = StoreSchema::joinTable(model, id.entity, relation);
        sql = "SELECT t.\"pk\", t.\"entity\" FROM " + StoreSchema::quoted(join.name) + " j JOIN " +
              targetTable + " t ON t.\"pk\" = j." + StoreSchema::quoted(join.targetColumn) +
              " WHERE j." + StoreSchema::quoted(join.ownColumn) + " = ?";
    } else {
        sql = "SELECT \"pk\", \"entity\" FROM " + targetTable + " WHERE " +
              StoreSchema::quoted(relation.inverse) + " = ?";
    }
    sql += " AND " + std::string(StoreSchema::isManyToMany(model, relation) ? "t." : "") +
           "\"entity\" IN (" + placeholders(kinds.size()) + ")";
    platform::Result<SqliteStatement> select = db_.prepare(sql);
    if (!select) {
        return select.error();
    }
    select->bindInteger(1, id.key);
    for (size_t i = 0; i < kinds.size(); ++i) {
        select->bindText(static_cast<int>(i) + 2, kinds[i]);
    }
    ToManyValue targets;
    for (;;) {
        platform::Result<bool> row = select->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            break;
        }
        targets.insert(ObjectId{select->text(1), select->integer(0), false});
    }
    values[relation.name] = std::move(targets);
    return {};
}

platform::Result<ManagedObject::Ptr> ObjectLoader::load(const ObjectId& id) {
    platform::Result<std::optional<ManagedObject::Values>> values = storedValues(id);
    if (!values) {
        return values.error();
    }
    const EntityDescription* entity = context_.model().entity(id.entity);
    if (!*values || !entity || !entity->make) {
        return storeError(StoreErrorNotFound,
                          "no stored object " + id.entity + " " + std::to_string(id.key));
    }
    ManagedObject::Ptr object = entity->make();
    object->entity_ = entity;
    object->id_ = id;
    object->values_ = **values;
    object->committed_ = std::move(**values);
    return context_.registerObject(object);
}

platform::Result<std::vector<ObjectId>>
ObjectLoader::storedIds(const std::vector<std::string>& entities) {
    std::vector<ObjectId> ids;
    if (entities.empty()) {
        return ids;
    }
    std::string table =
        StoreSchema::quoted(StoreSchema::tableOf(context_.model(), entities.front()));
    platform::Result<SqliteStatement> select =
        db_.prepare("SELECT \"pk\", \"entity\" FROM " + table + " WHERE \"entity\" IN (" +
                    placeholders(entities.size()) + ") ORDER BY \"pk\"");
    if (!select) {
        return select.error();
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        select->bindText(static_cast<int>(i) + 1, entities[i]);
    }
    return readIds(*select);
}

platform::Result<std::vector<ObjectId>> ObjectLoader::readIds(SqliteStatement& select) {
    std::vector<ObjectId> ids;
    for (;;) {
        platform::Result<bool> row = select.step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return ids;
        }
        ids.push_back(ObjectId{select.text(1), select.integer(0), false});
    }
}

namespace {

// Whether the store can be asked for the condition on these entities' table: some of them keep
// the key in an indexed column, and the value is what each of those keeps there (a decimal's
// text has more than one spelling, so decimals are never asked).
bool askable(const ManagedObjectModel& model, const std::vector<std::string>& entities,
             const StoredCondition& condition) {
    bool indexed = false;
    for (const std::string& name : entities) {
        const EntityDescription& entity = *model.entity(name);
        if (!StoreSchema::isIndexed(entity, condition.key)) {
            continue;
        }
        indexed = true;
        const AttributeDescription* attribute = entity.attribute(condition.key);
        const auto* value = std::get_if<AttributeValue>(&condition.value);
        const auto* target = std::get_if<ToOneValue>(&condition.value);
        bool fits = attribute ? value && attribute->kind != AttributeKind::Decimal &&
                                    kindAccepts(attribute->kind, *value)
                              : target && *target && !(*target)->temporary;
        if (!fits) {
            return false;
        }
    }
    return indexed;
}

} // namespace

platform::Result<std::optional<std::vector<ObjectId>>>
ObjectLoader::storedIdsMeeting(const std::vector<std::string>& entities,
                               const StoredCondition& condition) {
    const ManagedObjectModel& model = context_.model();
    if (entities.empty() || !askable(model, entities, condition)) {
        return std::optional<std::vector<ObjectId>>();
    }
    std::string table = StoreSchema::quoted(StoreSchema::tableOf(model, entities.front()));
    platform::Result<SqliteStatement> select = db_.prepare(
        "SELECT \"pk\", \"entity\" FROM " + table + " WHERE " + StoreSchema::quoted(condition.key) +
        " = ? AND \"entity\" IN (" + placeholders(entities.size()) + ") ORDER BY \"pk\"");
    if (!select) {
        return select.error();
    }
    if (const auto* target = std::get_if<ToOneValue>(&condition.value)) {
        select->bindInteger(1, (*target)->key);
    } else {
        select->bind(1, std::get<AttributeValue>(condition.value));
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        select->bindText(static_cast<int>(i) + 2, entities[i]);
    }
    platform::Result<std::vector<ObjectId>> ids = readIds(*select);
    if (!ids) {
        return ids.error();
    }
    return std::optional<std::vector<ObjectId>>(std::move(*ids));
}

} // namespace payment::catalogue
