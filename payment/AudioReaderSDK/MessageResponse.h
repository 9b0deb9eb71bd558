#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>

namespace payment {

// The reply to a CID message, and the parsed form of any plain reply of the reader's EMV
// channel: the CID, a reserved byte, a 16-bit length (most significant byte first) and that many
// bytes of data. Bytes after the data are not part of the record.
class MessageResponse {
public:
    static constexpr size_t kHeaderSize = 4;

    // The empty record: CID 0, reserved 0, no data.
    MessageResponse() = default;
    // The record the bytes hold; the empty record for none, for no bytes and for bytes that do
    // not fit the layout (use `parse` to tell those apart).
    explicit MessageResponse(const std::optional<platform::Bytes>& bytes);

    // The record the bytes hold, the empty record for no bytes, and nothing for bytes that do
    // not fit the layout: fewer than the header, or a length beyond the bytes present.
    static std::optional<MessageResponse> parse(const platform::Bytes& bytes);

    int cid() const { return cid_; }
    int reserved() const { return reserved_; }
    const std::optional<platform::Bytes>& data() const { return data_; }

private:
    int cid_ = 0;
    int reserved_ = 0;
    std::optional<platform::Bytes> data_;
};

// A CID message in the same layout: the CID, 0x00, the data's length and the data. A command
// carries far less than the 16-bit length can count, so the transport refuses any message whose
// data would not fit it.
platform::Bytes cidMessage(int cid, const platform::Bytes& data);

} // namespace payment
