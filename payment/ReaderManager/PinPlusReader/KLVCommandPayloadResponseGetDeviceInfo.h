#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVTLVParser.h"

#include <cstdint>
#include <optional>
#include <string>

namespace payment {

// The reader's device-information reply: after module, command and status, a TLV list of the
// values asked for.
class KLVCommandPayloadResponseGetDeviceInfo : public KLVCommandPayloadResponse {
public:
    KLVCommandPayloadResponseGetDeviceInfo(platform::Bytes data, bool isProtected);

    // None when the reply carries no values or they do not decode.
    const std::optional<KLVTLVDictionary>& tlvDict() const { return tlvDict_; }

    // Software versions as "%d.%d.%d.%d" of four signed bytes; none unless exactly 4 bytes.
    std::optional<std::string> svppSw() const;
    std::optional<std::string> baseSw() const;
    // The four signed bytes weighted 2^24, 2^16, 2^8, 1; 0 unless exactly 4 bytes.
    int64_t svppSwInteger() const;
    int64_t baseSwInteger() const;

    // Lower-case hexadecimal of the value.
    std::optional<std::string> emvl1Version() const;
    std::optional<std::string> emvl2Version() const;
    std::optional<std::string> serialNumber() const;
    std::optional<std::string> partNumber() const;

    std::optional<std::string> emvCfg() const;
    std::optional<std::string> displayText() const;
    // Twelve digits at least; the value read as a number and divided by 4.
    std::string terminalSerialNumber() const;

    // The first up to four bytes as a little-endian number.
    std::optional<uint32_t> maxPayloadSize() const;
    std::optional<uint32_t> linkModuleState() const;
    std::optional<uint32_t> batteryState() const;
    std::optional<uint32_t> automaticPowerOffTimeOut() const;
    std::optional<uint32_t> osVersion() const;

protected:
    std::string className() const override { return "KLVCommandPayloadResponseGetDeviceInfo"; }
    // Device information carries no card data.
    size_t visibleByteCount() const override { return length(); }

private:
    const platform::Bytes* valueForTag(uint8_t tag) const;
    std::optional<std::string> versionText(uint8_t tag) const;
    int64_t versionInteger(uint8_t tag) const;
    std::optional<std::string> hexText(uint8_t tag) const;
    std::optional<uint32_t> number(uint8_t tag) const;

    std::optional<KLVTLVDictionary> tlvDict_;
};

} // namespace payment
