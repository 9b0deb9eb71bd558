/*
 * Drives one call through its attempts to its outcome. An attempt ends by its transfer or by its
 * timer, whichever comes first, and attempt_ makes the loser harmless. Failures pass through
 * connectionDidFail, which either schedules a retry through the service or forwards the error;
 * replies are read by readAnswer. Both ways lead to deliver, unless the handler's own delegate
 * holds an error back. The method call must be set before anything is sent, and the handler must
 * be owned by a shared_ptr, since pending work holds a reference to it.
 */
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

// Used as the class name in conversion errors; a record kind without a record class gives "".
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

// A lookup that gives back the key itself counts as a missing translation, and the built-in text
// is used.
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

// True for an empty array, so [] is accepted where strings or numbers are expected.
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

// The result class is shared with setDelegate: whichever of the two is called last decides it,
// even when it passes only the default.
void JSONRPCResponseHandler::setCompletionBlock(Completion completion, ResultClass resultClass) {
    completionBlock_ = std::move(completion);
    resultClass_ = resultClass;
}

// The delegate is a plain pointer that the handler does not own, so it has to outlive the call.
void JSONRPCResponseHandler::setDelegate(JSONRPCDelegate* delegate, ResultClass resultClass) {
    delegate_ = delegate;
    resultClass_ = resultClass;
}

std::string
JSONRPCResponseHandler::fingerprintFromCertData(const std::vector<uint8_t>& certificate) {
    return platform::HttpsClient::sha1Fingerprint(certificate);
}

// A missing code becomes 0 and a fractional one is cut towards zero, so 12.7 gives 12. The whole
// error member is kept as text in userInfo, so details beyond code and message are not lost.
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
        // An array is read as a list of records, anything else as a single record.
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
        // An array fits only as a whole: for numbers, [1, 2] is accepted and [1, "2"] is refused.
        bool fits = result.is_array() ? allMembers(result, test) : test(result);
        return fits ? std::optional<Value>(Value(result)) : std::nullopt;
    }
    // Plain values are not converted here; readAnswer takes them as they are before it would call
    // this method.
    case ResultClass::Kind::plain:
        break;
    }
    return std::nullopt;
}

void JSONRPCResponseHandler::send(const platform::HttpRequest& request,
                                  const platform::HttpsTrust& trust) {
    // Each attempt gets a number that its callbacks carry. The first send makes it 1; a time-out
    // matches 1 and moves the counter to 2, so the transfer's late end, still carrying 1, is
    // ignored. A retry then runs as 3.
    unsigned attempt = ++attempt_;
    sent_ = true;
    auto self = shared_from_this();
    if (timeoutInterval_ > 0) {
        timeoutTimer_ = platform::mainQueue().after(platform::seconds(timeoutInterval_),
                                                    [self, attempt] { self->timedOut(attempt); });
    }
    if (trust.chainFingerprints.empty()) {
        // Without pins no server can be accepted; refused as a chain that matches none.
        Error refused(platform::urlErrorDomain, platform::chainNotPinnedCode,
                      "No pinned certificate fingerprints are configured.");
        // Reported through the queue, so the caller is not called back while send is still
        // running, and through transferEnded, so the timer set above is cancelled.
        platform::mainQueue().async(
            [self, attempt, refused] { self->transferEnded(attempt, refused); });
        return;
    }
    // A new flag for each attempt: the old one may already be set by a time-out and would cancel
    // the retry at once.
    cancelTransfer_ = std::make_shared<std::atomic<bool>>(false);
    platform::HttpRequest cancellable = request;
    cancellable.cancelled = cancelTransfer_;
    platform::HttpsClient(trust).send(
        std::move(cancellable),
        [self, attempt](const platform::Result<platform::HttpResponse>& reply) {
            self->transferEnded(attempt, reply);
        });
}

// Ends the call without a transfer or a retry.
void JSONRPCResponseHandler::failBeforeSending(const Error& error) {
    // An earlier attempt may have set this flag. Clearing it makes forwardConnectionError pass the
    // error on as it is, not as an unknown outcome.
    sent_ = false;
    platform::mainQueue().async(
        [self = shared_from_this(), error] { self->forwardConnectionError(error); });
}

