/*
 * Writes back-end values into a managed object's attributes, converting each to the kind its
 * entity declares. The two public setters differ only in where they look a value up; safeSetValues
 * does the work for both. It walks the entity's attributes rather than the given keys, so unknown
 * keys are passed over and an attribute without a value keeps what it had. A value that cannot be
 * converted also leaves its attribute alone, but the attribute's name is answered to the caller.
 */
#include "payment/catalogue/ManagedObject.h"

#include "payment/model/LeadingInteger.h"
#include "payment/model/NRVJSONObject.h"

#include <climits>

namespace payment::catalogue {

namespace {

// A back-end value converted to an attribute's kind; none when it cannot be one.
std::optional<AttributeValue> fromText(const std::string& text, AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Integer:
        return AttributeValue(leadingIntegerValue(text));
    case AttributeKind::Boolean:
        return AttributeValue(leadingIntegerValue(text) != 0);
    case AttributeKind::Decimal:
        if (auto number = Decimal::parse(text)) {
            return AttributeValue(*number);
        }
        return std::nullopt;
    case AttributeKind::String:
    case AttributeKind::Object:
        return AttributeValue(text);
    // Dates are refused as text here and as numbers by the default case of fromNumber, so of all
    // values only an unset one reaches a date attribute.
    case AttributeKind::Date:
        return std::nullopt;
    }
    return std::nullopt;
}

// Parsed JSON holds 0 and above as unsigned: those up to the largest signed value are whole
// numbers all the same.
bool isWholeNumber(const Json& number) {
    // 9223372036854775807 passes, while 9223372036854775808 is refused instead of turning negative
    // in the conversion to long long. A number with a fraction part, even 2.0, is no integer to
    // the JSON library and fails the first test.
    return number.is_number_integer() &&
           (!number.is_number_unsigned() ||
            number.get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX));
}

std::optional<AttributeValue> fromNumber(const Json& number, AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Integer:
        if (isWholeNumber(number)) {
            return AttributeValue(number.get<long long>());
        }
        // JSON keeps booleans apart from numbers, so they need a branch of their own: true becomes
        // 1.
        if (number.is_boolean()) {
            return AttributeValue(static_cast<long long>(number.get<bool>()));
        }
        return std::nullopt;
    case AttributeKind::Boolean:
        if (number.is_boolean()) {
            return AttributeValue(number.get<bool>());
        }
        if (isWholeNumber(number)) {
            return AttributeValue(number.get<long long>() != 0);
        }
        return std::nullopt;
    case AttributeKind::Decimal:
        if (auto decimal = Decimal::fromJson(number)) {
            return AttributeValue(*decimal);
        }
        return std::nullopt;
    // A number is not turned into text for a string attribute; it is refused.
    default:
        return std::nullopt;
    }
}

std::optional<AttributeValue> converted(const Value& value, AttributeKind kind) {
    // Unset is a valid value, not a failure: the optional is filled with an empty AttributeValue,
    // so the attribute is overwritten with it. Answering nullopt here would report the attribute
    // as refused and keep its old value.
    if (value.isUnset()) {
        return AttributeValue();
    }
    if (const std::string* text = value.text()) {
        return fromText(*text, kind);
    }
    const Json* json = value.json();
    if (!json) {
        return std::nullopt;
    }
    if (json->is_number() || json->is_boolean()) {
        return fromNumber(*json, kind);
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string>
ManagedObject::safeSetValuesForKeysWithDictionary(const std::map<std::string, Value>& values) {
    return safeSetValues([&values](const std::string& name) -> const Value* {
        auto found = values.find(name);
        return found == values.end() ? nullptr : &found->second;
    });
}

std::vector<std::string> ManagedObject::safeSetValuesForKeysOfRecord(const NRVJSONObject& record) {
    return safeSetValues([&record](const std::string& name) { return record.tableValue(name); });
}

std::vector<std::string>
ManagedObject::safeSetValues(const std::function<const Value*(const std::string& name)>& lookUp) {
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < entity_->attributes.size(); ++i) {
        const AttributeDescription& attribute = entity_->attributes[i];
        const Value* found = lookUp(attribute.name);
        if (!found) {
            continue;
        }
        if (std::optional<AttributeValue> value = converted(*found, attribute.kind)) {
            setAttributeAt(i, *value);
        } else {
            refused.push_back(attribute.name);
        }
    }
    return refused;
}

} // namespace payment::catalogue
