#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/Image.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace payment {

// Fetches a receipt image with a GET over HTTPS, trusting exactly whom the back end's JSON-RPC
// client trusts (its authority and pinned chain), under a time-out on the main queue's clock
// and the HTTPS layer's size cap. The transfer and the decoding run on a thread of their own;
// the completion runs once, on the main queue: (image, none) for a picture, (none, none) for
// bytes that are no picture, (none, the loading error) when the load failed.
class ReceiptDownload {
public:
    using Completion = std::function<void(platform::ui::Image::Ptr image,
                                          const std::optional<platform::Error>& error)>;

    static constexpr double timeoutInterval = 30;

    // Anything but an HTTPS address with a host (plain HTTP, file:, a relative text) fails with
    // the invalid-parameter error; without pins every server is refused, as the JSON-RPC client
    // refuses it. Nothing is fetched then.
    static void start(const std::string& url, const platform::HttpsTrust& trust,
                      Completion completion);

    // Downloads whose thread has not ended yet; tests wait for none before they end.
    static size_t inFlight();
};

} // namespace payment
