#pragma once

#include "payment/model/Value.h"
#include "platform/dispatch/MainQueue.h"

#include <memory>
#include <utility>

namespace payment {

// The answer's record when it is one of class T, else none (a result of the wrong type counts
// as no result).
template <class T> std::shared_ptr<T> recordOf(const Value& result) {
    const RecordPtr* record = result.record();
    return record ? std::dynamic_pointer_cast<T>(*record) : nullptr;
}

// The answer's plain JSON object, else none.
inline const Json* dictionaryOf(const Value& result) {
    const Json* json = result.json();
    return json && json->is_object() ? json : nullptr;
}

// Completions run on the main queue, after the answer's side effects.
template <class Task> void onMainQueue(Task task) {
    platform::mainQueue().async(std::move(task));
}

} // namespace payment
