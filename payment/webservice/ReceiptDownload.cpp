/*
 * Refuses an unusable address or an empty pin set before anything is fetched, and otherwise lets a
 * detached worker thread race a timer on the main queue. The worker performs the GET, decodes the
 * picture and posts the outcome; the timer raises the cancel flag and reports a time-out. Both end
 * in one shared delivery record, where the first to finish calls the completion and the second
 * finds nothing left to do.
 */
#include "payment/webservice/ReceiptDownload.h"

#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/URLParts.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"

#include <atomic>
#include <memory>
#include <thread>

namespace payment {

using platform::Error;
using platform::ui::Image;

namespace {

// Raised by the thread that starts a download and lowered by the worker, hence atomic.
std::atomic<size_t> downloadsInFlight{0};

// One download's single delivery: whichever of the transfer's end and the time-out comes
// first completes; both are settled on the main queue.
struct Delivery {
    ReceiptDownload::Completion completion;
    // The request holds this same flag, so the timer can raise it on the main queue while the
    // worker is still in its transfer. `done` is a plain bool because both finishers run on the
    // main queue.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::optional<platform::TimerId> timer;
    bool done = false;

    void finish(const Image::Ptr& image, const std::optional<Error>& error) {
        if (done) {
            return;
        }
        // Set before the completion is called, so a reply that lands after the time-out returns
        // above and is dropped.
        done = true;
        if (timer) {
            platform::mainQueue().cancel(*timer);
        }
        completion(image, error);
    }
};

struct Outcome {
    Image::Ptr image;
    std::optional<Error> error;
};

Outcome outcomeOf(const platform::Result<platform::HttpResponse>& reply) {
    if (!reply) {
        return {nullptr, cashierWebService::urlLoadingError(reply.error())};
    }
    auto image = Image::fromPNG(platform::Bytes(reply->body.begin(), reply->body.end()));
    return {image ? *image : nullptr, std::nullopt};
}

// Sends the language the JSON-RPC client sends, so the receipt is in the same language.
platform::HttpRequest imageRequest(const std::string& url,
                                   std::shared_ptr<std::atomic<bool>> cancelled) {
    platform::HttpRequest request;
    request.url = url;
    request.headers = {{"Accept-Language", CurrentLocale::acceptLanguageHeaderField()}};
    request.timeout = platform::seconds(ReceiptDownload::timeoutInterval);
    request.cancelled = std::move(cancelled);
    return request;
}

void failThroughMainQueue(const ReceiptDownload::Completion& completion, const Error& error) {
    // Posted, not called directly, so a refusal reaches the caller on the same queue as a finished
    // download.
    platform::mainQueue().async([completion, error] { completion(nullptr, error); });
}

} // namespace

void ReceiptDownload::start(const std::string& url, const platform::HttpsTrust& trust,
                            Completion completion) {
    if (!isSendableURL(url)) {
        failThroughMainQueue(completion, cashierWebService::invalidParameterError());
        return;
    }
    if (trust.chainFingerprints.empty()) {
        failThroughMainQueue(completion,
                             cashierWebService::urlLoadingError(
                                 Error(platform::urlErrorDomain, platform::chainNotPinnedCode,
                                       "No pinned certificate fingerprints are configured.")));
        return;
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->completion = std::move(completion);
    auto request = imageRequest(url, delivery->cancelled);
    // Armed before the worker starts, so the worker's outcome already finds a timer to cancel.
    delivery->timer = platform::mainQueue().after(platform::seconds(timeoutInterval), [delivery] {
        delivery->cancelled->store(true);
        delivery->finish(nullptr, Error(platform::urlErrorDomain, NRVURLErrorTimedOut,
                                        "The request timed out."));
    });
    // Counted before the thread exists; otherwise `inFlight` could read zero for a download whose
    // thread has yet to run.
    ++downloadsInFlight;
    std::thread([delivery, trust, request = std::move(request)] {
        auto outcome = outcomeOf(platform::HttpsClient(trust).perform(request));
        // Posted before the count drops, so once `inFlight` reads zero the outcome of each worker
        // is already on the main queue.
        platform::mainQueue().async(
            [delivery, outcome] { delivery->finish(outcome.image, outcome.error); });
        --downloadsInFlight;
    }).detach();
}

size_t ReceiptDownload::inFlight() {
    return downloadsInFlight.load();
}

} // namespace payment
