/*
 * Sends the tags as the command data, one byte each; an empty list is refused here because
 * makePayload would accept empty data.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"

namespace payment {

std::shared_ptr<KLVCommandPayloadRequestGetDeviceInfo>
KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(
    const std::vector<uint8_t>& tags) {
    if (tags.empty()) {
        return nullptr;
    }
    return makePayload<KLVCommandPayloadRequestGetDeviceInfo>(
        KLVCommandDeviceInformation.commandID, KLVCommandDeviceInformation.moduleID, tags);
}

} // namespace payment
