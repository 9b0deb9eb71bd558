/*
 * Builds the communication error from its status code and that status's own text, anew on each
 * call.
 */
#include "payment/AudioReaderSDK/ASCReplyError.h"

#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"

namespace payment {

platform::Error malformedReplyError() {
    return PREFIX_makeError(ASCStatus_STATUS_COMMUNICATION_ERROR,
                            NSStringFromASCStatus(ASCStatus_STATUS_COMMUNICATION_ERROR));
}

} // namespace payment
