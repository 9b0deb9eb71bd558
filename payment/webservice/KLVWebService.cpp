/*
 * Owns the JSON-RPC service, points it at an environment and sends each call as a method call
 * paired with a response handler. It also assembles the descriptions of the device, the package
 * and the host app, and keeps the last position as ready-made JSON. A position or a refusal ends
 * the wait for a location and calls the locationSettled hook, which a subclass may override.
 */
#include "payment/webservice/KLVWebService.h"

#include "payment/model/JsonAccess.h"
#include "payment/webservice/DeviceHardware.h"
#include "payment/webservice/JsonText.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/KLVPackageResources.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace payment {

// The service starts without a URL; useEnvironment gives it one together with the matching trust.
KLVWebService::KLVWebService() : service_(JSONRPCService::serviceWithURL(std::nullopt, 2)) {
    service_->setDelegate(this);
}

KLVWebService::~KLVWebService() {
    // service() hands out shared pointers, so the service may outlive this object and must not
    // keep a delegate pointer to it.
    service_->setDelegate(nullptr);
}

void KLVWebService::useEnvironment(const KLVCashierWebServiceConfiguration& configuration) {
    service_->setServiceURL(configuration.triangleURL());
    service_->setTrust(configuration.trust());
}

const Json& KLVWebService::deviceDict() {
    static const Json device = [] {
        utsname names{};
        std::string systemName = uname(&names) == 0 ? names.sysname : "";
        char host[256] = {};
        // Passing one byte less keeps the last zero of the buffer, so the name stays terminated
        // even if gethostname cuts it off.
        std::string name = gethostname(host, sizeof host - 1) == 0 ? host : "";
        return Json{{"model", DeviceHardware::modelIdentifier()},
                    {"name", name},
                    {"system_name", systemName},
                    {"system_version", platform::Device::current().systemVersion()},
                    {"uuid", PersistentIdentifier::nrv_persistentIdentifier()}};
    }();
    return device;
}

const Json& KLVWebService::appDict() {
    static const Json package = appDictWithBundleType(1);
    return package;
}

const Json& KLVWebService::hostAppDict() {
    static const Json host = appDictWithBundleType(0);
    return host;
}

Json KLVWebService::appDictWithBundleType(int type) {
    const auto& bundle = platform::Bundle::mainBundle();
    if (type == 0) {
        return appDictWithInfoFile(bundle.pathForResource("Info", "json"));
    }
    if (type == 1) {
        return appDictWithInfoFile(packageResourcesPath() / "KelvoSDK-Info.json");
    }
    return appDictWithInfoFile(std::nullopt);
}

Json KLVWebService::appDictWithInfoFile(const std::optional<std::filesystem::path>& file) {
    Json info = Json::object();
    if (file) {
        std::ifstream in(*file);
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = parseJsonText(text.str());
        // Anything but a JSON object, such as a list, leaves info empty, and each field then falls
        // back on its own.
        if (parsed && parsed->is_object()) {
            info = *parsed;
        }
    }
    return Json{{"id", stringForKey(info, "identifier").value_or("???")},
                {"version", stringForKey(info, "version").value_or("???")},
                {"version_name", stringForKey(info, "shortVersion").value_or("???")}};
}

void KLVWebService::setLocation(const std::optional<KLVLocation>& location) {
    locationDictionary_ = dictForLocation(location);
    // None forgets the last position without calling the hook, and leaves a recorded refusal as it
    // is. Each new position calls the hook, not just the first.
    if (hasLocation()) {
        locationSettled();
    }
}

void KLVWebService::setLocationRefused(bool refused) {
    locationRefused_ = refused;
    // Taking a refusal back calls nothing: unless a position is known, the wait is open again.
    if (refused) {
        locationSettled();
    }
}

std::optional<Json> KLVWebService::dictForLocation(const std::optional<KLVLocation>& location) {
    if (!location) {
        return std::nullopt;
    }
    // A fix without a time keeps the "time_stamp" key, with an empty text.
    return Json{{"lat", location->latitude},
                {"lon", location->longitude},
                {"horizontal_accuracy", location->horizontalAccuracy},
                {"time_stamp", location->timestamp ? timeStampText(*location->timestamp) : ""}};
}

std::string KLVWebService::timeStampText(Date date) {
    // Rounding down rather than towards zero matters before the epoch: half a second before it
    // belongs to second -1, not 0.
    std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32] = {};
    // The fields are already in UTC, so the offset can be written literally; second 0 gives
    // "1970-01-01T00:00:00+0000".
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+0000", &utc);
    return text;
}

std::optional<bool> KLVWebService::methodCallShouldForwardConnectionError(const JSONRPCMethodCall&,
                                                                          const platform::Error&) {
    // Gives the same answer for every call and error; a subclass can override it to decide by
    // call.
    return true;
}

std::shared_ptr<JSONRPCResponseHandler>
KLVWebService::requestWithTarget(const std::string& target, const std::string& methodName,
                                 NamedParameters paramDict, const JSONRPCCallOptions& options,
                                 JSONRPCResponseHandler::Completion completionBlock) {
    auto call = JSONRPCMethodCall::methodCallWithMethodName(methodName, std::move(paramDict));
    call->setMethodTarget(target);
    call->setAdditionalHttpHeaderFields(options.headerFields);
    // The handler is fully configured before callMethod, since from then on the service works with
    // it. Timeout, retries and idempotence come from the options, so each caller decides whether
    // its call may be repeated.
    auto handler = JSONRPCResponseHandler::create();
    handler->setTimeoutInterval(options.timeout);
    handler->setCompletionBlock(std::move(completionBlock), options.resultClass);
    handler->setMaxRetryAttempts(options.maxRetryAttempts);
    handler->setIdempotent(options.idempotent);
    service_->callMethod(call, handler);
    return handler;
}

} // namespace payment
