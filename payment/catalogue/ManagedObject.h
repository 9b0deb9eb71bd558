#pragma once

#include "payment/catalogue/CommittedValues.h"
#include "payment/catalogue/EntityModel.h"
#include "payment/catalogue/PropertyRow.h"
#include "payment/catalogue/StoreValue.h"
#include "payment/model/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::catalogue {

class ManagedObjectContext;

// An object of the store as one context sees it: current values, the values last committed
// (read from or written to the store) and the keys written since. Relations hold ids; the
// context resolves them, loading targets from the store on demand. Confined to its context's
// thread.
class ManagedObject {
public:
    using Ptr = std::shared_ptr<ManagedObject>;
    using Values = std::map<std::string, PropertyValue>;

    virtual ~ManagedObject() = default;

    const EntityDescription& entity() const { return *entity_; }
    const ObjectId& objectID() const { return id_; }
    // None once the object was deleted and saved, or its context was reset or gone.
    ManagedObjectContext* managedObjectContext() const { return context_; }
    bool isInserted() const;
    bool isUpdated() const;
    bool isDeleted() const;
    bool hasChanges() const { return changed_ != 0 || isInserted() || isDeleted(); }

    // Attributes.
    AttributeValue valueForKey(const std::string& key) const;
    void setValueForKey(const std::string& key, AttributeValue value);
    std::optional<long long> integerValue(const std::string& key) const;
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<Decimal> decimalValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<Date> dateValue(const std::string& key) const;

    // Relations; setting one side keeps the inverse in step.
    Ptr toOne(const std::string& key) const;
    void setToOne(const std::string& key, const Ptr& target);
    std::vector<Ptr> toMany(const std::string& key) const;
    const ToManyValue& toManyIds(const std::string& key) const;
    ToOneValue toOneId(const std::string& key) const;
    void addToMany(const std::string& key, const Ptr& target);
    void removeFromMany(const std::string& key, const Ptr& target);

    // Change inspection.
    // The keys written since the last commit, with their current values.
    Values changedValues() const;
    bool allValuesAreAsCommitted() const { return changed_ == 0; }
    bool allAttributeAreAsCommitted() const;
    bool allRelationsAreAsCommitted() const;
    // Written and now different from the committed value.
    bool valueChangedForKey(const std::string& key) const;
    // None for an empty or unknown key.
    std::optional<PropertyValue> committedValueForKey(const std::string& key) const;
    // The committed target of a to-one relation, resolved in this object's context.
    Ptr committedToOne(const std::string& key) const;

    // Attribute import and export through dictionaries of back-end records.
    // Sets every attribute named in `values`; text is converted by the attribute's kind. A text
    // amount that does not parse is refused: the attribute keeps its value and the key is
    // answered in the list of refused keys.
    std::vector<std::string>
    safeSetValuesForKeysWithDictionary(const std::map<std::string, Value>& values);
    // The same for the properties of a back-end record, as its dictionary representation would
    // give them, without building that dictionary: a download writes a record a product.
    std::vector<std::string> safeSetValuesForKeysOfRecord(const NRVJSONObject& record);
    std::map<std::string, AttributeValue> dictionaryOfAttributes() const;

protected:
    ManagedObject() = default;
    // Called when the object's values are thrown away and read again (a refresh without
    // merge, a reset): transient caches are cleared here.
    virtual void didTurnIntoFault() {}
    // Typed look-up of a related object.
    template <class T> std::shared_ptr<T> toOneAs(const std::string& key) const {
        return std::dynamic_pointer_cast<T>(toOne(key));
    }
    template <class T> std::vector<std::shared_ptr<T>> toManyAs(const std::string& key) const {
        std::vector<std::shared_ptr<T>> targets;
        for (Ptr& object : toMany(key)) {
            if (auto target = std::dynamic_pointer_cast<T>(std::move(object))) {
                targets.push_back(std::move(target));
            }
        }
        return targets;
    }
    template <class T> void setOptional(const std::string& key, const std::optional<T>& value) {
        setValueForKey(key, value ? AttributeValue(*value) : AttributeValue());
    }

private:
    friend class ManagedObjectContext;
    friend class ObjectLoader;

    // A nil cell when the key is unknown or its slot not held.
    const PropertyCell& property(const std::string& key) const;
    // The held value of a slot; a to-many relation of a stored object is read from the store on
    // first use. Null when it is not held and cannot be read.
    PropertyCell* heldProperty(std::size_t index) const;
    bool changedAt(std::size_t index) const { return (changed_ & propertyBit(index)) != 0; }
    bool changedKey(const std::string& key) const;
    void writeProperty(std::size_t index, PropertyCell value);
    // Nothing is written when the value is not of the attribute's kind.
    void setAttributeAt(std::size_t index, const AttributeValue& value);
    // Sets each attribute for which `lookUp` answers a value, converted by its kind, and answers
    // the names of those whose value could not be converted.
    std::vector<std::string>
    safeSetValues(const std::function<const Value*(const std::string& name)>& lookUp);
    // Keeps the slot's committed value aside before its first change since the last commit.
    void rememberCommitted(std::size_t index);
    // The same for a to-many slot about to have a target added or removed in place.
    void rememberCommittedLink(std::size_t index, const ObjectId& target, bool add);
    CommittedValues& committedValues();
    // Gives the ids that a save renamed their permanent form, in current and committed values.
    void renameTargets(const ObjectIdRenames& renamed);
    // The slot's value was changed where it is held.
    void markWritten(std::size_t index);
    // Inverse bookkeeping: changes this side only.
    void linkInverse(const std::string& key, const ObjectId& target, bool add);

    const EntityDescription* entity_ = nullptr;
    ObjectId id_;
    ManagedObjectContext* context_ = nullptr;
    // Mutable: a stored object's to-many relations are read in when first used.
    mutable PropertyRow values_;
    // The committed values of the slots written since the last commit, where they had one;
    // null when there are none, as for most objects. Every other slot's committed value is its
    // current one, once the object was stored.
    std::unique_ptr<CommittedValues> committed_;
    // Whether the object was read from or written to the store.
    bool hasCommittedValues_ = false;
    // Set while a context gathers holders, so that each is listed once without a table of
    // those seen: a save gathers every object it inserted and their targets.
    mutable bool gathered_ = false;
    // The slots written since the last commit.
    PropertyMask changed_ = 0;
};

} // namespace payment::catalogue
