#pragma once

#include "platform/accessory/Accessory.h"
#include "platform/accessory/Session.h"
#include "platform/foundation/Bytes.h"
#include "printer-port/OnyxPrinterStatus.h"

#include <memory>
#include <optional>
#include <string>

namespace printerport {

// Which connected accessory a port name means.
struct AccessoryChoice {
    std::optional<std::string> target; // none: the first that fits
    enum class Models { NotUsb, Usb, Any };
    Models models = Models::NotUsb;
    bool matchMac = true; // a Bluetooth target may be the printer's MAC address
};

// The first connected accessory of the printer maker that fits the choice; none when none does.
std::shared_ptr<platform::accessory::Accessory> chooseAccessory(const AccessoryChoice& choice);

// The MAC address of an accessory: the application's MAC source when one is installed, else the
// one in its description.
std::string macAddressOf(const platform::accessory::Accessory& accessory);

// Online status from a status request: out value and result NO when the request fails.
template <typename Request> bool onlineFromStatus(Request request, bool& online) {
    OnyxPrinterStatus_2 status;
    if (!request(status)) {
        online = false;
        return false;
    }
    online = status.offline == 0;
    return true;
}

// The chosen accessory and the session on it for the maker's protocol: the byte streams the
// accessory ports write and read.
class AccessoryLink {
public:
    bool open(const std::shared_ptr<platform::accessory::Accessory>& accessory);
    void close();
    bool isConnected() const;
    bool isOpen() const { return session_ != nullptr; }
    const platform::accessory::Accessory* accessory() const { return accessory_.get(); }

    // One pass: as many bytes as the stream takes, after waiting up to `spaceWait` seconds for
    // room; -1 when disconnected or on a stream error.
    int32_t write(const platform::Bytes& data, double spaceWait);
    // What is there, at most `maximum` bytes after waiting up to `bytesWait` seconds for the
    // first; none when disconnected or on a stream error.
    std::optional<platform::Bytes> read(uint32_t maximum, double bytesWait,
                                        bool checkConnectedFirst = true);
    // Waits at most `seconds` for news from the accessory; a device that hung up then counts as
    // disconnected.
    void waitForEvents(double seconds);

private:
    std::shared_ptr<platform::accessory::Accessory> accessory_;
    std::unique_ptr<platform::accessory::Session> session_;
};

} // namespace printerport
