#include "payment/webservice/JSONRPCResponseHandler.h"

#include "payment/model/JsonAccess.h"
#include "payment/model/RecordArray.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/JSONRPCDelegate.h"
#include "payment/webservice/JSONRPCService.h"
#include "payment/webservice/JsonText.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace payment {

using platform::Error;

const char* ResultClass::name() const {
    switch (kind) {
    case Kind::record:
        return recordClass ? recordClass->name : "";
    case Kind::string:
        return "NSString";
    case Kind::number:
        return "NSNumber";
    case Kind::plain:
        break;
    }
    return "";
}

namespace {

std::string localized(const char* key, const char* fallback) {
    std::string text = platform::Bundle::mainBundle().localizedString(key);
    return text == key ? fallback : text;
}

// Failures after which the request cannot have reached the server.
bool requestNeverSent(long code) {
    return code == NRVURLErrorCannotFindHost || code == NRVURLErrorCannotConnectToHost ||
           code == NRVURLErrorNotConnectedToInternet ||
           code == NRVURLErrorCancelledAuthentication || code == NRVURLErrorSecureConnectionFailed;
}

bool allMembers(const Json& array, bool (*test)(const Json&)) {
    return std::all_of(array.begin(), array.end(), test);
}

bool isString(const Json& json) {
    return json.is_string();
}

} // namespace

std::shared_ptr<JSONRPCResponseHandler> JSONRPCResponseHandler::create() {
    return std::shared_ptr<JSONRPCResponseHandler>(new JSONRPCResponseHandler());
}

void JSONRPCResponseHandler::setCompletionBlock(Completion completion, ResultClass resultClass) {
    completionBlock_ = std::move(completion);
    resultClass_ = resultClass;
}

void JSONRPCResponseHandler::setDelegate(JSONRPCDelegate* delegate, ResultClass resultClass) {
    delegate_ = delegate;
    resultClass_ = resultClass;
}

std::string
JSONRPCResponseHandler::fingerprintFromCertData(const std::vector<uint8_t>& certificate) {
    return platform::HttpsClient::sha1Fingerprint(certificate);
}

Error JSONRPCResponseHandler::errorWithJsonRPCErrorDictionary(const Json& errorMember) {
    const Json* code = numberForKey(errorMember, "code");
    long number = 0;
    if (code && code->is_number_integer()) {
        number = code->get<long>();
    } else if (code && code->is_number_float()) {
        number = long(code->get<double>());
    }
    Error error(JSONRPCServerErrorDomain, number,
                stringForKey(errorMember, "message").value_or(""));
    error.userInfo[JSONRPCErrorJSONObjectKey] = jsonText(errorMember);
    return error;
}

std::optional<Value> JSONRPCResponseHandler::objectFromJson(const Json& result,
                                                            const ResultClass& resultClass) {
    switch (resultClass.kind) {
    case ResultClass::Kind::record: {
        if (!resultClass.recordClass) {
            return std::nullopt;
        }
        if (result.is_array()) {
            ValueArray records;
            for (RecordPtr& record : arrayWithJson(&result, resultClass.recordClass)) {
                records.emplace_back(std::move(record));
            }
            return Value(std::move(records));
        }
        RecordPtr record = resultClass.recordClass->read(&result);
        return record ? std::optional<Value>(Value(std::move(record))) : std::nullopt;
    }
    case ResultClass::Kind::string:
    case ResultClass::Kind::number: {
        auto test = resultClass.kind == ResultClass::Kind::string ? isString : isJsonNumber;
        bool fits = result.is_array() ? allMembers(result, test) : test(result);
        return fits ? std::optional<Value>(Value(result)) : std::nullopt;
    }
    case ResultClass::Kind::plain:
        break;
    }
    return std::nullopt;
}

void JSONRPCResponseHandler::send(const platform::HttpRequest& request,
                                  const platform::HttpsTrust& trust) {
    unsigned attempt = ++attempt_;
    auto self = shared_from_this();
    if (timeoutInterval_ > 0) {
        timeoutTimer_ = platform::mainQueue().after(platform::seconds(timeoutInterval_),
                                                    [self, attempt] { self->timedOut(attempt); });
    }
    if (trust.chainFingerprints.empty()) {
        // Without pins no server can be accepted; refused as a chain that matches none.
        Error refused(platform::urlErrorDomain, platform::chainNotPinnedCode,
                      "No pinned certificate fingerprints are configured.");
        platform::mainQueue().async(
            [self, attempt, refused] { self->transferEnded(attempt, refused); });
        return;
    }
    cancelTransfer_ = std::make_shared<std::atomic<bool>>(false);
    platform::HttpRequest cancellable = request;
    cancellable.cancelled = cancelTransfer_;
    platform::HttpsClient(trust).send(
        std::move(cancellable),
        [self, attempt](const platform::Result<platform::HttpResponse>& reply) {
            self->transferEnded(attempt, reply);
        });
}

void JSONRPCResponseHandler::failBeforeSending(const Error& error) {
    platform::mainQueue().async(
        [self = shared_from_this(), error] { self->forwardConnectionError(error); });
}

