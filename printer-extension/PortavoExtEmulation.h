#pragma once

#include <cstdint>

// The printer command language of a printer model. Stored by the app as a plain number, so any
// int64_t value may arrive here; values outside 1..7 name no language of their own.
enum PortavoExtEmulation : int64_t {
    PortavoExtEmulationNone = 0,
    PortavoExtEmulationOnyxPRNT = 1,
    PortavoExtEmulationOnyxLine = 2,
    PortavoExtEmulationOnyxGraphic = 3,
    PortavoExtEmulationEscPos = 4,
    PortavoExtEmulationEscPosMobile = 5,
    PortavoExtEmulationOnyxDotImpact = 6,
    PortavoExtEmulationOnyxPRNTL = 7,
};
