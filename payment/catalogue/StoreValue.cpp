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

} // namespace payment::catalogue
