#pragma once

#include "payment/catalogue/StoreValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::catalogue {

class ManagedObject;

struct AttributeDescription {
    std::string name;
    AttributeKind kind = AttributeKind::String;
};

// What deleting the source does to the targets of a relation: nullify clears the inverse,
// cascade deletes the targets too.
enum class DeleteRule { Nullify, Cascade };

struct RelationDescription {
    std::string name;
    std::string target;
    bool toMany = false;
    std::string inverse;
    DeleteRule deleteRule = DeleteRule::Nullify;
    // The target's name as ids hold it, set when the entity joins its model: a row read names
    // its to-one targets without looking the text up again.
    EntityName targetName;
};

// An entity with its inherited properties already merged in. Sub-entities share their root
// entity's table, told apart by an entity column.
struct EntityDescription {
    std::string name;
    std::string parent;
    bool abstract = false;
    std::vector<AttributeDescription> attributes;
    std::vector<RelationDescription> relations;
    std::function<std::shared_ptr<ManagedObject>()> make;
    // The name as ids hold it, set when the entity joins its model.
    EntityName entityName;

    const AttributeDescription* attribute(const std::string& key) const;
    const RelationDescription* relation(const std::string& key) const;

    // An object keeps its values in one row of slots, the attributes first and the relations
    // after them, in the order above.
    std::size_t propertyCount() const { return attributes.size() + relations.size(); }
    std::optional<std::size_t> propertyIndex(const std::string& key) const;
    const std::string& propertyName(std::size_t index) const;
    // None for an attribute's slot.
    const RelationDescription* relationAt(std::size_t index) const;
};

class ManagedObjectModel {
public:
    static constexpr std::size_t kMaxProperties = 64;

    // Entities must be added parents first; an entity has at most kMaxProperties properties.
    void addEntity(EntityDescription entity);

    const EntityDescription* entity(const std::string& name) const;
    const std::vector<EntityDescription>& entities() const { return entities_; }
    // True when `name` is `ancestor` or one of its sub-entities.
    bool isKindOf(const std::string& name, const std::string& ancestor) const;
    // The entity and all its sub-entities, the entity first.
    std::vector<std::string> entityAndSubentities(const std::string& name) const;
    // Whether some entity derives from it; asked for every row read, so told by the kept name
    // rather than by its text.
    bool hasSubentities(const EntityName& name) const;
    // The entity whose table holds rows of `name`.
    std::string rootEntity(const std::string& name) const;
    // Whether some relation's target does not name the source back through the inverse.
    bool hasRelationsWithoutInverse() const;

private:
    std::vector<EntityDescription> entities_;
    std::map<std::string, size_t> index_;
    // A model has a handful of parents: a scan of names beats a look-up of text.
    std::vector<EntityName> parents_;
};

// The catalogue's entities, relations and inverses; built once.
const ManagedObjectModel& catalogueModel();

} // namespace payment::catalogue
