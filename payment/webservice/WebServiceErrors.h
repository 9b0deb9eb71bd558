#pragma once

#include "payment/model/Value.h"
#include "platform/foundation/Error.h"

#include <optional>
#include <string>

namespace payment {

inline constexpr const char* NRVCashierDefaultErrorDomain = "com.kelvo.default.errorDomain";
inline constexpr const char* NRVJSONWebServiceErrorDomain = "de.brellis.jsonrpc.errorDomain";
inline constexpr long NRVCashierDefaultErrorCode = 999;
inline constexpr long NRVCashierServerMaintenanceErrorCode = 515;
inline constexpr long NRVJSONWebServiceErrorCodeInvalidParameters = 100;
inline constexpr long NRVJSONWebServiceErrorCodeInvalidAccessToken = 1;

// Failures of URL loading keep the platform's URL error domain and take the codes the client
// tests, in place of the transfer library's own (kept as the underlying error).
inline constexpr long NRVURLErrorUnknown = -1;
inline constexpr long NRVURLErrorTimedOut = -1001;
inline constexpr long NRVURLErrorCannotFindHost = -1003;
inline constexpr long NRVURLErrorCannotConnectToHost = -1004;
inline constexpr long NRVURLErrorNetworkConnectionLost = -1005;
inline constexpr long NRVURLErrorNotConnectedToInternet = -1009;
inline constexpr long NRVURLErrorBadServerResponse = -1011;
inline constexpr long NRVURLErrorCancelledAuthentication = -1012;
inline constexpr long NRVURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr long NRVURLErrorSecureConnectionFailed = -1200;

// The client's own errors and the questions callers ask of any error of the web service.
namespace cashierWebService {

platform::Error defaultError();
platform::Error invalidParameterError();
platform::Error serverMaintenanceError();
platform::Error invalidAccessTokenError();
platform::Error errorWithDomain(const std::string& domain, long code,
                                const std::optional<std::string>& alertTitle,
                                const std::optional<std::string>& alertMessage);
// {"JSONObject": {"data": {"title", "message"}}}, absent texts left out; the JSON object is held
// as its text, as every JSON value of an error's user information is.
std::map<std::string, std::string> userInfoWithTitle(const std::optional<std::string>& title,
                                                     const std::optional<std::string>& message);

// A failure of the HTTPS layer in the codes above.
platform::Error urlLoadingError(const platform::Error& transferError);

std::optional<Json> dataDict(const platform::Error& error);
std::optional<std::string> endPoint(const platform::Error& error);
// A copy without the "proposal" of the server's data, for errors that travel on as the cause
// of other errors.
platform::Error copyByStrippingSensibleInfo(const platform::Error& error);

bool isEndpointGeneral(const platform::Error& error);
bool isTokenExpiredError(const platform::Error& error);
bool isInvalidAccessTokenError(const platform::Error& error);
bool isAppOutdatedError(const platform::Error& error);
bool isCancelledAuthenticationError(const platform::Error& error);
bool isServerMaintenanceError(const platform::Error& error);
bool isNetworkError(const platform::Error& error);

// A call that is not safe to repeat and whose request may have reached the back end before it
// failed: whether it took effect is unknown, and only a status call can tell.
inline constexpr const char* outcomeUnknownKey = "outcomeUnknown";
platform::Error outcomeUnknownError(const platform::Error& failure);
bool isOutcomeUnknownError(const platform::Error& error);
// A reply whose HTTP status is not 2xx, naming the status.
platform::Error httpStatusError(long status);

} // namespace cashierWebService

} // namespace payment
