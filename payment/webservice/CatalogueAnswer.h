#pragma once

#include "payment/webservice/JSONRPCResponseHandler.h"
#include "payment/webservice/KLVWebService.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// How the catalogue calls guard their arguments and hand their answers on. The catalogue
// store mirrors one record at a time, so every completion takes (result, error) and an empty
// result (none, NO) means nothing was done.
namespace payment::catalogue {

// Calls answered with a record of class T. A change that reached the back end but lost its
// answer may have been made: sending it again could make a second record, or undo a later
// change, so it goes once.
template <class T> JSONRPCCallOptions recordOptions() {
    return JSONRPCCallOptions{ResultClass::of<T>()};
}

// Reads answered with records of class T, retried after a lost answer.
template <class T> JSONRPCCallOptions readOptions() {
    JSONRPCCallOptions options = recordOptions<T>();
    options.idempotent = true;
    return options;
}

// A failed guard: the empty result with the error, at once on the calling thread.
template <class Completion> auto failWith(const Completion& completion) {
    return [completion](const platform::Error& error) {
        if (completion) {
            completion({}, error);
        }
    };
}

// A call with a missing or contradictory argument is refused before anything is sent.
template <class Fail> bool parametersOrFail(bool valid, const Fail& fail) {
    if (!valid) {
        fail(cashierWebService::invalidParameterError());
    }
    return valid;
}

// The converted result on the main queue; after an error the result is the empty one.
template <class Completion, class Convert>
JSONRPCResponseHandler::Completion answerWith(const Completion& completion, Convert convert) {
    return [completion, convert = std::move(convert)](const JSONRPCMethodCall&, const Value& result,
                                                      const std::optional<platform::Error>& error) {
        if (!completion) {
            return;
        }
        using Handed = decltype(convert(result));
        Handed handed = error ? Handed{} : convert(result);
        onMainQueue([completion, handed, error] { completion(handed, error); });
    };
}

template <class T> std::shared_ptr<T> recordAnswer(const Value& result) {
    return recordOf<T>(result);
}

// The answer's records when it is an array, else none.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> recordsAnswer(const Value& result) {
    const ValueArray* members = result.array();
    if (!members) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<T>> records;
    for (const Value& member : *members) {
        if (auto record = recordOf<T>(member)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

} // namespace payment::catalogue
