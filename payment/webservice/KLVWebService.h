#pragma once

#include "payment/webservice/JSONRPCDelegate.h"
#include "payment/webservice/JSONRPCResponseHandler.h"
#include "payment/webservice/JSONRPCService.h"
#include "payment/webservice/KLVLocation.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class KLVCashierWebServiceConfiguration;

// How one back-end call is made. A call is sent once unless it is declared `idempotent` (a
// read): one that creates, sends, changes or moves money is retried only when its request never
// left the device, and a lost answer reaches its caller as an outcome unknown.
struct JSONRPCCallOptions {
    ResultClass resultClass;
    long maxRetryAttempts = 1;
    double timeout = 10.0;
    bool idempotent = false;
    std::map<std::string, std::string> headerFields;
};

// The base of the package's web service: the JSON-RPC 2.0 service it owns and delegates for,
// and the context the back end receives with calls (device, package, host app, location).
class KLVWebService : public JSONRPCDelegate {
public:
    KLVWebService();
    ~KLVWebService() override;
    KLVWebService(const KLVWebService&) = delete;
    KLVWebService& operator=(const KLVWebService&) = delete;

    const std::shared_ptr<JSONRPCService>& service() const { return service_; }
    std::optional<std::string> serviceURL() const { return service_->serviceURL(); }
    void setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                    const std::string& name) {
        service_->setValueForHTTPHeaderField(value, name);
    }
    // Sends calls to the environment's API and trusts the servers it names.
    void useEnvironment(const KLVCashierWebServiceConfiguration& configuration);

    // Kept for the life of the process from their first use.
    static const Json& deviceDict();
    static const Json& appDict();
    static const Json& hostAppDict();
    // 0 the host app (its "Info.json" in the main bundle), 1 the package (its
    // "KelvoSDK-Info.json" in the main bundle's "KLVSharedResources.bundle" folder).
    static Json appDictWithBundleType(int type);
    // {"id", "version", "version_name"} from an information file of {"identifier", "version",
    // "shortVersion"}; "???" for whatever it lacks or when there is no readable file.
    static Json appDictWithInfoFile(const std::optional<std::filesystem::path>& file);

    // The last position, sent with back-end calls.
    void setLocation(const std::optional<KLVLocation>& location);
    Json locationDictionary() const { return locationDictionary_.value_or(Json::object()); }
    bool hasLocation() const { return !locationDictionary().empty(); }
    // Whether the device refused its position: none comes until the permission is given.
    void setLocationRefused(bool refused);
    bool isLocationRefused() const { return locationRefused_; }
    // Whether waiting for a position is over: one is known, or none will come.
    bool isLocationSettled() const { return hasLocation() || locationRefused_; }
    static std::optional<Json> dictForLocation(const std::optional<KLVLocation>& location);
    // "yyyy-MM-dd'T'HH:mm:ssZZZ" in UTC, the Gregorian calendar and POSIX digits.
    static std::string timeStampText(Date date);

    std::optional<bool>
    methodCallShouldForwardConnectionError(const JSONRPCMethodCall& call,
                                           const platform::Error& error) override;

    std::shared_ptr<JSONRPCResponseHandler>
    requestWithTarget(const std::string& target, const std::string& methodName,
                      NamedParameters paramDict, const JSONRPCCallOptions& options,
                      JSONRPCResponseHandler::Completion completionBlock);

protected:
    // Runs on the caller's thread when a position or a refusal arrives.
    virtual void locationSettled() {}

private:
    std::shared_ptr<JSONRPCService> service_;
    std::optional<Json> locationDictionary_;
    bool locationRefused_ = false;
};

} // namespace payment
