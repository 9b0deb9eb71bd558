#include "platform/net/HttpsClient.h"

#include "platform/dispatch/MainQueue.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Codes of our own for failures the transfer library does not name.
constexpr long replyTooLarge = 1000;

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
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
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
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
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trust_.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, trust_.caFile.c_str());
    }
    if (!trust_.pinnedPublicKey.empty()) {
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, trust_.pinnedPublicKey.c_str());
    }
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        c, CURLOPT_TIMEOUT_MS,
        long(std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout).count()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    setMethod(c, request);
    CURLcode code = curl_easy_perform(c);
    if (transfer.overflow) {
        return Error(urlErrorDomain, replyTooLarge, "The server's reply is too large.");
    }
    if (code != CURLE_OK) {
        return Error(urlErrorDomain, long(code), curl_easy_strerror(code));
    }
    HttpResponse response;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.body);
    return response;
}

void HttpsClient::send(HttpRequest request,
                       std::function<void(const Result<HttpResponse>&)> completion) const {
    std::thread([client = *this, request = std::move(request),
                 completion = std::move(completion)]() mutable {
        auto result = std::make_shared<Result<HttpResponse>>(client.perform(request));
        if (completion) {
            mainQueue().async(
                [result, completion = std::move(completion)] { completion(*result); });
        }
    }).detach();
}

std::string HttpsClient::percentEncode(const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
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
