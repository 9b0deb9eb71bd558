#pragma once

#include "payment/catalogue/EntityName.h"
#include "payment/model/Date.h"
#include "payment/model/Decimal.h"

#include <compare>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>

namespace payment::catalogue {

// The kinds of stored attribute. Object attributes hold free text (a path, a serialised value).
enum class AttributeKind { Integer, Boolean, Decimal, String, Date, Object };

// One attribute's value; monostate is nil.
using AttributeValue = std::variant<std::monostate, long long, bool, Decimal, std::string, Date>;

inline bool isNil(const AttributeValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

// Whether a value is of the kind an attribute holds (nil is not).
bool kindAccepts(AttributeKind kind, const AttributeValue& value);

// Which row an object is: its entity and a key. A temporary id names an object inserted in a
// context and not saved yet; saving gives it a permanent one (the row's key).
struct ObjectId {
    EntityName entity;
    long long key = 0;
    bool temporary = false;

    auto operator<=>(const ObjectId&) const = default;
    bool operator==(const ObjectId&) const = default;
};

// For maps of objects by id where order plays no part. Two ids seldom share a key: the entity
// name is left out, so that a look-up hashes no text.
struct ObjectIdHash {
    size_t operator()(const ObjectId& id) const {
        return std::hash<long long>()(id.key) * 2 + static_cast<size_t>(id.temporary);
    }
};

// The permanent ids that a save or an early reservation gave to temporary ones.
using ObjectIdRenames = std::unordered_map<ObjectId, ObjectId, ObjectIdHash>;

using ToOneValue = std::optional<ObjectId>;
using ToManyValue = std::set<ObjectId>;
// What a property holds: an attribute value, the id of a to-one target or the ids of a to-many
// relation.
using PropertyValue = std::variant<AttributeValue, ToOneValue, ToManyValue>;
// A catalogue holds a slot for every property of every product and price: an amount aligned to
// 16 bytes would make each slot 64.
static_assert(sizeof(PropertyValue) <= 56);

// Nil for an attribute, no target for a to-one, an empty set for a to-many.
bool isEmptyValue(const PropertyValue& value);

} // namespace payment::catalogue
