#pragma once

#include "payment/webservice/JSONRPCMethodCall.h"
#include "payment/webservice/ResultClass.h"
#include "platform/dispatch/Queue.h"
#include "platform/net/HttpsClient.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace payment {

class JSONRPCDelegate;

// What an answer's body says: the converted result, or the failure that stops it (a reader,
// format or conversion error), and the server's error member when it has one.
struct JSONRPCAnswer {
    Value result;
    std::optional<platform::Error> failure;
    std::optional<platform::Error> serverError;
};

// Follows one sent call to its single delivery: the time-out and the retry pauses run on the
// main queue's clock, a failed connection is retried while attempts remain, the answer is read
// and its result converted, a server error is announced before the caller hears of it.
class JSONRPCResponseHandler : public std::enable_shared_from_this<JSONRPCResponseHandler> {
public:
    using Completion = std::function<void(const JSONRPCMethodCall& call, const Value& result,
                                          const std::optional<platform::Error>& error)>;

    static std::shared_ptr<JSONRPCResponseHandler> create();

    void setCompletionBlock(Completion completion, ResultClass resultClass = {});
    void setDelegate(JSONRPCDelegate* delegate, ResultClass resultClass = {});

    long maxRetryAttempts() const { return maxRetryAttempts_; }
    void setMaxRetryAttempts(long attempts) { maxRetryAttempts_ = attempts; }
    double delayBeforeRetry() const { return delayBeforeRetry_; }
    void setDelayBeforeRetry(double seconds) { delayBeforeRetry_ = seconds; }
    // 0 or less leaves the transfer's own default.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    // Whether sending the call twice does no harm; a call is not unless declared so. A call
    // that is not is retried only after a failure that shows its request never reached the
    // server (no host, no connection, a refused certificate), never after a time-out or a lost
    // connection, and such a failure reaches its caller as an outcome unknown.
    bool isIdempotent() const { return idempotent_; }
    void setIdempotent(bool idempotent) { idempotent_ = idempotent; }

    std::shared_ptr<JSONRPCMethodCall> methodCall() const { return methodCall_; }

    static std::string fingerprintFromCertData(const std::vector<uint8_t>& certificate);
    static platform::Error errorWithJsonRPCErrorDictionary(const Json& errorMember);
    // An answer with another id than `callId` (when given), or with neither a result nor an
    // error, is a failure.
    static JSONRPCAnswer readAnswer(const std::string& body, const ResultClass& resultClass,
                                    const std::optional<std::string>& callId = std::nullopt);
    // None when the value is not of the result class (or a record refuses it).
    static std::optional<Value> objectFromJson(const Json& result, const ResultClass& resultClass);

    // For the service that sends the call.
    void setMethodCall(std::shared_ptr<JSONRPCMethodCall> call) { methodCall_ = std::move(call); }
    void send(const platform::HttpRequest& request, const platform::HttpsTrust& trust);
    void failBeforeSending(const platform::Error& error);

private:
    JSONRPCResponseHandler() = default;

    void transferEnded(unsigned attempt, const platform::Result<platform::HttpResponse>& reply);
    void timedOut(unsigned attempt);
    void connectionDidFail(const platform::Error& error);
    bool shouldRetry(const platform::Error& error) const;
    void retryRequest();
    platform::Error failureForCaller(const platform::Error& error) const;
    void forwardConnectionError(const platform::Error& failure);
    void connectionDidFinishLoading(const platform::HttpResponse& reply);
    void deliver(const Value& result, const std::optional<platform::Error>& error);

    std::shared_ptr<JSONRPCMethodCall> methodCall_;
    Completion completionBlock_;
    JSONRPCDelegate* delegate_ = nullptr;
    ResultClass resultClass_;
    long maxRetryAttempts_ = 1;
    double delayBeforeRetry_ = 0.5;
    double timeoutInterval_ = 10.0;
    bool idempotent_ = false;
    bool sent_ = false;
    unsigned attempt_ = 0;
    std::optional<platform::TimerId> timeoutTimer_;
    std::shared_ptr<std::atomic<bool>> cancelTransfer_;
};

} // namespace payment
