/*
 * Answers two questions about stored values from the variant alternative they hold: whether a
 * property is empty, and whether a value fits an attribute's kind.
 */
#include "payment/catalogue/StoreValue.h"

namespace payment::catalogue {

bool isEmptyValue(const PropertyValue& value) {
    if (const auto* attribute = std::get_if<AttributeValue>(&value)) {
        return isNil(*attribute);
    }
    if (const auto* toOne = std::get_if<ToOneValue>(&value)) {
        return !toOne->has_value();
    }
    return std::get<ToManyValue>(value).empty();
}

// The match is exact, with no conversion: a bool does not fit Integer, nor a long long Boolean.
// String and Object both take std::string.
bool kindAccepts(AttributeKind kind, const AttributeValue& value) {
    switch (kind) {
    case AttributeKind::Integer:
        return std::holds_alternative<long long>(value);
    case AttributeKind::Boolean:
        return std::holds_alternative<bool>(value);
    case AttributeKind::Decimal:
        return std::holds_alternative<Decimal>(value);
    case AttributeKind::Date:
        return std::holds_alternative<Date>(value);
    case AttributeKind::String:
    case AttributeKind::Object:
        return std::holds_alternative<std::string>(value);
    }
    return false;
}

} // namespace payment::catalogue
