#pragma once

#include <cstdint>
#include <string>

namespace platform::accessory {

// The RFCOMM channel of the device's serial port service, from its SDP record; 1 when the
// record cannot be read (the channel most serial printers use).
uint8_t serialPortChannel(const std::string& address);

// A connected, non-blocking RFCOMM socket to the device's serial port; -1 when the address is
// not a Bluetooth address, there is no adapter, or the device does not answer within 10 s.
int connectRfcomm(const std::string& address);

} // namespace platform::accessory
