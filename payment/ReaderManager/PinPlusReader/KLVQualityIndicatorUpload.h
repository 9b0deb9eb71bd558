#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <optional>
#include <string>

namespace payment {

// Sends the link-quality statistics to the back end's log under "quality_indicator#" and the
// identifier (such as "pinplus#firmware_update#success").
class KLVQualityIndicatorUpload {
public:
    using Completion = std::function<void(const std::optional<platform::Error>& error)>;

    // The statistics are taken, and so cleared, at once, whatever becomes of the upload; the
    // configuration in use names the connection. The completion runs on the main queue.
    static void upload(NRVCashierWebService& service,
                       KLVPinPlusReaderQualityIndicatorManager& statistics,
                       std::optional<Json> readerConfiguration, const std::string& identifier,
                       Completion completion);
};

} // namespace payment
