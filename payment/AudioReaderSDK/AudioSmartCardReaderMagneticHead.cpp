/*
 * Wraps the emsr functions of the payment namespace as reader methods and turns their integer
 * codes into results. Nearly all the calls pass this as the context, and emsrTransportCallback()
 * turns such a context back into a reader and sends a frame with emsrCommand(). A negative code
 * becomes an error; zero or more is success, with the value taken from an out-parameter. The
 * payment:: prefix is needed, since inside the class the plain names would find the methods
 * themselves.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/EmsrProtocol.h"
#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

// The code is kept in the error, so callers can still tell the failures apart.
platform::Error headError(int code) {
    return PREFIX_makeError(code, PREFIX_getErrorDescription(code));
}

// Zero and positive codes both count as success and the number is dropped, so 0 and 5 give an
// empty result while -1 gives an error.
platform::Result<void> done(int result) {
    if (result < 0) {
        return headError(result);
    }
    return {};
}

// The caller builds the value before the code is checked, so on failure whatever the out-parameter
// holds is thrown away and does not reach the caller.
template <typename T> platform::Result<T> valueOf(int result, T value) {
    if (result < 0) {
        return headError(result);
    }
    return value;
}

} // namespace

// Returns -1 if the command fails, otherwise the full size of the response. When that is more than
// limit, nothing is copied: 300 bytes with a limit of 256 returns 300 and leaves reply untouched.
// The caller must compare the result with limit before reading reply.
int AudioSmartCardReader::emsrTransportCallback(void* context, const uint8_t* frame, int length,
                                                uint8_t* reply, int limit) {
    // The context must have been made from an AudioSmartCardReader pointer, because a cast from
    // void* checks nothing.
    auto* driver = static_cast<AudioSmartCardReader*>(context);
    auto response = driver->emsrCommand(platform::Bytes(frame, frame + length));
    if (!response) {
        return -1;
    }
    const int size = static_cast<int>(response->size());
    if (size <= limit) {
        std::copy(response->begin(), response->end(), reply);
    }
    // Clears the local copy in both cases, whether or not it fitted. The bytes in reply are the
    // caller's to clear.
    platform::secureZero(*response);
    return size;
}

platform::Result<void> AudioSmartCardReader::emsrEnable(bool enable) {
    return done(payment::emsrEnable(this, enable));
}

platform::Result<void> AudioSmartCardReader::emsrCheckCardRead() {
    return done(payment::emsrCheckCardRead(this));
}

platform::Result<bool> AudioSmartCardReader::emsrIsTampered() {
    bool tampered = false;
    // The call needs its own statement. Function arguments are evaluated in no fixed order, so
    // nested inside valueOf() the flag could be read before it was filled in. The other getters
    // here follow the same pattern.
    int result = payment::emsrIsTampered(this, tampered);
    return valueOf(result, tampered);
}

platform::Result<int> AudioSmartCardReader::emsrGetKeyVersion(int keyID) {
    int version = 0;
    int result = payment::emsrGetKeyVersion(this, keyID, version);
    // The starting 0 is not mistaken for a version, because a negative result returns an error
    // instead.
    return valueOf(result, version);
}

platform::Result<void> AudioSmartCardReader::emsrLoadInitialKey(const platform::Bytes& keyBlock) {
    return done(payment::emsrLoadInitialKey(this, keyBlock));
}

platform::Result<void> AudioSmartCardReader::emsrLoadKey(const platform::Bytes& keyBlock) {
    return done(payment::emsrLoadKey(this, keyBlock));
}

platform::Result<platform::Bytes> AudioSmartCardReader::emsrGetEncryptedCardData() {
    platform::Bytes data;
    int result = payment::emsrGetEncryptedCardData(this, data);
    // Moving the buffer avoids a second copy of the card data in this method.
    return valueOf(result, std::move(data));
}

platform::Result<platform::Bytes> AudioSmartCardReader::emsrGetDUKPTSerial() {
    platform::Bytes serial;
    int result = payment::emsrGetDUKPTSerial(this, serial);
    return valueOf(result, std::move(serial));
}

platform::Result<std::string> AudioSmartCardReader::emsrGetDeviceModel() {
    std::string model;
    int result = payment::emsrGetDeviceModel(this, model);
    return valueOf(result, std::move(model));
}

platform::Result<int> AudioSmartCardReader::emsrGetFirmwareVersion() {
    int version = 0;
    int result = payment::emsrGetFirmwareVersion(this, version);
    return valueOf(result, version);
}

platform::Result<int> AudioSmartCardReader::emsrGetSecurityVersion() {
    int version = 0;
    int result = payment::emsrGetSecurityVersion(this, version);
    return valueOf(result, version);
}

platform::Result<platform::Bytes> AudioSmartCardReader::emsrGetSerialNumber() {
    platform::Bytes serial;
    int result = payment::emsrGetSerialNumber(this, serial);
    return valueOf(result, std::move(serial));
}

platform::Result<EMSRFirmwareInformation>
AudioSmartCardReader::emsrGetFirmwareInformation(const platform::Bytes& file) {
    EmsrFirmwareHeader header;
    // No context is passed here: the header is read from the file bytes, without a command to the
    // reader through this object.
    int result = payment::emsrGetFirmwareInformation(file, header);
    // The revision is given twice, as text for display and as the number for comparing.
    return valueOf(result, EMSRFirmwareInformation{header.deviceModel,
                                                   EMSRDeviceInfo::versionString(header.revision),
                                                   header.revision});
}

platform::Result<void> AudioSmartCardReader::emsrUpdateFirmware(const platform::Bytes& file) {
    // The whole file is passed in one call, and the caller learns just the final outcome, not the
    // progress.
    return done(payment::emsrUpdateFirmware(this, file));
}

platform::Result<std::vector<int>> AudioSmartCardReader::emsrGetSupportedEncryptions() {
    std::vector<int> encryptions;
    int result = payment::emsrGetSupportedEncryptions(this, encryptions);
    return valueOf(result, std::move(encryptions));
}

platform::Result<void> AudioSmartCardReader::emsrSetEncryption(int encryption,
                                                               const platform::Bytes& params) {
    // The third argument is fixed at -1, so callers of this method choose the encryption and its
    // parameters but not that value.
    return done(payment::emsrSetEncryption(this, encryption, -1, params));
}

platform::Result<void> AudioSmartCardReader::emsrConfigMaskedDataShowExpiration(
    bool showExpiration, int unmaskedDigitsAtStart, int unmaskedDigitsAtEnd) {
    return done(payment::emsrConfigMaskedData(this, showExpiration, unmaskedDigitsAtStart,
                                              unmaskedDigitsAtEnd));
}

platform::Result<int> AudioSmartCardReader::emsrGetTracksRead() {
    int tracks = 0;
    int result = payment::emsrGetTracksRead(this, tracks);
    return valueOf(result, tracks);
}

platform::Result<void> AudioSmartCardReader::emsrEnterTamperMode() {
    return done(payment::emsrEnterTamperMode(this));
}

platform::Result<EMSRDeviceInfo> AudioSmartCardReader::emsrGetDeviceInfo() {
    EmsrDeviceInformation info;
    int result = payment::emsrGetInfo(this, info);
    // The raw structure is converted before the code is checked, so the EMSRDeviceInfo constructor
    // also runs after a failed call and its result is dropped.
    return valueOf(result, EMSRDeviceInfo(info));
}

platform::Result<EMSRKeysInfo> AudioSmartCardReader::emsrGetKeysInfo() {
    EmsrKeyList keys;
    int result = payment::emsrGetKeyInfo(this, keys);
    // As with the device information, the key list is converted first and discarded if the code is
    // negative.
    return valueOf(result, EMSRKeysInfo(keys));
}

} // namespace payment
