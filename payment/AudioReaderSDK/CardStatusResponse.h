#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

namespace payment {

// The reader kernel's answer to a card-status or card power-off message: a result code and the
// card status bits, each two bytes, most significant first.
class CardStatusResponse {
public:
    CardStatusResponse() = default;
    virtual ~CardStatusResponse() = default;
    CardStatusResponse(const CardStatusResponse&) = default;
    CardStatusResponse& operator=(const CardStatusResponse&) = default;

    // A card is in the slot.
    bool cardAvailable() const { return (status_ & 0x100) != 0; }
    bool cardPowered() const { return (status_ & 0x200) != 0; }
    bool cardUnknownProtocol() const { return (status_ & 0x10) != 0; }

    void parse(int32_t result, int32_t status);
    // Fills the record from a reply of at least four bytes and answers true. Empty data leaves
    // it as it was; so does data of one to three bytes, which cannot hold the two fields and
    // answers false (an empty reply answers true: the kernel sent nothing to read).
    virtual bool parse(const platform::Bytes& data);

    int32_t result() const { return result_; }
    void setResult(int32_t result) { result_ = result; }
    int32_t status() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    // No reply carries it; it stays 0 unless set.
    int32_t protocol() const { return protocol_; }
    void setProtocol(int32_t protocol) { protocol_ = protocol; }

private:
    int32_t result_ = 0;
    int32_t status_ = 0;
    int32_t protocol_ = 0;
};

} // namespace payment
