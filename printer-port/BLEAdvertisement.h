#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>

namespace printerport {

// The GATT identifiers of the maker's Bluetooth LE printers: one service, a characteristic the
// host writes every byte to and one that notifies every byte the printer sends.
inline constexpr const char* kBLEPrinterService = "49535343-FE7D-4AE5-8FA9-9FAFD205E455";
inline constexpr const char* kBLEOutputCharacteristic = "49535343-8841-43F4-A8D4-ECBE34729BB3";
inline constexpr const char* kBLEInputCharacteristic = "49535343-1E4D-4BD9-BA61-23C647249616";

// What the manufacturer data of a printer's advertisement tells.
struct BLEPrinterAdvertisement {
    std::string macAddress; // lower-case "8c:de:52:01:02:03"
    std::string modelName;
};

// The printer behind manufacturer data (company 0x01B0 first, least significant byte first;
// MAC address; one unread byte; the model in ASCII), or none when it is no printer of the maker:
// too short, another company or a MAC address outside the maker's prefixes.
std::optional<BLEPrinterAdvertisement> readBLEPrinterAdvertisement(const platform::Bytes& data);

} // namespace printerport
