#pragma once

#include "payment/model/Value.h"

#include <memory>
#include <optional>

namespace payment {

// A property value from an optional plain value: none stays unset.
template <class T> Value optionalValue(const std::optional<T>& value) {
    return value ? Value(Json(*value)) : Value();
}

// A property value from a record: none stays unset.
template <class T> Value optionalRecord(const std::shared_ptr<T>& record) {
    return record ? Value(RecordPtr(record)) : Value();
}

} // namespace payment
