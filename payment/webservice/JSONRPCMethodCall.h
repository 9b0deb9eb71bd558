#pragma once

#include "payment/model/Value.h"
#include "platform/foundation/Result.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace payment {

class JSONRPCService;

using NamedParameters = std::map<std::string, Value>;
// None, positional values, or named ones; values are JSON values or records.
using JSONRPCParameters = std::variant<std::monostate, ValueArray, NamedParameters>;

// The members of a JSON object as named parameters; none for anything else.
NamedParameters namedParametersFromJson(const Json& params);

// One call: its method, parameters, id, target and headers of its own. The id is made with
// the call and kept for its retries.
class JSONRPCMethodCall {
public:
    JSONRPCMethodCall(std::string methodName, std::optional<ValueArray> parameters);
    JSONRPCMethodCall(std::string methodName, NamedParameters namedParameters);

    static std::shared_ptr<JSONRPCMethodCall>
    methodCallWithMethodName(std::string methodName, std::optional<ValueArray> parameters);
    static std::shared_ptr<JSONRPCMethodCall>
    methodCallWithMethodName(std::string methodName, NamedParameters namedParameters);

    const std::string& methodName() const { return methodName_; }
    const JSONRPCParameters& parameters() const { return parameters_; }
    const std::string& uuid() const { return uuid_; }

    std::shared_ptr<JSONRPCService> service() const { return service_.lock(); }
    void setService(const std::shared_ptr<JSONRPCService>& service) { service_ = service; }

    // A path relative to the service's URL, or an absolute URL used as it is.
    const std::optional<std::string>& methodTarget() const { return methodTarget_; }
    void setMethodTarget(std::optional<std::string> target) { methodTarget_ = std::move(target); }

    const std::map<std::string, std::string>& additionalHttpHeaderFields() const {
        return additionalHttpHeaderFields_;
    }
    void setAdditionalHttpHeaderFields(std::map<std::string, std::string> fields) {
        additionalHttpHeaderFields_ = std::move(fields);
    }

    // The request envelope for a service of `version` (0: 1.0, 1: 1.1, 2: 2.0).
    Json proxyForJson(int version) const;
    // The envelope as compact JSON text; an error when a value cannot be written (text that
    // is not UTF-8, a number that is not finite).
    platform::Result<std::string> bodyText(int version) const;

    // "<JSONRPCMethodCall id [method] (parameters)>" with secret values masked: named values by
    // their names, plain positional values always.
    std::string description() const;

private:
    std::string methodName_;
    JSONRPCParameters parameters_;
    std::string uuid_;
    std::weak_ptr<JSONRPCService> service_;
    std::optional<std::string> methodTarget_;
    std::map<std::string, std::string> additionalHttpHeaderFields_;
};

} // namespace payment
