#pragma once

#include "payment/model/Value.h"
#include "platform/foundation/Error.h"

#include <optional>

namespace payment {

class JSONRPCMethodCall;

// An observer of calls, of one handler or of a whole service. Every operation is optional:
// the defaults stand for a delegate that lacks it.
class JSONRPCDelegate {
public:
    virtual ~JSONRPCDelegate() = default;

    // Takes an answer delivered without a completion; false when this delegate takes none.
    virtual bool methodCallDidReturn(const JSONRPCMethodCall& call, const Value& result,
                                     const std::optional<platform::Error>& error) {
        (void)call, (void)result, (void)error;
        return false;
    }
    // Whether a failed call reaches its completion; none when the delegate does not decide.
    virtual std::optional<bool>
    methodCallShouldForwardConnectionError(const JSONRPCMethodCall& call,
                                           const platform::Error& error) {
        (void)call, (void)error;
        return std::nullopt;
    }
    virtual void methodCallWillRetryAfterError(const JSONRPCMethodCall& call,
                                               const platform::Error& error) {
        (void)call, (void)error;
    }
    virtual void methodCallIsRetrying(const JSONRPCMethodCall& call) { (void)call; }
};

} // namespace payment
