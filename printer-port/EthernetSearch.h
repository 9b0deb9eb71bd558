#pragma once

#include "printer-port/PortInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace printerport {

// Broadcasts the model probe to UDP port 22222 of `broadcastAddress` (network order) and
// collects the printers that answer, one per MAC text, until a 2 s silence ends after 6 or more
// seconds. False when no socket could be made.
bool searchEthernet(std::vector<PortInfo>& list, uint32_t broadcastAddress);

// One discovery reply as a found printer; none for a datagram too short to hold the printer's
// address and MAC.
std::optional<PortInfo> portInfoFromDiscoveryReply(const uint8_t* bytes, size_t length);

// The broadcast address of the first interface named "en..." with an IPv4 address, 0 if none.
uint32_t broadcastAddressOfFirstEthernetInterface();

} // namespace printerport
