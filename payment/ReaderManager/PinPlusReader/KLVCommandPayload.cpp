/*
 * Builds payloads from ids and data, or wraps raw bytes in the class that fits their direction,
 * protection and first two bytes. The id accessors give 0 for protected or short data, and
 * validity and the masking of descriptions build on that. Subclasses change what a description
 * shows through the virtual className and visibleByteCount, while the bytes themselves stay here.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayload.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardStatus.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVDirection.h"

#include <cstdio>

namespace payment {

// Stores the bytes unchecked. The id and length checks are in payloadBytes, so a payload made from
// raw data may be empty or too short to hold its ids.
KLVCommandPayload::KLVCommandPayload(platform::Bytes data, bool isProtected, uint64_t direction)
    : data_(std::move(data)), isProtected_(isProtected), direction_(direction) {}

std::optional<platform::Bytes> KLVCommandPayload::payloadBytes(uint8_t commandID, uint8_t moduleID,
                                                               const platform::Bytes& commandData) {
    // A longer payload would spill into the protected and RFU bits of the header word.
    if (commandID == 0 || moduleID == 0 || commandData.size() + 2 > KLVMaximumPayloadLength) {
        return std::nullopt;
    }
    // The module id goes first in the bytes although the command id is the first parameter.
    platform::Bytes bytes{moduleID, commandID};
    bytes.insert(bytes.end(), commandData.begin(), commandData.end());
    return bytes;
}

std::shared_ptr<KLVCommandPayload> KLVCommandPayload::payloadDataWithCommandID(
    uint8_t commandID, uint8_t moduleID, const platform::Bytes& commandData, uint64_t direction) {
    auto bytes = payloadBytes(commandID, moduleID, commandData);
    if (!bytes) {
        return nullptr;
    }
    return std::make_shared<KLVCommandPayload>(std::move(*bytes), false, direction);
}

std::shared_ptr<KLVCommandPayload>
KLVCommandPayload::payloadDataWithRawData(const platform::Bytes& data, bool isProtected,
                                          uint64_t direction) {
    if (direction == KLVDirectionRequest) {
        return std::make_shared<KLVCommandPayloadRequest>(data, isProtected);
    }
    // Protected bytes are opaque, so they must not choose a class by chance, and the size test has
    // to come before both reads. Other commands and modules fall through to the plain response.
    if (!isProtected && data.size() >= 2 && data[0] == KLVModuleReader) {
        switch (data[1]) {
        case KLVCommandDeviceInformation.commandID:
            return std::make_shared<KLVCommandPayloadResponseGetDeviceInfo>(data, false);
        case KLVCommandCardStatus.commandID:
            return std::make_shared<KLVCommandPayloadResponseCardStatus>(data, false);
        case KLVCommandCardWait.commandID:
            return std::make_shared<KLVCommandPayloadResponseCardWait>(data, false);
        }
    }
    return std::make_shared<KLVCommandPayloadResponse>(data, isProtected);
}

uint8_t KLVCommandPayload::moduleID() const {
    return isProtected_ || data_.size() < 2 ? 0 : data_[0];
}

uint8_t KLVCommandPayload::commandID() const {
    return isProtected_ || data_.size() < 2 ? 0 : data_[1];
}

// Checks protection and length itself instead of comparing the accessors' results, whose 0 for
// unreadable data would otherwise match a code of zeros.
bool KLVCommandPayload::is(KLVCommandCode code) const {
    return !isProtected_ && data_.size() >= 2 && KLVCommandCode{data_[0], data_[1]} == code;
}

// A protected payload counts as valid whatever it holds, even when empty; an unprotected one needs
// two bytes and a module id other than 0.
bool KLVCommandPayload::isValid() const {
    return isProtected_ || moduleID() != 0;
}

size_t KLVCommandPayload::visibleByteCount() const {
    if (isProtected_) {
        return 0;
    }
    if (moduleID() == KLVModuleLinkStatus || moduleID() == KLVModuleUnsolicited) {
        return data_.size();
    }
    // Module and command id, and a response's status word; the data may carry card bytes.
    return direction_ == KLVDirectionRequest ? 2 : 4;
}

std::string KLVCommandPayload::description() const {
    char ids[128];
    // Both ids are single bytes, so at most two hex digits each, and the text stays well within
    // the 128 characters.
    std::snprintf(ids, sizeof ids, ", isValid: %d, isResponse:%d, moduleID: 0x%x, commandId: 0x%x",
                  isValid(), direction_ != KLVDirectionRequest, moduleID(), commandID());
    return "<" + className() + "> rawData: " + maskedHex(data_, visibleByteCount()) + ids;
}

} // namespace payment
