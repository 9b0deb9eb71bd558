/*
 * Builds the client's errors, translates transfer failures into URL error codes, and answers
 * questions about any error. The questions go by domain and code, by the endpoint named in the
 * server's data, or by a mark in the user information. JSON inside an error is held as text, so it
 * is dumped when stored and parsed again before it is changed.
 */
#include "payment/webservice/WebServiceErrors.h"

#include "payment/model/JsonAccess.h"
#include "platform/net/HttpsClient.h"

#include <curl/curl.h>

namespace payment::cashierWebService {

using platform::Error;

Error defaultError() {
    return Error(NRVCashierDefaultErrorDomain, NRVCashierDefaultErrorCode);
}

Error invalidParameterError() {
    return Error(NRVJSONWebServiceErrorDomain, NRVJSONWebServiceErrorCodeInvalidParameters);
}

Error serverMaintenanceError() {
    return Error(NRVCashierDefaultErrorDomain, NRVCashierServerMaintenanceErrorCode);
}

Error invalidAccessTokenError() {
    Error error(NRVJSONWebServiceErrorDomain, NRVJSONWebServiceErrorCodeInvalidAccessToken);
    // Names the endpoint "general", the one `isEndpointGeneral` looks for.
    error.userInfo["data"] = Json{{"endpoint_name", "general"}}.dump();
    return error;
}

std::map<std::string, std::string> userInfoWithTitle(const std::optional<std::string>& title,
                                                     const std::optional<std::string>& message) {
    Json data = Json::object();
    klv_safeSetObject(data, "title", title ? std::optional<Json>(*title) : std::nullopt);
    klv_safeSetObject(data, "message", message ? std::optional<Json>(*message) : std::nullopt);
    // With the title "A" and no message the stored text is {"data":{"title":"A"}}.
    return {{JSONRPCErrorJSONObjectKey, Json{{"data", data}}.dump()}};
}

Error errorWithDomain(const std::string& domain, long code,
                      const std::optional<std::string>& alertTitle,
                      const std::optional<std::string>& alertMessage) {
    // The message serves twice, as the error's description and inside the JSON for the alert;
    // without one the description is empty.
    Error error(domain, code, alertMessage.value_or(""));
    error.userInfo = userInfoWithTitle(alertTitle, alertMessage);
    return error;
}

namespace {

long urlCode(const Error& transferError) {
    // Codes of the HTTPS layer and of libcurl share this switch, so their values must stay
    // distinct. The error's domain is not looked at; callers must pass only transfer errors.
    switch (transferError.code) {
    case platform::replyTooLargeCode:
        return NRVURLErrorDataLengthExceedsMaximum;
    case platform::chainNotPinnedCode:
    // A chain that matches no pin and a certificate libcurl rejects get the same code, so
    // `isCancelledAuthenticationError` holds for both.
    case CURLE_PEER_FAILED_VERIFICATION:
        return NRVURLErrorCancelledAuthentication;
    case CURLE_OPERATION_TIMEDOUT:
        return NRVURLErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NRVURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return NRVURLErrorCannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return NRVURLErrorNetworkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
        return NRVURLErrorSecureConnectionFailed;
    default:
        return NRVURLErrorUnknown;
    }
}

} // namespace

Error urlLoadingError(const Error& transferError) {
    Error error(platform::urlErrorDomain, urlCode(transferError), transferError.description);
    // Keeps the original, since several transfer codes fall together in one URL code and could not
    // be told apart afterwards.
    error.underlying = std::make_shared<const Error>(transferError);
    return error;
}

std::optional<Json> dataDict(const Error& error) {
    auto data = errorData(error);
    // Data that is not an object counts as absent, so callers can look up keys without checking
    // the type.
    if (!data || !data->is_object()) {
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> endPoint(const Error& error) {
    auto data = dataDict(error);
    return data ? stringForKey(*data, "endpoint_name") : std::nullopt;
}

Error copyByStrippingSensibleInfo(const Error& error) {
    Error copy = error;
    auto data = dataDict(error);
    // Without a proposal object the copy goes back as it is, and its JSON text is not written
    // anew.
    if (!data || !dictionaryForKey(*data, "proposal")) {
        return copy;
    }
    // These arguments make a failed parse return a discarded value instead of throwing.
    Json object = Json::parse(error.userInfo.at(JSONRPCErrorJSONObjectKey), nullptr, false);
    object["data"].erase("proposal");
    copy.userInfo[JSONRPCErrorJSONObjectKey] = object.dump();
    return copy;
}

bool isEndpointGeneral(const Error& error) {
    // An error without an endpoint compares unequal, so the answer is false.
    return endPoint(error) == "general";
}

bool isTokenExpiredError(const Error& error) {
    return error.is(NRVJSONWebServiceErrorDomain, NRVJSONWebServiceErrorCodeInvalidAccessToken);
}

bool isInvalidAccessTokenError(const Error& error) {
    // Goes by code and endpoint whatever the domain, whereas `isTokenExpiredError` goes by domain
    // and code whatever the endpoint.
    return error.code == 1 && isEndpointGeneral(error);
}

bool isAppOutdatedError(const Error& error) {
    // The code alone is not enough: the same number from another endpoint does not count.
    return error.code == 8 && isEndpointGeneral(error);
}

bool isCancelledAuthenticationError(const Error& error) {
    return error.is(platform::urlErrorDomain, NRVURLErrorCancelledAuthentication);
}

bool isServerMaintenanceError(const Error& error) {
    return error.is(NRVCashierDefaultErrorDomain, NRVCashierServerMaintenanceErrorCode);
}

bool isNetworkError(const Error& error) {
    // Narrower than it sounds: an unresolved host, a refused connection or a lost one has its own
    // code and is not counted here.
    return error.is(platform::urlErrorDomain, NRVURLErrorNotConnectedToInternet) ||
           error.is(platform::urlErrorDomain, NRVURLErrorTimedOut);
}

Error outcomeUnknownError(const Error& failure) {
    Error error = failure;
    // Domain and code stay, so a marked time-out still answers true to `isNetworkError`. The check
    // below tests only that the key is present, not its value.
    error.userInfo[outcomeUnknownKey] = "1";
    return error;
}

bool isOutcomeUnknownError(const Error& error) {
    return error.userInfo.contains(outcomeUnknownKey);
}

Error httpStatusError(long status) {
    // All statuses share one code; the number itself travels as text under "status", for example
    // "503".
    Error error(platform::urlErrorDomain, NRVURLErrorBadServerResponse,
                "The payment server answered with HTTP status " + std::to_string(status) + ".");
    error.userInfo["status"] = std::to_string(status);
    return error;
}

} // namespace payment::cashierWebService
