/*
 * Turns a JSON-RPC method call into an HTTPS POST and passes it to the response handler. Building
 * the request takes the body from the call, then works out the address and merges the headers;
 * without a body or an address the handler gets an error instead of a request to send. The request
 * is built on the caller's thread, while sending and recording the active call happen on the main
 * queue. The service must be owned by a shared_ptr, because callMethod uses shared_from_this().
 */
#include "payment/webservice/JSONRPCService.h"

#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/JSONRPCResponseHandler.h"
#include "payment/webservice/URLParts.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <strings.h>

namespace payment {

JSONRPCService::JSONRPCService(std::optional<std::string> url, int version)
    : serviceURL_(std::move(url)), version_(version) {}

std::shared_ptr<JSONRPCService> JSONRPCService::serviceWithURL(std::optional<std::string> url,
                                                               int version) {
    return std::make_shared<JSONRPCService>(std::move(url), version);
}

// Names are stored as spelled, so removing a header takes the exact name it was set with; letter
// case is ignored only when headersForCall merges.
void JSONRPCService::setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                                const std::string& name) {
    if (name.empty()) {
        return;
    }
    if (value) {
        if (!httpHeaderFields_) {
            httpHeaderFields_.emplace();
        }
        (*httpHeaderFields_)[name] = *value;
        return;
    }
    if (httpHeaderFields_) {
        httpHeaderFields_->erase(name);
        if (httpHeaderFields_->empty()) {
            httpHeaderFields_.reset();
        }
    }
}

std::optional<std::string> JSONRPCService::urlForCall(const JSONRPCMethodCall& call) const {
    const auto& target = call.methodTarget();
    auto targetParts = target ? URLParts::split(*target) : std::nullopt;
    // A target with its own host never falls back to the service URL: if it cannot be sent, the
    // call has no address.
    if (targetParts && targetParts->hasHost()) {
        return isSendableURL(*target) ? target : std::nullopt;
    }
    auto base = serviceURL_ ? URLParts::split(*serviceURL_) : std::nullopt;
    if (!base) {
        return std::nullopt;
    }
    if (target) {
        // Only the path of a relative target is used, without query, fragment or leading slashes:
        // base path "/api" and target "/pay/list?x=1" give "/api/pay/list". A target of slashes
        // alone becomes empty, since erase then removes the whole text.
        std::string path = target->substr(0, target->find_first_of("?#"));
        path.erase(0, path.find_first_not_of('/'));
        if (base->path.empty() || base->path.back() != '/') {
            base->path += '/';
        }
        base->path += path;
    }
    std::string url = base->join();
    return isSendableURL(url) ? std::optional(url) : std::nullopt;
}

std::vector<std::pair<std::string, std::string>>
JSONRPCService::headersForCall(const JSONRPCMethodCall& call) const {
    std::vector<std::pair<std::string, std::string>> headers{
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"Accept-Language", CurrentLocale::acceptLanguageHeaderField()}};
    auto apply = [&headers](const std::map<std::string, std::string>& fields) {
        for (const auto& field : fields) {
            // HTTP header names ignore letter case, so "content-type" replaces the value of
            // "Content-Type" in place, under the first spelling, instead of sending the header
            // twice.
            auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& header) {
                return strcasecmp(header.first.c_str(), field.first.c_str()) == 0;
            });
            if (same != headers.end()) {
                same->second = field.second;
            } else {
                headers.push_back(field);
            }
        }
    };
    if (httpHeaderFields_) {
        apply(*httpHeaderFields_);
    }
    apply(call.additionalHttpHeaderFields());
    return headers;
}

platform::Result<platform::HttpRequest>
JSONRPCService::requestForCall(const JSONRPCMethodCall& call, double timeoutInterval) const {
    auto body = call.bodyText(version_);
    if (!body) {
        return body.error();
    }
    auto url = urlForCall(call);
    if (!url) {
        return platform::Error(JSONRPCInternalErrorDomain, JSONRPCRequestErrorCode,
                               "No request can be made for " + call.methodName() +
                                   ": its address is not a valid HTTPS URL.");
    }
    platform::HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.headers = headersForCall(call);
    request.body = std::move(*body);
    // Zero, a negative number or NaN leaves the request's default timeout in force.
    if (timeoutInterval > 0) {
        request.timeout = platform::seconds(timeoutInterval);
    }
    return request;
}

void JSONRPCService::callMethod(const std::shared_ptr<JSONRPCMethodCall>& call,
                                const std::shared_ptr<JSONRPCResponseHandler>& handler) {
    call->setService(shared_from_this());
    if (version_ == 0 && std::holds_alternative<NamedParameters>(call->parameters())) {
        platform::log("JSON-RPC: warning: named parameters are only supported by JSON-RPC "
                      "Service version 1.1 or higher");
    }
    // The request is fixed here, so later changes to the service's URL or headers do not reach it;
    // trust_ is read only when the closure runs.
    auto request = requestForCall(*call, handler->timeoutInterval());
    handler->setMethodCall(call);
    auto open = [self = shared_from_this(), call, handler, request = std::move(request)] {
        if (!request) {
            handler->failBeforeSending(request.error());
            return;
        }
        // Only a call that is about to be sent is recorded, and before send(), so the set already
        // holds it when the handler starts.
        self->startingMethodCall(*call);
        handler->send(*request, self->trust_);
    };
    if (platform::mainQueue().isCurrent()) {
        open();
    } else {
        platform::mainQueue().async(std::move(open));
    }
}

void JSONRPCService::startingMethodCall(const JSONRPCMethodCall& call) {
    // A call without a uuid is left out, since the set could not tell several of them apart.
    if (!call.uuid().empty()) {
        activeMethodCalls_.insert(call.uuid());
    }
}

void JSONRPCService::finishedMethodCall(const JSONRPCMethodCall& call) {
    // Erasing a uuid that is not in the set changes nothing, so a call that was never recorded may
    // end here too.
    activeMethodCalls_.erase(call.uuid());
}

std::string JSONRPCService::description() const {
    return "<JSONRPCService " + serviceURL_.value_or("") + ">";
}

} // namespace payment
