#pragma once

#include "payment/AudioReaderSDK/EmsrProtocol.h"

namespace payment {

// One registration with the encrypted magnetic head's library for the life of its owner, so that
// a dead owner's transport is never called.
class EmsrConnection {
public:
    EmsrConnection(void* context, EmsrTransport transport) : context_(context) {
        emsrSetCallbacks(context, transport);
    }
    ~EmsrConnection() { emsrRemoveCallbacks(context_); }
    EmsrConnection(const EmsrConnection&) = delete;
    EmsrConnection& operator=(const EmsrConnection&) = delete;

private:
    void* context_;
};

} // namespace payment
