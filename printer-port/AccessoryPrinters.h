#pragma once

#include "platform/accessory/AccessoryManager.h"

namespace printerport {

// The printer maker as accessories report it, and the protocol its printers declare.
inline constexpr const char* printerManufacturer = "onyx";
inline constexpr const char* printerAccessoryProtocol = "net.onyx-printers.protocol";

// The process's accessories. The first use installs the system's RFCOMM and USB printer
// backends unless backends (the simulated one in tests) were set before.
platform::accessory::AccessoryManager& accessories();

} // namespace printerport
