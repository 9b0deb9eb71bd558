#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"

#include <vector>

namespace payment {

// Device-information tags of the DEZ+ reader.
inline constexpr uint8_t KLVDeviceInfoTagSvppSw = 0xC1;
inline constexpr uint8_t KLVDeviceInfoTagEmvl1Version = 0xC2;
inline constexpr uint8_t KLVDeviceInfoTagEmvl2Version = 0xC3;
inline constexpr uint8_t KLVDeviceInfoTagEmvCfg = 0xC4;
inline constexpr uint8_t KLVDeviceInfoTagSerialNumber = 0xC5;
inline constexpr uint8_t KLVDeviceInfoTagPartNumber = 0xC6;
inline constexpr uint8_t KLVDeviceInfoTagTerminalSerialNumber = 0xC7;
inline constexpr uint8_t KLVDeviceInfoTagDisplayText = 0xC8;
inline constexpr uint8_t KLVDeviceInfoTagC9 = 0xC9;
inline constexpr uint8_t KLVDeviceInfoTagMaxPayloadSize = 0xCA;
inline constexpr uint8_t KLVDeviceInfoTagLinkModuleState = 0xCB;
inline constexpr uint8_t KLVDeviceInfoTagBatteryState = 0xCC;
inline constexpr uint8_t KLVDeviceInfoTagAutomaticPowerOffTimeOut = 0xCD;
inline constexpr uint8_t KLVDeviceInfoTagBaseSw = 0xCE;
inline constexpr uint8_t KLVDeviceInfoTagOsVersion = 0xCF;

// What the reader manager asks for, and what the EMV state machine asks for.
inline const std::vector<uint8_t> KLVDeviceInfoTagsOfReaderManager{
    KLVDeviceInfoTagBatteryState, KLVDeviceInfoTagSvppSw, KLVDeviceInfoTagTerminalSerialNumber,
    KLVDeviceInfoTagBaseSw};
inline const std::vector<uint8_t> KLVDeviceInfoTagsAll{
    0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF};

// Asks the reader for the values of a list of one-byte tags (module 1, command 1).
class KLVCommandPayloadRequestGetDeviceInfo : public KLVCommandPayloadRequest {
public:
    using KLVCommandPayloadRequest::KLVCommandPayloadRequest;

    // The tags in the given order; none for no tags.
    static std::shared_ptr<KLVCommandPayloadRequestGetDeviceInfo>
    getDeviceInfoPayloadWithTags(const std::vector<uint8_t>& tags);

protected:
    std::string className() const override { return "KLVCommandPayloadRequestGetDeviceInfo"; }
    size_t visibleByteCount() const override { return length(); }
};

} // namespace payment
