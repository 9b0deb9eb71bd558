/*
 * Reads objects, their relations and their ids from the SQLite store and registers whole rows as
 * objects in the context. The queries for rows share one column layout: selectedColumns writes it,
 * readRow turns a row into property values, and readRows steps through a result and finds the
 * owner column behind it, so these three must change together. Statement texts are cached by the
 * context under a purpose and a name, which between them must tell apart whatever varies in the
 * text. To-many relations are left unread in a row and fetched later by storedToMany, through a
 * join table or the targets' inverse column.
 */
#include "payment/catalogue/ObjectLoader.h"

#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/StoreSchema.h"

#include <algorithm>

namespace payment::catalogue {

namespace {

std::string placeholders(size_t count) {
    std::string text;
    // A count of 3 gives "?, ?, ?"; a count of 0 gives an empty text, which is why callers return
    // early on an empty entity list.
    for (size_t i = 0; i < count; ++i) {
        text += i ? ", ?" : "?";
    }
    return text;
}

// The first column of a row's values in what selectedColumns names.
constexpr int kFirstValueColumn = 2;

// A key that no row has: keys count from 1.
constexpr long long kNoRow = -1;

// The keys for one statement's list of `slots`, from `first`: the rest of a short list is filled
// with a key no row has, so that one text serves every length.
std::vector<long long> listedKeys(const std::vector<long long>& keys, std::size_t first,
                                  std::size_t slots) {
    std::vector<long long> listed;
    // With five keys, first = 4 and three slots, the list is the fifth key, -1, -1: the statement
    // still gets a value for each placeholder and the fillers match nothing.
    for (std::size_t i = 0; i < slots; ++i) {
        listed.push_back(first + i < keys.size() ? keys[first + i] : kNoRow);
    }
    return listed;
}

// Binds the keys from the first parameter on; the index of the parameter after them.
int bindKeys(SqliteStatement& select, const std::vector<long long>& keys) {
    // SQLite numbers parameters from 1, so n keys take 1 to n and the result is n + 1, where the
    // caller binds what follows the list.
    int index = 1;
    for (long long key : keys) {
        select.bindInteger(index++, key);
    }
    return index;
}

// Text goes straight from the row to the cell: a catalogue is read a title and more per product.
PropertyCell cellOf(const SqliteStatement& row, int column, AttributeKind kind) {
    // A null text must not become an empty one, so it takes the general path through
    // row.attribute.
    bool text = kind == AttributeKind::String || kind == AttributeKind::Object;
    return text && !row.isNull(column) ? PropertyCell::ofText(row.textView(column))
                                       : PropertyCell(row.attribute(column, kind));
}

} // namespace

void ObjectLoader::initialiseEmpty(ManagedObject& object) {
    const EntityDescription& entity = object.entity();
    // Attributes start nil.
    std::vector<PropertyCell> values(entity.propertyCount());
    // Slots hold the attributes first and then the relations, so the first relation sits at
    // attributes.size(). The mask below is made for the full property count, to-many slots
    // included, whereas readRow leaves those out.
    for (std::size_t i = entity.attributes.size(); i < entity.propertyCount(); ++i) {
        values[i] =
            entity.relationAt(i)->toMany ? PropertyCell::emptyToMany() : PropertyCell(ToOneValue());
    }
    object.values_ = PropertyRow(std::move(values), firstSlots(entity.propertyCount()));
}

std::string ObjectLoader::selectedColumns(const std::vector<std::string>& entities) {
    // These two come first in either form of the list: readRows takes the key from column 0 and
    // the entity from column 1. Value columns follow only for a single entity, since different
    // entities have different properties.
    std::string columns = "\"pk\", \"entity\"";
    if (entities.size() != 1) {
        return columns;
    }
    // The name must be one the model knows, as the result is dereferenced unchecked.
    const EntityDescription& entity = *context_.model().entity(entities.front());
    for (const AttributeDescription& attribute : entity.attributes) {
        columns += ", " + StoreSchema::quoted(attribute.name);
    }
    for (const RelationDescription& relation : entity.relations) {
        // A to-many relation has no column of its own. An entity with two attributes, one to-one
        // and one to-many relation thus gives five columns, 0 to 4.
        if (!relation.toMany) {
            columns += ", " + StoreSchema::quoted(relation.name);
        }
    }
    return columns;
}

platform::Result<PropertyRow> ObjectLoader::readRow(SqliteStatement& row,
                                                    const EntityDescription& entity) {
    const ManagedObjectModel& model = context_.model();
    // Made in place, slot by slot: a catalogue is read a row for each product and price.
    std::vector<PropertyCell> values;
    values.reserve(entity.propertyCount());
    // Collects a bit for each slot that is filled from the row. A to-many slot gets an empty cell
    // and no bit, which is how it is told apart from a relation that was read and has no targets.
    PropertyMask held = 0;
    int column = kFirstValueColumn;
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        values.push_back(cellOf(row, column++, entity.attributes[i].kind));
        held |= propertyBit(i);
    }
    // Slot and column run apart from here on: a to-many relation uses up a slot but no column, so
    // the column may move only for to-one relations.
    for (std::size_t i = entity.attributes.size(); i < entity.propertyCount(); ++i) {
        const RelationDescription& relation = *entity.relationAt(i);
        if (relation.toMany) {
            // Read on first use.
            values.emplace_back();
            continue;
        }
        ToOneValue target;
        if (!row.isNull(column)) {
            target = ObjectId{relation.targetName, row.integer(column), false};
        }
        ++column;
        // The column holds just the target's key. When the target entity has subentities, the row
        // may belong to one of them, so its real entity is looked up; an id with the wrong entity
        // would not compare equal to the object's own. If no such row exists, the declared target
        // entity stays.
        if (target && model.hasSubentities(relation.targetName)) {
            platform::Result<SqliteStatement> kind =
                db_.prepare(context_.statementText("kind", relation.target, [&] {
                    return "SELECT \"entity\" FROM " +
                           StoreSchema::quoted(StoreSchema::tableOf(model, relation.target)) +
                           " WHERE \"pk\" = ?";
                }));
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
        values.emplace_back(target);
        held |= propertyBit(i);
    }
    return PropertyRow(std::move(values), held);
}

platform::Result<std::optional<PropertyRow>> ObjectLoader::storedValues(const ObjectId& id) {
    const ManagedObjectModel& model = context_.model();
    const EntityDescription* entity = model.entity(id.entity);
    // An unknown entity or an unsaved object has no row. That is an empty result and not an error;
    // errors are kept for statements that fail.
    if (!entity || id.temporary) {
        return std::optional<PropertyRow>();
    }
    platform::Result<SqliteStatement> select =
        db_.prepare(context_.statementText("row", id.entity, [&] {
            return "SELECT " + selectedColumns({id.entity}) + " FROM " +
                   StoreSchema::quoted(StoreSchema::tableOf(model, id.entity)) +
                   " WHERE \"pk\" = ?";
        }));
    if (!select) {
        return select.error();
    }
    select->bindInteger(1, id.key);
    platform::Result<bool> row = select->step();
    if (!row) {
        return row.error();
    }
    // A table can hold rows of several entities, so a key that exists under another entity counts
    // as not found. Its columns would be read by the wrong description otherwise.
    if (!*row || select->text(1) != id.entity) {
        return std::optional<PropertyRow>();
    }
    platform::Result<PropertyRow> values = readRow(*select, *entity);
    if (!values) {
        return values.error();
    }
    return std::optional<PropertyRow>(std::move(*values));
}

platform::Result<ToManyValue> ObjectLoader::storedToMany(const ObjectId& id,
                                                         const RelationDescription& relation,
                                                         bool readTargets) {
    // Uses the reading for many owners with a list of one, so both forms follow the same rules; an
    // owner without targets comes back as an empty value.
    platform::Result<TargetsByOwner> targets =
        storedToMany(id.entity, {id.key}, relation, readTargets);
    if (!targets) {
        return targets.error();
    }
    return takeTargets(*targets, id.key);
}

ToManyValue ObjectLoader::takeTargets(TargetsByOwner& targets, long long owner) {
    // The binary search needs the list in rising order of owner, as both forms of storedToMany
    // leave it. The targets are moved out, so an owner's entry can be taken only once.
    auto found =
        std::lower_bound(targets.begin(), targets.end(), owner,
                         [](const auto& entry, long long key) { return entry.first < key; });
    return found == targets.end() || found->first != owner ? ToManyValue()
                                                           : std::move(found->second);
}

platform::Result<ObjectLoader::TargetsByOwner>
ObjectLoader::storedToMany(const std::string& entity, const std::vector<long long>& owners,
                           const RelationDescription& relation, bool readTargets) {
    // When the relation is not many-to-many, the targets' rows carry the owner's key in the
    // inverse column and one query can serve many owners. The join path below asks per owner and
    // does not use readTargets: it yields ids alone.
    if (!StoreSchema::isManyToMany(context_.model(), relation)) {
        return storedToManyByKey(owners, relation, readTargets);
    }
    // Sorted and without repeats, so that the result has one entry per owner in the order
    // takeTargets searches by.
    std::vector<long long> sorted = owners;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    TargetsByOwner targets;
    for (long long owner : sorted) {
        platform::Result<ToManyValue> read = storedToManyByJoin({entity, owner, false}, relation);
        if (!read) {
            return read.error();
        }
        // Owners without targets are left out, which takeTargets turns back into an empty value.
        if (!read->empty()) {
            targets.emplace_back(owner, std::move(*read));
        }
    }
    return targets;
}

platform::Result<ToManyValue>
ObjectLoader::storedToManyByJoin(const ObjectId& id, const RelationDescription& relation) {
    const ManagedObjectModel& model = context_.model();
    // Targets may be of the relation's entity or of one below it. The number of kinds shapes the
    // text but follows from the relation, so the cache name need not carry it.
    std::vector<std::string> kinds = model.entityAndSubentities(relation.target);
    const std::string& sql =
        context_.statementText("many", id.entity.str() + "." + relation.name, [&] {
            StoreSchema::JoinTable join = StoreSchema::joinTable(model, id.entity, relation);
            return "SELECT t.\"pk\", t.\"entity\" FROM " + StoreSchema::quoted(join.name) +
                   " j JOIN " + StoreSchema::quoted(StoreSchema::tableOf(model, relation.target)) +
                   " t ON t.\"pk\" = j." + StoreSchema::quoted(join.targetColumn) + " WHERE j." +
                   StoreSchema::quoted(join.ownColumn) + " = ? AND t.\"entity\" IN (" +
                   placeholders(kinds.size()) + ")";
        });
    platform::Result<SqliteStatement> select = db_.prepare(sql);
    if (!select) {
        return select.error();
    }
    select->bindInteger(1, id.key);
    // Parameter 1 is the owner's key, so the kinds start at 2.
    for (size_t i = 0; i < kinds.size(); ++i) {
        select->bindText(static_cast<int>(i) + 2, kinds[i]);
    }
    // An empty entity list makes readRows take only key and entity, the two columns selected here;
    // no objects are registered.
    platform::Result<std::vector<ObjectId>> ids = readRows(*select, {});
    if (!ids) {
        return ids.error();
    }
    return ToManyValue(std::move(*ids));
}

platform::Result<ObjectLoader::TargetsByOwner>
ObjectLoader::storedToManyByKey(const std::vector<long long>& owners,
                                const RelationDescription& relation, bool readTargets) {
    const ManagedObjectModel& model = context_.model();
    std::vector<std::string> kinds = model.entityAndSubentities(relation.target);
    // Targets are read whole along with their ids only when they are of a single entity;
    // otherwise their ids alone.
    std::vector<std::string> read =
        readTargets && kinds.size() == 1 ? kinds : std::vector<std::string>{};
    // Sorting and removing repeats is what makes the test for a run below valid. With no owners at
    // all, the loop over the keys does not start and the result is empty.
    std::vector<long long> keys = owners;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Neighbours mostly follow one another: a run of keys is read by one walk of the index
    // instead of a look-up for each key. Otherwise one text for a single row and one for many,
    // so that each is compiled once.
    bool run = keys.size() > 1 && keys.back() - keys.front() + 1 == std::ssize(keys);
    std::size_t slots = run ? keys.size() : keys.size() == 1 ? 1 : kOwnersAtOnce;
    // The purpose names the column form and the shape of the key condition, as both change the
    // text. A run's length is not part of it, because BETWEEN takes two parameters for any length.
    std::string purpose =
        (read.empty() ? "many" : "manyWhole") + (run ? std::string("Run") : std::to_string(slots));
    const std::string& sql =
        context_.statementText(purpose, relation.target + "." + relation.inverse, [&] {
            std::string inverse = StoreSchema::quoted(relation.inverse);
            // The inverse column is put right behind the selected ones, where readRows expects the
            // owner's key.
            return "SELECT " + selectedColumns(read) + ", " + inverse + " FROM " +
                   StoreSchema::quoted(StoreSchema::tableOf(model, relation.target)) + " WHERE " +
                   inverse + (run ? " BETWEEN ? AND ?" : " IN (" + placeholders(slots) + ")") +
                   " AND \"entity\" IN (" + placeholders(kinds.size()) + ")";
        });
    // Gathered as pairs and sorted once: rows of several kinds do not come in their owners'
    // order, and a table or a list per owner would cost more than the targets themselves.
    std::vector<std::pair<long long, ObjectId>> gathered;
    for (std::size_t first = 0; first < keys.size(); first += slots) {
        platform::Result<SqliteStatement> select = db_.prepare(sql);
        if (!select) {
            return select.error();
        }
        // The order of binding follows the text: owner keys first, then the kinds from the index
        // after them.
        int next = bindKeys(*select, run ? std::vector<long long>{keys.front(), keys.back()}
                                         : listedKeys(keys, first, slots));
        for (const std::string& kind : kinds) {
            select->bindText(next++, kind);
        }
        std::vector<long long> ownerOfRow;
        platform::Result<std::vector<ObjectId>> ids = readRows(*select, read, &ownerOfRow);
        if (!ids) {
            return ids.error();
        }
        // ownerOfRow gets one entry per row, as ids does, so the same index pairs a target with
        // its owner.
        for (std::size_t i = 0; i < ids->size(); ++i) {
            gathered.emplace_back(ownerOfRow[i], (*ids)[i]);
        }
    }
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TargetsByOwner targets;
    // Each round takes the stretch of equal owners: (4, a), (4, c), (9, b) becomes 4 with a and c,
    // then 9 with b. The owners come out rising, as takeTargets needs.
    for (auto group = gathered.begin(); group != gathered.end();) {
        auto end = std::find_if(group, gathered.end(), [owner = group->first](const auto& entry) {
            return entry.first != owner;
        });
        std::vector<ObjectId> ids;
        ids.reserve(static_cast<std::size_t>(end - group));
        for (auto entry = group; entry != end; ++entry) {
            ids.push_back(entry->second);
        }
        targets.emplace_back(group->first, ToManyValue(std::move(ids)));
        group = end;
    }
    return targets;
}

ManagedObject::Ptr ObjectLoader::registerRow(const EntityDescription& entity, const ObjectId& id,
                                             PropertyRow values) {
    // An entity without a maker cannot be turned into an object; callers have to expect null.
    if (!entity.make) {
        return nullptr;
    }
    ManagedObject::Ptr object = entity.make();
    object->entity_ = &entity;
    object->id_ = id;
    object->values_ = std::move(values);
    // The values come from the store, so they count as committed. Identity and values are set
    // before registration, so the context never gets a half-filled object.
    object->hasCommittedValues_ = true;
    return context_.registerObject(object);
}

platform::Result<ManagedObject::Ptr> ObjectLoader::load(const ObjectId& id) {
    platform::Result<std::optional<PropertyRow>> values = storedValues(id);
    if (!values) {
        return values.error();
    }
    const EntityDescription* entity = context_.model().entity(id.entity);
    // A missing row, a row of another entity, a temporary id and an entity without a maker all end
    // in the same not-found error; a failed statement has already returned its own.
    ManagedObject::Ptr object =
        *values && entity ? registerRow(*entity, id, std::move(**values)) : nullptr;
    if (!object) {
        return storeError(StoreErrorNotFound,
                          "no stored object " + id.entity.str() + " " + std::to_string(id.key));
    }
    return object;
}

platform::Result<void> ObjectLoader::loadRows(const EntityName& entity,
                                              const std::vector<long long>& keys) {
    const std::string& sql =
        context_.statementText("rows" + std::to_string(kRowsAtOnce), entity, [&] {
            return "SELECT " + selectedColumns({entity}) + " FROM " +
                   StoreSchema::quoted(StoreSchema::tableOf(context_.model(), entity)) +
                   " WHERE \"pk\" IN (" + placeholders(kRowsAtOnce) + ") AND \"entity\" = ?";
        });
    for (std::size_t first = 0; first < keys.size(); first += kRowsAtOnce) {
        platform::Result<SqliteStatement> select = db_.prepare(sql);
        if (!select) {
            return select.error();
        }
        int next = bindKeys(*select, listedKeys(keys, first, kRowsAtOnce));
        select->bindText(next, entity.str());
        // The ids are not used: the gain is that readRows registers the objects. Keys without a
        // row are passed over silently, and an error ends the loading with the earlier blocks
        // already registered.
        platform::Result<std::vector<ObjectId>> read = readRows(*select, {entity});
        if (!read) {
            return read.error();
        }
    }
    return {};
}

platform::Result<std::vector<ObjectId>>
ObjectLoader::storedIds(const std::vector<std::string>& entities,
                        std::vector<ManagedObject::Ptr>* objects) {
    std::vector<ObjectId> ids;
    if (entities.empty()) {
        return ids;
    }
    const std::string& sql =
        context_.statementText("all" + std::to_string(entities.size()), entities.front(), [&] {
            return "SELECT " + selectedColumns(entities) + " FROM " +
                   StoreSchema::quoted(StoreSchema::tableOf(context_.model(), entities.front())) +
                   " WHERE \"entity\" IN (" + placeholders(entities.size()) + ") ORDER BY \"pk\"";
        });
    platform::Result<SqliteStatement> select = db_.prepare(sql);
    if (!select) {
        return select.error();
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        select->bindText(static_cast<int>(i) + 1, entities[i]);
    }
    // Ids come in rising key order. If objects is given, it gets one entry per id, but these are
    // null when several entities are asked for, since such rows carry no values.
    return readRows(*select, entities, nullptr, objects);
}

platform::Result<std::vector<ObjectId>>
ObjectLoader::readRows(SqliteStatement& select, const std::vector<std::string>& entities,
                       std::vector<long long>* owners, std::vector<ManagedObject::Ptr>* objects) {
    // The list must be the one the query's columns were made with. With exactly one known entity,
    // rows are read whole; otherwise only ids are made.
    const EntityDescription* whole =
        entities.size() == 1 ? context_.model().entity(entities.front()) : nullptr;
    // The owner's key follows the value columns: 2 plus one for each attribute and to-one
    // relation. relationAt gives null for an attribute slot, which therefore counts. With two
    // attributes, one to-one and one to-many relation, it is column 5.
    int ownerColumn = kFirstValueColumn;
    if (whole) {
        for (std::size_t i = 0; i < whole->propertyCount(); ++i) {
            const RelationDescription* relation = whole->relationAt(i);
            ownerColumn += !relation || !relation->toMany ? 1 : 0;
        }
    }
    std::vector<ObjectId> ids;
    for (;;) {
        platform::Result<bool> row = select.step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return ids;
        }
        // Rows of a single entity are all of it: the query asks for that entity alone.
        ids.push_back(ObjectId{whole ? whole->entityName : EntityName(select.text(1)),
                               select.integer(0), false});
        if (owners) {
            owners->push_back(select.integer(ownerColumn));
        }
        // An object the context already has is kept as it is and its row is not read again, so
        // changes made to it in memory are not overwritten by stored values.
        ManagedObject::Ptr object = whole ? context_.objectRegisteredForID(ids.back()) : nullptr;
        if (whole && !object) {
            platform::Result<PropertyRow> values = readRow(select, *whole);
            if (!values) {
                return values.error();
            }
            object = registerRow(*whole, ids.back(), std::move(*values));
        }
        if (objects) {
            objects->push_back(std::move(object));
        }
    }
}

