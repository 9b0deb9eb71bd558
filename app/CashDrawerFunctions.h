#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/PortavoExtEmulation.h"

#include <cstdint>

// The bytes that pulse a cash drawer hanging off the printer.
class CashDrawerFunctions {
public:
    static platform::Bytes makeDrawerOpenCommands(PortavoExtEmulation emulation, int64_t channel);
};
