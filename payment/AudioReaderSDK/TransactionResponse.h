#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

namespace payment {

// The outcome of one kernel transaction: every tag it gathered, as one encoded list. The list
// holds card data, so it is cleared when the record goes.
class TransactionResponse {
public:
    TransactionResponse() = default;
    explicit TransactionResponse(platform::Bytes allTags) : allTags_(std::move(allTags)) {}
    TransactionResponse(const TransactionResponse&) = default;
    TransactionResponse(TransactionResponse&&) = default;
    TransactionResponse& operator=(const TransactionResponse&) = default;
    TransactionResponse& operator=(TransactionResponse&&) = default;
    ~TransactionResponse();

    const platform::Bytes& allTags() const { return allTags_; }
    // Kept for the shape of the kernel's other replies; a transaction never sets them.
    int result() const { return 0; }
    int state() const { return 0; }
    int version() const { return 0; }
    int maxSize() const { return 0; }

    // The last C1 element (0 when absent or when the list does not decode).
    uint32_t getProcessingResult() const;
    // The last CB element, likewise.
    uint32_t getTransactionResult() const;
    bool isSignatureRequired() const { return getTransactionResult() == 0x81; }

private:
    uint32_t lastValue(int tag) const;

    platform::Bytes allTags_;
};

} // namespace payment
