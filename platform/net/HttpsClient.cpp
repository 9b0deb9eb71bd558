/*
 * Performs HTTPS requests with libcurl, either blocking in perform() or on a detached thread in
 * send(), which posts the result to the main queue. Each request has its own curl handle and a
 * Transfer record that the callbacks share: they collect the body, poll for cancellation and
 * compare the certificate chain with the pins. A callback can only abort the transfer, so it
 * leaves a flag in the record from which perform() picks the specific error. The file also formats
 * fingerprints and percent-encodes text.
 */
#include "platform/net/HttpsClient.h"

#include "platform/dispatch/MainQueue.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

void initialiseOnce() {
    // Concurrent constructors wait here until curl's global set-up is done, so no client makes a
    // handle before it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lives on perform()'s stack for one request. The pointers are borrowed from the client's trust
// settings and the request, both of which outlast the transfer.
struct Transfer {
    std::string body;
    bool overflow = false;
    const std::vector<std::string>* fingerprints = nullptr;
    bool chainRefused = false;
    const std::atomic<bool>* cancelled = nullptr;
};

std::atomic<size_t> inFlight{0};

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancelled = static_cast<const Transfer*>(context)->cancelled;
    // A non-zero result makes curl abort, which perform() returns as an ordinary curl error.
    return cancelled && cancelled->load() ? 1 : 0;
}

bool chainHoldsPin(X509_STORE_CTX* store, const std::vector<std::string>& fingerprints) {
    // The chain is borrowed from the store and must not be freed here. Any certificate in it may
    // match, not just the server's own.
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
        // A null pointer tells i2d_X509 to allocate the buffer, which is why it is released with
        // OPENSSL_free after copying.
        unsigned char* der = nullptr;
        int length = i2d_X509(sk_X509_value(chain, i), &der);
        if (length <= 0) {
            continue;
        }
        std::vector<uint8_t> bytes(der, der + length);
        OPENSSL_free(der);
        auto text = HttpsClient::sha1Fingerprint(bytes);
        if (std::find(fingerprints.begin(), fingerprints.end(), text) != fingerprints.end()) {
            return true;
        }
    }
    return false;
}

// Runs in place of the library's own chain check: the normal evaluation first, then the pins,
// so that a pinned certificate never stands in for a valid chain.
int verifyChain(X509_STORE_CTX* store, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    int verdict = X509_verify_cert(store);
    if (verdict <= 0) {
        // Returned unchanged, so the reason OpenSSL recorded for the failure is kept.
        return verdict;
    }
    if (chainHoldsPin(store, *transfer.fingerprints)) {
        return 1;
    }
    // Lets perform() tell a missing pin from a chain that failed the normal evaluation.
    transfer.chainRefused = true;
    X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
    return 0;
}

// curl calls this before the handshake; the context is the Transfer set as CURLOPT_SSL_CTX_DATA
// and is handed on to verifyChain.
CURLcode prepareTls(CURL*, void* sslContext, void* context) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), verifyChain, context);
    return CURLE_OK;
}

size_t collect(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
    // Tested before appending, so the body never grows past the limit. Returning 0 for a non-empty
    // block makes curl stop with a write error.
    if (transfer.body.size() + length > HttpsClient::maxReplyBytes) {
        transfer.overflow = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

Headers headerList(const HttpRequest& request) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        // curl copies the string, so the temporary may go away at once.
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    // Replies must come from the server, never from a cache on the way.
    list = curl_slist_append(list, "Cache-Control: no-cache");
    list = curl_slist_append(list, "Pragma: no-cache");
    // An empty Expect keeps the body in the first round trip.
    list = curl_slist_append(list, "Expect:");
    return Headers(list, curl_slist_free_all);
}

void setMethod(CURL* curl, const HttpRequest& request) {
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else {
        // Replaces only the verb; the fields set below still supply the body.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // The explicit size lets a body contain zero bytes. curl does not copy the data set on the
    // next line, so the request must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
}

} // namespace

HttpsClient::HttpsClient(HttpsTrust trust) : trust_(std::move(trust)) {
    initialiseOnce();
}

Result<HttpResponse> HttpsClient::perform(const HttpRequest& request) const {
    Easy curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return Error(urlErrorDomain, CURLE_FAILED_INIT, "The request could not be prepared.");
    }
    Transfer transfer;
    Headers headers = headerList(request);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the URL's host name, in addition to the chain
    // check above.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trust_.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, trust_.caFile.c_str());
    }
    if (!trust_.pinnedPublicKey.empty()) {
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, trust_.pinnedPublicKey.c_str());
    }
    // The verify callback is installed only along with the fingerprints, so it can dereference
    // that pointer without a check.
    if (!trust_.chainFingerprints.empty()) {
        transfer.fingerprints = &trust_.chainFingerprints;
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, prepareTls);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &transfer);
    }
    if (request.cancelled) {
        transfer.cancelled = request.cancelled.get();
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
        // curl leaves progress reports off by default and would never call the cancellation check.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    // Transfers run on worker threads, where curl must not use signals for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        c, CURLOPT_TIMEOUT_MS,
        long(std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout).count()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    setMethod(c, request);
    CURLcode code = curl_easy_perform(c);
    // The flags come before the curl code, because curl reports these two cases only as general
    // write or certificate errors.
    if (transfer.overflow) {
        return Error(urlErrorDomain, replyTooLargeCode, "The server's reply is too large.");
    }
    if (transfer.chainRefused) {
        return Error(urlErrorDomain, chainNotPinnedCode,
                     "The server's certificate chain carries none of the pinned fingerprints.");
    }
    if (code != CURLE_OK) {
        return Error(urlErrorDomain, long(code), curl_easy_strerror(code));
    }
    HttpResponse response;
    // Any HTTP status counts as a completed request, so a 404 comes back as a response and not as
    // an Error. Redirects are not followed either.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.body);
    return response;
}

void HttpsClient::send(HttpRequest request,
                       std::function<void(const Result<HttpResponse>&)> completion) const {
    // Counted before the thread starts, so a caller sees the transfer as soon as send() returns.
    ++inFlight;
    // The thread owns copies of the client and the request, so the caller may destroy both while
    // it runs.
    std::thread([client = *this, request = std::move(request),
                 completion = std::move(completion)]() mutable {
        auto result = std::make_shared<Result<HttpResponse>>(client.perform(request));
        if (completion) {
            mainQueue().async(
                [result, completion = std::move(completion)] { completion(*result); });
        }
        // Lowered after the completion is queued: a count of zero means the completions were
        // posted, not that they have run.
        --inFlight;
    }).detach();
}

size_t HttpsClient::transfersInFlight() {
    return inFlight.load();
}

std::string HttpsClient::sha1Fingerprint(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The 20 bytes of a SHA-1 digest become 40 upper-case digits and 19 spaces, and pins must be
    // written in this form to match. A failed digest gives an empty string.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
        return {};
    }
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0) {
            text += ' ';
        }
        // The high half comes first: 0xA3 gives 10 and 3, written as A3.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

std::string HttpsClient::percentEncode(const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a UTF-8 é (C3 A9) becomes %C3%A9. The unsigned type keeps the table index
    // from going negative for bytes above 127.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        // Separators such as / and & are encoded too, so pass single components, not a whole URL.
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace platform
