/*
 * Builds a model of entities and answers look-ups on it. Adding an entity copies its parent's
 * properties into it, so a later property look-up scans one description and does not climb the
 * parent chain; kinship is worked out from the parent names at each question. Properties are
 * numbered as slots, and objects store their values by those numbers. Descriptions are handed out
 * as pointers into the model's vector, which a later addition can move.
 */
#include "payment/catalogue/EntityModel.h"

#include <algorithm>
#include <cstdlib>

namespace payment::catalogue {

namespace {

// Whether a property is the one named. Objects are asked for their properties by name, several
// times for each product that a catalogue reads: the ends of the names tell most apart before
// the text is compared.
bool named(const std::string& name, const std::string& key) {
    // The empty test must precede the end letters, as back() on an empty string is undefined;
    // equal sizes make it cover both texts.
    return name.size() == key.size() &&
           (key.empty() || (name.front() == key.front() && name.back() == key.back())) &&
           name == key;
}

} // namespace

const AttributeDescription* EntityDescription::attribute(const std::string& key) const {
    auto found = std::find_if(attributes.begin(), attributes.end(),
                              [&](const AttributeDescription& a) { return named(a.name, key); });
    return found == attributes.end() ? nullptr : &*found;
}

const RelationDescription* EntityDescription::relation(const std::string& key) const {
    auto found = std::find_if(relations.begin(), relations.end(),
                              [&](const RelationDescription& r) { return named(r.name, key); });
    return found == relations.end() ? nullptr : &*found;
}

std::optional<std::size_t> EntityDescription::propertyIndex(const std::string& key) const {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (named(attributes[i].name, key)) {
            return i;
        }
    }
    for (std::size_t i = 0; i < relations.size(); ++i) {
        if (named(relations[i].name, key)) {
            // Relation slots start after the last attribute: with 5 attributes, the relation at
            // position 2 answers slot 7.
            return attributes.size() + i;
        }
    }
    return std::nullopt;
}

const std::string& EntityDescription::propertyName(std::size_t index) const {
    return index < attributes.size() ? attributes[index].name
                                     : relations[index - attributes.size()].name;
}

const RelationDescription* EntityDescription::relationAt(std::size_t index) const {
    return index < attributes.size() ? nullptr : &relations[index - attributes.size()];
}

void ManagedObjectModel::addEntity(EntityDescription entity) {
    if (const EntityDescription* parent = this->entity(entity.parent)) {
        if (!hasSubentities(parent->entityName)) {
            parents_.push_back(parent->entityName);
        }
        // Inherited attributes go in front and so keep their parent's slots. Relations may shift:
        // with 2 inherited attributes and 1 own, the parent's first relation moves from slot 2 to
        // slot 3, so a slot number is only valid with its own entity.
        entity.attributes.insert(entity.attributes.begin(), parent->attributes.begin(),
                                 parent->attributes.end());
        entity.relations.insert(entity.relations.begin(), parent->relations.begin(),
                                parent->relations.end());
    }
    // Counted after the merge, since inherited properties take slots too: 64 pass, 65 abort.
    if (entity.propertyCount() > kMaxProperties) {
        std::abort();
    }
    entity.entityName = entity.name;
    for (RelationDescription& relation : entity.relations) {
        relation.targetName = relation.target;
    }
    // The size before the push is the new entity's position, and the name must be read before the
    // entity is moved away.
    index_[entity.name] = entities_.size();
    entities_.push_back(std::move(entity));
}

const EntityDescription* ManagedObjectModel::entity(const std::string& name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &entities_[found->second];
}

// The climb starts at the entity itself and ends where a parent's name finds no entity; an unknown
// name is of no kind.
bool ManagedObjectModel::isKindOf(const std::string& name, const std::string& ancestor) const {
    for (const EntityDescription* e = entity(name); e; e = entity(e->parent)) {
        if (e->name == ancestor) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ManagedObjectModel::entityAndSubentities(const std::string& name) const {
    std::vector<std::string> names;
    for (const EntityDescription& e : entities_) {
        if (isKindOf(e.name, name)) {
            names.push_back(e.name);
        }
    }
    return names;
}

bool ManagedObjectModel::hasSubentities(const EntityName& name) const {
    return std::find(parents_.begin(), parents_.end(), name) != parents_.end();
}

bool ManagedObjectModel::hasRelationsWithoutInverse() const {
    for (const EntityDescription& source : entities_) {
        for (const RelationDescription& relation : source.relations) {
            const EntityDescription* target = entity(relation.target);
            const RelationDescription* inverse =
                target ? target->relation(relation.inverse) : nullptr;
            // A sub-entity holds a copy of its parent's relation, whose inverse still names the
            // parent, so kinship is asked here rather than equality of names.
            if (!inverse || !isKindOf(source.name, inverse->target)) {
                return true;
            }
        }
    }
    return false;
}

std::string ManagedObjectModel::rootEntity(const std::string& name) const {
    const EntityDescription* e = entity(name);
    while (e && !e->parent.empty()) {
        e = entity(e->parent);
    }
    return e ? e->name : name;
}

} // namespace payment::catalogue
