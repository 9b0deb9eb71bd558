#pragma once

#include "payment/model/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class JSONRPCResponseHandler;
class JSONRPCService;

// Turns an operation name into a call of its service: the method is the name without its ":"
// characters; an array argument gives positional parameters, an object named ones, none no
// parameters.
class JSONRPCServiceProxy {
public:
    explicit JSONRPCServiceProxy(std::shared_ptr<JSONRPCService> service)
        : service_(std::move(service)) {}

    // Sends the call with a new default handler and returns it, for the caller to set its
    // completion (delivery comes later, on the main queue); none for an argument of another
    // kind, which the proxy does not take.
    std::shared_ptr<JSONRPCResponseHandler> perform(const std::string& operation,
                                                    const std::optional<Json>& argument = {});

private:
    std::shared_ptr<JSONRPCService> service_;
};

} // namespace payment
