#pragma once

#include "payment/webservice/JSONRPCMethodCall.h"
#include "payment/webservice/JSONRPCServiceProxy.h"
#include "platform/net/HttpsClient.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace payment {

class JSONRPCDelegate;
class JSONRPCResponseHandler;

// One web service: its base URL, protocol version, the headers of every call, whom it trusts
// (authority and pinned chain fingerprints) and the calls in flight. Connections open, and
// everything about them happens, on the main queue.
class JSONRPCService : public std::enable_shared_from_this<JSONRPCService> {
public:
    JSONRPCService(std::optional<std::string> url, int version);
    static std::shared_ptr<JSONRPCService> serviceWithURL(std::optional<std::string> url,
                                                          int version);

    const std::optional<std::string>& serviceURL() const { return serviceURL_; }
    void setServiceURL(std::optional<std::string> url) { serviceURL_ = std::move(url); }
    int version() const { return version_; }

    JSONRPCDelegate* delegate() const { return delegate_; }
    void setDelegate(JSONRPCDelegate* delegate) { delegate_ = delegate; }

    // No value removes the header; the dictionary goes once its last entry has.
    void setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                    const std::string& name);
    const std::optional<std::map<std::string, std::string>>& httpHeaderFields() const {
        return httpHeaderFields_;
    }

    // The server must pass the normal trust evaluation against these anchors (the system's
    // when no authority file is named) and show one of the fingerprints in its chain.
    const platform::HttpsTrust& trust() const { return trust_; }
    void setTrust(platform::HttpsTrust trust) { trust_ = std::move(trust); }

    // Sends the call; its outcome reaches the handler's completion or delegate on the main
    // queue. A call that cannot be made into a request fails there without sending anything.
    void callMethod(const std::shared_ptr<JSONRPCMethodCall>& call,
                    const std::shared_ptr<JSONRPCResponseHandler>& handler);

    void startingMethodCall(const JSONRPCMethodCall& call);
    void finishedMethodCall(const JSONRPCMethodCall& call);
    const std::set<std::string>& activeMethodCalls() const { return activeMethodCalls_; }

    // Where the call goes: a relative target appended to the service URL as a path, an
    // absolute one unchanged; none when that is no HTTPS address with a host.
    std::optional<std::string> urlForCall(const JSONRPCMethodCall& call) const;
    // The default headers, then the service's, then the call's, later names replacing earlier.
    std::vector<std::pair<std::string, std::string>>
    headersForCall(const JSONRPCMethodCall& call) const;
    platform::Result<platform::HttpRequest> requestForCall(const JSONRPCMethodCall& call,
                                                           double timeoutInterval) const;

    // A proxy that turns operation names into calls of this service.
    JSONRPCServiceProxy proxy() { return JSONRPCServiceProxy(shared_from_this()); }

    std::string description() const;

private:
    std::optional<std::string> serviceURL_;
    int version_;
    JSONRPCDelegate* delegate_ = nullptr;
    std::optional<std::map<std::string, std::string>> httpHeaderFields_;
    platform::HttpsTrust trust_;
    std::set<std::string> activeMethodCalls_;
};

} // namespace payment
