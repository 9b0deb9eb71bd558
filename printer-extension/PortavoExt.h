#pragma once

#include "printer-extension/ISCBBuilder.h"
#include "printer-extension/PortavoExtEmulation.h"

#include <memory>
#include <string>

// Entry point of the printer command package: hands out a fresh builder per call and keeps no
// state.
class PortavoExt {
public:
    static std::string description();

    // The builder of the emulation's command language; OnyxPRNT for 0 and for every value that
    // names no language.
    static std::shared_ptr<ISCBBuilder> createCommandBuilder(PortavoExtEmulation emulation);
};