platform::Result<std::unordered_map<long long, ObjectId>>
ObjectLoader::storedIdentifiers(const std::vector<std::string>& entities) {
    std::unordered_map<long long, ObjectId> ids;
    if (entities.empty()) {
        return ids;
    }
    const std::string& sql = context_.statementText(
        "identifiers" + std::to_string(entities.size()), entities.front(), [&] {
            return "SELECT \"pk\", \"entity\", " +
                   StoreSchema::quoted(StoreSchema::kIdentifierColumn) + " FROM " +
                   StoreSchema::quoted(StoreSchema::tableOf(context_.model(), entities.front())) +
                   " WHERE " + StoreSchema::quoted(StoreSchema::kIdentifierColumn) +
                   " IS NOT NULL AND \"entity\" IN (" + placeholders(entities.size()) +
                   ") ORDER BY \"pk\"";
        });
    platform::Result<SqliteStatement> select = db_.prepare(sql);
    if (!select) {
        return select.error();
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        select->bindText(static_cast<int>(i) + 1, entities[i]);
    }
    for (;;) {
        platform::Result<bool> row = select->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return ids;
        }
        // emplace keeps the first entry for an identifier. As rows come by rising key, two rows
        // with the same identifier leave the one with the lower key in the map.
        ids.emplace(select->integer(2), ObjectId{select->text(1), select->integer(0), false});
    }
}

