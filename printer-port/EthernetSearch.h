#pragma once

#include "printer-port/PortInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace printerport {

// Sends the model probe to UDP port 22222 of every address in `broadcastAddresses` (network
// order) and collects the printers that answer, one per MAC text, until a 2 s silence ends after
// 6 or more seconds. False when no socket could be made or there is no address to send to.
bool searchEthernet(std::vector<PortInfo>& list, const std::vector<uint32_t>& broadcastAddresses);

// One discovery reply as a found printer; none for a datagram too short to hold the printer's
// address and MAC.
std::optional<PortInfo> portInfoFromDiscoveryReply(const uint8_t* bytes, size_t length);

// The broadcast addresses of every IPv4 interface that is up, can broadcast and is not the
// loopback, whatever it is called (en..., eth..., wlan..., wlp...), in the system's order and
// each once.
std::vector<uint32_t> broadcastAddresses();

} // namespace printerport
