/*
 * Decodes the reader's device information once, at construction, into a dictionary of tagged
 * values that the getters then look up. Each public getter picks a tag and a format: dotted
 * version, weighted integer, hexadecimal, little-endian number or a mixed text. A missing tag and
 * an undecodable reply look the same to them: most return none, while the integer versions and the
 * terminal serial number fall back to zero.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"

#include <cstdio>

namespace payment {

namespace {

// Module, command and status word come before the values.
constexpr size_t valuesOffset = 4;

// A payload of exactly 4 bytes has a status but no values, and gives none rather than an empty
// dictionary.
std::optional<KLVTLVDictionary> valuesOf(const platform::Bytes& payload) {
    if (payload.size() <= valuesOffset) {
        return std::nullopt;
    }
    return KLVTLVParser::dictionaryFromTLVData(
        platform::Bytes(payload.begin() + valuesOffset, payload.end()));
}

} // namespace

// The values are parsed from payloadData() because `data` has already been moved into the base
// class, which is initialised first.
KLVCommandPayloadResponseGetDeviceInfo::KLVCommandPayloadResponseGetDeviceInfo(platform::Bytes data,
                                                                               bool isProtected)
    : KLVCommandPayloadResponse(std::move(data), isProtected), tlvDict_(valuesOf(payloadData())) {}

// The pointer refers into tlvDict_, so it is valid only as long as this response. Callers must
// check for null, which covers both a missing dictionary and a missing tag.
const platform::Bytes* KLVCommandPayloadResponseGetDeviceInfo::valueForTag(uint8_t tag) const {
    if (!tlvDict_) {
        return nullptr;
    }
    auto found = tlvDict_->find(tag);
    return found == tlvDict_->end() ? nullptr : &found->second;
}

// Bytes print as signed numbers: 01 02 03 FF gives "1.2.3.-1". The longest text, four times -128
// with dots, has 19 characters and fits the buffer.
std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::versionText(uint8_t tag) const {
    const platform::Bytes* value = valueForTag(tag);
    if (!value || value->size() != 4) {
        return std::nullopt;
    }
    const platform::Bytes& v = *value;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int8_t>(v[0]),
                  static_cast<int8_t>(v[1]), static_cast<int8_t>(v[2]), static_cast<int8_t>(v[3]));
    return text;
}

// The first byte weighs most, so versions compare as integers: 01 02 03 04 gives 16909060. A
// negative byte lowers the sum: 00 00 01 FF gives 256 - 1 = 255. A result of 0 can also mean that
// the value is missing or has another length.
int64_t KLVCommandPayloadResponseGetDeviceInfo::versionInteger(uint8_t tag) const {
    const platform::Bytes* value = valueForTag(tag);
    if (!value || value->size() != 4) {
        return 0;
    }
    int64_t sum = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Multiplying instead of shifting the byte keeps negative bytes well defined, and 64 bits
        // hold every possible sum.
        sum +=
            static_cast<int64_t>(static_cast<int8_t>((*value)[i])) * (int64_t{1} << (24 - 8 * i));
    }
    return sum;
}

// Unlike the version getters this accepts a value of any length; none means only that the tag was
// not found.
std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::hexText(uint8_t tag) const {
    const platform::Bytes* value = valueForTag(tag);
    if (!value) {
        return std::nullopt;
    }
    return lowerCaseHex(*value);
}

std::optional<uint32_t> KLVCommandPayloadResponseGetDeviceInfo::number(uint8_t tag) const {
    const platform::Bytes* value = valueForTag(tag);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    uint32_t result = 0;
    // The lowest byte comes first: 10 27 gives 0x2710, which is 10000. Shorter values are
    // zero-extended and bytes after the fourth are ignored. The cast comes before the shift so
    // that the top byte cannot overflow a signed int.
    for (size_t i = 0; i < value->size() && i < 4; ++i) {
        result |= static_cast<uint32_t>((*value)[i]) << (8 * i);
    }
    return result;
}

std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::svppSw() const {
    return versionText(KLVDeviceInfoTagSvppSw);
}

std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::baseSw() const {
    return versionText(KLVDeviceInfoTagBaseSw);
}

int64_t KLVCommandPayloadResponseGetDeviceInfo::svppSwInteger() const {
    return versionInteger(KLVDeviceInfoTagSvppSw);
}

int64_t KLVCommandPayloadResponseGetDeviceInfo::baseSwInteger() const {
    return versionInteger(KLVDeviceInfoTagBaseSw);
}

std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::emvl1Version() const {
    return hexText(KLVDeviceInfoTagEmvl1Version);
}

std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::emvl2Version() const {
    return hexText(KLVDeviceInfoTagEmvl2Version);
}

std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::serialNumber() const {
    return hexText(KLVDeviceInfoTagSerialNumber);
}

std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::partNumber() const {
    return hexText(KLVDeviceInfoTagPartNumber);
}

// Layout of the 8 bytes: two characters, two numbers, one character, three characters. 41 42 18 07
// 43 31 32 33 gives "AB-2407-C-123", followed by a space and a dump of the raw bytes. The numbers
// are plain binary printed in decimal, so 0x18 shows as 24.
std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::emvCfg() const {
    const platform::Bytes* value = valueForTag(KLVDeviceInfoTagEmvCfg);
    if (!value || value->size() != 8) {
        return std::nullopt;
    }
    const uint8_t* v = value->data();
    char date[16];
    std::snprintf(date, sizeof date, "-%02d%02d-", v[2], v[3]);
    return asciiText(v, 2) + date + asciiText(v + 4, 1) + "-" + asciiText(v + 5, 3) + " " +
           debugDescription(*value);
}

// The same scheme in 4 bytes, without the tail: 41 42 0C 05 gives "AB-1205", then the raw bytes.
std::optional<std::string> KLVCommandPayloadResponseGetDeviceInfo::displayText() const {
    const platform::Bytes* value = valueForTag(KLVDeviceInfoTagDisplayText);
    if (!value || value->size() != 4) {
        return std::nullopt;
    }
    const uint8_t* v = value->data();
    char date[16];
    std::snprintf(date, sizeof date, "-%02d%02d", v[2], v[3]);
    return asciiText(v, 2) + date + " " + debugDescription(*value);
}

// The bytes are folded together with the highest first, and the lowest two bits are then dropped:
// 00 00 01 90 is 400, which gives "000000000100". Without a value the result is twelve zeros, not
// none. Beyond 8 bytes only the last 8 count.
std::string KLVCommandPayloadResponseGetDeviceInfo::terminalSerialNumber() const {
    uint64_t number = 0;
    if (const platform::Bytes* value = valueForTag(KLVDeviceInfoTagTerminalSerialNumber)) {
        for (uint8_t b : *value) {
            number = number << 8 | b;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%012llu", static_cast<unsigned long long>(number >> 2));
    return text;
}

std::optional<uint32_t> KLVCommandPayloadResponseGetDeviceInfo::maxPayloadSize() const {
    return number(KLVDeviceInfoTagMaxPayloadSize);
}

std::optional<uint32_t> KLVCommandPayloadResponseGetDeviceInfo::linkModuleState() const {
    return number(KLVDeviceInfoTagLinkModuleState);
}

std::optional<uint32_t> KLVCommandPayloadResponseGetDeviceInfo::batteryState() const {
    return number(KLVDeviceInfoTagBatteryState);
}

std::optional<uint32_t> KLVCommandPayloadResponseGetDeviceInfo::automaticPowerOffTimeOut() const {
    return number(KLVDeviceInfoTagAutomaticPowerOffTimeOut);
}

std::optional<uint32_t> KLVCommandPayloadResponseGetDeviceInfo::osVersion() const {
    return number(KLVDeviceInfoTagOsVersion);
}

} // namespace payment
