/*
 * Checks how errors of the cashier web service are built, told apart and stripped before being
 * passed on. Server errors go through the response handler's own conversion, so the predicates see
 * the shape that a real reply produces. Local errors come from factories or are put together from
 * a domain and a code.
 */
#include "payment/webservice/WebServiceErrors.h"
#include "payment/model/JsonAccess.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/JSONRPCResponseHandler.h"

#include <gtest/gtest.h>

using namespace payment;
using namespace payment::cashierWebService;
using platform::Error;

namespace {

// `member` is the "error" object of a JSON-RPC reply.
Error serverError(const Json& member) {
    return JSONRPCResponseHandler::errorWithJsonRPCErrorDictionary(member);
}

} // namespace

TEST(WebServiceErrors, FactoriesCarryTheirDomainsAndCodes) {
    EXPECT_TRUE(defaultError().is("com.kelvo.default.errorDomain", 999));
    EXPECT_TRUE(invalidParameterError().is("de.brellis.jsonrpc.errorDomain", 100));
    EXPECT_TRUE(serverMaintenanceError().is("com.kelvo.default.errorDomain", 515));
    EXPECT_TRUE(isServerMaintenanceError(serverMaintenanceError()));
    // The alert text ends up as "message" in the data dictionary, where server errors carry their
    // data too.
    auto alert = errorWithDomain("d", 3, std::nullopt, "Try later");
    EXPECT_EQ(dataDict(alert), (Json{{"message", "Try later"}}));
}

TEST(WebServiceErrors, PredicatesOverServerAndLocalErrors) {
    Error token = serverError({{"code", 1}, {"data", {{"endpoint_name", "general"}}}});
    Error outdated = serverError({{"code", 8}, {"data", {{"endpoint_name", "general"}}}});
    // The same code as `outdated` but no endpoint name: the code alone must not mark the app as
    // outdated.
    Error bareEight = serverError({{"code", 8}});
    // Carries the offending JSON as text and no data dictionary, so the predicates must cope with
    // its absence.
    Error format(JSONRPCInternalErrorDomain, JSONRPCFormatErrorCode);
    format.userInfo[JSONRPCErrorJSONObjectKey] = "[1,2]";
    struct Case {
        // The flags follow the order of the four predicates checked below; no case sets more than
        // one.
        Error error;
        bool tokenExpired, invalidToken, appOutdated, network;
    } cases[] = {
        {invalidAccessTokenError(), true, false, false, false},
        {token, false, true, false, false},
        {outdated, false, false, true, false},
        {bareEight, false, false, false, false},
        {format, false, false, false, false},
        {Error(platform::urlErrorDomain, NRVURLErrorTimedOut), false, false, false, true},
        {Error(platform::urlErrorDomain, NRVURLErrorNotConnectedToInternet), false, false, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.domain + " " + std::to_string(c.error.code));
        EXPECT_EQ(isTokenExpiredError(c.error), c.tokenExpired);
        EXPECT_EQ(isInvalidAccessTokenError(c.error), c.invalidToken);
        EXPECT_EQ(isAppOutdatedError(c.error), c.appOutdated);
        EXPECT_EQ(isNetworkError(c.error), c.network);
    }
}

TEST(WebServiceErrors, AServerErrorKeepsTheWholeMemberAndStripsOnlyTheProposal) {
    Json member{
        {"code", 42},
        {"message", "Declined"},
        {"data", {{"endpoint_name", "checkout"}, {"proposal", {{"x", 1}}}, {"title", "T"}}}};
    Error error = serverError(member);
    EXPECT_EQ(error.domain, "JSONRPCServerError");
    EXPECT_EQ(error.code, 42);
    EXPECT_EQ(error.description, "Declined");
    EXPECT_EQ(endPoint(error), "checkout");
    // Only "proposal" goes; the code and the other data entries stay.
    Error stripped = copyByStrippingSensibleInfo(error);
    EXPECT_EQ(stripped.code, 42);
    EXPECT_EQ(dataDict(stripped), (Json{{"endpoint_name", "checkout"}, {"title", "T"}}));
    // A code that is not a number becomes 0 instead of failing the conversion.
    Error plain = serverError({{"code", "x"}});
    EXPECT_EQ(plain.code, 0);
    // With no data there is nothing to strip, and the user info comes through unchanged.
    EXPECT_EQ(copyByStrippingSensibleInfo(plain).userInfo, plain.userInfo);
}
