/*
 * Builds a method call from an operation name and a JSON argument, gives it a fresh response
 * handler and passes both to the service.
 */
#include "payment/webservice/JSONRPCServiceProxy.h"

#include "payment/webservice/JSONRPCResponseHandler.h"
#include "payment/webservice/JSONRPCService.h"

#include <algorithm>

namespace payment {

std::shared_ptr<JSONRPCResponseHandler>
JSONRPCServiceProxy::perform(const std::string& operation, const std::optional<Json>& argument) {
    std::string method = operation;
    // Every colon goes, not just the last: "pay:with:" becomes "paywith".
    method.erase(std::remove(method.begin(), method.end(), ':'), method.end());
    std::shared_ptr<JSONRPCMethodCall> call;
    // No argument and an empty array take different paths: the first passes an absent parameter
    // list, the second a present but empty one.
    if (!argument) {
        call = JSONRPCMethodCall::methodCallWithMethodName(method, std::optional<ValueArray>());
    } else if (argument->is_array()) {
        ValueArray positional(argument->begin(), argument->end());
        call = JSONRPCMethodCall::methodCallWithMethodName(method, std::move(positional));
    } else if (argument->is_object()) {
        NamedParameters named;
        for (const auto& [name, value] : argument->items()) {
            named[name] = Value(value);
        }
        call = JSONRPCMethodCall::methodCallWithMethodName(method, std::move(named));
    } else {
        // A string, number, boolean or JSON null ends here, before a handler exists or anything is
        // sent.
        return nullptr;
    }
    auto handler = JSONRPCResponseHandler::create();
    service_->callMethod(call, handler);
    return handler;
}

} // namespace payment
