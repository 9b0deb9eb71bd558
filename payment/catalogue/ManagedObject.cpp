#include "payment/catalogue/ManagedObject.h"

#include "payment/catalogue/ManagedObjectContext.h"

namespace payment::catalogue {

namespace {

const PropertyValue& nilProperty() {
    static const PropertyValue nil = AttributeValue{};
    return nil;
}

const ToManyValue& emptyToMany() {
    static const ToManyValue empty;
    return empty;
}

template <class T> std::optional<T> get(const AttributeValue& value) {
    if (const T* held = std::get_if<T>(&value)) {
        return *held;
    }
    return std::nullopt;
}

} // namespace

bool ManagedObject::isInserted() const {
    return context_ && context_->inserted_.count(id_) > 0;
}

bool ManagedObject::isUpdated() const {
    return context_ && !isInserted() && !isDeleted() && !changedKeys_.empty();
}

bool ManagedObject::isDeleted() const {
    return context_ && context_->deleted_.count(id_) > 0;
}

ManagedObject::Values::iterator ManagedObject::heldProperty(const std::string& key) const {
    auto found = values_.find(key);
    if (found != values_.end() || !context_ || id_.temporary) {
        return found;
    }
    const RelationDescription* relation = entity_->relation(key);
    if (!relation || !relation->toMany || !context_->faultInToMany(*this, *relation)) {
        return found;
    }
    return values_.find(key);
}

const PropertyValue& ManagedObject::property(const std::string& key) const {
    auto found = heldProperty(key);
    return found == values_.end() ? nilProperty() : found->second;
}

const AttributeValue& ManagedObject::valueForKey(const std::string& key) const {
    const auto* attribute = std::get_if<AttributeValue>(&property(key));
    return attribute ? *attribute : std::get<AttributeValue>(nilProperty());
}

void ManagedObject::setValueForKey(const std::string& key, AttributeValue value) {
    const AttributeDescription* attribute = entity_->attribute(key);
    if (!attribute || (!isNil(value) && !kindAccepts(attribute->kind, value))) {
        return;
    }
    writeProperty(key, std::move(value));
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

void ManagedObject::rememberCommitted(const std::string& key) {
    if (!hasCommittedValues_ || changedKeys_.count(key)) {
        return;
    }
    auto held = heldProperty(key);
    if (held != values_.end()) {
        committed_[key] = held->second;
    }
}

void ManagedObject::writeProperty(const std::string& key, PropertyValue value) {
    rememberCommitted(key);
    values_[key] = std::move(value);
    markWritten(key);
}

void ManagedObject::markWritten(const std::string& key) {
    changedKeys_.insert(key);
    if (context_) {
        context_->noteChanged(*this, key);
    }
}

ToOneValue ManagedObject::toOneId(const std::string& key) const {
    const auto* target = std::get_if<ToOneValue>(&property(key));
    return target ? *target : std::nullopt;
}

const ToManyValue& ManagedObject::toManyIds(const std::string& key) const {
    const auto* targets = std::get_if<ToManyValue>(&property(key));
    return targets ? *targets : emptyToMany();
}

ManagedObject::Ptr ManagedObject::toOne(const std::string& key) const {
    ToOneValue id = toOneId(key);
    return id && context_ ? context_->resolve(*id) : nullptr;
}

std::vector<ManagedObject::Ptr> ManagedObject::toMany(const std::string& key) const {
    std::vector<Ptr> targets;
    if (!context_) {
        return targets;
    }
    // The targets are wanted too: read with the relation, one statement serves for all.
    const RelationDescription* relation = entity_->relation(key);
    if (relation && relation->toMany && !id_.temporary && !values_.count(key)) {
        context_->faultInToMany(*this, *relation, true);
    }
    for (const ObjectId& id : toManyIds(key)) {
        if (Ptr target = context_->resolve(id)) {
            targets.push_back(std::move(target));
        }
    }
    return targets;
}

void ManagedObject::linkInverse(const std::string& key, const ObjectId& target, bool add) {
    const RelationDescription* relation = entity_->relation(key);
    if (!relation) {
        return;
    }
    if (relation->toMany) {
        // Changed in place: a rate names every product of its kind, and a copy per link would
        // make a large download quadratic.
        auto held = heldProperty(key);
        auto* targets = held == values_.end() ? nullptr : std::get_if<ToManyValue>(&held->second);
        if (!targets && !id_.temporary && context_) {
            // Its stored targets could not be read: a set of the new one alone would drop them.
            return;
        }
        if (!targets) {
            if (add) {
                writeProperty(key, ToManyValue{target});
            }
        } else if (add ? !targets->count(target) : targets->count(target) > 0) {
            rememberCommitted(key);
            add ? (void)targets->insert(target) : (void)targets->erase(target);
            markWritten(key);
        }
        return;
    }
    ToOneValue current = toOneId(key);
    if (add && current != target) {
        writeProperty(key, ToOneValue(target));
    } else if (!add && current == target) {
        writeProperty(key, ToOneValue());
    }
}

void ManagedObject::setToOne(const std::string& key, const Ptr& target) {
    const RelationDescription* relation = entity_->relation(key);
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
    writeProperty(key, next);
    if (!target) {
        return;
    }
    const RelationDescription* inverse = target->entity_->relation(relation->inverse);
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
    for (const std::string& key : changedKeys_) {
        changed[key] = property(key);
    }
    return changed;
}

bool ManagedObject::allAttributeAreAsCommitted() const {
    for (const std::string& key : changedKeys_) {
        if (entity_->attribute(key)) {
            return false;
        }
    }
    return true;
}

bool ManagedObject::allRelationsAreAsCommitted() const {
    for (const std::string& key : changedKeys_) {
        if (entity_->relation(key)) {
            return false;
        }
    }
    return true;
}

bool ManagedObject::valueChangedForKey(const std::string& key) const {
    if (key.empty() || !changedKeys_.count(key)) {
        return false;
    }
    const PropertyValue& current = property(key);
    std::optional<PropertyValue> committed = committedValueForKey(key);
    bool currentEmpty = isEmptyValue(current);
    bool committedEmpty = !committed || isEmptyValue(*committed);
    if (currentEmpty || committedEmpty) {
        return currentEmpty != committedEmpty;
    }
    return current != *committed;
}

std::optional<PropertyValue> ManagedObject::committedValueForKey(const std::string& key) const {
    if (key.empty()) {
        return std::nullopt;
    }
    if (changedKeys_.count(key)) {
        auto found = committed_.find(key);
        return found == committed_.end() ? std::nullopt
                                         : std::optional<PropertyValue>(found->second);
    }
    auto held = hasCommittedValues_ ? heldProperty(key) : values_.end();
    return held == values_.end() ? std::nullopt : std::optional<PropertyValue>(held->second);
}

ManagedObject::Ptr ManagedObject::committedToOne(const std::string& key) const {
    std::optional<PropertyValue> committed = committedValueForKey(key);
    const auto* id = committed ? std::get_if<ToOneValue>(&*committed) : nullptr;
    return id && *id && context_ ? context_->resolve(**id) : nullptr;
}

std::map<std::string, AttributeValue> ManagedObject::dictionaryOfAttributes() const {
    std::map<std::string, AttributeValue> attributes;
    for (const AttributeDescription& attribute : entity_->attributes) {
        const AttributeValue& value = valueForKey(attribute.name);
        if (!isNil(value)) {
            attributes[attribute.name] = value;
        }
    }
    return attributes;
}

} // namespace payment::catalogue
