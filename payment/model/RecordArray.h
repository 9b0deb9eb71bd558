#pragma once

#include "payment/model/RecordClass.h"
#include "payment/model/Value.h"

#include <memory>
#include <vector>

namespace payment {

// An array answer read into records: every member that is an object and reads as a record
// of the class is kept, in order; other members are skipped. An absent array, or one given
// without a record class, gives an empty array.
std::vector<RecordPtr> arrayWithJson(const Json* json, const RecordClass* itemsClass);

template <class T> std::vector<std::shared_ptr<T>> arrayWithJson(const Json* json) {
    std::vector<std::shared_ptr<T>> out;
    for (RecordPtr& record : arrayWithJson(json, &T::recordClass())) {
        if (auto typed = std::dynamic_pointer_cast<T>(record)) {
            out.push_back(std::move(typed));
        }
    }
    return out;
}

} // namespace payment
