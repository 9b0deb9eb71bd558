/*
 * Holds an object's property values in numbered slots and tracks which were written since the last
 * commit. Whole-value writes pass through writeProperty, which puts the committed value aside,
 * stores the new one, sets the slot's bit and tells the context; links added to or removed from a
 * held to-many set follow the same steps in place. Reads go mostly through heldProperty, which may
 * load a to-many relation from the store, so even const methods can fill a slot. The public
 * relation setters update both sides, using linkInverse to change one side at a time.
 */
#include "payment/catalogue/ManagedObject.h"

#include "payment/catalogue/ManagedObjectContext.h"

namespace payment::catalogue {

namespace {

// Nothing is converted: a nil value or one of another type gives none, so an integer asked for as
// a Decimal is not found.
template <class T> std::optional<T> get(AttributeValue value) {
    if (T* held = std::get_if<T>(&value)) {
        return std::move(*held);
    }
    return std::nullopt;
}

} // namespace

bool ManagedObject::isInserted() const {
    return context_ && context_->inserted_.count(id_) > 0;
}

// Written slots alone do not make an object updated: a new or deleted one with changes is reported
// only as inserted or deleted.
bool ManagedObject::isUpdated() const {
    return context_ && !isInserted() && !isDeleted() && changed_ != 0;
}

bool ManagedObject::isDeleted() const {
    return context_ && context_->deleted_.count(id_) > 0;
}

// An attribute or to-one slot that is not held is answered as null without a read. Only a to-many
// relation is loaded here, and not for a temporary id, which has no stored row to read from.
PropertyCell* ManagedObject::heldProperty(std::size_t index) const {
    PropertyCell* found = values_.find(index);
    if (found || !context_ || id_.temporary) {
        return found;
    }
    const RelationDescription* relation = entity_->relationAt(index);
    if (!relation || !relation->toMany || !context_->faultInToMany(*this, *relation)) {
        return nullptr;
    }
    // Looked up again because the earlier search came before the read that fills the slot.
    return values_.find(index);
}

const PropertyCell& ManagedObject::property(const std::string& key) const {
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    const PropertyCell* found = index ? heldProperty(*index) : nullptr;
    return found ? *found : PropertyCell::nil();
}

bool ManagedObject::changedKey(const std::string& key) const {
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    return index && changedAt(*index);
}

AttributeValue ManagedObject::valueForKey(const std::string& key) const {
    return property(key).attribute();
}

void ManagedObject::setValueForKey(const std::string& key, AttributeValue value) {
    if (const AttributeDescription* attribute = entity_->attribute(key)) {
        // Attributes occupy the first slots, so the position in their vector is the slot number.
        // Relation names and unknown keys never get here and are ignored.
        setAttributeAt(static_cast<std::size_t>(attribute - entity_->attributes.data()),
                       std::move(value));
    }
}

void ManagedObject::setAttributeAt(std::size_t index, const AttributeValue& value) {
    // Nil is accepted for every kind. A value equal to the one held is still written and marks the
    // slot changed; valueChangedForKey tells whether it really differs.
    if (isNil(value) || kindAccepts(entity_->attributes[index].kind, value)) {
        writeProperty(index, PropertyCell(value));
    }
}

std::optional<long long> ManagedObject::integerValue(const std::string& key) const {
    return get<long long>(valueForKey(key));
}
std::optional<bool> ManagedObject::boolValue(const std::string& key) const {
    return get<bool>(valueForKey(key));
}
std::optional<Decimal> ManagedObject::decimalValue(const std::string& key) const {
    return get<Decimal>(valueForKey(key));
}
std::optional<std::string> ManagedObject::stringValue(const std::string& key) const {
    return get<std::string>(valueForKey(key));
}
std::optional<Date> ManagedObject::dateValue(const std::string& key) const {
    return get<Date>(valueForKey(key));
}

void ManagedObject::rememberCommitted(std::size_t index) {
    // Only the first write since a commit may keep a value: on a second one the slot already holds
    // an uncommitted value, which would replace the committed one.
    if (!hasCommittedValues_ || changedAt(index)) {
        return;
    }
    if (const PropertyCell* held = heldProperty(index)) {
        committedValues().set(index, *held);
    }
}

void ManagedObject::rememberCommittedLink(std::size_t index, const ObjectId& target, bool add) {
    if (!hasCommittedValues_) {
        return;
    }
    // The first change in place starts a record of added and removed targets, which spares copying
    // the whole set.
    if (!changedAt(index)) {
        committedValues().keepChanges(index);
    }
    // Nothing may have been kept if the slot was first written while it held no value, hence the
    // test.
    if (committed_) {
        committed_->noteLink(index, target, add);
    }
}

// Both sides are renamed together; otherwise a comparison would see a permanent id against the
// temporary one of the same target and report a change.
void ManagedObject::renameTargets(const ObjectIdRenames& renamed) {
    values_.rename(renamed);
    if (committed_) {
        committed_->rename(renamed);
    }
}

CommittedValues& ManagedObject::committedValues() {
    if (!committed_) {
        committed_ = std::make_unique<CommittedValues>();
    }
    return *committed_;
}

void ManagedObject::writeProperty(std::size_t index, PropertyCell value) {
    // Must come before the other two steps: it reads the old value from the slot and relies on the
    // changed bit being still unset.
    rememberCommitted(index);
    values_.set(index, std::move(value));
    markWritten(index);
}

void ManagedObject::markWritten(std::size_t index) {
    changed_ |= propertyBit(index);
    if (context_) {
        context_->noteChanged(*this);
    }
}

ToOneValue ManagedObject::toOneId(const std::string& key) const {
    return property(key).target();
}

const ToManyValue& ManagedObject::toManyIds(const std::string& key) const {
    return property(key).targets();
}

ManagedObject::Ptr ManagedObject::toOne(const std::string& key) const {
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    const PropertyCell* cell = index ? heldProperty(*index) : nullptr;
    ToOneValue id = cell ? cell->target() : ToOneValue();
    // An id is present only if a cell was found, which in turn needs an index, so the index can be
    // dereferenced here.
    return id && context_ ? context_->resolveToOne(*this, *index, *id) : nullptr;
}

std::vector<ManagedObject::Ptr> ManagedObject::toMany(const std::string& key) const {
    std::vector<Ptr> targets;
    if (!context_) {
        return targets;
    }
    // The targets are wanted too: read with the relation, one statement serves for all.
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    const RelationDescription* relation = index ? entity_->relationAt(*index) : nullptr;
    // Done before the ids are asked for, since toManyIds would otherwise load the relation without
    // its targets.
    if (relation && relation->toMany && !id_.temporary && !values_.holds(*index)) {
        context_->faultInToMany(*this, *relation, true);
    }
    for (const ObjectId& id : toManyIds(key)) {
        // Targets that do not resolve are left out, so the list can be shorter than the set of
        // ids.
        if (Ptr target = context_->resolve(id)) {
            targets.push_back(std::move(target));
        }
    }
    return targets;
}

void ManagedObject::linkInverse(const std::string& key, const ObjectId& target, bool add) {
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    const RelationDescription* relation = index ? entity_->relationAt(*index) : nullptr;
    if (!relation) {
        return;
    }
    if (relation->toMany) {
        // Changed in place: a rate names every product of its kind, and a copy per link would
        // make a large download quadratic.
        PropertyCell* held = heldProperty(*index);
        bool known = held && held->isToMany();
        if (!known && !id_.temporary && context_) {
            // Its stored targets could not be read: a set of the new one alone would drop them.
            return;
        }
        // With no set held, adding starts one with this target and removing has nothing to do.
        if (!known) {
            if (add) {
                writeProperty(*index, PropertyCell(ToManyValue{target}));
            }
        } else if (add ? !held->targets().count(target) : held->targets().count(target) > 0) {
            // Noted before the set changes. Links already in the wanted state do not get here, so
            // they leave no mark on the slot.
            rememberCommittedLink(*index, target, add);
            ToManyValue& targets = held->targetsToChange();
            add ? (void)targets.insert(target) : (void)targets.erase(target);
            markWritten(*index);
        }
        return;
    }
    ToOneValue current = toOneId(key);
    if (add && current != target) {
        writeProperty(*index, PropertyCell(ToOneValue(target)));
    } else if (!add && current == target) {
        writeProperty(*index, PropertyCell(ToOneValue()));
    }
}

// Moving a product from tax A to tax B takes it out of A's set, writes B on the product, then adds
// it to B's set. Setting the target already held changes nothing and marks nothing.
void ManagedObject::setToOne(const std::string& key, const Ptr& target) {
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    const RelationDescription* relation = index ? entity_->relationAt(*index) : nullptr;
    // Objects of two contexts are never linked: each context would name the other's rows.
    if (!relation || relation->toMany || (target && target->context_ != context_)) {
        return;
    }
    ToOneValue old = toOneId(key);
    ToOneValue next = target ? ToOneValue(target->id_) : std::nullopt;
    if (old == next) {
        return;
    }
    if (Ptr previous = old && context_ ? context_->resolve(*old) : nullptr) {
        previous->linkInverse(relation->inverse, id_, false);
    }
    writeProperty(*index, PropertyCell(next));
    if (!target) {
        return;
    }
    const RelationDescription* inverse = target->entity_->relation(relation->inverse);
    // In a one-to-one relation the target may already belong to another holder, which must let go
    // of it. The holder is found through the target's inverse, so this has to precede the last
    // call, which overwrites that inverse.
    if (inverse && !inverse->toMany) {
        if (Ptr holder = target->toOne(relation->inverse)) {
            holder->linkInverse(key, target->id_, false);
        }
    }
    target->linkInverse(relation->inverse, id_, true);
}

void ManagedObject::addToMany(const std::string& key, const Ptr& target) {
    const RelationDescription* relation = entity_->relation(key);
    if (!relation || !relation->toMany || !target || target->context_ != context_ ||
        toManyIds(key).count(target->id_)) {
        return;
    }
    linkInverse(key, target->id_, true);
    const RelationDescription* inverse = target->entity_->relation(relation->inverse);
    // With a to-one inverse the target can have one owner: adding a price of product A to product
    // B also removes it from A's set. A to-many inverse lets both keep it.
    if (inverse && !inverse->toMany) {
        if (Ptr owner = target->toOne(relation->inverse)) {
            owner->linkInverse(key, target->id_, false);
        }
    }
    target->linkInverse(relation->inverse, id_, true);
}

void ManagedObject::removeFromMany(const std::string& key, const Ptr& target) {
    const RelationDescription* relation = entity_->relation(key);
    if (!relation || !relation->toMany || !target || !toManyIds(key).count(target->id_)) {
        return;
    }
    linkInverse(key, target->id_, false);
    target->linkInverse(relation->inverse, id_, false);
}

ManagedObject::Values ManagedObject::changedValues() const {
    Values changed;
    for (std::size_t i = 0; i < entity_->propertyCount(); ++i) {
        if (changedAt(i)) {
            const PropertyCell* held = heldProperty(i);
            // A written slot that holds nothing is still listed, with a nil value.
            changed[entity_->propertyName(i)] = (held ? *held : PropertyCell::nil()).value();
        }
    }
    return changed;
}

bool ManagedObject::allAttributeAreAsCommitted() const {
    return (changed_ & firstSlots(entity_->attributes.size())) == 0;
}

bool ManagedObject::allRelationsAreAsCommitted() const {
    // Attribute slots are the low bits, so shifting them out leaves the relations. With 3
    // attributes and only slot 3 written, the mask 1000 shifts to 1: a relation has changed, while
    // the attributes are as committed.
    return (changed_ >> entity_->attributes.size()) == 0;
}

// A slot written from 5 to 7 and back to 5 is marked changed, yet answers false here. No committed
// value and an empty one count as the same, so writing nil where nothing was stored is no change
// either.
bool ManagedObject::valueChangedForKey(const std::string& key) const {
    if (key.empty() || !changedKey(key)) {
        return false;
    }
    PropertyValue current = property(key).value();
    std::optional<PropertyValue> committed = committedValueForKey(key);
    bool currentEmpty = isEmptyValue(current);
    bool committedEmpty = !committed || isEmptyValue(*committed);
    if (currentEmpty || committedEmpty) {
        return currentEmpty != committedEmpty;
    }
    return current != *committed;
}

std::optional<PropertyValue> ManagedObject::committedValueForKey(const std::string& key) const {
    std::optional<std::size_t> index = entity_->propertyIndex(key);
    if (!index) {
        return std::nullopt;
    }
    if (changedAt(*index)) {
        const PropertyCell* current = values_.find(*index);
        // The current cell is passed along because a set changed in place has only its added and
        // removed targets on record, from which the committed set is worked back.
        return committed_ ? committed_->valueAt(*index, current ? *current : PropertyCell::nil())
                          : std::nullopt;
    }
    // An unwritten slot's current value is its committed one, but only for an object that has been
    // stored; a new one answers none.
    const PropertyCell* held = hasCommittedValues_ ? heldProperty(*index) : nullptr;
    return held ? std::optional<PropertyValue>(held->value()) : std::nullopt;
}

ManagedObject::Ptr ManagedObject::committedToOne(const std::string& key) const {
    std::optional<PropertyValue> committed = committedValueForKey(key);
    const auto* id = committed ? std::get_if<ToOneValue>(&*committed) : nullptr;
    // None if the committed value is not a to-one, if it named no target, or if the object has no
    // context.
    return id && *id && context_ ? context_->resolve(**id) : nullptr;
}

std::map<std::string, AttributeValue> ManagedObject::dictionaryOfAttributes() const {
    std::map<std::string, AttributeValue> attributes;
    for (std::size_t i = 0; i < entity_->attributes.size(); ++i) {
        // Searching the row directly is enough, as attributes are not loaded on demand. Empty
        // values are left out of the dictionary.
        const PropertyCell* held = values_.find(i);
        if (held && !held->isEmpty()) {
            attributes[entity_->attributes[i].name] = held->attribute();
        }
    }
    return attributes;
}

} // namespace payment::catalogue
