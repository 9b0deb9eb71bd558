/*
 * Decides whether a decoded JSON value or a held property value has the type a rule expects.
 * Arrays, records and texts have their own alternatives in Value, so matches settles those kinds
 * first and leaves numbers and dictionaries to matchesJson.
 */
#include "payment/model/ValueType.h"

#include "payment/model/NRVJSONObject.h"

namespace payment {

bool ValueType::matchesJson(const Json& value) const {
    switch (kind) {
    case Kind::String:
        return value.is_string();
    case Kind::Number:
        return isJsonNumber(value);
    case Kind::Dictionary:
        return value.is_object();
    case Kind::Array:
        return value.is_array();
    case Kind::Record:
        return false;
    }
    return false;
}

bool ValueType::matches(const Value& value) const {
    if (kind == Kind::Array) {
        return value.array() != nullptr;
    }
    // Without a recordClass no record matches.
    if (kind == Kind::Record) {
        const RecordPtr* record = value.record();
        return record && recordClass && (*record)->objectClass().isKindOf(*recordClass);
    }
    if (kind == Kind::String) {
        return value.text() != nullptr;
    }
    const Json* plain = value.json();
    return plain && matchesJson(*plain);
}

} // namespace payment
