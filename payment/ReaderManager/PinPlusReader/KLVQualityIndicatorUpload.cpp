/*
 * Hands the collected statistics to the web service in one call, emptying the collection as it
 * does so.
 */
#include "payment/ReaderManager/PinPlusReader/KLVQualityIndicatorUpload.h"

namespace payment {

void KLVQualityIndicatorUpload::upload(NRVCashierWebService& service,
                                       KLVPinPlusReaderQualityIndicatorManager& statistics,
                                       std::optional<Json> readerConfiguration,
                                       const std::string& identifier, Completion completion) {
    // Must come before the dictionary is taken, which reads the configuration stored here.
    statistics.setReaderConfiguration(std::move(readerConfiguration));
    service.logQualityIndicators(statistics.takeDictionaryRepresentation(), identifier,
                                 std::move(completion));
}

} // namespace payment
