#pragma once

#include "payment/catalogue/StoreValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::catalogue {

class ManagedObject;

// What every object a predicate accepts holds under a key: an attribute value, or a to-one
// relation's target. A fetch asks the store's index for it instead of reading every row.
struct StoredCondition {
    std::string key;
    PropertyValue value;

    auto operator<=>(const StoredCondition&) const = default;
    bool operator==(const StoredCondition&) const = default;
};

// A typed filter over objects, evaluated on an object's current values so that a fetch sees
// the context's unsaved changes. Values given to a predicate are data, never query text.
class Predicate {
public:
    virtual ~Predicate() = default;
    virtual bool evaluate(const ManagedObject& object) const = 0;
    // Conditions the accepted objects meet; candidates found by them are still evaluated.
    virtual std::vector<StoredCondition> storedConditions() const { return {}; }
};

using PredicatePtr = std::shared_ptr<const Predicate>;

namespace where {

// key = value ("identifier = %@", "temporary = NO"); nil matches nil only.
PredicatePtr equals(const std::string& key, AttributeValue value);
// A to-one relation names this object ("productPrice = %@"); none matches an unset relation.
PredicatePtr relatesTo(const std::string& key, std::optional<ObjectId> target);
// Case-insensitive equality of texts: a title is compared as written, "*" and "?" included.
PredicatePtr equalsIgnoringCase(const std::string& key, const std::string& text);
// BEGINSWITH[c].
PredicatePtr beginsWithIgnoringCase(const std::string& key, const std::string& prefix);
// MATCHES: the whole text matches the regular expression (ICU syntax).
PredicatePtr matchesRegex(const std::string& key, const std::string& pattern);
// CONTAINS[cd]: the folded text contains the folded word.
PredicatePtr containsIgnoringCaseAndDiacritics(const std::string& key, const std::string& word);
// self in ids.
PredicatePtr isAmong(std::vector<ObjectId> ids);
// The entity is this one or a sub-entity of it.
PredicatePtr isKindOfEntity(const std::string& entity);
PredicatePtr allOf(std::vector<PredicatePtr> parts);
PredicatePtr anyOf(std::vector<PredicatePtr> parts);
PredicatePtr negation(PredicatePtr part);
// A predicate of the caller's own making.
PredicatePtr matching(std::function<bool(const ManagedObject&)> test);

} // namespace where

} // namespace payment::catalogue
