#pragma once

#include "platform/accessory/Accessory.h"
#include "platform/foundation/Bytes.h"
#include "printer-port/OnyxPrinterStatus.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace printerport {

using DipSwitchTable = std::map<std::string, std::string>;

// Small helpers of the port layer that the transports and the searches share.
class Util {
public:
    // One line per status field and the raw bytes in hex, as written to the console.
    static std::string dumpPrinterStatus(const OnyxPrinterStatus_2* status);
    // A MAC text found in free text (an accessory's description), "" when none fits.
    static std::string getMACAddressFromString(const std::string& text);
    // "DIPSW11".."DIPSW28" from byte 1 of the channel-1 and channel-2 blocks.
    static std::optional<DipSwitchTable>
    generateDipSwitchInformation(const std::optional<std::vector<platform::Bytes>>& blocks);
    static bool isUsbDevice(const std::string& model);

    // The application's own way to learn an accessory's MAC address; an empty function removes
    // it.
    using MACAddressSource = std::function<std::string(const platform::accessory::Accessory&)>;
    static void setMACAddressSourceBlock(MACAddressSource source);
    static bool isSet();
    // The source's answer, or none when no source is installed.
    static std::optional<std::string>
    getMACAddressFromSpecifiedMethod(const platform::accessory::Accessory& accessory);
};

} // namespace printerport