namespace {

// Whether the store can be asked for the condition on these entities' table: some of them keep
// the key in an indexed column, and the value is what each of those keeps there (a decimal's
// text has more than one spelling, so decimals are never asked).
bool askable(const ManagedObjectModel& model, const std::vector<std::string>& entities,
             const StoredCondition& condition) {
    // Entities that do not index the key are skipped, but if none does, the answer is no.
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
        // An attribute needs a value of a kind it accepts; a relation needs a target that is set
        // and permanent, because the column holds row keys and a temporary key is not one. One
        // entity that does not fit rules out the query for all of them.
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
    // No value means that the store cannot answer and the caller has to find the objects another
    // way. An empty list means that it was asked and no row meets the condition.
    if (entities.empty() || !askable(model, entities, condition)) {
        return std::optional<std::vector<ObjectId>>();
    }
    const std::string& sql = context_.statementText(
        "meeting" + std::to_string(entities.size()) + ":" + condition.key, entities.front(), [&] {
            return "SELECT " + selectedColumns(entities) + " FROM " +
                   StoreSchema::quoted(StoreSchema::tableOf(model, entities.front())) + " WHERE " +
                   StoreSchema::quoted(condition.key) + " = ? AND \"entity\" IN (" +
                   placeholders(entities.size()) + ") ORDER BY \"pk\"";
        });
    platform::Result<SqliteStatement> select = db_.prepare(sql);
    if (!select) {
        return select.error();
    }
    // askable has let through only a set, permanent target or an attribute's value, so neither the
    // dereference here nor the std::get below can miss.
    if (const auto* target = std::get_if<ToOneValue>(&condition.value)) {
        select->bindInteger(1, (*target)->key);
    } else {
        select->bind(1, std::get<AttributeValue>(condition.value));
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        select->bindText(static_cast<int>(i) + 2, entities[i]);
    }
    platform::Result<std::vector<ObjectId>> ids = readRows(*select, entities);
    if (!ids) {
        return ids.error();
    }
    return std::optional<std::vector<ObjectId>>(std::move(*ids));
}

} // namespace payment::catalogue
