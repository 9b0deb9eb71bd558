#pragma once

#include "payment/catalogue/ObjectId.h"
#include "payment/catalogue/ObjectIdRenames.h"
#include "payment/catalogue/ObjectIdSet.h"
#include "payment/model/Date.h"
#include "payment/model/Decimal.h"

#include <optional>
#include <string>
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

using ToOneValue = std::optional<ObjectId>;
using ToManyValue = ObjectIdSet;
// What a property holds: an attribute value, the id of a to-one target or the ids of a to-many
// relation.
using PropertyValue = std::variant<AttributeValue, ToOneValue, ToManyValue>;

// Nil for an attribute, no target for a to-one, an empty set for a to-many.
bool isEmptyValue(const PropertyValue& value);

} // namespace payment::catalogue
