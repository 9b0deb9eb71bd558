#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The error domain of failed requests (no connection, time-out, refused certificate, a reply
// too large); the code is the transfer library's own.
inline constexpr const char* urlErrorDomain = "app.till.url";

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Duration timeout = seconds(10);
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Whom a client trusts: the system's certificate authorities by default; a deployment or a
// test can name its own authority file and pin the server's public key.
struct HttpsTrust {
    std::string caFile;
    std::string pinnedPublicKey; // "sha256//<base64>" or a PEM/DER key file
};

// HTTPS requests with certificate checks on, no cache, a time-out per request and a cap on
// the reply's size.
class HttpsClient {
public:
    static constexpr size_t maxReplyBytes = size_t(4) << 20;

    explicit HttpsClient(HttpsTrust trust = {});

    // Runs the request on the calling thread.
    Result<HttpResponse> perform(const HttpRequest& request) const;
    // Runs the request on a thread of its own; the completion runs on the main queue.
    void send(HttpRequest request,
              std::function<void(const Result<HttpResponse>&)> completion) const;

    // Query-component percent-encoding: everything but unreserved characters is escaped.
    static std::string percentEncode(const std::string& text);

private:
    HttpsTrust trust_;
};

} // namespace platform
