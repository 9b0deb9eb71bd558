#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The error domain of failed requests (no connection, time-out, refused certificate, a reply
// too large); the code is the transfer library's own, or one of the two below.
inline constexpr const char* urlErrorDomain = "app.till.url";
inline constexpr long replyTooLargeCode = 1000;
inline constexpr long chainNotPinnedCode = 1001;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Duration timeout = seconds(10);
    // Set by whoever gave up on the request (a time-out on a clock of its own): the transfer
    // then ends within about a second with the transfer library's "aborted" code.
    std::shared_ptr<std::atomic<bool>> cancelled;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Whom a client trusts: the system's certificate authorities by default; a deployment or a
// test can name its own authority file and pin the server's public key. Chain fingerprints
// are checked after the normal trust evaluation: the verified chain, from the server's own
// certificate up to its anchor, must hold at least one certificate whose fingerprint
// (sha1Fingerprint of its DER bytes) is in the list; an empty list checks nothing.
struct HttpsTrust {
    std::string caFile;
    std::string pinnedPublicKey; // "sha256//<base64>" or a PEM/DER key file
    std::vector<std::string> chainFingerprints;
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

    // Transfers that send() started and that have not ended yet; tests wait for none before
    // the process ends.
    static size_t transfersInFlight();

    // SHA-1 of the bytes as 20 upper-case two-digit hexadecimal numbers joined by blanks.
    static std::string sha1Fingerprint(const std::vector<uint8_t>& bytes);

    // Query-component percent-encoding: everything but unreserved characters is escaped.
    static std::string percentEncode(const std::string& text);

private:
    HttpsTrust trust_;
};

} // namespace platform
