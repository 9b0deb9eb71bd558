#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/PortavoExtEmulation.h"

#include <cairo.h>

// The bytes that print one receipt image and cut the paper.
class PrinterFunctions {
public:
    static platform::Bytes makeImagePrintCommands(PortavoExtEmulation emulation,
                                                  cairo_surface_t* image);
};