void JSONRPCResponseHandler::transferEnded(unsigned attempt,
                                           const platform::Result<platform::HttpResponse>& reply) {
    if (attempt != attempt_) {
        return; // the attempt timed out; its late end changes nothing
    }
    // Closes the attempt, so a time-out that still arrives for it finds another number and does
    // nothing.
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
        connectionDidFinishLoading(*reply);
    }
}

void JSONRPCResponseHandler::timedOut(unsigned attempt) {
    if (attempt != attempt_) {
        return;
    }
    // The attempt is closed before the transfer is told to stop, so the end that the cancellation
    // brings about is not taken for a second failure.
    ++attempt_;
    timeoutTimer_.reset();
    if (cancelTransfer_) {
        cancelTransfer_->store(true);
    }
    connectionDidFail(
        Error(platform::urlErrorDomain, NRVURLErrorTimedOut, "The request timed out."));
}

// The service is told that the call has finished after each failed attempt, also when a retry
// follows; the retry enters the service again through callMethod.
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
    // The captured reference keeps the handler alive through the pause.
    platform::mainQueue().after(platform::seconds(delayBeforeRetry_),
                                [self = shared_from_this()] { self->retryRequest(); });
}

// Only URL loading errors qualify. With the default of one retry, a first failure passes and
// lowers the count to 0, so a second is final: two sends at most. A call not declared idempotent
// also needs an error from requestNeverSent, which leaves out a time-out.
bool JSONRPCResponseHandler::shouldRetry(const Error& error) const {
    return error.domain == platform::urlErrorDomain && maxRetryAttempts_ >= 1 &&
           error.code != NRVURLErrorDataLengthExceedsMaximum &&
           (idempotent_ || requestNeverSent(error.code));
}

void JSONRPCResponseHandler::retryRequest() {
    // The count drops when the retry starts, not when it is scheduled, so the number logged before
    // the pause still includes this retry.
    --maxRetryAttempts_;
    if (delegate_) {
        delegate_->methodCallIsRetrying(*methodCall_);
    }
    if (auto service = methodCall_->service()) {
        // The same call object goes back to the service, so the retry carries the same id.
        service->callMethod(methodCall_, shared_from_this());
    } else {
        forwardConnectionError(Error(JSONRPCInternalErrorDomain, JSONRPCRequestErrorCode,
                                     "The service of " + methodCall_->methodName() + " is gone."));
    }
}

// A call that may not be repeated and failed after its request could have reached the back end
// did what it asked or not: the caller hears that it cannot know.
Error JSONRPCResponseHandler::failureForCaller(const Error& error) const {
    // An error from another domain counts as having reached the server, because it may stem from a
    // reply. A maintenance error is still passed on unchanged.
    bool reached = error.domain != platform::urlErrorDomain || !requestNeverSent(error.code);
    if (idempotent_ || !reached || cashierWebService::isServerMaintenanceError(error)) {
        return error;
    }
    return cashierWebService::outcomeUnknownError(error);
}

// Takes failed connections and unusable answers alike.
void JSONRPCResponseHandler::forwardConnectionError(const Error& failure) {
    Error error = sent_ ? failureForCaller(failure) : failure;
    // Only an explicit false from the handler's own delegate stops the error, and then nothing is
    // delivered at all. An empty optional does not equal false, so an undecided delegate lets the
    // error through.
    if (delegate_ &&
        delegate_->methodCallShouldForwardConnectionError(*methodCall_, error) == false) {
        return;
    }
    auto service = methodCall_->service();
    // The service's delegate is merely informed; its answer is ignored.
    if (service && service->delegate()) {
        (void)service->delegate()->methodCallShouldForwardConnectionError(*methodCall_, error);
    }
    deliver(Value(), error);
}

namespace {

// The reader's own words stay as the underlying error; the merchant reads why it failed.
Error notJsonError(const Error& readerError) {
    // Starts from a copy, so the domain and code stay the reader's and only the description
    // changes.
    Error error = readerError;
    error.description = localized("JSONRPCNotJsonErrorString", JSONRPCNotJsonErrorString);
    error.underlying = std::make_shared<const Error>(readerError);
    return error;
}

Error answerError(long code, const char* key, const char* text, const Json& answer) {
    Error error(JSONRPCInternalErrorDomain, code, localized(key, text));
    error.userInfo[JSONRPCErrorJSONObjectKey] = jsonText(answer);
    return error;
}

// JSON-RPC 2.0 answers a request it could not read the id of with a null id and an error.
bool answersCall(const Json& answer, const std::string& callId) {
    auto id = answer.find("id");
    if (id == answer.end()) {
        return false;
    }
    // A null id without an error object is not accepted as an answer to this call.
    if (id->is_null()) {
        return dictionaryForKey(answer, "error") != nullptr;
    }
    // The id is sent as a string, so a number does not match even if its digits would.
    return id->is_string() && id->get<std::string>() == callId;
}

} // namespace

