/*
 * Maps an emulation number to a newly made builder for that command language and reports the
 * package version as text. Callers get the builder through the shared ISCBBuilder interface, so
 * they needn't know its concrete type.
 */
#include "printer-extension/PortavoExt.h"

#include "printer-extension/EscPosBuilderImpl.h"
#include "printer-extension/EscPosMobileBuilderImpl.h"
#include "printer-extension/OnyxDotImpactBuilderImpl.h"
#include "printer-extension/OnyxGraphicBuilderImpl.h"
#include "printer-extension/OnyxLineBuilderImpl.h"
#include "printer-extension/OnyxPRNTBuilderImpl.h"
#include "printer-extension/OnyxPRNTLBuilderImpl.h"

namespace {
constexpr const char* kVersion = "1.8.0";
}

std::string PortavoExt::description() {
    return std::string("Portavo_Extension version ") + kVersion;
}

std::shared_ptr<ISCBBuilder> PortavoExt::createCommandBuilder(PortavoExtEmulation emulation) {
    switch (emulation) {
    case PortavoExtEmulationOnyxLine:
        return std::make_shared<OnyxLineBuilderImpl>();
    case PortavoExtEmulationOnyxGraphic:
        return std::make_shared<OnyxGraphicBuilderImpl>();
    case PortavoExtEmulationEscPos:
        return std::make_shared<EscPosBuilderImpl>();
    case PortavoExtEmulationEscPosMobile:
        return std::make_shared<EscPosMobileBuilderImpl>();
    case PortavoExtEmulationOnyxDotImpact:
        return std::make_shared<OnyxDotImpactBuilderImpl>();
    case PortavoExtEmulationOnyxPRNTL:
        return std::make_shared<OnyxPRNTLBuilderImpl>();
    // OnyxPRNT has no case of its own: 1 lands here together with 0 and unknown numbers such as
    // 42, so there is no null result for a bad value.
    default:
        return std::make_shared<OnyxPRNTBuilderImpl>();
    }
}
