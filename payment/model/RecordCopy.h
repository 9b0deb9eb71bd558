#pragma once

#include "payment/model/NRVJSONObject.h"

#include <memory>

namespace payment {

// A new record of the same class holding the same values; nested records are shared.
template <class T> std::shared_ptr<T> copyOfRecord(const T& record) {
    auto copy = std::make_shared<T>();
    for (const auto& [name, value] : record.dictRepresentation()) {
        copy->setValue(name, value);
    }
    return copy;
}

} // namespace payment
