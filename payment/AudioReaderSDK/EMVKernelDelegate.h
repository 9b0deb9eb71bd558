#pragma once

#include "platform/foundation/Bytes.h"

namespace payment {

// What the host decides while the reader's kernel runs a transaction. Each request carries the
// tag list gathered so far; each answer is the tag list sent back to the kernel. Called on the
// thread that runs the transaction, and answered there. Without an answer the kernel gets an
// empty list.
class EMVKernelDelegate {
public:
    virtual ~EMVKernelDelegate() = default;

    virtual platform::Bytes onCardHolderSelectionRequest(const platform::Bytes&) { return {}; }
    virtual platform::Bytes onPanCheckingRequest(const platform::Bytes&) { return {}; }
    virtual platform::Bytes onOnlineProcessingRequest(const platform::Bytes&) { return {}; }
    // After the online answer went to the kernel, with the tags gathered by then.
    virtual void onConfirmOrReverseOnlineRequest(const platform::Bytes&) {}
};

} // namespace payment
