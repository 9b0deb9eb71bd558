/*
 * Checks manufacturer data against the layout and MAC prefixes of one maker's printers before it
 * reads the address and model.
 */
#include "printer-port/BLEAdvertisement.h"

#include <cstdio>

namespace printerport {

namespace {
// Two company bytes, six of MAC address, the unread one and at least one character of the model: 2
// + 6 + 1 + 1 = 10.
constexpr size_t kShortestData = 10;
constexpr const char* kPrefixes[] = {"8c:de:52:", "34:81:f4:"};
} // namespace

std::optional<BLEPrinterAdvertisement> readBLEPrinterAdvertisement(const platform::Bytes& data) {
    if (data.size() < kShortestData || data[0] != 0xB0 || data[1] != 0x01) {
        return std::nullopt;
    }
    char mac[18];
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", data[2], data[3], data[4],
                  data[5], data[6], data[7]);
    BLEPrinterAdvertisement printer{mac, std::string(data.begin() + 9, data.end())};
    for (const char* prefix : kPrefixes) {
        if (printer.macAddress.starts_with(prefix)) {
            return printer;
        }
    }
    return std::nullopt;
}

} // namespace printerport
