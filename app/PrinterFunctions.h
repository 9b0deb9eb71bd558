#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/graphics/PixelRows.h"
#include "printer-extension/PortavoExtEmulation.h"

// The bytes that print one receipt image and cut the paper.
class PrinterFunctions {
public:
    // Reads the image's rows once.
    static platform::Bytes makeImagePrintCommands(PortavoExtEmulation emulation,
                                                  platform::PixelRows& image);
};
