/*
 * Each method appends one three-byte command: LF, the ASCII letter Z, U or W, then CR.
 */
#include "printer-extension/graphics/APSBuilderImpl.h"

void APSBuilderImpl::appendZeroClear() {
    appendData({0x0A, 0x5A, 0x0D});
}

void APSBuilderImpl::appendUnitChange() {
    appendData({0x0A, 0x55, 0x0D});
}

void APSBuilderImpl::appendWeightRequest() {
    appendData({0x0A, 0x57, 0x0D});
}