void JSONRPCResponseHandler::transferEnded(unsigned attempt,
                                           const platform::Result<platform::HttpResponse>& reply) {
    if (attempt != attempt_) {
        return; // the attempt timed out; its late end changes nothing
    }
    ++attempt_;
    if (timeoutTimer_) {
        platform::mainQueue().cancel(*timeoutTimer_);
        timeoutTimer_.reset();
    }
    if (!reply) {
        connectionDidFail(cashierWebService::urlLoadingError(reply.error()));
    } else if (reply->status == NRVCashierServerMaintenanceErrorCode) {
        connectionDidFail(cashierWebService::serverMaintenanceError());
    } else {
        connectionDidFinishLoading(reply->body);
    }
}

void JSONRPCResponseHandler::timedOut(unsigned attempt) {
    if (attempt != attempt_) {
        return;
    }
    ++attempt_;
    timeoutTimer_.reset();
    if (cancelTransfer_) {
        cancelTransfer_->store(true);
    }
    connectionDidFail(
        Error(platform::urlErrorDomain, NRVURLErrorTimedOut, "The request timed out."));
}

void JSONRPCResponseHandler::connectionDidFail(const Error& error) {
    if (auto service = methodCall_->service()) {
        service->finishedMethodCall(*methodCall_);
    }
    if (!shouldRetry(error)) {
        forwardConnectionError(error);
        return;
    }
    platform::log("Connection lost. Retrying call to " + methodCall_->methodName() +
                  " (TTL=" + std::to_string(maxRetryAttempts_) + ").");
    if (delegate_) {
        delegate_->methodCallWillRetryAfterError(*methodCall_, error);
    }
    platform::mainQueue().after(platform::seconds(delayBeforeRetry_),
                                [self = shared_from_this()] { self->retryRequest(); });
}

bool JSONRPCResponseHandler::shouldRetry(const Error& error) const {
    return error.domain == platform::urlErrorDomain && maxRetryAttempts_ >= 1 &&
           error.code != NRVURLErrorDataLengthExceedsMaximum &&
           (idempotent_ || requestNeverSent(error.code));
}

void JSONRPCResponseHandler::retryRequest() {
    --maxRetryAttempts_;
    if (delegate_) {
        delegate_->methodCallIsRetrying(*methodCall_);
    }
    if (auto service = methodCall_->service()) {
        service->callMethod(methodCall_, shared_from_this());
    } else {
        forwardConnectionError(Error(JSONRPCInternalErrorDomain, JSONRPCRequestErrorCode,
                                     "The service of " + methodCall_->methodName() + " is gone."));
    }
}

void JSONRPCResponseHandler::forwardConnectionError(const Error& error) {
    if (delegate_ &&
        delegate_->methodCallShouldForwardConnectionError(*methodCall_, error) == false) {
        return;
    }
    auto service = methodCall_->service();
    if (service && service->delegate()) {
        (void)service->delegate()->methodCallShouldForwardConnectionError(*methodCall_, error);
    }
    deliver(Value(), error);
}

JSONRPCAnswer JSONRPCResponseHandler::readAnswer(const std::string& body,
                                                 const ResultClass& resultClass) {
    JSONRPCAnswer answer;
    auto parsed = parseJsonText(body);
    if (!parsed) {
        answer.failure = parsed.error();
        return answer;
    }
    if (!parsed->is_object()) {
        Error error(JSONRPCInternalErrorDomain, JSONRPCFormatErrorCode,
                    localized("JSONRPCFormatErrorString", JSONRPCFormatErrorString));
        error.userInfo[JSONRPCErrorJSONObjectKey] = jsonText(*parsed);
        answer.failure = error;
        return answer;
    }
    auto member = parsed->find("result");
    if (member != parsed->end() && !member->is_null()) {
        auto converted = resultClass.kind == ResultClass::Kind::plain
                             ? std::optional<Value>(Value(*member))
                             : objectFromJson(*member, resultClass);
        if (!converted) {
            Error error(JSONRPCInternalErrorDomain, JSONRPCConversionErrorCode,
                        localized("JSONRPCConversionErrorString", JSONRPCConversionErrorString));
            error.userInfo[JSONRPCErrorJSONObjectKey] = jsonText(*member);
            error.userInfo[JSONRPCErrorClassNameKey] = resultClass.name();
            answer.failure = error;
            return answer;
        }
        answer.result = std::move(*converted);
    }
    if (const Json* errorMember = dictionaryForKey(*parsed, "error")) {
        answer.serverError = errorWithJsonRPCErrorDictionary(*errorMember);
    }
    return answer;
}

void JSONRPCResponseHandler::connectionDidFinishLoading(const std::string& body) {
    if (auto service = methodCall_->service()) {
        service->finishedMethodCall(*methodCall_);
    }
    JSONRPCAnswer answer = readAnswer(body, resultClass_);
    if (answer.failure) {
        forwardConnectionError(*answer.failure);
        return;
    }
    if (answer.serverError) {
        platform::NotificationCenter::defaultCenter().post(
            {JSONRPCServerErrorNotification,
             this,
             {{JSONRPCErrorJSONObjectKey, *answer.serverError}}});
    }
    deliver(answer.result, answer.serverError);
}

void JSONRPCResponseHandler::deliver(const Value& result, const std::optional<Error>& error) {
    if (completionBlock_) {
        completionBlock_(*methodCall_, result, error);
        return;
    }
    JSONRPCDelegate* target = delegate_;
    if (!target) {
        auto service = methodCall_->service();
        target = service ? service->delegate() : nullptr;
    }
    if (!target || !target->methodCallDidReturn(*methodCall_, result, error)) {
        platform::log("warning: JSONRPCResponseHandler did receive a response but no delegate "
                      "defined: the response has been ignored");
    }
}

} // namespace payment
