#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpsClient.h"

#include <functional>
#include <string>

namespace payment {

// Reads the pages and pictures that signup forms show from the back end: only https addresses,
// through the HTTPS layer (its certificate checks, a time-out and its cap on the reply's size),
// on a background queue; the answer comes on the main queue. Anything else (file:, plain http,
// an address that does not parse) is refused without a request.
class KLVSignupContentLoader {
public:
    static constexpr platform::Duration timeout = std::chrono::seconds(30);
    // The domain and code of a refused address.
    static constexpr const char* errorDomain = "KLVSignupContent";
    static constexpr long refusedAddressCode = 1;
    static constexpr long badStatusCode = 2;

    using Completion = std::function<void(const platform::Result<std::string>&)>;

    // The client requests go through (tests trust the back-end double's authority with it).
    static void setClient(platform::HttpsClient client);
    static void load(const std::string& url, Completion completion);
    static bool isAllowedAddress(const std::string& url);
};

} // namespace payment
