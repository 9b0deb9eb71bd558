/*
 * Builds the errors of the reader domain by pairing a numeric code with a fixed English
 * description. Code that needs another domain, such as the socket link, starts from such an error
 * and replaces its domain.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"

namespace payment {

namespace {

// Takes a plain long, so numbers outside the enumeration are accepted too. The strings are
// literals and need no freeing.
const char* meaning(long code) {
    switch (code) {
    case KLVReaderErrorAudioSpeedOrDecoding:
        return "audio line speed out of range or audio decoding error";
    case KLVReaderErrorConnectionFailed:
        return "connection to the reader failed";
    case KLVReaderErrorBluetoothUnsupported:
        return "Bluetooth unsupported on this device";
    case KLVReaderErrorTransportFailure:
        return "transport failure";
    case KLVReaderErrorAudioRouteLost:
        return "audio route to the reader lost";
    case KLVReaderErrorLinkReset:
        return "link reset: the pending command was abandoned";
    case KLVReaderErrorBluetoothUnauthorised:
        return "Bluetooth use not authorised";
    case KLVReaderErrorBluetoothPoweredOff:
        return "Bluetooth powered off";
    case KLVReaderErrorBluetoothSendFailed:
        return "sending over Bluetooth LE failed";
    case KLVReaderErrorResponseCorrupt:
        return "the reader's response stayed corrupt or missing";
    case KLVReaderErrorNotAcknowledged:
        return "the command stayed unacknowledged";
    case KLVReaderErrorBusy:
        return "link busy: a command is pending";
    case KLVReaderErrorNoCommand:
        return "no command given";
    case KLVReaderErrorNeedsManchesterTransport:
        return "speed negotiation needs the Manchester audio transport";
    case KLVReaderErrorFirmwareMissing:
        return "signature or firmware missing";
    case KLVReaderErrorSignatureRejected:
        return "the reader rejected the signature";
    case KLVReaderErrorStopped:
        return "stopped by the caller";
    case KLVReaderErrorWakeToneFailed:
        return "the wake tone failed to load";
    // Reached by a number with no case of its own: 162, for example, gives this general text. A
    // newly added code also ends up here until it gets its own case, and nothing else points that
    // out.
    default:
        return "reader error";
    }
}

} // namespace

// The code is passed on unchanged even when its description is the general one, so callers can
// still tell such errors apart.
platform::Error readerError(long code) {
    return platform::Error(kKLVReaderDomainIdentifier, code, meaning(code));
}

} // namespace payment
