#pragma once

#include "platform/foundation/Bytes.h"

#include <string>
#include <vector>

namespace payment {

// Which reader families a scan looks for.
enum KLVBluetoothScanMask : unsigned {
    KLVBluetoothScanMaskAir = 2,
    KLVBluetoothScanMaskPinPlus = 4,
    KLVBluetoothScanMaskAirLite = 8,
};

// The services and characteristics of the readers, as upper-case 128-bit UUID texts.
namespace klvble {
inline constexpr const char* kServicePinPlus = "BC2F4CC6-AAEF-4351-9034-D66268E328F0";
inline constexpr const char* kServiceWakeOnBT = "BC2F4CC6-AAEF-4351-9034-D66268E328F1";
inline constexpr const char* kServiceWakeOnBTv2 = "E3BBC0AC-6AB5-4D40-A86C-F6AB146C9B4B";
inline constexpr const char* kServiceWakeOnBTv3 = "E3BBC0AC-6AB5-4D40-A86C-F6AB146C9B4C";
inline constexpr const char* kServicePinPlusLite = "11A7A236-D841-42D1-A99C-061C6E909BF9";
inline constexpr const char* kServiceAir = "D839FC3C-84DD-4C36-9126-187B07255127";
inline constexpr const char* kServiceAirLite = "D839FC3C-84DD-4C36-9126-187B07255126";

inline constexpr const char* kPinPlusData = "06D1E5E7-79AD-4A71-8FAA-373789F7D93C";
inline constexpr const char* kPinPlusCSRData = "D1F4C2D0-F8C2-4565-9349-E0312EFFD1EE";
inline constexpr const char* kPinPlusWake = "4E6EFAB4-7028-49D4-8458-95E69A93607D";
inline constexpr const char* kPinPlusState = "D329A8CB-B872-4C13-971B-72BCA85EF0CD";
inline constexpr const char* kAirConnect = "F953144B-E33A-4079-B202-E3D7C1F3DBB0";
inline constexpr const char* kAirDataRead = "1F6B14C9-97FA-4F1E-AAA6-7E152FDD04F4";
inline constexpr const char* kAirDataWrite = "B378DB85-4EC3-4DAA-828E-1B99607BD6A0";
inline constexpr const char* kAirPowerState = "22FFC547-1BEF-48E2-AA87-B87E23AC0BBD";
inline constexpr const char* kAirBootMode = "D353144B-E33A-4079-B202-E3D7C1F3DB45";
} // namespace klvble

// Every reader service, in the order discovery and the choice of the reader service use.
const std::vector<std::string>& serviceUUIDs();
std::vector<std::string> serviceUUIDsForScanMask(unsigned mask);
bool isAirServiceUUID(const std::string& uuid);
bool isPinCSRServiceUUID(const std::string& uuid);
bool isPinCSRLESCUUID(const std::string& uuid);
// A state value of a DEZ+ or Air reader saying the reader is powered on. Bytes missing from a
// short value count as zero, so the one-byte values 0x31 and 0x34 count too.
bool isStateCharacteristicPoweredOn(const platform::Bytes& value);

} // namespace payment
