/*
 * Fetches the body of an https address in the background and reports it, or an error, on the main
 * queue. Loads share one client behind a mutex, and each takes its own reference to it at the
 * start. Replacing the client therefore affects later loads only, while a running one finishes
 * with the client it began with.
 */
#include "payment/dialogs/KLVSignupContentLoader.h"

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/URL.h"

#include <memory>
#include <mutex>

namespace payment {

namespace {

std::mutex clientMutex;
std::shared_ptr<const platform::HttpsClient>& sharedClient() {
    static std::shared_ptr<const platform::HttpsClient> client =
        std::make_shared<platform::HttpsClient>();
    return client;
}

std::shared_ptr<const platform::HttpsClient> currentClient() {
    std::lock_guard lock(clientMutex);
    return sharedClient();
}

} // namespace

void KLVSignupContentLoader::setClient(platform::HttpsClient client) {
    std::lock_guard lock(clientMutex);
    sharedClient() = std::make_shared<platform::HttpsClient>(std::move(client));
}

bool KLVSignupContentLoader::isAllowedAddress(const std::string& url) {
    auto parsed = platform::URL::fromString(url);
    return parsed && parsed->scheme() == "https" && parsed->host() && !parsed->host()->empty();
}

void KLVSignupContentLoader::load(const std::string& url, Completion completion) {
    if (!isAllowedAddress(url)) {
        // Posted rather than called at once, so a caller on the main queue gets its completion
        // after load has returned, for a refused address as for any other.
        platform::mainQueue().async([completion = std::move(completion)] {
            completion(platform::Error(errorDomain, refusedAddressCode,
                                       "Only https addresses are loaded."));
        });
        return;
    }
    platform::globalQueue().async([url, client = currentClient(),
                                   completion = std::move(completion)]() mutable {
        platform::HttpRequest request;
        request.url = url;
        request.timeout = timeout;
        auto reply = client->perform(request);
        platform::Result<std::string> answer = platform::Error();
        if (!reply.ok()) {
            answer = reply.error();
        } else if (reply->status < 200 || reply->status >= 300) {
            answer = platform::Error(errorDomain, badStatusCode,
                                     "The server answered " + std::to_string(reply->status) + ".");
        } else {
            answer = std::move(reply->body);
        }
        platform::mainQueue().async([completion = std::move(completion),
                                     answer = std::move(answer)] { completion(answer); });
    });
}

} // namespace payment
