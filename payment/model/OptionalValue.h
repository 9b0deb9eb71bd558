#pragma once

#include "payment/model/Value.h"

#include <memory>
#include <optional>

namespace payment {

// The property value a setter stores: none leaves the property unset.
template <class T> Value optionalValue(const std::optional<T>& value) {
    return value ? Value(Json(*value)) : Value();
}

template <class T> Value optionalValue(const std::shared_ptr<T>& record) {
    return record ? Value(RecordPtr(record)) : Value();
}

} // namespace payment