// The checks run from the outside in, and the first that fails ends the reading: JSON text, an
// object, the right id, a result or error present, and last the conversion. Without a callId the
// id check is skipped.
JSONRPCAnswer JSONRPCResponseHandler::readAnswer(const std::string& body,
                                                 const ResultClass& resultClass,
                                                 const std::optional<std::string>& callId) {
    JSONRPCAnswer answer;
    auto parsed = parseJsonText(body);
    if (!parsed) {
        answer.failure = notJsonError(parsed.error());
        return answer;
    }
    if (!parsed->is_object()) {
        Error error(JSONRPCInternalErrorDomain, JSONRPCFormatErrorCode,
                    localized("JSONRPCFormatErrorString", JSONRPCFormatErrorString));
        error.userInfo[JSONRPCErrorJSONObjectKey] = jsonText(*parsed);
        answer.failure = error;
        return answer;
    }
    if (callId && !answersCall(*parsed, *callId)) {
        answer.failure = answerError(JSONRPCIdMismatchErrorCode, "JSONRPCIdMismatchErrorString",
                                     JSONRPCIdMismatchErrorString, *parsed);
        return answer;
    }
    // Only the presence of "result" counts here: {"result": null} passes and later gives an empty
    // value without a failure.
    if (!parsed->contains("result") && !dictionaryForKey(*parsed, "error")) {
        answer.failure = answerError(JSONRPCEmptyAnswerErrorCode, "JSONRPCEmptyAnswerErrorString",
                                     JSONRPCEmptyAnswerErrorString, *parsed);
        return answer;
    }
    auto member = parsed->find("result");
    if (member != parsed->end() && !member->is_null()) {
        auto converted = resultClass.kind == ResultClass::Kind::plain
                             ? std::optional<Value>(Value(*member))
                             : objectFromJson(*member, resultClass);
        // A result that does not convert ends the reading before the error member is looked at, so
        // serverError stays empty even if the answer has one.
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
    // A result and an error can both be present, and then both are returned.
    if (const Json* errorMember = dictionaryForKey(*parsed, "error")) {
        answer.serverError = errorWithJsonRPCErrorDictionary(*errorMember);
    }
    return answer;
}

// Beside a 2xx status only a server's error answer to this call is read: anything else (a
// proxy's error page, an empty reply) fails as the status it came with.
void JSONRPCResponseHandler::connectionDidFinishLoading(const platform::HttpResponse& reply) {
    // The body is read before the status is judged, because a server may send its error answer
    // with a failing status. A 500 with this call's id and an error object is delivered as a
    // server error; a 502 with an HTML page becomes the status error for 502.
    JSONRPCAnswer answer = readAnswer(reply.body, resultClass_, methodCall_->uuid());
    bool success = reply.status >= 200 && reply.status <= 299;
    if (!success && (answer.failure || !answer.serverError)) {
        // Returns before the service is told below, since connectionDidFail tells it itself.
        connectionDidFail(cashierWebService::httpStatusError(reply.status));
        return;
    }
    if (auto service = methodCall_->service()) {
        service->finishedMethodCall(*methodCall_);
    }
    if (answer.failure) {
        // An unusable answer is not retried; it goes directly to forwarding.
        forwardConnectionError(*answer.failure);
        return;
    }
    if (answer.serverError) {
        platform::NotificationCenter::defaultCenter().post(
            {JSONRPCServerErrorNotification,
             this,
             {{JSONRPCErrorJSONObjectKey, *answer.serverError}}});
    }
    // A server error goes out as it is, without failureForCaller: the server has answered, so the
    // outcome is not unknown.
    deliver(answer.result, answer.serverError);
}

// One receiver is chosen: the completion first, then the handler's own delegate, then the
// service's. If the handler's own delegate declines, the service's is not asked and the answer is
// only logged as ignored.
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
