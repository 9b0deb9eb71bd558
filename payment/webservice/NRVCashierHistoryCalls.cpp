/*
 * Lists past transactions, fetches the details of one, and requests refunds. The public calls do
 * nothing without a completion; otherwise they check the login and the needed values, build
 * parameters around the current token, and send them to the transactions target. Guard failures
 * and answers both reach the completion through the main queue, so it does not run before the call
 * has returned to a caller on that queue. The two reading calls share recordAnswer, while the
 * refund reads a plain text answer itself.
 */
#include "payment/model/HashValue.h"
#include "payment/model/NRVCashierDateFormatter.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"

namespace payment {

using platform::Error;

namespace {

constexpr unsigned defaultHistoryLimit = 100;

// The history and refund calls fail their guards through the main queue, with an empty result,
// and never announce a logged-out merchant.
template <class Completion> void failLater(const Completion& completion, const Error& error) {
    // The braces give the empty value of whatever the completion takes first: a null record for
    // history and details, false for a refund. The completion is called without a test, so callers
    // must have ruled out an empty one.
    onMainQueue([completion, error] { completion({}, error); });
}

void addWhenGiven(NamedParameters& parameters, const char* key,
                  const std::optional<std::string>& value) {
    // Only an absent value is left out; an empty text is still sent under its key.
    if (value) {
        parameters[key] = Value(*value);
    }
}

// The detail and refund guards, logged in then the one value they need, and their parameters.
template <class Completion>
std::optional<NamedParameters>
guardedParameters(const NRVCashierWebService& service, const char* key,
                  const std::optional<std::string>& value, const Completion& completion) {
    // The login is checked first, so a logged-out caller with an empty reference hears about the
    // token. nullopt tells the caller that the failure has already been reported and that it
    // should just return.
    if (!service.isLoggedIn()) {
        failLater(completion, cashierWebService::invalidAccessTokenError());
        return std::nullopt;
    }
    if (!value || value->empty()) {
        failLater(completion, cashierWebService::invalidParameterError());
        return std::nullopt;
    }
    return NamedParameters{{kKLVKeyAccessToken, Value(service.currentAccessToken())},
                           {key, Value(*value)}};
}

// Expects a completion that is set, which its callers check beforehand. A result that cannot be
// read gives a null record even when there is no error.
template <class Record, class Completion> auto recordAnswer(Completion completion) {
    return [completion](const JSONRPCMethodCall&, const Value& result,
                        const std::optional<Error>& error) {
        auto record = error ? nullptr : recordOf<Record>(result);
        onMainQueue([=] { completion(record, error); });
    };
}

} // namespace

void NRVCashierWebService::getTransactionEventsFrom(const std::optional<Date>& from,
                                                    const std::optional<Date>& to,
                                                    const std::optional<std::string>& oldestRef,
                                                    const std::optional<std::string>& newestRef,
                                                    unsigned limit, bool ascending,
                                                    HistoryListCompletion completion) {
    if (!completion) {
        return;
    }
    if (!isLoggedIn()) {
        failLater(completion, cashierWebService::invalidAccessTokenError());
        return;
    }
    const auto& dates = NRVCashierDateFormatter::sharedInstance();
    NamedParameters parameters{{kKLVKeyAccessToken, Value(currentAccessToken())}};
    addWhenGiven(parameters, "oldest_time", dates.stringForDate(from, NRVCashierDateTypeISO8601));
    addWhenGiven(parameters, "newest_time", dates.stringForDate(to, NRVCashierDateTypeISO8601));
    addWhenGiven(parameters, "oldest_ref", oldestRef);
    addWhenGiven(parameters, "newest_ref", newestRef);
    // A limit of 0 stands for the default, so 0 asks for 100 and 25 asks for 25. No upper bound is
    // applied here.
    parameters["limit"] = Value(Json(limit == 0 ? defaultHistoryLimit : limit));
    parameters["order"] = Value(ascending ? "ascending" : "descending");
    requestWithTarget(
        kTargetTransactions, "getHistory", std::move(parameters),
        JSONRPCCallOptions{ResultClass::of<KLVJSHistoryListResponse>(), 1, 10.0, true},
        recordAnswer<KLVJSHistoryListResponse>(std::move(completion)));
}

void NRVCashierWebService::getTransactionEventDetailForTransactionID(
    const std::optional<std::string>& transactionId, HistoryDetailCompletion completion) {
    // The completion is tested before guardedParameters because the guards would call it. A
    // missing completion and a failed guard both end as nullopt and stop the call.
    auto parameters =
        completion ? guardedParameters(*this, kKeyId, transactionId, completion) : std::nullopt;
    if (!parameters) {
        return;
    }
    requestWithTarget(
        kTargetTransactions, "getTransactionDetails", std::move(*parameters),
        JSONRPCCallOptions{ResultClass::of<KLVJSHistoryDetailResponse>(), 1, 10.0, true},
        recordAnswer<KLVJSHistoryDetailResponse>(std::move(completion)));
}

// A refund moves money: it is retried only when its request never left the device.
void NRVCashierWebService::requestRefundForReference(const std::optional<std::string>& reference,
                                                     const std::optional<std::string>& secret,
                                                     SuccessCompletion completion) {
    auto parameters =
        completion ? guardedParameters(*this, kKeyTransactionRefundReference, reference, completion)
                   : std::nullopt;
    if (!parameters) {
        return;
    }
    // The secret leaves the device only as its SHA-256 hash. An absent or empty secret omits the
    // key, since hashing an empty text would produce a value that looks like a real one.
    if (secret && !secret->empty()) {
        (*parameters)[kKeyTransactionRefundAuthentication] = Value(sha256String(*secret));
    }
    JSONRPCCallOptions options;
    options.idempotent = false;
    requestWithTarget(kTargetTransactions, kMethodRefundRequest, std::move(*parameters), options,
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          // Only the exact text "ok" is a success. Any other answer gives false
                          // without an error, so a caller that checks the error alone would take a
                          // refused refund for a completed one.
                          const std::string* answer = error ? nullptr : result.text();
                          bool success = answer && *answer == "ok";
                          onMainQueue([=] { completion(success, error); });
                      });
}

} // namespace payment
