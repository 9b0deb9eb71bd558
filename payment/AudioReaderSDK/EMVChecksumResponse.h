#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>

namespace payment {

// The reader's answer to the EMV checksum request: a 16-bit result (most significant byte
// first) and the checksum in the bytes after it.
class EMVChecksumResponse {
public:
    // Fills the record from a reply. No bytes leave it unset; a single byte is no checksum reply
    // and leaves it unset too, answering false.
    bool parse(const platform::Bytes& bytes);

    int result() const { return result_; }
    const std::optional<platform::Bytes>& checksum() const { return checksum_; }

private:
    int result_ = 0;
    std::optional<platform::Bytes> checksum_;
};

} // namespace payment
