/*
 * Decodes the kernel's status reply once, at construction; derived replies give the count its
 * meaning.
 */
#include "payment/AudioReaderSDK/KernelStatusRecord.h"

namespace payment {

KernelStatusRecord::KernelStatusRecord(const platform::Bytes& data) {
    if (!isComplete(data)) {
        return;
    }
    result_ = data[0] << 8 | data[1];
    state_ = data[2];
    count_ = data[3] << 8 | data[4];
}

} // namespace payment
