#pragma once

#include "platform/foundation/Error.h"

namespace payment {

// One error domain for the whole DEZ+ stack and the reader manager; callers test the codes.
inline constexpr const char* kKLVReaderDomainIdentifier = "com.kelvo.KLVPinPlusReader";

enum KLVReaderErrorCode : long {
    KLVReaderErrorAudioSpeedOrDecoding = 16,
    KLVReaderErrorConnectionFailed = 17,
    KLVReaderErrorBluetoothUnsupported = 18,
    KLVReaderErrorTransportFailure = 19,
    KLVReaderErrorAudioRouteLost = 20,
    KLVReaderErrorLinkReset = 21,
    KLVReaderErrorBluetoothUnauthorised = 22,
    KLVReaderErrorBluetoothPoweredOff = 23,
    KLVReaderErrorBluetoothSendFailed = 24,
    KLVReaderErrorResponseCorrupt = 34,
    KLVReaderErrorNotAcknowledged = 35,
    KLVReaderErrorBusy = 48,
    KLVReaderErrorNoCommand = 49,
    KLVReaderErrorNeedsManchesterTransport = 50,
    KLVReaderErrorFirmwareMissing = 160,
    KLVReaderErrorSignatureRejected = 161,
    KLVReaderErrorStopped = 163,
    KLVReaderErrorWakeToneFailed = 999,
};

// An error of the reader domain with the code's meaning as its description.
platform::Error readerError(long code);

} // namespace payment
