/*
 * Defines the interface that native port handles call, whichever kind of printer connection lies
 * behind them. Implementations supply every operation except the online check, which is built on
 * their parsed status. Outputs come back through reference parameters, so a caller has to look at
 * the returned flag before using them.
 */
#pragma once

#include "printer-port/OnyxPrinterStatus.h"

#include <cstdint>
#include <optional>
#include <string>

namespace printerport {

// A socket transport behind a native port handle. Results are success flags; nothing raises.
class NativeTransport {
public:
    // Handles own their transport through a pointer to this base, so deleting it must reach the
    // derived destructor.
    virtual ~NativeTransport() = default;

    virtual bool read(uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
    virtual bool write(const uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
    virtual bool getParsedStatus(OnyxPrinterStatus_2& status) = 0;
    // Online when the parsed status does not say offline.
    bool getOnlineStatus(bool& online) {
        OnyxPrinterStatus_2 status;
        // On failure `online` keeps whatever the caller had in it.
        if (!getParsedStatus(status)) {
            return false;
        }
        online = status.offline == 0;
        return true;
    }
    virtual bool beginCheckedBlock(OnyxPrinterStatus_2& status) = 0;
    virtual bool endCheckedBlock(OnyxPrinterStatus_2& status) = 0;
    virtual bool retrieveFirmwareInformation() = 0;
    virtual bool retrieveDipSwitchInformation() = 0;
    virtual std::optional<std::string> firmwareInformation() const = 0;
    virtual std::optional<std::string> dipSwitchInformation(int channel) const = 0;
    virtual int32_t retrieveButtonSecurityTimeout() = 0;
    virtual uint32_t endCheckedBlockTimeoutMillis() const = 0;
    virtual void setEndCheckedBlockTimeoutMillis(uint32_t millis) = 0;
    virtual bool isUSBSharing() const = 0;
    virtual bool isDKAirCash() const = 0;
};

} // namespace printerport
