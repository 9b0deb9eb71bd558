#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVDirection.h"
#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// The payload of a DEZ+ message: [module id][command id][command data]. A protected payload
// comes from the transaction gateway and goes back to it unread.
class KLVCommandPayload {
public:
    KLVCommandPayload(platform::Bytes data, bool isProtected, uint64_t direction);
    virtual ~KLVCommandPayload() = default;

    // Bytes [module][command][data] of the given direction; none when either id is 0 or the
    // payload would not fit the header's 14-bit length.
    static std::shared_ptr<KLVCommandPayload>
    payloadDataWithCommandID(uint8_t commandID, uint8_t moduleID,
                             const platform::Bytes& commandData, uint64_t direction);
    // A request for direction 0, else a response; unprotected reader replies of device
    // information, card status and card wait get their own classes.
    static std::shared_ptr<KLVCommandPayload>
    payloadDataWithRawData(const platform::Bytes& data, bool isProtected, uint64_t direction);

    bool isProtected() const { return isProtected_; }
    uint64_t direction() const { return direction_; }
    const platform::Bytes& payloadData() const { return data_; }
    // 0 when protected or shorter than two bytes.
    uint8_t moduleID() const;
    uint8_t commandID() const;
    bool is(KLVCommandCode code) const;
    virtual bool isValid() const;
    size_t length() const { return data_.size(); }

    virtual std::string description() const;

protected:
    // The bytes of a payload built by the host, or none (see payloadDataWithCommandID).
    static std::optional<platform::Bytes> payloadBytes(uint8_t commandID, uint8_t moduleID,
                                                       const platform::Bytes& commandData);
    // An unprotected payload of a subclass made from those bytes.
    template <class Payload>
    static std::shared_ptr<Payload> makePayload(uint8_t commandID, uint8_t moduleID,
                                                const platform::Bytes& commandData) {
        auto bytes = payloadBytes(commandID, moduleID, commandData);
        return bytes ? std::make_shared<Payload>(std::move(*bytes), false) : nullptr;
    }
    virtual std::string className() const { return "KLVCommandPayload"; }
    // How many leading bytes a description may show; the rest is masked.
    virtual size_t visibleByteCount() const;

private:
    platform::Bytes data_;
    bool isProtected_;
    uint64_t direction_;
};

} // namespace payment
